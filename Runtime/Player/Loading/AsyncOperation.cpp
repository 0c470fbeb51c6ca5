/*
 * Counts references to asynchronous operations and keeps the one coroutine waiting on each.
 * ReleaseFromAnyThread queues releases from other threads under a mutex until
 * ProcessDeferredReleases carries them out. A waiting coroutine is used up either by
 * InvokeCoroutine, which resumes it and then cleans up, or by CleanupCoroutine, which only cleans
 * up.
 */
#include "Runtime/Player/Loading/AsyncOperation.h"

#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Threads/Thread.h"

#include <mutex>
#include <vector>

namespace
{
std::mutex g_DeferredMutex;
std::vector<AsyncOperation*> g_DeferredReleases;
} // namespace

void AsyncOperation::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void AsyncOperation::ReleaseFromAnyThread()
{
    if (CurrentThread::IsMainThread())
    {
        Release();
        return;
    }
    // The count is not lowered yet, so the queued reference keeps the operation alive until the
    // queue is processed.
    std::lock_guard<std::mutex> lock(g_DeferredMutex);
    g_DeferredReleases.push_back(this);
}

void AsyncOperation::ProcessDeferredReleases()
{
    std::vector<AsyncOperation*> pending;
    {
        // The lock covers only the swap: other threads can go on queueing while destructors run,
        // and what they add waits for the next call.
        std::lock_guard<std::mutex> lock(g_DeferredMutex);
        pending.swap(g_DeferredReleases);
    }
    for (AsyncOperation* operation : pending)
        operation->Release();
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* behaviour, void* userData,
                                          CleanupCallback cleanup)
{
    m_CoroutineCallback = callback;
    m_Behaviour = PPtr<Object>(behaviour);
    m_UserData = userData;
    m_CleanupCallback = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    if (!m_CoroutineCallback)
        return;
    // Cleared first: a resumed coroutine may yield this operation again or release it.
    CoroutineCallback callback = m_CoroutineCallback;
    CleanupCallback cleanup = m_CleanupCallback;
    void* userData = m_UserData;
    const int32_t behaviourID = m_Behaviour.GetInstanceID();
    m_CoroutineCallback = nullptr;
    m_CleanupCallback = nullptr;
    m_UserData = nullptr;
    m_Behaviour = PPtr<Object>();
    if (Object* behaviour = behaviourID != 0 ? ResolveInstanceID(behaviourID) : nullptr)
        callback(behaviour, userData);
    // Runs even when the behaviour no longer resolves and the callback was skipped. It uses only
    // local copies, because the callback may have deleted this operation.
    if (cleanup)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    if (!m_CoroutineCallback)
        return;
    CleanupCallback cleanup = m_CleanupCallback;
    void* userData = m_UserData;
    m_CoroutineCallback = nullptr;
    m_CleanupCallback = nullptr;
    m_UserData = nullptr;
    m_Behaviour = PPtr<Object>();
    if (cleanup)
        cleanup(userData);
}
