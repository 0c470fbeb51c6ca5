/*
 * Keeps a record for each declared window between GUI events and runs its callback when an event
 * concerns it. DoWindow only stores a declaration: rect, style, script handles and the current
 * colours and matrix. BeginWindows then routes input to one target window, while EndWindows runs
 * the callbacks for layout and repaint, and RepaintModalWindow paints the modal window on top. A
 * layout event also decides lifetime: BeginWindows clears the used marks, DoWindow sets them, and
 * EndWindows deletes the windows left unmarked. Handles from a layout event are kept so that the
 * next event's BeginWindows can still call them.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Runtime/Core/Utilities/Log.h"

namespace
{
// Each callback is tested before use, so windows can be tracked before SetGUIWindowScripting has
// installed any.
GUIWindowScripting g_Scripting;
// Mouse offset from the window origin, in absolute coordinates, and window size, both taken at
// mouse down. One pair is enough because the single hotControl allows one drag at a time.
Vector2f g_DragOffset;
Vector2f g_DragSize;

// Half-open test: a rect with x = 0 and width 10 holds 9.9 but not 10, so windows that touch don't
// both claim the shared edge.
bool Contains(const Rectf& r, Vector2f p)
{
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

void ReportWindowError(const char* message, int line)
{
    ReportLogMessage(message, 0, "Runtime/IMGUI/GUIWindows", line, LogModeError, 0, 0);
}

// Window callbacks run with the window's own matrix, colours and enabled flag, and this puts the
// caller's back. There is no destructor doing it, so any new return path after construction must
// call Restore itself. Focus, hotControl and allowHover are not covered.
struct SavedGUIState
{
    explicit SavedGUIState(GUIState& s)
        : state(s), matrix(s.clipStack.GetMatrix()), color(s.color), backgroundColor(s.backgroundColor),
          contentColor(s.contentColor), enabled(s.enabled)
    {
    }
    void Restore()
    {
        state.clipStack.SetMatrix(state.currentEvent, matrix);
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
        state.enabled = enabled;
    }
    GUIState& state;
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    int32_t enabled;
};

// The window whose rect holds the mouse, each tested in its own GUI matrix.
GUIWindow* WindowUnderMouse(GUIState& state)
{
    // Leaves the matrix of the last tested window set on the clip stack, so callers hold a
    // SavedGUIState around this. The window list must exist.
    GUIWindowList& list = *state.windows;
    const Vector2f absolute = state.clipStack.GetAbsoluteMousePosition();
    if (list.modalWindow)
    {
        state.clipStack.SetMatrix(state.currentEvent, list.modalWindow->matrix);
        if (Contains(list.modalWindow->rect, state.clipStack.Clip(absolute)))
            return list.modalWindow;
    }
    // Sort keeps the front window at index 0, so the first hit is the topmost window.
    for (GUIWindow* window : list.windows)
    {
        state.clipStack.SetMatrix(state.currentEvent, window->matrix);
        if (Contains(window->rect, state.clipStack.Clip(absolute)))
            return window;
    }
    return nullptr;
}

bool MouseInsideWindow(GUIState& state, const GUIWindow& window)
{
    const Vector2f absolute = state.clipStack.GetAbsoluteMousePosition();
    const Vector2f p = state.clipStack.Clip(absolute);
    return Contains(window.rect, p);
}

// Overwrites the matrix, colours and enabled flag without restoring them; callers wrap it in a
// SavedGUIState. The window must have a function handle, which callers check with HasFunction.
void RunWindowFunction(GUIWindow& window, GUIState& state)
{
    GUIWindowList& list = *state.windows;
    InputEvent& event = *state.currentEvent;
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled;
    // Must precede MouseInsideWindow, which clips the mouse position with whatever matrix is
    // current.
    state.clipStack.SetMatrix(&event, window.matrix);
    list.currentWindow = &window;
    const bool inside = MouseInsideWindow(state, window);
    if (event.type == kInputEventRepaint && inside)
        state.mouseUsed = 1;
    const int32_t savedShowFocus = state.showKeyboardFocus;
    const bool focused = window.id == list.focusedWindowID;
    state.showKeyboardFocus = focused && savedShowFocus;
    // Focus is passed as the style's "on" flag, so a focused window is drawn with the on states.
    // Drawing comes before the Push because window.rect is given in the coordinates outside the
    // window's clip.
    if (window.nativeStyle && event.type == kInputEventRepaint)
        DrawStyle(*window.nativeStyle, state, window.rect, window.title, inside, false, focused, false);
    state.clipStack.Push(event, window.rect, Vector2f(0, 0), Vector2f(0, 0), false);
    // The window has its own control state; the enclosing one is put back after the callback so
    // that the caller's controls carry on with theirs.
    ObjectGUIState* savedControlState = state.currentControlState;
    state.BeginBehaviourGUI(window.controlState);
    state.showKeyboardFocus = focused;
    if (g_Scripting.callWindowFunction)
        g_Scripting.callWindowFunction(window, state);
    state.EndBehaviourGUI();
    state.currentControlState = savedControlState;
    state.clipStack.Pop(event);
    list.currentWindow = nullptr;
    state.showKeyboardFocus = savedShowFocus;
}

// False for a null window and also for one whose handles have been released since its last
// declaration, so both are simply skipped.
bool HasFunction(const GUIWindow* window)
{
    return window && window->function != 0;
}
} // namespace

// Zeroes each handle after releasing it, which makes repeated calls harmless and makes HasFunction
// false until DoWindow supplies new handles.
void GUIWindow::ReleaseHandles()
{
    for (uint32_t* handle : {&function, &skin, &style})
    {
        if (*handle && g_Scripting.releaseHandle)
            g_Scripting.releaseHandle(*handle);
        *handle = 0;
    }
}

// The list owns its windows. A window is either in the vector or in modalWindow, not both, so
// nothing is deleted twice.
GUIWindowList::~GUIWindowList()
{
    for (GUIWindow* window : windows)
    {
        window->ReleaseHandles();
        delete window;
    }
    if (modalWindow)
    {
        modalWindow->ReleaseHandles();
        delete modalWindow;
    }
}

// Lowest depth is frontmost. Renumbering from 0 keeps depths dense: depths 0, 1, -1 for A, B, C
// become the order C, A, B with depths 0, 1, 2. The stable sort keeps the existing order among
// equal depths.
void GUIWindowList::Sort()
{
    std::stable_sort(windows.begin(), windows.end(),
                     [](const GUIWindow* a, const GUIWindow* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->depth = int32_t(i);
    changed = false;
}

GUIWindow* GUIWindowList::Find(int32_t id) const
{
    for (GUIWindow* window : windows)
        if (window->id == id)
            return window;
    return modalWindow && modalWindow->id == id ? modalWindow : nullptr;
}

void DestroyGUIWindowList(GUIWindowList* list)
{
    delete list;
}

void SetGUIWindowScripting(const GUIWindowScripting& scripting)
{
    g_Scripting = scripting;
}

const GUIWindowScripting& GetGUIWindowScripting()
{
    return g_Scripting;
}

// Takes over the handles in the declaration: they are either stored in the window or released
// here. The callback is not run. The returned rect may differ from clientRect after a move, so the
// caller has to pass it back next time to keep the new position.
Rectf DoWindow(GUIState& state, const GUIWindowDeclaration& d)
{
    if (!state.windows)
        state.windows = new GUIWindowList();
    GUIWindowList& list = *state.windows;
    GUIWindow* window = list.Find(d.id);
    auto drop = [&]()
    {
        for (uint32_t handle : {d.function, d.skin, d.style})
            if (handle && g_Scripting.releaseHandle)
                g_Scripting.releaseHandle(handle);
    };
    if (!window)
    {
        // A second new modal window is refused: no record is made, and its handles are released
        // since no window will own them.
        if (d.isModal && list.modalWindow)
        {
            ReportWindowError("You cannot show two modal windows at once", 145);
            drop();
            return d.clientRect;
        }
        window = new GUIWindow();
        window->id = d.id;
        if (d.isModal)
            list.modalWindow = window;
        else
        {
            list.windows.push_back(window);
            list.changed = true;
        }
    }
    else if (d.isModal && list.modalWindow != window)
    {
        // An existing normal window turns modal by moving out of the sorted vector, provided the
        // modal slot is free; otherwise it stays normal. The reverse doesn't happen: a modal
        // window declared again without isModal remains modal.
        if (!list.modalWindow)
        {
            list.windows.erase(std::find(list.windows.begin(), list.windows.end(), window));
            list.modalWindow = window;
            list.changed = true;
        }
        else
            ReportWindowError("Attempting to show modal windows at once; the newer windows will not be modal",
                              183);
    }
    // A rect set by DragWindow or MoveWindow outranks the declared one once. If a drag moved x
    // from 10 to 25 and the caller still passes 10, this call returns 25, and the next one obeys
    // clientRect again.
    if (window->moved)
        window->moved = false;
    else
        window->rect = d.clientRect;
    window->title = d.title ? *d.title : GUIContent();
    window->ReleaseHandles();
    window->function = d.function;
    window->skin = d.skin;
    window->style = d.style;
    window->nativeStyle = d.nativeStyle;
    window->used = true;
    // Captured now because the callback runs later, when the caller's colours and matrix may have
    // changed.
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->enabled = state.enabled;
    window->matrix = state.clipStack.GetMatrix();
    window->forceRect = d.forceRect;
    return window->rect;
}

void BeginWindows(GUIState& state, bool resetClip, bool ignoreModal)
{
    if (!state.windows)
        return;
    GUIWindowList& list = *state.windows;
    InputEvent& event = *state.currentEvent;
    SavedGUIState saved(state);
    if (resetClip)
        state.clipStack.BeginFrame(event);
    if (list.changed)
        list.Sort();
    const bool modal = !ignoreModal && list.modalWindow;
    const bool hot = state.controlIDs.hotControl != 0;
    GUIWindow* target = nullptr;
    switch (event.type)
    {
    case kInputEventMouseDown:
        // Cleared first, so a press outside all windows drops the focus.
        list.focusedWindowID = -1;
        target = modal ? list.modalWindow : WindowUnderMouse(state);
        if (target)
        {
            // Depths were just renumbered from 0, so -1 is below all of them and Sort puts the
            // window in front.
            target->depth = -1;
            list.focusedWindowID = target->id;
            list.Sort();
        }
        break;
    case kInputEventMouseUp:
    case kInputEventMouseMove:
    case kInputEventMouseDrag:
        if (modal)
            target = list.modalWindow;
        else if (hot)
            target = FindFocusedWindow(state);
        else
            target = WindowUnderMouse(state);
        break;
    case kGUIScrollWheel:
    case 9:
    case 10:
    case 15:
        target = modal ? list.modalWindow : WindowUnderMouse(state);
        break;
    case kInputEventRepaint:
        // Controls outside the windows may hover only if no window covers the mouse. No target is
        // chosen, as painting waits for EndWindows.
        state.controlIDs.allowHover = modal ? false : WindowUnderMouse(state) == nullptr;
        break;
    case kGUILayout:
        for (GUIWindow* window : list.windows)
            window->used = false;
        if (modal)
            list.modalWindow->used = false;
        break;
    default:
        target = modal ? list.modalWindow : FindFocusedWindow(state);
        break;
    }
    if (HasFunction(target))
        RunWindowFunction(*target, state);
    // Hides the mouse event from controls behind the modal window. Up, move and drag still pass
    // while a control is hot, letting a drag that began elsewhere finish. hotControl is read again
    // here because the callback may have changed it.
    if (modal)
    {
        const int32_t type = event.type;
        if (type == kInputEventMouseDown || type == kGUIScrollWheel ||
            ((type == kInputEventMouseUp || type == kInputEventMouseMove || type == kInputEventMouseDrag) &&
             state.controlIDs.hotControl == 0))
            event.type = kInputEventIgnore;
    }
    saved.Restore();
    if (resetClip)
        state.clipStack.EndFrame(event);
}

void EndWindows(GUIState& state, bool ignoreModal)
{
    if (!state.windows)
        return;
    GUIWindowList& list = *state.windows;
    InputEvent& event = *state.currentEvent;
    SavedGUIState saved(state);
    const bool modal = !ignoreModal && list.modalWindow;
    if (event.type == kInputEventRepaint)
    {
        // The modal window counts as hovered wherever the mouse is, which denies hover to every
        // normal window below. It is not painted in this loop; RepaintModalWindow does that.
        GUIWindow* hoverWindow = list.modalWindow ? list.modalWindow : WindowUnderMouse(state);
        // Back to front, so that the front window at index 0 is painted last and covers the
        // others.
        for (auto it = list.windows.rbegin(); it != list.windows.rend(); ++it)
        {
            state.controlIDs.allowHover = *it == hoverWindow && !list.modalWindow;
            if (HasFunction(*it))
                RunWindowFunction(**it, state);
        }
        state.controlIDs.allowHover = !modal;
    }
    else if (event.type == kGUILayout)
    {
        // Walks backwards so that erasing an entry doesn't shift the ones still to be checked.
        for (size_t i = list.windows.size(); i-- > 0;)
        {
            GUIWindow* window = list.windows[i];
            if (window->used)
                continue;
            window->ReleaseHandles();
            delete window;
            list.windows.erase(list.windows.begin() + std::ptrdiff_t(i));
            list.changed = true;
        }
        bool focusKept = false;
        for (GUIWindow* window : list.windows)
            focusKept |= window->id == list.focusedWindowID;
        if (!focusKept)
            list.focusedWindowID = -1;
        if (!ignoreModal && list.modalWindow && !list.modalWindow->used)
        {
            list.modalWindow->ReleaseHandles();
            delete list.modalWindow;
            list.modalWindow = nullptr;
        }
        if (list.changed)
            list.Sort();
        if (modal && list.modalWindow && HasFunction(list.modalWindow))
            RunWindowFunction(*list.modalWindow, state);
        // Indexing and rereading the size copes with a callback that declares a new window, which
        // appends to this vector.
        for (size_t i = 0; i < list.windows.size(); ++i)
            if (HasFunction(list.windows[i]))
                RunWindowFunction(*list.windows[i], state);
    }
    saved.Restore();
    // Layout handles must survive until the next event. With a modal window showing, the release
    // is left to RepaintModalWindow, which still needs the modal handle.
    if (event.type != kGUILayout && !(modal && list.modalWindow))
        ReleaseWindowHandles(state);
}

// Call after EndWindows, even for events other than repaint, because it also performs the handle
// release that EndWindows skipped.
void RepaintModalWindow(GUIState& state)
{
    if (!state.windows)
        return;
    GUIWindowList& list = *state.windows;
    InputEvent& event = *state.currentEvent;
    if (event.type == kInputEventRepaint && list.modalWindow)
    {
        SavedGUIState saved(state);
        state.controlIDs.allowHover = true;
        if (HasFunction(list.modalWindow))
            RunWindowFunction(*list.modalWindow, state);
        saved.Restore();
    }
    if (event.type != kGUILayout)
        ReleaseWindowHandles(state);
}

void ReleaseWindowHandles(GUIState& state)
{
    if (!state.windows)
        return;
    for (GUIWindow* window : state.windows->windows)
        window->ReleaseHandles();
    if (state.windows->modalWindow)
        state.windows->modalWindow->ReleaseHandles();
}

// Works only inside a window callback, while RunWindowFunction has currentWindow set. The press is
// tested in the event's own coordinates, but movement uses absolute ones, which don't shift as the
// window moves.
void DragWindow(GUIState& state, const Rectf& dragRect)
{
    GUIWindow* window = state.windows ? state.windows->currentWindow : nullptr;
    if (!window)
    {
        ReportWindowError("Dragwindow can only be called within a window callback", 222);
        return;
    }
    InputEvent& event = *state.currentEvent;
    // Requested for every event type, since the drag and release branches recognise their drag by
    // comparing this ID with hotControl.
    const int32_t id = state.GetControlID(0, kGUIFocusPassive, Rectf(), false);
    const int32_t type = state.GetEventTypeForControl(event, id);
    const Vector2f absolute = state.clipStack.GetAbsoluteMousePosition();
    const Matrix4x4f& m = window->matrix;
    if (type == kInputEventMouseDown &&
        Contains(dragRect, Vector2f(event.mousePositionX, event.mousePositionY)))
    {
        state.controlIDs.hotControl = id;
        event.type = kInputEventUsed;
        // Window origin taken through the window's matrix into absolute space. With an identity
        // matrix, origin (100, 50) and mouse (110, 55) give the offset (10, 5); dragging to (130,
        // 75) then puts the origin at (120, 70).
        const float wx = m.Get(0, 0) * window->rect.x + m.Get(0, 1) * window->rect.y + m.Get(0, 3);
        const float wy = m.Get(1, 0) * window->rect.x + m.Get(1, 1) * window->rect.y + m.Get(1, 3);
        g_DragOffset = Vector2f(absolute.x - wx, absolute.y - wy);
        g_DragSize = Vector2f(window->rect.width, window->rect.height);
    }
    else if (type == kInputEventMouseUp && state.controlIDs.hotControl == id)
    {
        state.controlIDs.hotControl = 0;
        event.type = kInputEventUsed;
    }
    else if (type == kInputEventMouseDrag && state.controlIDs.hotControl == id)
    {
        const float px = absolute.x - g_DragOffset.x, py = absolute.y - g_DragOffset.y;
        Matrix4x4f inverse;
        // A matrix without an inverse, such as one with zero scale, falls back to using the
        // absolute position directly.
        if (!m.Invert(inverse))
            inverse.SetIdentity();
        window->rect.x = inverse.Get(0, 0) * px + inverse.Get(0, 1) * py + inverse.Get(0, 3);
        window->rect.y = inverse.Get(1, 0) * px + inverse.Get(1, 1) * py + inverse.Get(1, 3);
        // The size from the press is put back, so a different clientRect size declared during the
        // drag doesn't resize the window.
        window->rect.width = g_DragSize.x;
        window->rect.height = g_DragSize.y;
        window->moved = true;
        event.type = kInputEventUsed;
    }
}

// An open modal window refuses focus to any other ID. An ID without a window is stored as it is:
// FindFocusedWindow then returns null, and the next layout in EndWindows resets it to -1.
void FocusWindow(GUIState& state, int32_t id)
{
    if (!state.windows)
        return;
    if (state.windows->modalWindow && state.windows->modalWindow->id != id)
        return;
    state.windows->focusedWindowID = id;
}

namespace
{
// Moves the window in front of every other (toFront) or behind them; the modal window stays.
void MoveWindowInDepth(GUIState& state, int32_t id, bool toFront)
{
    if (!state.windows)
        return;
    GUIWindowList& list = *state.windows;
    if (list.modalWindow && list.modalWindow->id == id)
        return;
    GUIWindow* target = nullptr;
    // With depths 0, 1, 2 the window gets -1 for the front or 3 for the back. Sorting waits for
    // the changed flag, and unsorted depths count too, so a second call to the front gets -2 and
    // wins over the first.
    int32_t extreme = 0;
    for (GUIWindow* window : list.windows)
    {
        extreme = toFront ? std::min(extreme, window->depth) : std::max(extreme, window->depth);
        if (window->id == id)
            target = window;
    }
    if (!target)
        return;
    target->depth = toFront ? extreme - 1 : extreme + 1;
    list.changed = true;
}
} // namespace

void BringWindowToFront(GUIState& state, int32_t id)
{
    MoveWindowInDepth(state, id, true);
}

void BringWindowToBack(GUIState& state, int32_t id)
{
    MoveWindowInDepth(state, id, false);
}

// An identical rect doesn't set the moved flag, which would otherwise make the next DoWindow
// ignore its clientRect.
void MoveWindow(GUIState& state, int32_t id, const Rectf& rect)
{
    GUIWindow* window = state.windows ? state.windows->Find(id) : nullptr;
    if (!window)
        return;
    const Rectf& r = window->rect;
    if (r.x != rect.x || r.y != rect.y || r.width != rect.width || r.height != rect.height)
    {
        window->rect = rect;
        window->moved = true;
    }
}

Rectf GetWindowRect(const GUIState& state, int32_t id)
{
    const GUIWindow* window = state.windows ? state.windows->Find(id) : nullptr;
    return window ? window->rect : Rectf(0, 0, 0, 0);
}

// The ID -1 stands for no focus, so a window declared with that ID is not found here.
GUIWindow* FindFocusedWindow(const GUIState& state)
{
    if (!state.windows || state.windows->focusedWindowID == -1)
        return nullptr;
    return state.windows->Find(state.windows->focusedWindowID);
}
