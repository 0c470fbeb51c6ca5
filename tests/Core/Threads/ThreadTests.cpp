#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "Runtime/Core/Threads/Thread.h"
#include "LogCapture.h"

TEST(Thread, SleepDurationHasMicrosecondResolution)
{
    struct Case
    {
        double seconds;
        long whole, nanoseconds;
    } cases[] = {
        {1.5, 1, 500000000},  {0.0000004, 0, 0},     {0.0000016, 0, 1000},
        {2.25, 2, 250000000}, {-0.5, -1, 500000000}, {0.0, 0, 0},
    };
    for (const Case& c : cases)
    {
        long whole = -99, nanoseconds = -99;
        Thread::SleepDuration(c.seconds, whole, nanoseconds);
        EXPECT_EQ(whole, c.whole) << c.seconds;
        EXPECT_EQ(nanoseconds, c.nanoseconds) << c.seconds;
    }
}

TEST(Thread, PriorityLevelsMapOntoPolicyBounds)
{
    struct Case
    {
        int32_t level, defaultPriority, minimum, maximum, expected;
    } cases[] = {
        {Thread::kBelowNormalPriority, 31, 15, 47, 23}, {Thread::kBelowNormalPriority, 16, 15, 47, 15},
        {Thread::kHighPriority, 31, 15, 47, 47},        {Thread::kNormalPriority, 31, 15, 47, 31},
        {Thread::kLowPriority, 31, 15, 47, 15},         {3, 31, 15, 47, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Thread::PriorityForLevel(c.level, c.defaultPriority, c.minimum, c.maximum), c.expected)
            << "level " << c.level << " default " << c.defaultPriority;
}

namespace
{
// Spins until its owner asks it to quit, as engine threads poll the flag themselves.
void* PollUntilQuit(void* data)
{
    Thread* self = static_cast<Thread*>(data);
    while (!self->IsQuitSignaled())
        Thread::Sleep(0.001);
    return nullptr;
}
} // namespace

TEST(Thread, RunsEntryAndJoinsOnWait)
{
    std::atomic<int> calls{0};
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    thread.Run(
        [](void* data) -> void*
        {
            static_cast<std::atomic<int>*>(data)->fetch_add(1);
            return nullptr;
        },
        &calls, 64 * 1024);
    thread.WaitForExit(false);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, WaitForExitSignalsQuitToRunningThread)
{
    Thread thread;
    thread.Run(PollUntilQuit, &thread);
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.IsQuitSignaled());

    // A second run starts with the flag cleared.
    thread.Run([](void*) -> void* { return nullptr; }, nullptr);
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.WaitForExit(false);
}

TEST(Thread, PriorityIsOnlyChangedWhileRunning)
{
    Thread thread;
    thread.SetPriority(Thread::kBelowNormalPriority);
    EXPECT_EQ(thread.GetPriority(), Thread::kNormalPriority);

    thread.Run(PollUntilQuit, &thread);
    EXPECT_EQ(thread.GetPriority(), Thread::kNormalPriority);
    thread.SetPriority(Thread::kBelowNormalPriority);
    EXPECT_EQ(thread.GetPriority(), Thread::kBelowNormalPriority);
    thread.WaitForExit(true);

    thread.SetPriority(Thread::kHighPriority);
    EXPECT_EQ(thread.GetPriority(), Thread::kBelowNormalPriority);
}

namespace
{
struct SelfJoin
{
    Thread thread;
    std::atomic<bool> started{false}; // Run has stored the handle the join will use
};
} // namespace

TEST(Thread, JoiningItselfIsReportedAndFails)
{
#if defined(__SANITIZE_THREAD__)
    // The sanitizer loses track of a thread whose self-join failed (it then aborts on the
    // detach, or reports the thread as leaked); the other builds run this test.
    GTEST_SKIP() << "not traceable under ThreadSanitizer";
#endif
    LogCapture log;
    // The thread still touches its Thread after the failed join, so the record outlives the test.
    static SelfJoin selfJoin;
    selfJoin.thread.SetName("Joiner");
    selfJoin.thread.Run(
        [](void* data) -> void*
        {
            SelfJoin* self = static_cast<SelfJoin*>(data);
            while (!self->started)
                Thread::Sleep(0.001);
            self->thread.WaitForExit(false);
            // Nobody can join this thread any more; let it clean up after itself.
            pthread_detach(pthread_self());
            return nullptr;
        },
        &selfJoin);
    selfJoin.started = true;
    // The failed join clears the running flag once both reports are out.
    while (selfJoin.thread.IsRunning())
        Thread::Sleep(0.001);

    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("***Thread 'Joiner' tried to join itself!***", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Error joining threads: " + std::to_string(EDEADLK), 0), 0u) << lines[1];
}

TEST(Thread, MainThreadIsRecognised)
{
    EXPECT_TRUE(CurrentThread::IsMainThread());
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(CurrentThread::GetMainThreadID()));
    bool onMain = true;
    Thread thread;
    thread.Run(
        [](void* data) -> void*
        {
            *static_cast<bool*>(data) = CurrentThread::IsMainThread();
            return nullptr;
        },
        &onMain);
    thread.WaitForExit(false);
    EXPECT_FALSE(onMain);
}
