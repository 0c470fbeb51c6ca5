/*
 * Delivers queued input events and the frame's repaint to the GUI behaviours. Each event is copied
 * into the shared GUIState, which borrows the manager's keyboard focus, named controls and window
 * list for the length of the dispatch. Behaviours without automatic layout are called at once in
 * list order; the others first get a layout event, which yields their depths, and then the event
 * itself, front to back until one uses it, or the repaint, back to front. Behaviours destroyed
 * meanwhile are deleted when the outermost dispatch ends.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>

#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Utilities/GUIManagerInterface.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
GUIManager* g_Manager = nullptr;
GUIManager::AuthorizationDialogGetter g_DialogGetter = nullptr;
double (*g_Realtime)() = nullptr;

constexpr int32_t kShiftModifier = 1;

double RealtimeNow()
{
    if (g_Realtime)
        return g_Realtime();
    TimeManager* time = GetTimeManager();
    return time ? time->GetRealtimeSinceStartup() : 0.0;
}

// The player loop's view of the manager.
class PlayerLoopGUI : public GUIManagerInterface
{
  public:
    void GarbageCollectTextMeshes() override { TextMeshGenerator::GarbageCollect(); }
    void ProcessQueuedInputEvents() override
    {
        if (g_Manager)
            g_Manager->ProcessQueuedInputEvents();
    }
    bool GetMouseUsed() override { return g_Manager && g_Manager->GetMouseUsed(); }
    void Repaint() override
    {
        if (g_Manager)
            g_Manager->Repaint();
    }
};
PlayerLoopGUI g_PlayerLoopGUI;
} // namespace

GUIManager::GUIManager() = default;

GUIManager::~GUIManager()
{
    m_Behaviours.clear();
    DestroyGUIWindowList(m_Windows);
    for (GUIBehaviour* behaviour : m_DestroyedDuringDispatch)
        delete behaviour;
}

void GUIManager::DestroyGUIBehaviour(GUIBehaviour* behaviour)
{
    if (!behaviour)
        return;
    // The node leaves the list even in mid-dispatch, so the walk in Dispatch cannot rely on a
    // neighbour it looked up before a call.
    behaviour->GetGUINode().RemoveFromList();
    if (g_Manager && g_Manager->m_Dispatching > 0)
    {
        behaviour->m_Destroyed = true;
        g_Manager->m_DestroyedDuringDispatch.push_back(behaviour);
        return;
    }
    delete behaviour;
}

void GUIManager::SetAuthorizationDialogGetter(AuthorizationDialogGetter getter)
{
    g_DialogGetter = getter;
}

void GUIManager::SetRealtimeGetter(double (*getter)())
{
    g_Realtime = getter;
}

void GUIManager::ProcessQueuedInputEvents()
{
    InputEventQueue* queue = GetInputEventQueue();
    if (!queue || queue->GetCount() == 0)
        return;
    // Taken from the newest event of any type, so Repaint has the latest mouse position even
    // though mouse moves are not dispatched below.
    m_LastEvent = *queue->GetAt(queue->GetCount() - 1);
    for (int i = 0; i < queue->GetCount(); ++i)
    {
        const InputEvent event = *queue->GetAt(i);
        if (event.type == kInputEventMouseMove)
            continue;
        if (event.type == kInputEventMouseDown || event.type == kInputEventMouseUp ||
            event.type == kGUIKeyDown)
            m_LastInputTime = float(RealtimeNow());
        DispatchGUIEvent(event, true);
    }
}

void GUIManager::Repaint()
{
    if (InputManager* input = GetInputManager())
        input->SetTextFieldInput(false);
    InputEvent event = m_LastEvent;
    event.type = kInputEventRepaint;
    DispatchGUIEvent(event, false);
}

void GUIManager::MoveKeyboardStateIn(GUIState& state)
{
    state.keyboardControl = m_KeyboardControl;
    state.showKeyboardFocus = m_ShowKeyboardFocus;
    DestroyGUIWindowList(state.windows);
    state.windows = m_Windows;
    m_Windows = nullptr;
    state.namedControls = std::move(m_NamedControls);
}

// Must run on every way out of Dispatch, the early return included: the manager's copy is what
// survives to the next event. The state keeps no focused control and no window list, so its
// destructor cannot free the list a second time.
void GUIManager::MoveKeyboardStateOut(GUIState& state)
{
    m_KeyboardControl = state.keyboardControl;
    m_ShowKeyboardFocus = state.showKeyboardFocus;
    m_Windows = state.windows;
    state.windows = nullptr;
    m_NamedControls = std::move(state.namedControls);
    state.keyboardControl = 0;
    state.showKeyboardFocus = 1;
}

void GUIManager::DispatchGUIEvent(const InputEvent& event, bool frontToBack)
{
    ++m_Dispatching;
    Dispatch(event, frontToBack);
    if (--m_Dispatching > 0)
        return;
    // The counter is 0 by now, so a destructor that destroys another behaviour deletes it
    // directly; the swap keeps this loop on a list nobody else can change.
    std::vector<GUIBehaviour*> destroyed;
    destroyed.swap(m_DestroyedDuringDispatch);
    for (GUIBehaviour* behaviour : destroyed)
        delete behaviour;
}

void GUIManager::Dispatch(const InputEvent& incoming, bool frontToBack)
{
    GUIState& state = GetGUIState();
    state.SetEvent(incoming);
    InputEvent& event = *state.currentEvent;
    MoveKeyboardStateIn(state);

    GUIBehaviour* dialog = g_DialogGetter ? g_DialogGetter() : nullptr;
    if (!dialog && m_Behaviours.empty())
    {
        m_MouseUsed = false;
        MoveKeyboardStateOut(state);
        return;
    }
    if (GetScreenManagerInterface().GetLockCursor())
    {
        event.mousePositionX = -10000.0f;
        event.mousePositionY = -10000.0f;
    }

    const int32_t savedType = event.type;
    int tabDirection = 0;
    // Setting bit 16 maps 9, the tab character, and 25 to the same value: 9 | 16 = 25 and 25 | 16
    // = 25. The direction comes from the shift bit alone.
    if (event.type == kGUIKeyDown && (event.character | 16) == 25)
        tabDirection = (event.modifiers & kShiftModifier) ? -1 : 1;

    std::vector<GUIBehaviour*> participants;
    bool eventUsed = false;
    if (dialog)
        participants.push_back(dialog);
    else
    {
        // A call may take any behaviour out of the list, itself or the next one, so a cursor
        // node (without an owner) stands behind the called one and the walk goes on from there.
        ListNode<GUIBehaviour> cursor;
        const ListNode<GUIBehaviour>* end = m_Behaviours.End();
        for (ListNode<GUIBehaviour>* node = m_Behaviours.First(); node != end;)
        {
            // The owner is null for the cursor node of an outer walk, met when GUI code dispatches
            // again; such a node is stepped over.
            GUIBehaviour* behaviour = node->GetOwner();
            // Once the event is used, the remaining behaviours without layout are skipped, but
            // those with layout are still gathered for their layout call.
            if (behaviour && behaviour->GetUseGUILayout())
                participants.push_back(behaviour);
            else if (behaviour && !eventUsed)
            {
                m_Behaviours.insert_after(*node, cursor);
                eventUsed = behaviour->DoGUI(0, 0);
                if (!cursor.IsInList())
                    break;
                node = cursor.GetNext();
                cursor.RemoveFromList();
                continue;
            }
            node = node->GetNext();
        }
    }

    // Read once, so a modal window opened in the passes below changes the order only from the next
    // dispatch on.
    const bool hasModal = state.HasModalWindow();
    m_DepthList.clear();
    if (!participants.empty())
    {
        event.type = kGUILayout;
        BeginWindows(state, true, !hasModal);
        for (GUIBehaviour* behaviour : participants)
        {
            // One destroyed by an earlier call has no call and no place in the depth list.
            if (behaviour->IsDestroyed())
                continue;
            behaviour->DoGUI(1, 0);
            // The depth is whatever the call left in the state, so it is read before the next
            // behaviour can change it.
            m_DepthList.push_back(DepthNode{state.depth, behaviour});
        }
        state.clipStack.BeginFrame(event);
        EndWindows(state, !hasModal);
        state.clipStack.EndFrame(event);
        // Smaller depths are nearer the front; the stable sort leaves behaviours of equal depth in
        // calling order.
        std::stable_sort(m_DepthList.begin(), m_DepthList.end(),
                         [](const DepthNode& a, const DepthNode& b) { return a.depth < b.depth; });
        event.type = savedType;
    }

    const size_t count = m_DepthList.size();
    if (frontToBack)
    {
        state.mouseUsed = m_MouseUsed;
        if (count > 0 && !eventUsed)
        {
            // Windows take their turn around the first behaviour of depth 1 or more: with depths
            // -1, 0, 1, 3 the slot is 2. If all depths are below 1 it is the last index, and a
            // modal window moves it to 0.
            size_t windowSlot = count - 1;
            for (size_t i = 0; i < count; ++i)
                if (m_DepthList[i].depth >= 1)
                {
                    windowSlot = i;
                    break;
                }
            if (hasModal)
                windowSlot = 0;
            for (size_t i = 0; i < count; ++i)
            {
                const bool windowsHere = i == windowSlot;
                if (windowsHere)
                    BeginWindows(state, true, !hasModal);
                GUIBehaviour* behaviour = m_DepthList[i].behaviour;
                const bool used = !behaviour->IsDestroyed() && behaviour->DoGUI(1, 0);
                // Closed before the break below, so that BeginWindows is matched even when the
                // event was used.
                if (windowsHere)
                    EndWindows(state, !hasModal);
                if (used)
                {
                    eventUsed = true;
                    break;
                }
            }
        }
        if (savedType == kInputEventMouseDown && !eventUsed)
            state.keyboardControl = 0;
        if (savedType == kInputEventMouseDown || savedType == kInputEventMouseUp)
            state.mouseUsed |= eventUsed ? 1 : 0;
    }
    else
    {
        state.mouseUsed = 0;
        m_MouseUsed = false;
        BeginWindows(state, true, !hasModal);
        bool painted = false;
        // Smaller depths are painted later and end up on top. Windows follow the last behaviour of
        // depth 1 or more: depths -1, 0, 1, 3 are painted as 3, 1, windows, 0, -1. The test for i
        // == 0 comes first because index 0 has no entry before it.
        for (size_t i = count; i-- > 0;)
        {
            if (!m_DepthList[i].behaviour->IsDestroyed())
                m_DepthList[i].behaviour->DoGUI(1, 0);
            if (!painted && (i == 0 || m_DepthList[i - 1].depth < 1))
            {
                state.clipStack.BeginFrame(event);
                EndWindows(state, !hasModal);
                state.clipStack.EndFrame(event);
                painted = true;
            }
        }
        if (hasModal)
        {
            state.clipStack.BeginFrame(event);
            RepaintModalWindow(state);
            state.clipStack.EndFrame(event);
        }
    }

    // A key nobody used has reached every live participant, so the tab search data recorded by
    // GetControlID are complete. A focused window limits the search to its own controls.
    if (tabDirection != 0 && !eventUsed && count > 0)
    {
        std::vector<ObjectGUIState*> candidates;
        if (GUIWindow* focused = FindFocusedWindow(state))
            candidates.push_back(&focused->controlState);
        else
            for (const DepthNode& node : m_DepthList)
                if (!node.behaviour->IsDestroyed())
                    candidates.push_back(&node.behaviour->GetBehaviourGUIState());
        state.keyboardControl = CycleKeyboardFocus(candidates, tabDirection == 1);
    }

    MoveKeyboardStateOut(state);
    if (m_Windows)
    {
        // The list belongs to the manager again by now; it is lent to the state for this call, and
        // clearing the pointer afterwards avoids two owners.
        GUIState& holder = state;
        holder.windows = m_Windows;
        ReleaseWindowHandles(holder);
        holder.windows = nullptr;
    }
    m_MouseUsed = state.mouseUsed != 0;
}

GUIManager* GetGUIManagerPtr()
{
    return g_Manager;
}

GUIManager& GetGUIManager()
{
    if (!g_Manager)
        CreateGUIManager();
    return *g_Manager;
}

void CreateGUIManager()
{
    if (g_Manager)
        return;
    CreateGUIState();
    g_Manager = new GUIManager();
    SetGUIManagerInterface(&g_PlayerLoopGUI);
}

void DestroyGUIManager()
{
    // Withdrawn only while it is still the installed one, so a replacement set by other code stays
    // in place.
    if (&GetGUIManagerInterface() == &g_PlayerLoopGUI)
        SetGUIManagerInterface(nullptr);
    delete g_Manager;
    g_Manager = nullptr;
    DestroyGUIState();
}
