/*
 * Drives a DelayedCallManager on a fake clock and checks when queued calls run, repeat, get
 * cancelled and give up their payloads. The fixture puts a TimeManager and the manager into their
 * global slots; a test then queues calls, moves time with Frame and runs a pass by calling Update
 * with mode bits. Time and passes are separate: Frame runs no calls, and Update on the manager
 * does not move the clock. The queued functions and the payload release append to one shared event
 * list, which Take hands over and empties, so a comparison covers only what happened since the
 * last Take.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"

namespace
{
// Seconds that FakeClock returns. Only SetUp and Frame change them, so results do not depend on
// how fast the test runs.
double g_Now = 0.0;
double FakeClock()
{
    return g_Now;
}

// What ran, in order: "call N" for a function, "release N" for a payload release.
std::vector<std::string> g_Events;
// The queued lambdas capture nothing, so they reach the manager through this pointer.
DelayedCallManager* g_Manager = nullptr;

// Payloads are small numbers cast to pointers and are never dereferenced. A null payload reads
// back as 0, which is why a call without one logs "call 0".
void* Payload(intptr_t id)
{
    return reinterpret_cast<void*>(id);
}
intptr_t IdOf(void* payload)
{
    return reinterpret_cast<intptr_t>(payload);
}

void Record(Object* owner, void* payload)
{
    EXPECT_NE(owner, nullptr);
    g_Events.push_back("call " + std::to_string(IdOf(payload)));
}
void OtherFunction(Object* owner, void* payload)
{
    g_Events.push_back("other " + std::to_string(IdOf(payload)));
}
void Release(void* payload)
{
    g_Events.push_back("release " + std::to_string(IdOf(payload)));
}
// Match function for CancelDelayedCalls. It compares the pointer values, so a second Payload(1)
// matches the queued one.
bool PayloadIs(void* payload, void* matchData)
{
    return payload == matchData;
}

struct DelayedCallManagerTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        g_Events.clear();
        g_Now = 50.0;
        // Replaced before the TimeManager is made, so that even a reading taken during its
        // creation comes from g_Now.
        SetTimeManagerClock(&FakeClock);
        time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
        GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
        manager = static_cast<DelayedCallManager*>(Make(ClassID_DelayedCallManager));
        GlobalManagerTable::SetSlot(kDelayedCallManagerSlot, manager);
        g_Manager = manager;
        owner = Make(ClassID_Mesh);
        // Past the held and the nominal frame: game time 0.02, real time from here on.
        Frame(0.0);
        Frame(0.0);
    }
    void TearDown() override
    {
        SetTimeManagerClock(nullptr);
        g_Manager = nullptr;
        ObjectFixture::TearDown();
    }
    void Frame(double seconds)
    {
        g_Now += seconds;
        time->Update();
    }
    // Queues Record with Release for its payload, on the fixture's owner unless another is given.
    // The default interval of 0 makes a call that runs once.
    void Queue(intptr_t id, float delay, int32_t mode, float interval = 0.0f, Object* on = nullptr)
    {
        manager->QueueDelayedCall(&Record, on ? on : owner, delay, Payload(id), interval, &Release, mode);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> events;
        events.swap(g_Events);
        return events;
    }

    TimeManager* time = nullptr;
    DelayedCallManager* manager = nullptr;
    Object* owner = nullptr;
};

typedef std::vector<std::string> Events;
} // namespace

TEST_F(DelayedCallManagerTests, ADueCallRunsOnlyInAPassThatMatchesItsModeBits)
{
    Queue(1, 0.0f, kCallAfterUpdate);
    // The call is already due, but its mode shares no bit with this pass, so it stays queued.
    manager->Update(kCallAfterFixedStep | kCallAtEndOfFrame);
    EXPECT_TRUE(Take().empty());
    manager->Update(kCallAfterUpdate);
    EXPECT_EQ(Take(), (Events{"call 1", "release 1"}));
    EXPECT_EQ(manager->GetPendingCallCount(), 0u);

    // Start of a script: in whichever of the three passes comes first.
    manager->QueueDelayedCall(&Record, owner, -10.0f, nullptr, 0.0f, &Release, 7);
    // The delay of -10 gives a due time of 0.02 - 10 = -9.98, long past, and mode 7 shares a bit
    // with this pass.
    manager->Update(kCallAtFrameStart);
    EXPECT_EQ(Take(), (Events{"call 0"})); // a null payload is not released
}

TEST_F(DelayedCallManagerTests, CallsWaitForTheirTimeAndEqualTimesRunInQueuingOrder)
{
    Queue(1, 0.5f, kCallAfterUpdate);
    Queue(2, 0.1f, kCallAfterUpdate);
    Queue(3, 0.5f, kCallAfterUpdate);
    Queue(4, 0.1f, kCallAfterUpdate);
    // From game time 0.02 the due times are 0.52, 0.12, 0.52 and 0.12. Now is 0.22, which reaches
    // calls 2 and 4 only.
    Frame(0.2);
    manager->Update(kCallAfterUpdate);
    EXPECT_EQ(Take(), (Events{"call 2", "release 2", "call 4", "release 4"}));
    // Now is 0.52, the very time calls 1 and 3 wait for: a call is due once now reaches its time,
    // not only after it.
    Frame(0.3);
    manager->Update(kCallAfterUpdate);
    EXPECT_EQ(Take(), (Events{"call 1", "release 1", "call 3", "release 3"}));
}

TEST_F(DelayedCallManagerTests, ACallQueuedDuringAPassRunsInTheNextMatchingPass)
{
    manager->QueueDelayedCall(
        [](Object* owner, void*)
        {
            g_Events.push_back("outer");
            g_Manager->QueueDelayedCall(&Record, owner, 0.0f, Payload(2), 0.0f, &Release, kCallAfterUpdate);
        },
        owner, 0.0f, nullptr, 0.0f, nullptr, kCallAfterUpdate);
    // The inner call is due at once and matches this pass, yet has to wait. Otherwise a function
    // that queues itself again would keep a single pass going forever.
    manager->Update(kCallAfterUpdate);
    EXPECT_EQ(Take(), (Events{"outer"}));
    manager->Update(kCallAfterUpdate);
    EXPECT_EQ(Take(), (Events{"call 2", "release 2"}));
}

TEST_F(DelayedCallManagerTests, NotBeforeNextFrameWaitsForTheFrameCountToMove)
{
    Queue(1, 0.0f, kCallAfterUpdate | kCallNotBeforeNextFrame);
    manager->Update(kCallAfterUpdate);
    // A second pass in the same frame changes nothing, because the flag looks at the frame count
    // and not at the number of passes.
    manager->Update(kCallAfterUpdate);
    EXPECT_TRUE(Take().empty());
    Frame(0.016);
    manager->Update(kCallAfterUpdate);
    EXPECT_EQ(Take(), (Events{"call 1", "release 1"}));
}

TEST_F(DelayedCallManagerTests, PollingWithIntervalMinusOneRunsOncePerMatchingPassUntilCancelled)
{
    // An interval of -1 is no time span: the call stays queued and is due again at once. The
    // next-frame bit is what limits it to one run a frame.
    Queue(1, 0.0f, kCallAfterUpdate | kCallNotBeforeNextFrame, -1.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(0.016);
        manager->Update(kCallAfterUpdate);
        manager->Update(kCallAfterUpdate); // the late-update pass of the same frame
        EXPECT_EQ(Take(), (Events{"call 1"})) << frame;
    }
    // Owner and function match, but PayloadIs compares 2 with the queued 1, so the entry stays.
    manager->CancelDelayedCalls(owner, &Record, &PayloadIs, Payload(2));
    EXPECT_EQ(manager->GetPendingCallCount(), 1u);
    // Cancelling releases the payload without running the function.
    manager->CancelDelayedCalls(owner, &Record, &PayloadIs, Payload(1));
    EXPECT_EQ(Take(), (Events{"release 1"}));
    EXPECT_EQ(manager->GetPendingCallCount(), 0u);
}

TEST_F(DelayedCallManagerTests, ALatePassRunsARepeatingCallUntilItsTimePassesNow)
{
    // Game time is 0.02: the repeating call is due at 0.12, 0.22, ...; the other at 0.27.
    Queue(1, 0.1f, kCallAfterUpdate, 0.1f);
    Queue(2, 0.25f, kCallAfterUpdate);
    Frame(0.3); // no pass between the two frames: now 0.47
    Frame(0.15);
    // Runs go by due time: call 1 at 0.12 and 0.22, call 2 at 0.27, call 1 at 0.32 and 0.42. Its
    // next time, 0.52, is past 0.47 and stays queued.
    manager->Update(kCallAfterUpdate);
    EXPECT_EQ(Take(), (Events{"call 1", "call 1", "call 2", "release 2", "call 1", "call 1"}));
    EXPECT_EQ(manager->GetPendingCallCount(), 1u);
    manager->Update(kCallAfterUpdate);
    EXPECT_TRUE(Take().empty());

    // An interval too small to move a float runs once per pass instead of spinning.
    Queue(3, 0.0f, kCallAfterUpdate, 1e-10f);
    // Near 0.47 neighbouring floats lie about 3e-8 apart, so adding 1e-10 gives the same due time
    // again. Comparing times alone would never end the pass.
    manager->Update(kCallAfterUpdate);
    manager->Update(kCallAfterUpdate);
    EXPECT_EQ(Take(), (Events{"call 3", "call 3"}));

    // Also when other calls share its due time, so that its repetition lands behind them.
    Queue(4, 0.0f, kCallAfterUpdate);
    // Call 3 runs, and its repetition queues behind call 4 with an equal time. The pass must still
    // know it as its own repetition after running call 4.
    manager->Update(kCallAfterUpdate);
    EXPECT_EQ(Take(), (Events{"call 3", "call 4", "release 4"}));
}

TEST_F(DelayedCallManagerTests, ACallWhoseOwnerIsGoneIsDroppedWithItsPayload)
{
    Object* doomed = Make(ClassID_Mesh);
    Queue(1, 0.0f, kCallAfterUpdate, 0.0f, doomed);
    Queue(2, 0.0f, kCallAfterUpdate, 1.0f, doomed);
    // Both calls are due, but their owner goes first. Neither function runs, both payloads are
    // released, and the repeating call leaves the queue too.
    Object::Delete(doomed);
    manager->Update(kCallAfterUpdate);
    EXPECT_EQ(Take(), (Events{"release 1", "release 2"}));
    EXPECT_EQ(manager->GetPendingCallCount(), 0u);
}

TEST_F(DelayedCallManagerTests, CancellingInsideAFunctionDoesNotDisturbThePass)
{
    Object* other = Make(ClassID_Mesh);
    manager->QueueDelayedCall(
        [](Object* owner, void*)
        {
            g_Events.push_back("canceller");
            // Removes the entry the pass would visit next, so a pass that held on to that entry
            // across the callback would step onto a deleted one.
            g_Manager->CancelDelayedCallsOfEither(owner, &Record, &OtherFunction);
        },
        owner, 0.0f, nullptr, 0.0f, nullptr, kCallAfterUpdate);
    Queue(1, 0.0f, kCallAfterUpdate); // the entry the pass visits next
    manager->QueueDelayedCall(&OtherFunction, owner, 0.0f, Payload(2), 0.0f, &Release, kCallAfterUpdate);
    // Belongs to another owner, so the cancellation leaves it and it still runs in this pass.
    Queue(3, 0.0f, kCallAfterUpdate, 0.0f, other);
    manager->Update(kCallAfterUpdate);
    EXPECT_EQ(Take(), (Events{"canceller", "release 1", "release 2", "call 3", "release 3"}));
}

TEST_F(DelayedCallManagerTests, NaNTimesFromScriptsDoNotBreakTheQueue)
{
    // NaN compares false with every number, itself included, so as a due time it would upset a
    // queue ordered by time.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Queue(1, nan, kCallAfterUpdate, nan); // due at once, not repeating
    Queue(2, 0.0f, kCallAfterUpdate);
    manager->Update(kCallAfterUpdate);
    EXPECT_EQ(Take(), (Events{"call 1", "release 1", "call 2", "release 2"}));
}

TEST_F(DelayedCallManagerTests, DestroyingTheManagerReleasesEveryPayload)
{
    Queue(1, 5.0f, kCallAfterUpdate);
    Queue(2, 0.0f, kCallAtEndOfFrame, 1.0f);
    manager->QueueDelayedCall(&Record, owner, 0.0f, Payload(3), 0.0f, nullptr, kCallAfterUpdate);
    EXPECT_EQ(GetDelayedCallManager(), manager);
    // Payloads are released in order of due time, not of queuing: call 2 is due at 0.02, call 1 at
    // 5.02. Call 3 has no release function and leaves no event, and none of the functions run.
    Object::Delete(manager);
    EXPECT_EQ(GetDelayedCallManager(), nullptr);
    EXPECT_EQ(Take(), (Events{"release 2", "release 1"}));
}
