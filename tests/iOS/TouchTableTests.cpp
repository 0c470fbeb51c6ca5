/*
 * Follows touches from the platform through the touch table to what a game sees: per-frame touches
 * and simulated mouse input. The tests create or change a platform touch, deliver it with Send and
 * advance with Frame, and only then read the visible touches or the queued events. Several Sends
 * may fall between two Frames, which is where phases and movements have to be merged. Positions go
 * in as points and come out as pixels, at a scale of 2 on a screen 960 pixels high.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "LogCapture.h"
#include "Runtime/Core/Input/InputEvent.h"
#include "Runtime/iOS/TouchTable.h"
#include "iOS/InputTestSupport.h"

using PTouch = Platform::Touch;
using Platform::Rect;
using Platform::View;
using enum Platform::TouchPhase;

namespace
{
struct TouchTableTests : InputFixture
{
};

// Copies the queued events out, so a test can keep them after the next frame. Without a queue the
// result is empty.
std::vector<InputEvent> Events()
{
    std::vector<InputEvent> events;
    if (InputEventQueue* queue = GetInputEventQueue())
        for (int i = 0; i < queue->GetCount(); ++i)
            events.push_back(*queue->GetAt(i));
    return events;
}
} // namespace

TEST_F(TouchTableTests, FingersTakeTheLowestFreeSlotAndItsNumber)
{
    PTouch* a = Finger(10, 10);
    PTouch* b = Finger(20, 20);
    Send({a, b});
    Frame();
    std::vector<::Touch> seen = Visible();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].fingerId, 0);
    EXPECT_EQ(seen[1].fingerId, 1);
    EXPECT_EQ(seen[0].phase, kTouchPhaseBegan);

    Move(a, kTouchPhaseEnded, 10, 10, 0.1);
    Send({a});
    // The first frame shows the ended touch, the second no longer does. The next Send then frees
    // slot 0 for the new finger.
    Frame();
    Frame();
    PTouch* c = Finger(30, 30, 0.2);
    Send({c});
    Frame();
    seen = Visible();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].fingerId, 0);
    // 30 points at scale 2. Finger b still holds slot 1, so the newcomer takes the lower slot 0
    // and its number.
    EXPECT_EQ(seen[0].position[0], 60.0f);
    EXPECT_EQ(seen[1].fingerId, 1);
    // b was not sent again, so it is reported as held still rather than dropped.
    EXPECT_EQ(seen[1].phase, kTouchPhaseStationary);
}

TEST_F(TouchTableTests, PhasesAcrossFramesWithDeltasAndTimes)
{
    // Began and ended between two frames: began, then ended in the next frame; free after
    // the next touch event.
    PTouch* tap = Finger(100, 100, 1.0);
    tap->tapCount = 2;
    Send({tap});
    // The finger lifts before any frame has seen it. The end is held back for one frame, otherwise
    // the game would never see this tap begin.
    Move(tap, kTouchPhaseEnded, 100, 100, 1.05);
    Send({tap});
    Frame();
    std::vector<::Touch> seen = Visible();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, kTouchPhaseBegan);
    EXPECT_EQ(seen[0].deltaPosition[0], 0.0f);
    EXPECT_EQ(seen[0].tapCount, 2);
    EXPECT_EQ(seen[0].rawPosition[1], 100.0f);
    // y is flipped to a bottom-left origin: 100 points are 200 pixels from the top, which gives
    // 760. The raw position stays in points from the top.
    EXPECT_EQ(seen[0].position[1], 960.0f - 200.0f);
    Frame();
    seen = Visible();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, kTouchPhaseEnded);
    EXPECT_EQ(seen[0].deltaPosition[1], 0.0f);
    Frame();
    EXPECT_EQ(GetTouchCount(), 0u);
    // The slot keeps its owner after the touch has vanished from view. Only the next touch event
    // releases it, even one without any touches.
    EXPECT_EQ(GetTouchTable().slots[0].owner, tap);
    Send({});
    EXPECT_EQ(GetTouchTable().slots[0].owner, nullptr);

    // Held still: stationary with zero delta, keeping time and taps; moved and ended between
    // two frames: seen once, ended, with the whole movement.
    PTouch* hold = Finger(10, 20, 2.0);
    Send({hold});
    Frame();
    Move(hold, kTouchPhaseMoved, 15, 20, 2.25);
    Send({hold});
    Frame();
    seen = Visible();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, kTouchPhaseMoved);
    // From x 10 to 15 is 5 points, so 10 pixels.
    EXPECT_EQ(seen[0].deltaPosition[0], 10.0f);
    EXPECT_FLOAT_EQ(seen[0].deltaTime, 0.25f);
    Frame();
    seen = Visible();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, kTouchPhaseStationary);
    EXPECT_EQ(seen[0].deltaPosition[0], 0.0f);
    // A stationary touch repeats the time of its last movement instead of going to zero.
    EXPECT_FLOAT_EQ(seen[0].deltaTime, 0.25f);
    EXPECT_EQ(seen[0].tapCount, 1);
    Move(hold, kTouchPhaseMoved, 20, 20, 2.5);
    Send({hold});
    Move(hold, kTouchPhaseMoved, 20, 10, 2.6);
    Send({hold});
    // This finger's beginning was already seen, so its end need not wait and replaces the moved
    // phase in the same frame.
    Move(hold, kTouchPhaseEnded, 20, 10, 2.7);
    Send({hold});
    Frame();
    seen = Visible();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, kTouchPhaseEnded);
    // The delta spans all three events since the last frame: x from 15 to 20 is 10 pixels, and y
    // from 20 up to 10 is +20 because y points upwards.
    EXPECT_EQ(seen[0].deltaPosition[0], 10.0f);
    EXPECT_EQ(seen[0].deltaPosition[1], 20.0f);
    // A time stamp going backwards adds nothing.
    EXPECT_GE(seen[0].deltaTime, 0.0f);
    ::Touch untouched = {};
    untouched.fingerId = 77;
    // One touch is visible, so index 1 is out of range. The call returns 0 and must not write to
    // the caller's struct.
    EXPECT_EQ(GetTouch(1, &untouched), 0);
    EXPECT_EQ(untouched.fingerId, 77);
}

TEST_F(TouchTableTests, SixteenSlotsIgnoredViewsAndStaleTouches)
{
    std::vector<PTouch*> hand;
    // One finger more than there are slots: the 17th is dropped without disturbing the others.
    for (int i = 0; i < 17; ++i)
        hand.push_back(Finger(float(i), 0));
    Send(hand);
    Frame();
    EXPECT_EQ(GetTouchCount(), 16u);
    EXPECT_EQ(GetActiveTouchCount(), 16u);
    // The 17th finger gets a slot at its next event after one came free.
    Move(hand[3], kTouchPhaseEnded, 3, 0, 0.1);
    Send({hand[3]});
    Frame();
    // Any event of the waiting finger will do, not only a beginning. This Send first releases slot
    // 3, whose touch has ended, and then gives it to finger 17 along with the id 3.
    Move(hand[16], kTouchPhaseMoved, 40, 0, 0.2);
    Send({hand[16]});
    EXPECT_EQ(GetTouchTable().slots[3].owner, hand[16]);
    EXPECT_EQ(GetTouchTable().slots[3].touch.fingerId, 3);
    // The table and the fixture's list of fingers held down are cleared together, so nothing from
    // one part is carried into the next.
    ResetTouchTable();
    down.clear();

    View ignored(Rect{0, 0, 320, 480});
    // 0 makes the table skip touches on this view. The setting is then changed to 7, and a new
    // finger on the same view is counted.
    SetViewTouchProcessing(&ignored, 0);
    Send({Finger(5, 5, 0.0, &ignored)});
    Frame();
    EXPECT_EQ(GetTouchCount(), 0u);
    SetViewTouchProcessing(&ignored, 7);
    Send({Finger(5, 5, 0.0, &ignored)});
    Frame();
    EXPECT_EQ(GetTouchCount(), 1u);
    ResetTouchTable();
    down.clear();

    // The platform stopped reporting a finger without ending it.
    LogCapture log;
    PTouch* lost = Finger(1, 1);
    Send({lost});
    Frame();
    // Drops the finger from the reported ones without an ended phase, so the next Send finds a
    // slot whose owner is gone.
    down.clear();
    PTouch* other = Finger(2, 2);
    Send({other});
    EXPECT_EQ(GetTouchTable().slots[0].touch.phase, kTouchPhaseCancelled);
    EXPECT_NE(log.Text().find("Stale touch detected!"), std::string::npos);
    Frame();
    ASSERT_EQ(GetTouchCount(), 1u);
    // The newcomer got id 1 because the cancelled touch still occupied slot 0 when it arrived. The
    // cancelled one is no longer visible after the frame.
    EXPECT_EQ(Visible()[0].fingerId, 1);
}

TEST_F(TouchTableTests, MouseFollowsTheFirstFingers)
{
    PTouch* a = Finger(100, 100);
    Send({a});
    Frame();
    std::vector<InputEvent> events = Events();
    // The move comes before the press, so the button goes down at the finger's position and not at
    // the old one.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, kInputEventMouseMove);
    EXPECT_EQ(events[1].type, kInputEventMouseDown);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].mousePositionX, 200.0f);
    EXPECT_EQ(events[1].mousePositionY, 200.0f); // top-left origin
    EXPECT_EQ(events[1].pressure, 1.0f);
    EXPECT_EQ(events[1].clickCount, 1);
    EXPECT_TRUE(input->GetKey(323));
    // Events count y from the top (200), while the input state counts from the bottom: 960 - 200 =
    // 760.
    EXPECT_EQ(input->GetMousePositionY(), 760.0f);

    Move(a, kTouchPhaseMoved, 110, 100, 0.1);
    Send({a});
    Frame();
    events = Events();
    // With a button held, movement is reported as a drag only, without a separate move event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kInputEventMouseDrag);
    EXPECT_EQ(events[0].deltaX, 20.0f);
    Frame();
    EXPECT_TRUE(Events().empty());

    Move(a, kTouchPhaseEnded, 110, 100, 0.2);
    Send({a});
    Frame();
    events = Events();
    // Lifting the last finger sends two releases: one at the real position, then one at FLT_MAX,
    // which lies outside any screen.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, kInputEventMouseUp);
    EXPECT_EQ(events[0].mousePositionX, 220.0f);
    EXPECT_EQ(events[1].type, kInputEventMouseUp);
    EXPECT_EQ(events[1].mousePositionX, FLT_MAX);
    EXPECT_EQ(events[1].mousePositionY, FLT_MAX);
    EXPECT_FALSE(input->GetKey(323));
    Frame();
    // The FLT_MAX position must not reach the input state, which keeps the last real one.
    EXPECT_EQ(input->GetMousePositionX(), 220.0f);

    // Three fingers hold the three buttons; a fourth changes nothing; all up in one frame.
    std::vector<PTouch*> hand = {Finger(0, 0), Finger(10, 0), Finger(20, 0), Finger(30, 0)};
    Send({hand[0], hand[1], hand[2]});
    Frame();
    for (int32_t key : {323, 324, 325})
        EXPECT_TRUE(input->GetKey(key)) << key;
    // The pointer sits at the mean of the fingers: 0, 20 and 40 pixels give 20. The fourth finger
    // at 60 shifts it to 30.
    EXPECT_EQ(input->GetMousePositionX(), 20.0f);
    Send({hand[3]});
    Frame();
    EXPECT_EQ(input->GetMousePositionX(), 30.0f);
    for (PTouch* t : hand)
        t->phase = kTouchPhaseEnded;
    // All four end in a single Send, so one frame has to release all three buttons.
    Send(hand);
    Frame();
    for (int32_t key : {323, 324, 325})
        EXPECT_FALSE(input->GetKey(key)) << key;
}
