// The GUI manager's dispatch of queued input and repaints to GUI participants, the GUI state's
// control IDs, event filters, keyboard focus and names, and the native button and toggle.
#include <gtest/gtest.h>

#include "IMGUI/IMGUITestSupport.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"

namespace
{
// Spans x 10 to 50 and y 10 to 30. The tests rely on this: (20, 20) and (30, 15) hit it, (100,
// 100) misses.
const Rectf kButton(10, 10, 40, 20);

struct GUIDispatchTests : GUIFixture
{
    GUIStyle style;
};

TEST_F(GUIDispatchTests, WithoutParticipantsADispatchOnlyClearsMouseUsed)
{
    TestGUIBehaviour& b = Add([&](GUIState& s) { IMGUI::DoButton(s, kButton, GUIContent(), style); });
    Send(Mouse(kInputEventMouseDown, 20, 20));
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
    // With its node off the list the behaviour takes no part, so the mouse-up runs no GUI code and
    // the count of calls stays at 2. The flag that the mouse-down set must still be cleared, or
    // the mouse would go on counting as used by the GUI.
    b.GetGUINode().RemoveFromList();
    Send(Mouse(kInputEventMouseUp, 20, 20));
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
    EXPECT_EQ(b.calls.size(), 2u); // the layout and the mouse-down
}

TEST_F(GUIDispatchTests, ALockedCursorMovesTheMouseOutOfReach)
{
    struct LockedScreen : ScreenManagerInterface
    {
        bool GetLockCursor() const override { return true; }
    } locked;
    // The previous interface has to come back before the test ends, because the local one is
    // destroyed with this scope. The second press then also shows the real position again.
    ScreenManagerInterface* previous = &GetScreenManagerInterface();
    SetScreenManagerInterface(&locked);
    std::vector<Vector2f> seen;
    Add([&](GUIState& s)
        { seen.emplace_back(s.currentEvent->mousePositionX, s.currentEvent->mousePositionY); });
    Send(Mouse(kInputEventMouseDown, 20, 20));
    SetScreenManagerInterface(previous);
    Send(Mouse(kInputEventMouseDown, 20, 20));
    ASSERT_EQ(seen.size(), 4u); // a layout pass and the event, each time
    // Odd entries are the events themselves, even ones the layout passes before them. While the
    // cursor is locked, the position is replaced by one far off any control.
    EXPECT_EQ(seen[1], Vector2f(-10000, -10000));
    EXPECT_EQ(seen[3], Vector2f(20, 20));
}

TEST_F(GUIDispatchTests, QueuedEventsButMovesReachOnGUIAfterALayoutPass)
{
    TestGUIBehaviour& layout = Add(nullptr);
    TestGUIBehaviour& plain = Add(nullptr, false);
    InputEventQueue& queue = *GetInputEventQueue();
    // The move comes first in the queue yet appears in neither list of calls. The other two events
    // each cost the first behaviour a layout pass plus the event, and the second one, added
    // without layout, just the event.
    queue.Push(Mouse(kInputEventMouseMove, 1, 1));
    queue.Push(Mouse(kInputEventMouseDown, 1, 1));
    queue.Push(Key('a'));
    GetGUIManager().ProcessQueuedInputEvents();
    EXPECT_EQ(layout.calls,
              (std::vector<int32_t>{kGUILayout, kInputEventMouseDown, kGUILayout, kGUIKeyDown}));
    // The mode is noted on each call: 1 in the layout pass and in the event after it, 0 for a
    // behaviour that does without layout.
    EXPECT_EQ(layout.layoutModes, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(plain.calls, (std::vector<int32_t>{kInputEventMouseDown, kGUIKeyDown}));
    EXPECT_EQ(plain.layoutModes, (std::vector<int>{0, 0}));
    EXPECT_EQ(GetGUIManager().GetLastEvent().type, kGUIKeyDown);
    Repaint();
    EXPECT_EQ(layout.calls.back(), kInputEventRepaint);
}

TEST_F(GUIDispatchTests, ABehaviourDestroyedDuringADispatchIsPassedByAndDeletedAtItsEnd)
{
    // Behaviours 0, 1, 2 in list order, all at depth 1 (so back to front runs 2, 1, 0). At the
    // case's event the killer destroys the victim, as a script's Object.DestroyImmediate does,
    // and goes on asking for a control ID, which writes the running behaviour's control state.
    struct Counted : TestGUIBehaviour
    {
        Counted(std::function<void(GUIState&)> onGUI, bool layout, int& deleted)
            : TestGUIBehaviour(std::move(onGUI), layout), deleted(deleted)
        {
        }
        ~Counted() override { ++deleted; }
        // Refers to a counter outside the object, so the count can still be read once the
        // behaviour is gone.
        int& deleted;
    };
    const int32_t L = kGUILayout, D = kInputEventMouseDown, R = kInputEventRepaint;
    struct Case
    {
        const char* name;
        bool layout, frontToBack;
        int32_t at;
        int killer, victim;
        std::vector<int32_t> seen[3]; // the event types each behaviour's calls saw
    };
    // In the last row the repaint walks 2, 1, 0. All three have had their layout pass; then 2
    // destroys 0 on its repaint, 1 still gets its own, and 0 is passed by with just L. A behaviour
    // that destroys itself keeps the call it is in, as in {L} of the second row.
    const Case cases[] = {
        {"the next one, in the layout pass", true, true, L, 0, 1, {{L, D}, {}, {L, D}}},
        {"itself, in the layout pass", true, true, L, 1, 1, {{L, D}, {L}, {L, D}}},
        {"the next one, in the walk of the others", false, true, D, 0, 1, {{D}, {}, {D}}},
        {"itself, in the walk of the others", false, true, D, 1, 1, {{D}, {D}, {D}}},
        {"a later one, front to back", true, true, D, 0, 2, {{L, D}, {L, D}, {L}}},
        {"a later one, back to front", true, false, R, 2, 0, {{L}, {L, R}, {L, R}}},
    };
    for (const Case& c : cases)
    {
        // Declared before the owners below, so it outlives the behaviours whose destructors raise
        // it.
        int deleted = 0;
        bool killed = false;
        std::vector<int32_t> seen[3];
        std::unique_ptr<Counted> own[3];
        for (int i = 0; i < 3; ++i)
        {
            own[i] = std::make_unique<Counted>(
                [&, i](GUIState& s)
                {
                    // Noted before the destruction, so a behaviour that destroys itself still has
                    // this call on its list.
                    seen[i].push_back(s.currentEvent->type);
                    EXPECT_EQ(deleted, 0) << c.name << ": not while the dispatch runs";
                    // The flag limits each case to one destruction; a second release() would hand
                    // over a null pointer.
                    if (i != c.killer || killed || s.currentEvent->type != c.at)
                        return;
                    killed = true;
                    // release() gives up ownership and leaves the slot null, so the reset below
                    // can't delete the victim a second time.
                    GUIManager::DestroyGUIBehaviour(own[c.victim].release());
                    // When the killer is its own victim, this closure lives inside the object just
                    // destroyed. The call is valid only because the deletion waits for the end of
                    // the dispatch.
                    s.GetControlID(7, kGUIFocusKeyboard, Rectf(), false);
                },
                c.layout, deleted);
            GetGUIManager().AddGUIBehaviour(*own[i]);
        }
        GetGUIManager().DispatchGUIEvent(c.frontToBack ? Mouse(D, 1, 1) : Mouse(R, 1, 1), c.frontToBack);
        EXPECT_TRUE(killed) << c.name;
        EXPECT_EQ(deleted, 1) << c.name << ": deleted when the dispatch ended";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(seen[i], c.seen[i]) << c.name << ", behaviour " << i;
        // The victim's slot is null already, so this deletes the other two: 1 + 2 = 3.
        for (auto& behaviour : own)
            behaviour.reset();
        EXPECT_EQ(deleted, 3) << c.name;
    }
}

TEST_F(GUIDispatchTests, AButtonClicksOnlyOnTheReleaseOverIt)
{
    struct Case
    {
        const char* name;
        Vector2f down, up;
        bool enabled;
        bool clicked, hotAfterDown;
    };
    // A click needs both halves on the button. A press inside makes it hot, and a release
    // elsewhere lets go without a click; a press outside never makes it hot, so a release over it
    // does nothing.
    const Case cases[] = {
        {"press and release inside", {20, 20}, {21, 21}, true, true, true},
        {"release outside", {20, 20}, {100, 100}, true, false, true},
        {"press outside", {100, 100}, {20, 20}, true, false, false},
        {"disabled", {20, 20}, {20, 20}, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The callback of the case before holds references to that round's locals, so it has to go
        // before the next dispatch.
        behaviours.clear();
        GetGUIState().controlIDs.hotControl = 0;
        std::vector<int32_t> clickedIn;
        Add(
            [&](GUIState& s)
            {
                s.enabled = c.enabled ? 1 : 0;
                // Read before the button runs, because a control that takes the event changes its
                // type to used.
                const int32_t type = s.currentEvent->type;
                if (IMGUI::DoButton(s, kButton, GUIContent(), style))
                    clickedIn.push_back(type);
            });
        Send(Mouse(kInputEventMouseDown, c.down.x, c.down.y));
        EXPECT_EQ(GetGUIState().controlIDs.hotControl != 0, c.hotAfterDown);
        Send(Mouse(kInputEventMouseUp, c.up.x, c.up.y));
        // The repaint carries the release position, and the used flag is judged from it: over the
        // button at 20 or 21, not at 100. The disabled button still counts as under the mouse.
        Repaint(Mouse(kInputEventMouseUp, c.up.x, c.up.y));
        EXPECT_EQ(clickedIn, c.clicked ? std::vector<int32_t>{kInputEventMouseUp} : std::vector<int32_t>{});
        EXPECT_EQ(GetGUIState().controlIDs.hotControl, 0);
        // A repaint counts the mouse as the GUI's while it is over a visible control.
        EXPECT_EQ(GetGUIManager().GetMouseUsed(), c.up.x < 50);
    }
}

TEST_F(GUIDispatchTests, ATouchOnAButtonFromTheQueueAnswersTrueInThatFrameOnly)
{
    int clicks = 0;
    Add([&](GUIState& s) { clicks += IMGUI::DoButton(s, kButton, GUIContent(), style) ? 1 : 0; });
    InputEventQueue& queue = *GetInputEventQueue();
    // Press and release are both handled in one call, before any repaint. The button must keep its
    // hot state from one event to the next and answer true just for the release.
    queue.Push(Mouse(kInputEventMouseDown, 30, 15));
    queue.Push(Mouse(kInputEventMouseUp, 30, 15));
    GetGUIManager().ProcessQueuedInputEvents();
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
    GetGUIManager().Repaint();
    // The second frame has no input, so its repaint must not repeat the click; the sum over all
    // calls stays 1.
    queue.Clear();
    GetGUIManager().ProcessQueuedInputEvents();
    GetGUIManager().Repaint();
    EXPECT_EQ(clicks, 1);
}

TEST_F(GUIDispatchTests, SpaceClicksAButtonOrToggleOnlyWithItsKeyboardControl)
{
    bool focus = false, toggled = false;
    int clicks = 0;
    Add(
        [&](GUIState& s)
        {
            // The button is the first to ask for an ID, so the first entry is its control. The
            // list is tested for being empty before it is indexed.
            if (focus && !s.currentControlState->entries.empty())
                s.keyboardControl = s.currentControlState->entries[0].controlID;
            clicks += IMGUI::DoButton(s, kButton, GUIContent(), style) ? 1 : 0;
            // Moves focus on to the toggle, which is given 999 as its ID directly, within the same
            // call.
            if (focus)
                s.keyboardControl = 999;
            toggled = IMGUI::DoToggle(s, Rectf(0, 100, 10, 10), 999, toggled, GUIContent(), style);
        });
    Send(Key(' '));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(toggled);
    focus = true;
    // Both controls have focus in turn while they look at the key, but the button comes first and
    // marks the event as used, so the toggle doesn't flip.
    Send(Key(' '));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(toggled); // the button used the key
    // The callback now leaves focus alone, so it stays at 999: the button ignores the space and
    // the toggle takes it.
    focus = false;
    Send(Key(' '));
    EXPECT_TRUE(toggled); // the toggle kept its keyboard control from the last event
}

TEST_F(GUIDispatchTests, ControlIDsAreStableForTheSameHints)
{
    std::vector<int32_t> ids;
    Add(
        [&](GUIState& s)
        {
            ids.push_back(s.GetControlID(7, kGUIFocusKeyboard, Rectf(), false));
            ids.push_back(s.GetControlID(8, kGUIFocusKeyboard, Rectf(), false));
        });
    Send(Mouse(kInputEventMouseDown, 0, 0));
    Repaint();
    // Two dispatches, each with a layout pass and the event, and two IDs per call: 2 * 2 * 2 = 8.
    // Equal parity of the index means the same hint.
    ASSERT_EQ(ids.size(), 8u);
    for (size_t i = 2; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], ids[i % 2]);
    EXPECT_NE(ids[0], ids[1]);

    GUIState& state = GetGUIState();
    // Outside a behaviour's GUI no earlier pass is matched, so the same hint gets a fresh ID on
    // each request, one higher than the last.
    const int32_t permanent = state.GetControlID(7, kGUIFocusKeyboard, Rectf(), false);
    EXPECT_EQ(state.GetControlID(7, kGUIFocusKeyboard, Rectf(), false), permanent + 1);
    ObjectGUIState used;
    state.BeginBehaviourGUI(used);
    // On a used event GetControlID answers -1 and hands out no ID, so callers must cope with -1.
    state.currentEvent->type = kInputEventUsed;
    EXPECT_EQ(state.GetControlID(7, kGUIFocusKeyboard, Rectf(), false), -1);
    state.EndBehaviourGUI();
}

TEST_F(GUIDispatchTests, TheFiltersAsTheControlsSeeThem)
{
    GUIState& state = GetGUIState();
    InputEvent event = Mouse(kInputEventMouseDown, 0, 0);
    state.clipStack.BeginFrame(event); // the mouse is inside the root clip
    struct Case
    {
        int32_t type;
        int enabled;
        int32_t hot, control;
        int32_t filtered, forControl;
    };
    // Disabling turns input events into ignored ones, while layout, repaint and used events pass,
    // as controls must still be placed and drawn. In the last row control 5 gets the key although
    // 3 is hot: being hot claims the mouse, not the keyboard.
    const Case cases[] = {
        {kInputEventMouseDown, 1, 0, 5, kInputEventMouseDown, kInputEventMouseDown},
        {kInputEventMouseDown, 0, 0, 5, kInputEventIgnore, kInputEventIgnore},
        {kInputEventRepaint, 0, 0, 5, kInputEventRepaint, kInputEventRepaint},
        {kGUILayout, 0, 0, 5, kGUILayout, kGUILayout},
        {kInputEventUsed, 0, 0, 5, kInputEventUsed, kInputEventUsed},
        {kGUIKeyDown, 0, 3, 3, kInputEventIgnore, kInputEventIgnore},
        {kGUIKeyDown, 1, 3, 5, kGUIKeyDown, kGUIKeyDown},
    };
    for (const Case& c : cases)
    {
        event.type = c.type;
        state.enabled = c.enabled;
        state.controlIDs.hotControl = c.hot;
        EXPECT_EQ(state.GetFilteredEventType(event), c.filtered) << c.type << " " << c.enabled;
        EXPECT_EQ(state.GetEventTypeForControl(event, c.control), c.forControl) << c.type << " " << c.enabled;
    }
    // Outside every clip only the hot control sees mouse events.
    event.mousePositionX = 50000;
    // Begun again so that the clip stack works out afresh whether the mouse is inside.
    state.clipStack.BeginFrame(event);
    state.enabled = 1;
    // The hot control goes on receiving the drag outside the clip, so a drag that leaves its
    // control isn't lost; control 4 gets it as ignored.
    state.controlIDs.hotControl = 3;
    event.type = kInputEventMouseDrag;
    EXPECT_EQ(state.GetEventTypeForControl(event, 3), kInputEventMouseDrag);
    EXPECT_EQ(state.GetEventTypeForControl(event, 4), kInputEventIgnore);
    event.type = kInputEventMouseUp;
    state.controlIDs.hotControl = 0;
    EXPECT_EQ(state.GetFilteredEventType(event), kInputEventIgnore);
    state.controlIDs.hotControl = 0;
}

TEST_F(GUIDispatchTests, TabMovesKeyboardFocusAndAnUnusedMouseDownClearsIt)
{
    std::vector<int32_t> ids(3);
    bool eatTab = false;
    Add(
        [&](GUIState& s)
        {
            for (int i = 0; i < 3; ++i)
                ids[size_t(i)] = s.GetControlID(100 + i, kGUIFocusKeyboard, Rectf(), false);
            // Marking the key as used keeps it from the manager, which moves focus only for a Tab
            // that no control took.
            if (eatTab && s.currentEvent->type == kGUIKeyDown)
                s.currentEvent->type = kInputEventUsed;
        });
    Send(Key('\t'));
    EXPECT_EQ(GetGUIManager().GetKeyboardControl(), ids[0]);
    Send(Key('\t'));
    EXPECT_EQ(GetGUIManager().GetKeyboardControl(), ids[1]);
    Send(Key(25, 1)); // Shift+Tab as the back-tab character
    EXPECT_EQ(GetGUIManager().GetKeyboardControl(), ids[0]);
    // Going back from the first control wraps to the last.
    Send(Key('\t', 1));
    EXPECT_EQ(GetGUIManager().GetKeyboardControl(), ids[2]);
    eatTab = true;
    Send(Key('\t'));
    EXPECT_EQ(GetGUIManager().GetKeyboardControl(), ids[2]);
    Send(Mouse(kInputEventMouseDown, 5, 5));
    EXPECT_EQ(GetGUIManager().GetKeyboardControl(), 0);
}

TEST_F(GUIDispatchTests, FocusCycleOverSeveralBehaviours)
{
    ObjectGUIState a, b, c;
    a.firstKeyControl = 1, a.lastKeyControl = 2;
    // -1 in both fields marks a behaviour with no control that can take focus; the cycle has to
    // step over it.
    b.firstKeyControl = -1, b.lastKeyControl = -1;
    c.firstKeyControl = 5, c.lastKeyControl = 6;
    // With no behaviour holding focus, going forward enters at the very first control, 1, and
    // going back at the very last, 6.
    EXPECT_EQ(CycleKeyboardFocus({&a, &b, &c}, true), 1);
    EXPECT_EQ(CycleKeyboardFocus({&a, &b, &c}, false), 6);
    a.hasKeyboardControl = true;
    EXPECT_EQ(CycleKeyboardFocus({&a, &b, &c}, true), 5);  // the next behaviour's first
    EXPECT_EQ(CycleKeyboardFocus({&a, &b, &c}, false), 6); // from the one before, wrapping
    // A next control inside the focused behaviour comes before any move to another behaviour: 2
    // instead of 5.
    a.nextKeyControl = 2;
    EXPECT_EQ(CycleKeyboardFocus({&a, &b, &c}, true), 2);
    // With nothing to focus the answer is 0, which means no keyboard control.
    EXPECT_EQ(CycleKeyboardFocus({&b}, true), 0);
}

TEST_F(GUIDispatchTests, NamedControlsAndTooltips)
{
    GUIState& state = GetGUIState();
    EXPECT_EQ(state.GetNameOfFocusedControl(), "");
    ObjectGUIState controls;
    state.BeginBehaviourGUI(controls);
    // The name is held until a control that can take focus asks for its ID.
    state.SetNextControlName("first");
    const int32_t first = state.GetControlID(1, kGUIFocusKeyboard, Rectf(), false);
    state.SetNextControlName("passive");
    state.GetControlID(2, kGUIFocusPassive, Rectf(), false); // passive controls take no name
    const int32_t second = state.GetControlID(3, kGUIFocusKeyboard, Rectf(), false);
    state.EndBehaviourGUI();
    state.FocusControl("first");
    EXPECT_EQ(state.keyboardControl, first);
    EXPECT_EQ(state.GetNameOfFocusedControl(), "first");
    // A passive control leaves the name to the next one that takes focus.
    state.FocusControl("passive");
    EXPECT_EQ(state.keyboardControl, second);
    // An unknown name doesn't leave focus where it was but clears it.
    state.FocusControl("never named");
    EXPECT_EQ(state.keyboardControl, 0);

    state.SetTooltip(UTF16String(""));
    EXPECT_EQ(state.GetTooltip(), nullptr);
    state.SetTooltip(UTF16String("tip"));
    ASSERT_NE(state.GetMouseTooltip(), nullptr);
    EXPECT_EQ(*state.GetTooltip(), UTF16String("tip"));
}

// The windows lie in front of every behaviour of depth 1 or more and behind those of depth 0.
TEST_F(GUIDispatchTests, DepthZeroDrawsOverWindowsAndDepthOneUnder)
{
    std::vector<std::string> painted;
    TestGUIBehaviour& back = Add(
        [&](GUIState& s)
        {
            // Layout passes run this callback too, so names are noted on the repaint alone.
            if (s.currentEvent->type == kInputEventRepaint)
                painted.push_back("depth 1");
            Window(s, 1, Rectf(0, 0, 10, 10),
                   [&](GUIState& w)
                   {
                       if (w.currentEvent->type == kInputEventRepaint)
                           painted.push_back("window");
                   });
        });
    Add(
        [&](GUIState& s)
        {
            // Set on each call, so the layout pass has already given the depth when the repaint
            // needs its order. The behaviours are added as 1, 0, 2 but paint from the highest
            // depth down.
            s.depth = 0;
            if (s.currentEvent->type == kInputEventRepaint)
                painted.push_back("depth 0");
        });
    Add(
        [&](GUIState& s)
        {
            s.depth = 2;
            if (s.currentEvent->type == kInputEventRepaint)
                painted.push_back("depth 2");
        });
    (void)back;
    Repaint();
    EXPECT_EQ(painted, (std::vector<std::string>{"depth 2", "depth 1", "window", "depth 0"}));
}
} // namespace

namespace
{
// A minimal text field of test code: the keyboard control takes the typed characters.
TEST_F(GUIDispatchTests, TypedCharactersReachTheControlWithKeyboardFocus)
{
    std::u16string field, other;
    int32_t fieldID = 0;
    auto textField = [](GUIState& s, std::u16string& text, int32_t& id)
    {
        // The ID is asked for on each call, whatever the event, so that both fields keep the same
        // IDs from pass to pass.
        id = s.GetControlID(300, kGUIFocusKeyboard, Rectf(), false);
        InputEvent& e = *s.currentEvent;
        // The lower limit of 32 leaves out control characters. Tab, which is 9, therefore stays
        // unused and can still move focus.
        if (s.GetEventTypeForControl(e, id) == kGUIKeyDown && s.keyboardControl == id && e.character >= 32)
        {
            text += char16_t(e.character);
            e.type = kInputEventUsed;
        }
    };
    int32_t otherID = 0;
    Add(
        [&](GUIState& s)
        {
            textField(s, field, fieldID);
            textField(s, other, otherID);
        });
    Send(Key('\t')); // the first focusable control takes focus
    for (char16_t c : std::u16string(u"hi!"))
        Send(Key(uint16_t(c)));
    EXPECT_EQ(field, u"hi!");
    EXPECT_TRUE(other.empty());
    // While another control is hot, keys still reach the keyboard control.
    GetGUIState().controlIDs.hotControl = 12345;
    Send(Key('?'));
    EXPECT_EQ(field, u"hi!?");
    // The GUI state is shared and 12345 belongs to no real control, so it must not stay hot.
    GetGUIState().controlIDs.hotControl = 0;
}
} // namespace
