// Start-up and shutdown of the managed runtime and the attach table of threads that enter it.
// The runtime starts once per process, so the cases run in order in their own program: the
// refused start, the start, attaching from other threads, the shutdown.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/threads.h>

#include "LogCapture.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/MonoRuntime.h"

namespace
{
const std::string kManaged = std::string(VANTU_DATA_DIR) + "/Managed";

// Threads that attach, then hold their slot until the test lets them go.
class Gate
{
  public:
    void Open()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Open = true;
        m_Changed.notify_all();
    }
    void WaitOpen()
    {
        std::unique_lock<std::mutex> hold(m_Mutex);
        m_Changed.wait(hold, [this] { return m_Open; });
    }
    void Arrive()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        ++m_Arrived;
        m_Changed.notify_all();
    }
    void WaitArrived(int count)
    {
        std::unique_lock<std::mutex> hold(m_Mutex);
        m_Changed.wait(hold, [&] { return m_Arrived >= count; });
    }

  private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Open = false;
    int m_Arrived = 0;
};

struct AttachResult
{
    bool attached = false;  // the identifier returned is the caller's
    bool inRuntime = false; // the thread runs in the root domain with a runtime thread
    bool reportsAttached = false;
    bool detached = false;
};

AttachResult AttachOnce()
{
    AttachResult result;
    const ThreadID id = AttachCurrentThreadToRuntime(mono_get_root_domain());
    result.attached = id != ThreadID() && Thread::EqualsCurrentThreadID(id);
    result.inRuntime = mono_domain_get() == mono_get_root_domain() && mono_thread_current() != nullptr;
    result.reportsAttached = IsCurrentThreadAttachedToRuntime();
    return result;
}
} // namespace

// The environment the runtime reads is set once: a program whose other threads already read
// the environment calls this first, and the start that follows must not change it again.
TEST(MonoRuntimeLifecycle, PreparedEnvironmentIsSetOnceAndKeepsTheCallersDebugOptions)
{
    struct Saved
    {
        const char* name;
        bool had;
        std::string value;
    } saved[] = {{"MONO_DEBUG", false, {}}, {"MONO_CRASH_NOFILE", false, {}}};
    for (Saved& variable : saved)
        if (const char* value = getenv(variable.name))
            variable.had = true, variable.value = value;

    const struct
    {
        const char* debug; // nullptr: unset
        const char* expected;
    } cases[] = {{nullptr, "no-gdb-backtrace"},
                 {"", "no-gdb-backtrace"},
                 {"casts", "casts,no-gdb-backtrace"},
                 {"no-gdb-backtrace,casts", "no-gdb-backtrace,casts"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.debug ? c.debug : "(unset)");
        if (c.debug)
            setenv("MONO_DEBUG", c.debug, 1);
        else
            unsetenv("MONO_DEBUG");
        unsetenv("MONO_CRASH_NOFILE");
        PrepareMonoEnvironment();
        ASSERT_NE(getenv("MONO_DEBUG"), nullptr);
        EXPECT_STREQ(getenv("MONO_DEBUG"), c.expected);
        EXPECT_STREQ(getenv("MONO_CRASH_NOFILE"), "1");
        // A second preparation finds everything as wanted and writes nothing.
        char** const table = environ;
        const char* const debug = getenv("MONO_DEBUG");
        const char* const noFile = getenv("MONO_CRASH_NOFILE");
        PrepareMonoEnvironment();
        EXPECT_EQ(environ, table);
        EXPECT_EQ(getenv("MONO_DEBUG"), debug);
        EXPECT_EQ(getenv("MONO_CRASH_NOFILE"), noFile);
    }
    for (const Saved& variable : saved)
        if (variable.had)
            setenv(variable.name, variable.value.c_str(), 1);
        else
            unsetenv(variable.name);
}

TEST(MonoRuntimeLifecycle, StartWithoutAMonoPathIsRefused)
{
    LogCapture log;
    EXPECT_FALSE(InitializeMonoRuntime({}, kManaged));
    EXPECT_FALSE(IsMonoRuntimeInitialized());
    EXPECT_FALSE(IsCurrentThreadAttachedToRuntime());
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "InitializeMonoRuntime needs at least one Mono path");
}

TEST(MonoRuntimeLifecycle, StartPrintsThePathsAndMakesTheRootDomain)
{
    LogCapture log;
    ASSERT_TRUE(InitializeMonoRuntime({kManaged, "/nonexistent/Second"}, kManaged));
    const std::vector<std::string> lines = log.Take();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Mono path[0] = '" + kManaged + "'\n");
    EXPECT_EQ(lines[1], "Mono path[1] = '/nonexistent/Second'\n");
    EXPECT_EQ(lines[2], "Mono config path = '" + kManaged + "'\n");
    EXPECT_TRUE(IsMonoRuntimeInitialized());
    ASSERT_NE(mono_get_root_domain(), nullptr);
    EXPECT_STREQ(mono_domain_get_friendly_name(mono_get_root_domain()), "Vantu Root Domain");
    // The starting thread is the runtime's main thread and needs no slot.
    EXPECT_TRUE(IsCurrentThreadAttachedToRuntime());
    EXPECT_FALSE(DetachCurrentThreadFromRuntime());
}

TEST(MonoRuntimeLifecycle, FourThreadsHoldTheSlotsAndAFifthIsRefusedUntilOneLeaves)
{
    ASSERT_TRUE(IsMonoRuntimeInitialized());
    const int kSlots = 4;
    Gate gate;
    AttachResult holders[kSlots];
    std::vector<std::thread> threads;
    for (int i = 0; i < kSlots; ++i)
        threads.emplace_back(
            [&, i]
            {
                holders[i] = AttachOnce();
                gate.Arrive();
                gate.WaitOpen();
                holders[i].detached = DetachCurrentThreadFromRuntime();
            });
    gate.WaitArrived(kSlots);

    AttachResult refused;
    ThreadID refusedID = Thread::GetCurrentThreadID();
    std::thread fifth(
        [&]
        {
            refusedID = AttachCurrentThreadToRuntime(mono_get_root_domain());
            refused.reportsAttached = IsCurrentThreadAttachedToRuntime();
            refused.detached = DetachCurrentThreadFromRuntime();
        });
    fifth.join();
    EXPECT_EQ(refusedID, ThreadID());
    EXPECT_FALSE(refused.reportsAttached);
    EXPECT_FALSE(refused.detached);

    gate.Open();
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kSlots; ++i)
    {
        EXPECT_TRUE(holders[i].attached) << i;
        EXPECT_TRUE(holders[i].inRuntime) << i;
        EXPECT_TRUE(holders[i].reportsAttached) << i;
        EXPECT_TRUE(holders[i].detached) << i;
    }

    // The slots are free again: a new thread gets one.
    AttachResult late;
    std::thread after(
        [&]
        {
            late = AttachOnce();
            // Its last detach takes it out of the runtime.
            late.detached = DetachCurrentThreadFromRuntime() && !IsCurrentThreadAttachedToRuntime();
        });
    after.join();
    EXPECT_TRUE(late.attached);
    EXPECT_TRUE(late.inRuntime);
    EXPECT_TRUE(late.reportsAttached);
    EXPECT_TRUE(late.detached);
}

TEST(MonoRuntimeLifecycle, CollectionsDoNotWaitForAttachedThreadsBlockedInNativeWaits)
{
    ASSERT_TRUE(IsMonoRuntimeInitialized());
    // A hang is the failure: the watchdog ends the program with a message instead.
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    std::thread watchdog(
        [&]
        {
            std::unique_lock<std::mutex> hold(doneMutex);
            if (!doneChanged.wait_for(hold, std::chrono::seconds(60), [&] { return done; }))
            {
                fprintf(stderr, "a collection waited for a blocked attached thread\n");
                _exit(1);
            }
        });
    Gate gate;
    AttachResult blocked;
    std::thread loader(
        [&]
        {
            blocked = AttachOnce();
            gate.Arrive();
            gate.WaitOpen(); // a native wait, as the loading thread's between operations
            blocked.detached = DetachCurrentThreadFromRuntime();
        });
    gate.WaitArrived(1);
    for (int i = 0; i < 3; ++i)
        mono_gc_collect(mono_gc_max_generation());
    gate.Open();
    loader.join();
    {
        std::lock_guard<std::mutex> hold(doneMutex);
        done = true;
    }
    doneChanged.notify_all();
    watchdog.join();
    EXPECT_TRUE(blocked.attached);
    EXPECT_TRUE(blocked.detached);
}

TEST(MonoRuntimeLifecycle, CleanupEndsTheRuntime)
{
    ASSERT_TRUE(IsMonoRuntimeInitialized());
    CleanupMonoRuntime();
    EXPECT_FALSE(IsMonoRuntimeInitialized());
    EXPECT_FALSE(IsCurrentThreadAttachedToRuntime());
    // A second shutdown has nothing left to do.
    CleanupMonoRuntime();
    EXPECT_FALSE(IsMonoRuntimeInitialized());
}

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
