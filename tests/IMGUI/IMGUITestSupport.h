/*
 * Lets a test play the part of GUI scripts: its lambdas become behaviours and window functions
 * that a real GUI manager calls. Add registers a behaviour, Send and Repaint dispatch an event to
 * the manager, and DoGUI runs the lambda on the shared GUI state. Window, called from such a
 * lambda, stores the window's function by id and declares the window; the scripting hook installed
 * in SetUp later finds the function by that id. The hook reaches the running fixture through a
 * static pointer, so only one fixture can be active at a time.
 */
#pragma once
// The GUI manager and state of the tests, and GUI participants made of test code: each runs
// its function inside the same frame and behaviour-state brackets a script's OnGUI gets.
#include <functional>
#include <memory>
#include <vector>

#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Text/TextTestSupport.h"

class TestGUIBehaviour : public GUIBehaviour
{
  public:
    explicit TestGUIBehaviour(std::function<void(GUIState&)> onGUI, bool layout = true)
        : m_OnGUI(std::move(onGUI)), m_Layout(layout)
    {
    }
    bool DoGUI(int layoutMode, int) override
    {
        GUIState& state = GetGUIState();
        // The frame encloses the behaviour's state, so the two are closed in reverse order below.
        state.clipStack.BeginFrame(*state.currentEvent);
        state.BeginBehaviourGUI(GetBehaviourGUIState());
        // Recorded before the test's code runs, which may turn the type into kInputEventUsed.
        calls.push_back(state.currentEvent->type);
        layoutModes.push_back(layoutMode);
        if (m_OnGUI)
            m_OnGUI(state);
        state.EndBehaviourGUI();
        state.clipStack.EndFrame(*state.currentEvent);
        // Read after the code has run: true tells the caller that this behaviour consumed the
        // event.
        return state.currentEvent->type == kInputEventUsed;
    }
    bool GetUseGUILayout() const override { return m_Layout; }

    std::vector<int32_t> calls; // the event type each call saw on entry
    std::vector<int> layoutModes;

  private:
    std::function<void(GUIState&)> m_OnGUI;
    bool m_Layout;
};

// A fresh manager and state per test; windows run their functions from the table below.
struct GUIFixture : TextFixture
{
    void SetUp() override
    {
        TextFixture::SetUp();
        DestroyGUIManager();
        CreateGUIManager();
        GUIWindowScripting scripting;
        // The lambda captures nothing and finds the current test's table through the static
        // pointer.
        scripting.callWindowFunction = [](GUIWindow& window, GUIState& state)
        {
            auto& functions = *g_WindowFunctions;
            // An id without a function is skipped; indexing it directly would insert an empty
            // function and throw when calling it.
            if (functions.count(window.id))
                functions[window.id](state);
        };
        // The handles are placeholders that own nothing, so there is nothing to release.
        scripting.releaseHandle = [](uint32_t) {};
        // Saved before being replaced, so that TearDown can put the previous hooks back.
        m_SavedScripting = GetGUIWindowScripting();
        SetGUIWindowScripting(scripting);
        g_WindowFunctions = &windowFunctions;
    }
    void TearDown() override
    {
        behaviours.clear();
        // Destroyed while the test's hooks are still installed, so a handle released on the way
        // reaches the no-op above.
        DestroyGUIManager();
        SetGUIWindowScripting(m_SavedScripting);
        g_WindowFunctions = nullptr;
        IMGUI::SetGUIFillFunction(nullptr);
        if (InputEventQueue* queue = GetInputEventQueue())
            queue->Clear();
        TextFixture::TearDown();
    }

    TestGUIBehaviour& Add(std::function<void(GUIState&)> onGUI, bool layout = true)
    {
        behaviours.push_back(std::make_unique<TestGUIBehaviour>(std::move(onGUI), layout));
        GetGUIManager().AddGUIBehaviour(*behaviours.back());
        // The reference stays valid when more behaviours are added, because the vector holds
        // pointers and not the objects.
        return *behaviours.back();
    }

    static InputEvent Mouse(int32_t type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePositionX = x;
        event.mousePositionY = y;
        return event;
    }
    static InputEvent Key(uint16_t character, int32_t modifiers = 0)
    {
        InputEvent event;
        event.type = kGUIKeyDown;
        event.character = character;
        event.modifiers = modifiers;
        return event;
    }
    void Send(const InputEvent& event) { GetGUIManager().DispatchGUIEvent(event, true); }
    void Repaint(const InputEvent& at = InputEvent())
    {
        // A copy, so the caller's event keeps its type; position and modifiers carry over into the
        // repaint.
        InputEvent event = at;
        event.type = kInputEventRepaint;
        GetGUIManager().DispatchGUIEvent(event, false);
    }

    // A declared window whose function is the given code; the handle is a placeholder.
    Rectf Window(GUIState& state, int32_t id, const Rectf& rect, std::function<void(GUIState&)> function,
                 bool modal = false)
    {
        // Replaced at each declaration and set before DoWindow, so the hook finds the latest
        // lambda. Two windows declared with the same id would share the last one.
        windowFunctions[id] = std::move(function);
        GUIWindowDeclaration declaration;
        declaration.id = id;
        declaration.clientRect = rect;
        // Only a non-zero marker: the hook picks the function by window id and doesn't look at
        // this value.
        declaration.function = 1;
        declaration.isModal = modal;
        return DoWindow(state, declaration);
    }

    std::vector<std::unique_ptr<TestGUIBehaviour>> behaviours;
    std::map<int32_t, std::function<void(GUIState&)>> windowFunctions;
    static inline std::map<int32_t, std::function<void(GUIState&)>>* g_WindowFunctions = nullptr;

  private:
    GUIWindowScripting m_SavedScripting;
};
