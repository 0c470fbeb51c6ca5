#pragma once
// The base of every long-running engine request a script can wait for: level preloading,
// unloading unused assets and user-authorization requests. Operations are shared between the
// main thread, the loading thread and the script wrapper, so they are reference counted
// (atomically, with full barriers); the last Release deletes the operation. At most one
// coroutine waits for an operation: its resume and cleanup callbacks are read and written on
// the main thread only.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Objects/PPtr.h"

class Object;

class AsyncOperation
{
  public:
    typedef void (*CoroutineCallback)(Object* behaviour, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    AsyncOperation() = default;
    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int priority) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool allow) {}

    void Retain();
    // Deletes the operation when this was the last reference.
    void Release();
    // The release of a script's handle, which the collector's finalizer thread makes: off the
    // main thread it waits for ProcessDeferredReleases, so that no operation is deleted there.
    void ReleaseFromAnyThread();
    // Main thread; the preload manager calls it once a frame.
    static void ProcessDeferredReleases();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(); }

    // All four null detaches the waiter.
    void SetCoroutineCallback(CoroutineCallback callback, Object* behaviour, void* userData,
                              CleanupCallback cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Resumes the waiter when its behaviour still exists; its cleanup runs either way.
    void InvokeCoroutine();
    // Gives the waiter's reference back without resuming it (shutdown with operations queued).
    void CleanupCoroutine();

  private:
    std::atomic<int32_t> m_ReferenceCount{1};
    CoroutineCallback m_CoroutineCallback = nullptr;
    CleanupCallback m_CleanupCallback = nullptr;
    void* m_UserData = nullptr;
    PPtr<Object> m_Behaviour;
};

// Installs the player's operations behind the core's asynchronous-operation seam, so that
// user-authorization requests answer with real operations.
void InstallAsyncOperations();
