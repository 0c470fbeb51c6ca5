/*
 * Starts, joins, prioritises and sleeps POSIX threads. Run stores the entry function and starts
 * ThreadEntry, which wraps the call in per-thread allocator set-up and clean-up. The Thread object
 * is shared with the running thread, so it must outlive it; WaitForExit joins and resets the
 * handle, after which Run may be called again.
 */
#include "Runtime/Core/Threads/Thread.h"

#include <cerrno>
#include <ctime>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

Thread::Thread() = default;

void* Thread::ThreadEntry(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    GetProcessAllocator().ThreadInitialize(0);
    void* result = thread->m_Entry(thread->m_UserData);
    // Cleared before the allocator clean-up, so a false IsRunning does not mean the thread has
    // ended; only the join in WaitForExit shows that.
    thread->m_Running = false;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    GetProcessAllocator().ThreadCleanup();
    return result;
}

void Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int processor)
{
    m_QuitRequested = false;
    m_UserData = userData;
    m_Entry = entry;
    // Must be set before pthread_create: a short entry function may finish and clear the flag
    // before that call returns, and setting it afterwards would leave it true.
    m_Running = true;
    m_Processor = processor;
    m_DefaultPriority = 0;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attr, stackSize);
    m_HasThread = pthread_create(&m_Thread, &attr, ThreadEntry, this) == 0;
    pthread_attr_destroy(&attr);
    // A thread that was never created is not running: left set, the flag would let SetPriority
    // query and set the scheduling of a handle that does not exist, and nothing would clear it.
    if (!m_HasThread)
    {
        m_Running = false;
        return;
    }

    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;
    // A level set during an earlier run is kept in m_Priority, so it is applied again to the new
    // thread.
    if (m_Priority != kNormalPriority)
        ApplyPriority(m_Priority);
}

void Thread::WaitForExit(bool signalQuit)
{
    // This only raises a flag. The entry function has to poll IsQuitSignaled and return, or the
    // join below blocks.
    if (m_Running && signalQuit)
        m_QuitRequested = true;
    if (m_HasThread && pthread_equal(m_Thread, pthread_self()))
        ErrorString(FormatString("***Thread '%s' tried to join itself!***", m_Name ? m_Name : "").c_str());
    if (m_HasThread)
    {
        int error = pthread_join(m_Thread, nullptr);
        if (error != 0)
            ErrorString(FormatString("Error joining threads: %d", error).c_str());
    }
    m_HasThread = false;
    m_Thread = pthread_t();
    m_Running = false;
}

void Thread::SetPriority(int32_t priority)
{
    if (!m_Running || priority == m_Priority)
        return;
    m_Priority = priority;
    ApplyPriority(priority);
}

int32_t Thread::PriorityForLevel(int32_t level, int32_t defaultPriority, int32_t minimum, int32_t maximum)
{
    switch (level)
    {
    case kHighPriority:
        return maximum;
    case kNormalPriority:
        return defaultPriority;
    case kBelowNormalPriority:
        // Halfway between minimum and default, rounded down: minimum 10 and default 31 give 10 +
        // 21 / 2 = 20.
        return minimum + (defaultPriority - minimum) / 2;
    default:
        return minimum;
    }
}

void Thread::ApplyPriority(int32_t level)
{
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
    {
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");
        return;
    }
    const int target = PriorityForLevel(level, m_DefaultPriority, sched_get_priority_min(policy),
                                        sched_get_priority_max(policy));
    if (target == param.sched_priority)
        return;
    param.sched_priority = target;
    if (pthread_setschedparam(m_Thread, policy, &param) != 0)
        ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
}

void Thread::SleepDuration(double seconds, long& wholeSeconds, long& nanoseconds)
{
    float value = float(seconds);
    // The cast below truncates toward zero, so negatives are first pushed down: -0.5 becomes about
    // -1.5, giving -1 whole second and +500000000 nanoseconds.
    if (value < 0.0f)
        value -= 0.99999994f;
    wholeSeconds = long(value);
    nanoseconds = long((seconds - double(wholeSeconds)) * 1000000.0) * 1000;
}

void Thread::Sleep(double seconds)
{
    long whole = 0, nanos = 0;
    SleepDuration(seconds, whole, nanos);
    if (whole < 0 || nanos < 0)
        return;
    timespec request{whole, nanos};
    // When a signal interrupts the sleep, nanosleep writes the remaining time back into request,
    // so the retry sleeps only the rest.
    while (nanosleep(&request, &request) != 0 && errno == EINTR)
    {
    }
}
