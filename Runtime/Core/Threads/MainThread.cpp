#include <atomic>

#include "Runtime/Core/Threads/Thread.h"

namespace
{
// Recorded again by each start of the engine, while threads that started earlier (the scripting
// runtime's finalizer thread among them) ask whether they are the main thread: atomic, so that a
// reader sees the one recorded or the one before, never a torn word.
std::atomic<ThreadID> g_MainThreadID{pthread_self()};
} // namespace

ThreadID Thread::GetCurrentThreadID() { return pthread_self(); }

bool Thread::EqualsCurrentThreadID(ThreadID id) { return pthread_equal(id, pthread_self()) != 0; }

void CurrentThread::RecordMainThread()
{
    g_MainThreadID.store(pthread_self(), std::memory_order_relaxed);
}

bool CurrentThread::IsMainThread()
{
    return pthread_equal(g_MainThreadID.load(std::memory_order_relaxed), pthread_self()) != 0;
}

ThreadID CurrentThread::GetMainThreadID()
{
    return g_MainThreadID.load(std::memory_order_relaxed);
}
