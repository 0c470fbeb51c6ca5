// GUI windows declared by GUI code: routing of clicks, focus and order, dropping undeclared
// windows, the modal window and dragging.
#include <gtest/gtest.h>

#include <algorithm>

#include "IMGUI/IMGUITestSupport.h"

namespace
{
// Drives GUI windows through whole event dispatches and checks which window got each event, plus
// focus, order and position. Declare registers one behaviour that, on each call, declares a window
// for every listed id and then a large button behind them. The windows log the event types they
// see, and the button shows whether a click got past them. Capture registers a second behaviour
// that stores the window list's address, so List() may be used only after a dispatch has followed
// Capture.
struct GUIWindowsTests : GUIFixture
{
    // One behaviour declaring the windows the test lists; each window counts its events.
    void Declare(std::vector<int32_t> ids, int32_t modal = -1)
    {
        m_Ids = std::move(ids);
        m_Modal = modal;
        // Only the first call adds the behaviour. Later calls just swap the ids it reads, so
        // Declare({1}) after Declare({1, 2}) stops declaring window 2 from the next dispatch on.
        if (!m_Added)
        {
            Add(
                [this](GUIState& s)
                {
                    for (int32_t id : m_Ids)
                        Window(
                            s, id, Rectf(float(id) * 10, float(id) * 10, 50, 50),
                            [this, id](GUIState& w)
                            {
                                // Logged before DragWindow, which may change the event's type.
                                seen[id].push_back(w.currentEvent->type);
                                if (drag)
                                    DragWindow(w, Rectf(0, 0, 50, 10));
                            },
                            id == m_Modal);
                    // Accumulated with |= because the function runs in many passes, and a later
                    // pass without a click must not erase an earlier one.
                    behindClicked |= IMGUI::DoButton(s, Rectf(0, 0, 200, 200), GUIContent(), style);
                });
            m_Added = true;
        }
    }
    const GUIWindowList& List() const { return *m_List; }
    void Capture()
    {
        // The list travels with the manager between dispatches: look at it during one.
        Add([this](GUIState& s) { m_List = s.windows; });
    }

    std::map<int32_t, std::vector<int32_t>> seen;
    bool behindClicked = false;
    bool drag = false;
    GUIStyle style;

  private:
    std::vector<int32_t> m_Ids;
    // -1 equals none of the ids the tests use, so no window is modal by default.
    int32_t m_Modal = -1;
    bool m_Added = false;
    GUIWindowList* m_List = nullptr;
};

TEST_F(GUIWindowsTests, AClickFocusesTheWindowUnderItAndBringsItToTheFront)
{
    Declare({1, 2});
    Capture();
    Repaint();
    // Window 1 spans (10, 10)-(60, 60), window 2 (20, 20)-(70, 70); (15, 15) is in 1 only.
    Send(Mouse(kInputEventMouseDown, 15, 15));
    EXPECT_EQ(List().focusedWindowID, 1);
    ASSERT_EQ(List().windows.size(), 2u);
    EXPECT_EQ(List().windows[0]->id, 1);
    EXPECT_EQ(seen[1].back(), kInputEventMouseDown);
    EXPECT_FALSE(behindClicked);
    // Where they overlap the front one takes the click.
    Send(Mouse(kInputEventMouseDown, 30, 30));
    // (30, 30) lies in both windows; the first click left window 1 in front, so it keeps the
    // focus.
    EXPECT_EQ(List().focusedWindowID, 1);
    // Window 1 ends at 60, so (65, 65) is in window 2 alone.
    Send(Mouse(kInputEventMouseDown, 65, 65));
    EXPECT_EQ(List().focusedWindowID, 2);
    EXPECT_EQ(List().windows[0]->id, 2);
    // Outside both windows, though still over the button: the focus is cleared to -1.
    Send(Mouse(kInputEventMouseDown, 150, 150));
    EXPECT_EQ(List().focusedWindowID, -1);
}

TEST_F(GUIWindowsTests, AWindowNotDeclaredInALayoutPassDisappears)
{
    Declare({1, 2});
    Capture();
    Send(Mouse(kInputEventMouseDown, 65, 65));
    EXPECT_EQ(List().focusedWindowID, 2);
    Declare({1});
    Repaint();
    ASSERT_EQ(List().windows.size(), 1u);
    // Window 2 held the focus, so dropping it must clear the focus too instead of leaving a stale
    // id.
    EXPECT_EQ(List().focusedWindowID, -1);
    GUIState& state = GetGUIState();
    // Asking for the rectangle of a dropped id gives an empty one.
    EXPECT_FLOAT_EQ(GetWindowRect(state, 2).width, 0);
}

TEST_F(GUIWindowsTests, AModalWindowTakesEveryMouseDown)
{
    Declare({1, 3}, 3);
    Capture();
    Repaint();
    ASSERT_NE(List().modalWindow, nullptr);
    // Two windows are declared but the modal one is held apart in modalWindow, which leaves only
    // window 1 in the list.
    EXPECT_EQ(List().windows.size(), 1u);
    // Window 3 spans (30, 30)-(80, 80), so this point is outside the modal window and must reach
    // it all the same.
    Send(Mouse(kInputEventMouseDown, 15, 15)); // over window 1 and the button behind
    Send(Mouse(kInputEventMouseUp, 15, 15));
    EXPECT_FALSE(behindClicked);
    EXPECT_TRUE(seen[1].empty() || seen[1].back() != kInputEventMouseDown);
    // Searched in the whole log, since other events follow the mouse down.
    EXPECT_NE(std::find(seen[3].begin(), seen[3].end(), kInputEventMouseDown), seen[3].end());

    // These calls need the state as it is during a dispatch, so they run as a behaviour of their
    // own, after the one declaring the windows.
    Add(
        [&](GUIState& s)
        {
            FocusWindow(s, 1);
            EXPECT_NE(s.windows->focusedWindowID, 1);
            const int32_t depth = s.windows->modalWindow->depth;
            BringWindowToFront(s, 3);
            EXPECT_EQ(s.windows->modalWindow->depth, depth);
            EXPECT_TRUE(s.HasModalWindow());
        });
    Repaint();
    // A second modal window is refused.
    LogCapture log;
    // The window's function is empty, and calling it would throw std::bad_function_call, so the
    // test also relies on this window never being run.
    Add([&](GUIState& s) { Window(s, 4, Rectf(0, 0, 5, 5), nullptr, true); });
    Repaint();
    EXPECT_TRUE(log.Saw("You cannot show two modal windows at once"));
}

TEST_F(GUIWindowsTests, DraggingFollowsThePointerUnderAScaledMatrix)
{
    // With the GUI scaled by 2 the window's title bar (10, 10)-(60, 20) lies at (20, 20)-(120, 40).
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    Rectf rect(10, 10, 50, 50);
    GUIWindowList* list = nullptr;
    Add(
        [&](GUIState& s)
        {
            s.clipStack.SetMatrix(s.currentEvent, scale);
            // The returned rectangle is fed back into the next declaration, as a script does to
            // let its window move. The press at (30, 30) is (15, 15) in GUI units, inside the
            // title bar; the drag to (50, 70) is (25, 35).
            rect = Window(s, 1, rect, [&](GUIState& w) { DragWindow(w, Rectf(0, 0, 50, 10)); });
            list = s.windows;
        });
    Send(Mouse(kInputEventMouseDown, 30, 30));
    // The drag holds the hot control from the press until the mouse up, which must set it back to
    // 0.
    EXPECT_NE(GetGUIState().controlIDs.hotControl, 0);
    Send(Mouse(kInputEventMouseDrag, 50, 70));
    Send(Mouse(kInputEventMouseUp, 50, 70));
    ASSERT_NE(list, nullptr);
    // Moved by (20, 40) screen pixels: (10, 20) GUI units.
    EXPECT_FLOAT_EQ(list->Find(1)->rect.x, 20);
    EXPECT_FLOAT_EQ(list->Find(1)->rect.y, 30);
    EXPECT_FLOAT_EQ(rect.x, 20);
    EXPECT_EQ(GetGUIState().controlIDs.hotControl, 0);
}

TEST_F(GUIWindowsTests, DragWindowOutsideAWindowIsReported)
{
    LogCapture log;
    // Called outside any dispatch, so no window is being run.
    DragWindow(GetGUIState(), Rectf(0, 0, 10, 10));
    EXPECT_TRUE(log.Saw("Dragwindow can only be called within a window callback"));
}
} // namespace
