#include "Runtime/Core/Threads/Thread.h"

namespace
{
ThreadID g_MainThreadID = pthread_self();
} // namespace

ThreadID Thread::GetCurrentThreadID() { return pthread_self(); }

bool Thread::EqualsCurrentThreadID(ThreadID id) { return pthread_equal(id, pthread_self()) != 0; }

void CurrentThread::RecordMainThread() { g_MainThreadID = pthread_self(); }

bool CurrentThread::IsMainThread() { return pthread_equal(g_MainThreadID, pthread_self()) != 0; }

ThreadID CurrentThread::GetMainThreadID() { return g_MainThreadID; }
