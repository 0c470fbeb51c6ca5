#pragma once
// The preload manager owns the loading thread "VantuPreload" and its queue of loading
// operations. The thread performs one operation at a time (highest priority first, equal
// priorities in queue order) through the persistent manager; the main thread integrates what
// was read a little each frame within a budget set by the loading priority, runs the
// operation's main-thread step when its activation is allowed, and releases finished
// operations after resuming the coroutine that waits for them.
//
// Locks: the in-progress mutex (held by the thread while it works on an operation) is always
// taken before the queue mutex (the queue, the finished list, the current operation); the
// main thread never holds the queue mutex while it takes the in-progress mutex.
//
// Main-thread waits (for all operations, for the in-progress mutex, for the thread to stop)
// sleep on a progress event that the loading thread raises whenever the main thread may have
// something to do: an operation awaits integration or is finished, its objects are ready to be
// integrated, or the thread ends. While objects are queued for integration they do not sleep.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Loading/AsyncOperation.h"

// The base of the operations the loading thread runs.
class PreloadManagerOperation : public AsyncOperation
{
  public:
    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    // Written by the loading thread while a script may read it: a value for display only.
    float GetProgress() override { return m_Progress; }
    int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // On the loading thread.
    virtual void Perform() = 0;
    // On the main thread, once Perform is done, when HasIntegrateMainThread answers true.
    virtual void IntegrateMainThread() = 0;
    virtual bool HasIntegrateMainThread() = 0;
    virtual bool MustCompleteNextFrame() = 0;

  protected:
    // Publishes the final progress before the done flag.
    void MarkDone();

    std::atomic<int> m_Priority{0};
    std::atomic<bool> m_Done{false};
    float m_Progress = 0;
};

class PreloadManager
{
  public:
    // How the persistent manager integrates threaded objects within a time budget (seconds).
    typedef void (*ThreadedObjectIntegrator)(float seconds);
    static constexpr uint32_t kThreadStackSize = 524288;

    PreloadManager();
    // Stops the thread first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Retains the operation and wakes the thread.
    void AddToQueue(PreloadManagerOperation* operation);
    // One frame of main-thread work; force integrates an operation whose activation is off.
    void Update(bool force);
    // Once per frame from the player loop.
    void UpdatePreloading();
    bool IsLoading();
    void WaitForAllAsyncOperationsToComplete();
    // The in-progress mutex, from the main thread, while nothing may load.
    void LockPreloading();
    void UnlockPreloading();
    // Ends the thread; operations still queued are released without resuming their waiters.
    void Stop();

    void SetThreadPriority(int32_t priority);
    int32_t GetThreadPriority() const { return m_ThreadPriority; }
    // The per-frame integration budget of the priority, in milliseconds.
    static int IntegrationBudgetMilliseconds(int32_t priority);
    // Null restores the persistent manager's own integration.
    void SetThreadedObjectIntegrator(ThreadedObjectIntegrator integrator);

    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    // From the loading thread: main-thread waits look again at what there is to do.
    void NotifyProgress();

  private:
    static void* ThreadEntry(void* self);
    void Run();
    // Queue mutex held.
    PreloadManagerOperation* TakeNextOperation();
    void ReleaseFinishedOperations();
    bool IsQueueEmpty();
    // The count of progress events so far; read before looking at the state waited for.
    uint64_t GetProgressCount();
    // Returns once the count differs from the one seen, or at once while objects are queued
    // for integration or procedural materials of the load are pending (the next update
    // integrates them).
    void WaitForProgress(uint64_t seen);
    // True while the main thread has loaded objects or procedural materials to integrate, so
    // that a wait for progress returns at once.
    bool HasMainThreadWork();
    // Update's work; yield hands the processor to a working loading thread for a moment first.
    void UpdateStep(bool force, bool yield);
    // True when an operation waits for its activation, which is not allowed, so that nothing
    // queued can finish until a script allows it. Reported once per operation.
    bool IsBlockedByDisallowedActivation();
    // A wait called from inside the main-thread integration cannot end there: the operation
    // being integrated finishes only after it returns. Reported; true when refused.
    bool RefuseWaitDuringIntegration(const char* what);

    Thread m_Thread;
    // Replaced by a fresh one each time the thread goes idle, so that its count restarts at
    // zero; only the thread replaces it, always under the queue mutex.
    std::unique_ptr<Semaphore> m_QueueSemaphore;
    Semaphore m_IntegrationSemaphore;
    Mutex m_QueueMutex;
    Mutex m_InProgressMutex;
    dynamic_array<PreloadManagerOperation*> m_Queue;
    dynamic_array<PreloadManagerOperation*> m_Finished;
    PreloadManagerOperation* m_Current = nullptr;
    std::atomic<PreloadManagerOperation*> m_Awaiting{nullptr};
    void* m_Domain = nullptr;
    std::atomic<bool> m_Stop{false};
    int32_t m_ThreadPriority = Thread::kNormalPriority;
    ThreadedObjectIntegrator m_Integrator = nullptr;

    std::mutex m_ProgressMutex;
    std::condition_variable m_ProgressChanged;
    uint64_t m_ProgressCount = 0; // guarded by m_ProgressMutex
    std::atomic<bool> m_ThreadEnding{false};
    // Main thread only: how deep it is inside the integration steps of Update.
    int m_IntegrationDepth = 0;
    PreloadManagerOperation* m_ReportedBlocked = nullptr;
};

// Created on first use.
PreloadManager& GetLoadingOperationManager();
// The same, or null while none was created.
PreloadManager* GetLoadingOperationManagerPtr();
// At shutdown: stops the thread and destroys the manager.
void DestroyLoadingOperationManager();
