#pragma once
// Engine threads. Every engine thread starts through Thread::Run, which gives it a temporary
// stack allocator for its lifetime. Destroying a Thread neither stops nor joins it.
#include <pthread.h>
#include <atomic>
#include <cstdint>

typedef pthread_t ThreadID;

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    enum Priority : int32_t
    {
        kLowPriority = 0,
        kBelowNormalPriority = 1,
        kNormalPriority = 2,
        kHighPriority = 4,
    };

    Thread();

    void Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int processor = -1);
    void WaitForExit(bool signalQuit = true);
    void SetPriority(int32_t priority);
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    bool IsRunning() const { return m_Running; }
    bool IsQuitSignaled() const { return m_QuitRequested; }
    int32_t GetPriority() const { return m_Priority; }

    static void Sleep(double seconds);
    static ThreadID GetCurrentThreadID();
    static bool EqualsCurrentThreadID(ThreadID id);

    // The platform priority a level maps to under a policy's bounds.
    static int32_t PriorityForLevel(int32_t level, int32_t defaultPriority, int32_t minimum, int32_t maximum);
    // Whole seconds and nanoseconds (microsecond resolution) that Sleep passes to nanosleep.
    static void SleepDuration(double seconds, long& wholeSeconds, long& nanoseconds);

private:
    static void* ThreadEntry(void* self);
    void ApplyPriority(int32_t priority);

    pthread_t m_Thread{};
    // Stands for "the handle is null": a pthread_t has no null value to compare against, and
    // joining or querying a handle that was never created is undefined.
    bool m_HasThread = false;
    int32_t m_DefaultPriority = 0;
    int32_t m_Processor = -1;
    void* m_UserData = nullptr;
    EntryFunction m_Entry = nullptr;
    // Read by the owner while the thread itself clears or polls them.
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    int32_t m_Priority = kNormalPriority;
    const char* m_Name = nullptr;
};

// The main thread's platform ID, recorded when the program loads and again by the engine's
// first-time set-up.
namespace CurrentThread
{
void RecordMainThread();
bool IsMainThread();
ThreadID GetMainThreadID();
} // namespace CurrentThread
