/*
 * Keeps what the GUI code of the running behaviour reads and writes, in one instance made on first
 * use. SetEvent fills the current event, BeginBehaviourGUI resets the flags and selects the
 * behaviour's control table, and GetControlID then hands out IDs from that table, noting on key
 * presses which controls neighbour the focused one. CycleKeyboardFocus turns those notes into the
 * next focus. The event filters decide what a control sees from the enabled flag, the clip and the
 * hot control.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIWindows.h"

namespace
{
GUIState* g_State = nullptr;
void (*g_MakeMasterEventCurrent)() = nullptr;

bool IsKeyboardFocusable(int32_t focusType)
{
    return focusType != kGUIFocusNative && focusType != kGUIFocusPassive;
}
} // namespace

// The entries stay: the next pass matches its controls against them from the start, which is how a
// control keeps its ID from event to event.
void ObjectGUIState::ResetForPass()
{
    tabSearch = 1;
    firstKeyControl = lastKeyControl = previousKeyControl = nextKeyControl = -1;
    hasKeyboardControl = false;
    cursor = 0;
}

GUIState::GUIState()
{
    currentEvent = &m_OwnEvent;
}

GUIState::~GUIState()
{
    DestroyGUIWindowList(windows);
    windows = nullptr;
}

void GUIState::BeginBehaviourGUI(ObjectGUIState& controlState)
{
    currentControlState = &controlState;
    color = backgroundColor = contentColor = ColorRGBAf{1, 1, 1, 1};
    enabled = 1;
    changed = 0;
    depth = 1;
    controlState.ResetForPass();
    ++guiDepth;
}

void GUIState::EndBehaviourGUI()
{
    nextControlName.reset();
    mouseTooltip.reset();
    keyboardTooltip.reset();
    currentControlState = nullptr;
    --guiDepth;
}

void GUIState::SetEvent(const InputEvent& event)
{
    if (g_MakeMasterEventCurrent)
        g_MakeMasterEventCurrent();
    if (currentEvent != &event)
        *currentEvent = event;
}

// Searches forward from the cursor for the hint, so IDs are stable while controls ask in the same
// order. With stored hints 10, 20, a pass asking for 5, 10 finds no 5, appends it and puts the
// cursor at the end; 10 is then not found either and gets a new ID as well. The next pass asking
// for 5, 10 finds both appended entries.
int32_t GUIState::GetControlID(int32_t hint, int32_t focusType, const Rectf& rect, bool hasRect)
{
    if (!currentControlState)
        return controlIDs.nextPermanentID++;
    const int32_t type = currentEvent->type;
    // A used event moves no cursor and consumes no pending control name.
    if (type == kInputEventUsed)
        return -1;
    ObjectGUIState& s = *currentControlState;
    const bool focusable = IsKeyboardFocusable(focusType);
    int32_t index = -1;
    for (size_t i = size_t(s.cursor); i < s.entries.size(); ++i)
        if (s.entries[i].hint == hint)
        {
            index = int32_t(i);
            break;
        }
    int32_t id = 0;
    if (index >= 0)
    {
        s.cursor = index + 1;
        id = s.entries[size_t(index)].controlID;
    }
    if (id == 0)
    {
        ControlIDEntry entry;
        entry.hint = hint;
        entry.controlID = id = controlIDs.nextPermanentID++;
        entry.keyboardFocusable = focusable;
        s.entries.push_back(entry);
        index = int32_t(s.entries.size()) - 1;
        s.cursor = int32_t(s.entries.size());
    }

    // One run over the focusable controls collects the neighbours of the focused one. With
    // controls 1, 2, 3 and the focus on 2, first and previous are 1, next and last are 3. If the
    // focus is elsewhere, hasKeyboardControl stays false and CycleKeyboardFocus does not take this
    // table for the owner.
    if (type == kGUIKeyDown && enabled == 1 && focusable)
    {
        if (s.tabSearch == 2)
        {
            s.nextKeyControl = id;
            s.tabSearch = 3;
        }
        else if (s.tabSearch == 1)
        {
            if (s.firstKeyControl == -1)
                s.firstKeyControl = id;
            if (id == keyboardControl)
            {
                s.tabSearch = 2;
                s.hasKeyboardControl = true;
            }
            else
                s.previousKeyControl = id;
        }
        s.lastKeyControl = id;
    }
    if (hasRect && type != kGUILayout && focusable)
        s.entries[size_t(index)].rect = rect;
    // A pending name waits for the first control that is not passive; passive ones in between
    // leave it pending.
    if (focusType != kGUIFocusPassive && nextControlName)
    {
        if (!namedControls)
            namedControls = std::make_unique<std::map<std::string, NamedControlEntry>>();
        const GUIWindow* window = windows ? windows->currentWindow : nullptr;
        (*namedControls)[*nextControlName] = NamedControlEntry{id, window ? window->id : -1};
        nextControlName.reset();
    }
    return id;
}

int32_t GUIState::GetFilteredEventType(const InputEvent& event) const
{
    const int32_t type = event.type;
    if (enabled == 0)
        return type == kInputEventRepaint || type == kGUILayout || type == kInputEventUsed
                   ? type
                   : int32_t(kInputEventIgnore);
    if (clipStack.IsMouseInsideClip())
        return type;
    if (type == kInputEventMouseDown || type == kInputEventMouseUp || type == 9 || type == 10)
        return kInputEventIgnore;
    return type;
}

int32_t GUIState::GetEventTypeForControl(const InputEvent& event, int32_t controlID) const
{
    const int32_t hot = controlIDs.hotControl;
    const int32_t type = event.type;
    if (hot == 0)
        return GetFilteredEventType(event);
    if (type == kGUIKeyDown || type == kGUIKeyUp || type == kGUIScrollWheel)
    {
        if (enabled == 0)
            return kInputEventIgnore;
        if (clipStack.IsMouseInsideClip() || controlID == hot || controlID == keyboardControl)
            return type;
        return kInputEventIgnore;
    }
    if (type >= kInputEventMouseDown && type <= kInputEventMouseDrag)
    {
        if (enabled == 0)
            return kInputEventIgnore;
        // The hot control keeps getting mouse events outside the clip, so a drag goes on when the
        // pointer leaves the visible area.
        if (clipStack.IsMouseInsideClip() || controlID == hot)
            return type;
        return kInputEventIgnore;
    }
    return type;
}

void GUIState::SetNextControlName(const char* name)
{
    nextControlName = std::make_unique<std::string>(name ? name : "");
}

std::string GUIState::GetNameOfFocusedControl() const
{
    // If several names share the ID, the map's order decides, so the first in string order is
    // returned.
    if (namedControls)
        for (const auto& [name, entry] : *namedControls)
            if (entry.controlID == keyboardControl)
                return name;
    return std::string();
}

void GUIState::FocusControl(const char* name)
{
    if (namedControls && name)
    {
        auto found = namedControls->find(name);
        if (found != namedControls->end())
        {
            keyboardControl = found->second.controlID;
            FocusWindow(*this, found->second.windowID);
            return;
        }
    }
    // An unknown or null name is not ignored: it takes the keyboard focus away from the current
    // control.
    keyboardControl = 0;
    FocusWindow(*this, -1);
}

void GUIState::SetTooltip(const UTF16String& text)
{
    SetMouseTooltip(text);
    SetKeyboardTooltip(text);
}

void GUIState::SetMouseTooltip(const UTF16String& text)
{
    mouseTooltip = std::make_unique<UTF16String>(text.Data(), text.Length());
}

void GUIState::SetKeyboardTooltip(const UTF16String& text)
{
    keyboardTooltip = std::make_unique<UTF16String>(text.Data(), text.Length());
}

const UTF16String* GUIState::GetMouseTooltip() const
{
    return mouseTooltip && mouseTooltip->Length() > 0 ? mouseTooltip.get() : nullptr;
}

const UTF16String* GUIState::GetTooltip() const
{
    if (const UTF16String* mouse = GetMouseTooltip())
        return mouse;
    return keyboardTooltip && keyboardTooltip->Length() > 0 ? keyboardTooltip.get() : nullptr;
}

bool GUIState::HasModalWindow() const
{
    return windows && windows->modalWindow;
}

GUIState* GetGUIStatePtr()
{
    return g_State;
}

GUIState& GetGUIState()
{
    if (!g_State)
        g_State = new GUIState();
    return *g_State;
}

void CreateGUIState()
{
    GetGUIState();
}

void DestroyGUIState()
{
    delete g_State;
    g_State = nullptr;
}

void SetGUIMakeMasterEventCurrent(void (*call)())
{
    g_MakeMasterEventCurrent = call;
}

// Prefers the neighbour inside the candidate that holds the focus, then tries the first (or, going
// back, the last) control of the following candidates, wrapping around and coming to the owner
// last. With no focusable control anywhere the result is 0, which means no focus.
int32_t CycleKeyboardFocus(const std::vector<ObjectGUIState*>& candidates, bool forward)
{
    const int n = int(candidates.size());
    if (n == 0)
        return 0;
    int owner = -1;
    for (int i = 0; i < n; ++i)
        if (candidates[size_t(i)]->hasKeyboardControl)
        {
            owner = i;
            break;
        }
    if (forward)
    {
        if (owner >= 0 && candidates[size_t(owner)]->nextKeyControl != -1)
            return candidates[size_t(owner)]->nextKeyControl;
        const int start = owner >= 0 ? (owner + 1) % n : 0;
        for (int k = 0; k < n; ++k)
        {
            const int32_t first = candidates[size_t((start + k) % n)]->firstKeyControl;
            if (first != -1)
                return first;
        }
        return 0;
    }
    if (owner >= 0 && candidates[size_t(owner)]->previousKeyControl != -1)
        return candidates[size_t(owner)]->previousKeyControl;
    const int start = owner >= 0 ? owner - 1 : n - 1;
    for (int k = 0; k < n; ++k)
    {
        // The remainder of a negative number is negative or 0 in C++, hence the second modulo:
        // with n = 3 and owner 0, start is -1 and the order is 2, 1, 0.
        const int32_t last = candidates[size_t(((start - k) % n + n) % n)]->lastKeyControl;
        if (last != -1)
            return last;
    }
    return 0;
}
