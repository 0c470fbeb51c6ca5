#pragma once
// The immediate-mode GUI's manager: it knows every behaviour with an OnGUI method, turns each
// queued input event and each frame's repaint into calls of those methods in depth order,
// interleaves the GUI windows at a fixed depth and moves keyboard focus on Tab. Created at
// engine start-up with the GUI state, destroyed at shutdown. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <map>
#include <vector>

#include "Runtime/Core/Input/InputEvent.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/IMGUI/GUIState.h"

// One participant of the dispatch: a script behaviour with OnGUI (the scripting side's
// adapter) or, in tests, code of their own.
class GUIBehaviour
{
  public:
    GUIBehaviour() : m_GUINode(this) {}
    virtual ~GUIBehaviour() = default;
    // The behaviour's GUI call; true when the event was used.
    virtual bool DoGUI(int layoutMode, int skinMode) = 0;
    virtual bool GetUseGUILayout() const = 0;
    // Its own by default; one that stands in for another behaviour answers that one's.
    virtual ObjectGUIState& GetBehaviourGUIState() { return m_ControlState; }
    ListNode<GUIBehaviour>& GetGUINode() { return m_GUINode; }
    // Destroyed while a dispatch was running: the rest of that dispatch passes it by.
    bool IsDestroyed() const { return m_Destroyed; }

  private:
    friend class GUIManager;
    ListNode<GUIBehaviour> m_GUINode;
    ObjectGUIState m_ControlState;
    bool m_Destroyed = false;
};

class GUIManager
{
  public:
    GUIManager();
    ~GUIManager();

    void AddGUIBehaviour(GUIBehaviour& behaviour) { m_Behaviours.push_back(behaviour.GetGUINode()); }
    // Unlinks and deletes a behaviour whose script is going away. A script may destroy one (even
    // its own) from its OnGUI: while a dispatch runs, the dispatch still holds the behaviour in
    // its participants and depth list, and the running GUI code still writes its control
    // state, so the behaviour is only marked then, passed by in every later call of the
    // dispatch, and deleted when the dispatch ends.
    static void DestroyGUIBehaviour(GUIBehaviour* behaviour);
    void ProcessQueuedInputEvents();
    void Repaint();
    void DispatchGUIEvent(const InputEvent& event, bool frontToBack);

    bool GetMouseUsed() const { return m_MouseUsed; }
    void SetDidGUIWindowsEatLastEvent(bool value) { m_WindowsAteLastEvent = value; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_WindowsAteLastEvent; }
    float GetLastInputTime() const { return m_LastInputTime; }
    const InputEvent& GetLastEvent() const { return m_LastEvent; }

    // The keyboard state that outlives a dispatch (moved into the GUI state during one).
    int32_t GetKeyboardControl() const { return m_KeyboardControl; }

    // The dialog of a pending permission request, which then alone gets the events; the
    // scripting side installs it. Null: no dialog.
    typedef GUIBehaviour* (*AuthorizationDialogGetter)();
    static void SetAuthorizationDialogGetter(AuthorizationDialogGetter getter);
    // Where "now" comes from for lastInputTime (real time since start-up by default).
    static void SetRealtimeGetter(double (*getter)());

  private:
    struct DepthNode
    {
        int32_t depth;
        GUIBehaviour* behaviour;
    };
    void Dispatch(const InputEvent& event, bool frontToBack);
    void MoveKeyboardStateIn(GUIState& state);
    void MoveKeyboardStateOut(GUIState& state);

    List<GUIBehaviour> m_Behaviours;
    bool m_MouseUsed = false;
    bool m_WindowsAteLastEvent = false;
    float m_LastInputTime = 0;
    InputEvent m_LastEvent;
    int32_t m_KeyboardControl = 0;
    int32_t m_ShowKeyboardFocus = 1;
    GUIWindowList* m_Windows = nullptr;
    std::unique_ptr<std::map<std::string, NamedControlEntry>> m_NamedControls;
    std::vector<DepthNode> m_DepthList;
    // Dispatches running (one unless GUI code dispatches again), and the behaviours destroyed
    // meanwhile, deleted when the last one ends.
    int m_Dispatching = 0;
    std::vector<GUIBehaviour*> m_DestroyedDuringDispatch;
};

// Null before start-up and after shutdown.
GUIManager* GetGUIManagerPtr();
GUIManager& GetGUIManager();
// Creates the manager and the GUI state and installs the manager as the player loop's GUI.
void CreateGUIManager();
void DestroyGUIManager();
