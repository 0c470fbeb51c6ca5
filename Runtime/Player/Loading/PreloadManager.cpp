/*
 * Runs queued loading operations one by one on a loading thread and finishes them on the main
 * thread. An operation passes from the queue to m_Current, then, if it has a main-thread step, to
 * m_Awaiting, where the thread sleeps until UpdateStep has run that step, and at last to the
 * finished list, whose coroutines are resumed and references released. The blocking waits read the
 * progress count before they test their condition and update, then sleep until it changes, so an
 * event raised in between is not lost.
 */
#include "Runtime/Player/Loading/PreloadManager.h"

#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ProceduralMaterialQueue.h"
#include "Runtime/Core/Utilities/TextureSettingsInterface.h"
#include "Runtime/Player/Loading/Coroutine.h"
#include "Runtime/Player/Serialize/PersistentManager.h"

namespace
{
PreloadManager* g_PreloadManager = nullptr;

void IntegrateThroughPersistentManager(float seconds)
{
    GetPersistentManager().IntegrateQueuedObjects(seconds);
}
} // namespace

// The release store pairs with the acquire load in IsDone, so whoever sees true also sees the
// progress written before it.
void PreloadManagerOperation::MarkDone()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_Done.store(true, std::memory_order_release);
}

PreloadManager::PreloadManager()
    : m_QueueSemaphore(new Semaphore()), m_Queue(kMemManager), m_Finished(kMemManager),
      m_Integrator(&IntegrateThroughPersistentManager)
{
    m_Thread.SetName("VantuPreload");
}

PreloadManager::~PreloadManager()
{
    Stop();
}

// The reference taken here is given back when the operation is released as finished or by Stop.
// Queuing does not start the thread; the next update does.
void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    operation->Retain();
    MutexLock lock(m_QueueMutex);
    m_Queue.push_back(operation);
    // Under the lock: the thread replaces the semaphore only while holding it.
    m_QueueSemaphore->Signal();
}

PreloadManagerOperation* PreloadManager::TakeNextOperation()
{
    // The strict comparison keeps the earliest of equals: priorities 0, 5, 5 pick index 1. The
    // queue must not be empty.
    size_t best = 0;
    for (size_t i = 1; i < m_Queue.size(); ++i)
        if (m_Queue[i]->GetPriority() > m_Queue[best]->GetPriority())
            best = i;
    PreloadManagerOperation* operation = m_Queue[best];
    m_Queue.erase(m_Queue.begin() + best);
    return operation;
}

void* PreloadManager::ThreadEntry(void* self)
{
    static_cast<PreloadManager*>(self)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    ScriptingHostInterface& host = GetScriptingHostInterface();
    host.AttachThread(m_Domain);
    while (!m_Stop.load())
    {
        Semaphore* idle = nullptr;
        PreloadManagerOperation* operation = nullptr;
        {
            MutexLock lock(m_QueueMutex);
            // Stop sets the flag before it signals under this mutex: seen here, or the signal
            // reaches the fresh semaphore.
            if (m_Stop.load())
                break;
            if (m_Queue.empty())
            {
                // Signals pile up when several operations are taken without waiting, and would
                // later wake the thread for nothing. A fresh semaphore drops them, and an
                // operation added after this lock signals the new one.
                m_QueueSemaphore.reset(new Semaphore());
                idle = m_QueueSemaphore.get();
            }
            else
            {
                operation = TakeNextOperation();
                m_Current = operation;
            }
        }
        if (idle)
        {
            // Waited on outside the lock, or AddToQueue could not take the mutex to signal. The
            // raw pointer stays valid because this thread alone replaces the semaphore.
            idle->Wait();
            continue;
        }

        m_InProgressMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            // The in-progress mutex is let go while the thread waits, so LockPreloading can
            // succeed during a held-back activation; m_Current stays set, so IsLoading still
            // answers true. The store comes before the notification, so a woken main thread finds
            // the operation.
            m_Awaiting.store(operation, std::memory_order_seq_cst);
            m_InProgressMutex.Unlock();
            NotifyProgress();
            m_IntegrationSemaphore.Wait();
            m_InProgressMutex.Lock();
        }
        {
            MutexLock lock(m_QueueMutex);
            m_Finished.push_back(operation);
            m_Current = nullptr;
        }
        m_InProgressMutex.Unlock();
        NotifyProgress();
    }
    host.DetachThread();
    // The thread may still count as running here, so Stop relies on this flag. It must be set
    // before the last notification, or Stop could sleep with no event left to wake it.
    m_ThreadEnding.store(true);
    NotifyProgress();
}

void PreloadManager::NotifyProgress()
{
    {
        std::lock_guard<std::mutex> lock(m_ProgressMutex);
        ++m_ProgressCount;
    }
    m_ProgressChanged.notify_all();
}

uint64_t PreloadManager::GetProgressCount()
{
    std::lock_guard<std::mutex> lock(m_ProgressMutex);
    return m_ProgressCount;
}

bool PreloadManager::HasMainThreadWork()
{
    PersistentManager* persistent = GetPersistentManagerPtr();
    if (persistent && persistent->HasQueuedObjects())
        return true;
    // A load waiting for its procedural materials needs this thread's update to integrate
    // them; the queue raises no event, so the update runs again at once.
    ProceduralMaterialQueue* procedural = GetProceduralMaterialQueue();
    return procedural && !procedural->IsEpochDone();
}

void PreloadManager::WaitForProgress(uint64_t seen)
{
    if (HasMainThreadWork())
        return;
    std::unique_lock<std::mutex> lock(m_ProgressMutex);
    // If seen is 7 and the thread raised the count to 8 during the update, the predicate already
    // holds and the wait does not sleep.
    m_ProgressChanged.wait(lock, [&] { return m_ProgressCount != seen; });
}

bool PreloadManager::IsBlockedByDisallowedActivation()
{
    PreloadManagerOperation* awaiting = m_Awaiting.load(std::memory_order_seq_cst);
    if (!awaiting || awaiting->GetAllowSceneActivation())
        return false;
    if (awaiting != m_ReportedBlocked)
    {
        m_ReportedBlocked = awaiting;
        WarningString("Not waiting for the loading operations to complete: a level waits for its activation, "
                      "which is not allowed");
    }
    return true;
}

bool PreloadManager::RefuseWaitDuringIntegration(const char* what)
{
    if (m_IntegrationDepth == 0)
        return false;
    ErrorString(FormatString("%s was called while loaded objects are being integrated; it cannot wait there "
                             "and returns at once",
                             what)
                    .c_str());
    return true;
}

bool PreloadManager::IsQueueEmpty()
{
    MutexLock lock(m_QueueMutex);
    return m_Queue.empty();
}

int PreloadManager::IntegrationBudgetMilliseconds(int32_t priority)
{
    switch (priority)
    {
    case Thread::kLowPriority:
        return 2;
    case Thread::kBelowNormalPriority:
        return 4;
    case Thread::kNormalPriority:
        return 10;
    case Thread::kHighPriority:
        return 50;
    default:
        return 4;
    }
}

void PreloadManager::SetThreadedObjectIntegrator(ThreadedObjectIntegrator integrator)
{
    m_Integrator = integrator ? integrator : &IntegrateThroughPersistentManager;
}

void PreloadManager::Update(bool force)
{
    UpdateStep(force, true);
}

void PreloadManager::UpdateStep(bool force, bool yield)
{
    bool queued = false;
    bool working = false;
    {
        MutexLock lock(m_QueueMutex);
        queued = !m_Queue.empty();
        // An operation awaiting its main-thread step does not count as working: the thread is
        // parked then and gains nothing from a yield.
        working = m_Current != nullptr && m_Awaiting.load(std::memory_order_seq_cst) == nullptr;
    }
    // The sleep hands the processor to the loading thread. With nothing queued or loading, a
    // frame would idle 1 ms for nothing, so it sleeps only while an operation is queued or loading.
    if (yield && (queued || working))
        Thread::Sleep(0.001);
    if (!m_Thread.IsRunning() && !m_Stop.load() && queued)
    {
        m_Domain = GetScriptingHostInterface().GetCurrentDomain();
        // Cleared before the thread starts: a true left from an earlier run would make Stop leave
        // its loop early and wait for a thread it no longer serves with updates.
        m_ThreadEnding.store(false);
        m_Thread.Run(&PreloadManager::ThreadEntry, this, kThreadStackSize);
        m_Thread.SetPriority(m_ThreadPriority);
    }
    GetTextureSettingsInterface().UploadPendingTextures();
    if (ProceduralMaterialQueue* procedural = GetProceduralMaterialQueue())
        if (!procedural->IsEpochDone())
            procedural->Update(force);

    // The depth covers both integration steps, so a wait called from within them is refused. It is
    // lowered before finished operations are released, so that their coroutines may wait.
    ++m_IntegrationDepth;
    // At normal priority the budget is 10 ms, passed as 0.01 seconds.
    m_Integrator(float(IntegrationBudgetMilliseconds(m_ThreadPriority)) / 1000.0f);

    PreloadManagerOperation* awaiting = m_Awaiting.load(std::memory_order_seq_cst);
    if (awaiting && (awaiting->GetAllowSceneActivation() || force))
    {
        // Cleared before the step runs, so an update nested inside it cannot integrate the same
        // operation twice. The loading thread stays parked until the signal after the step.
        m_Awaiting.store(nullptr, std::memory_order_seq_cst);
        if (awaiting == m_ReportedBlocked)
            m_ReportedBlocked = nullptr;
        awaiting->IntegrateMainThread();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_IntegrationSemaphore.Signal();
    }
    --m_IntegrationDepth;
    ReleaseFinishedOperations();
}

void PreloadManager::ReleaseFinishedOperations()
{
    // The list is moved out first so that coroutines run without the queue mutex, which they need
    // if they queue new loads. The release follows the coroutine call because it may drop the last
    // reference.
    dynamic_array<PreloadManagerOperation*> finished(kMemManager);
    {
        MutexLock lock(m_QueueMutex);
        finished = std::move(m_Finished);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeCoroutine();
        operation->Release();
    }
}

void PreloadManager::UpdatePreloading()
{
    // The handles scripts dropped since the last frame.
    AsyncOperation::ProcessDeferredReleases();
    Coroutine::ProcessDeferredReleases();
    bool mustComplete = false;
    {
        MutexLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        if (m_Current)
            mustComplete = mustComplete || m_Current->MustCompleteNextFrame();
    }
    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
        Update(false);
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    if (RefuseWaitDuringIntegration("WaitForAllAsyncOperationsToComplete"))
        return;
    for (;;)
    {
        const uint64_t seen = GetProgressCount();
        if (!IsLoading())
            return;
        // The wait below blocks until the loading thread reports, which hands it the
        // processor; only while there is something to integrate does the wait return at once,
        // and then the update yields for a moment instead.
        UpdateStep(false, HasMainThreadWork());
        // A level held back by its activation blocks the loading thread and everything queued
        // behind it: the wait ends and the frame goes on (the level activates once allowed).
        if (IsBlockedByDisallowedActivation())
            return;
        WaitForProgress(seen);
    }
}

bool PreloadManager::IsLoading()
{
    // A failed try means the mutex is held, by the working thread or through LockPreloading.
    // Finished operations that still await their release do not count as loading.
    if (!m_InProgressMutex.TryLock())
        return true;
    m_InProgressMutex.Unlock();
    MutexLock lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.empty();
}

// A plain Lock could deadlock: the thread holds this mutex during Perform, which can wait for the
// main thread to integrate objects. So updates go on between the tries.
void PreloadManager::LockPreloading()
{
    for (;;)
    {
        const uint64_t seen = GetProgressCount();
        if (m_InProgressMutex.TryLock())
            return;
        UpdateStep(false, HasMainThreadWork());
        WaitForProgress(seen);
    }
}

void PreloadManager::UnlockPreloading()
{
    m_InProgressMutex.Unlock();
}

void PreloadManager::Stop()
{
    if (RefuseWaitDuringIntegration("PreloadManager::Stop"))
        return;
    m_Stop.store(true);
    // An operation in progress is not interrupted: forced updates integrate it even when its
    // activation is off, and the thread then sees the flag. The signal wakes a thread that sits
    // idle.
    for (;;)
    {
        const uint64_t seen = GetProgressCount();
        if (!m_Thread.IsRunning() || m_ThreadEnding.load())
            break;
        Update(true);
        {
            MutexLock lock(m_QueueMutex);
            m_QueueSemaphore->Signal();
        }
        WaitForProgress(seen);
    }
    m_Thread.WaitForExit(false);
    // Finished operations still resume their coroutines; those left in the queue were not
    // performed, so theirs are cleaned up instead.
    ReleaseFinishedOperations();
    dynamic_array<PreloadManagerOperation*> queued(kMemManager);
    {
        MutexLock lock(m_QueueMutex);
        queued = std::move(m_Queue);
        m_Finished.clear();
    }
    for (PreloadManagerOperation* operation : queued)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
    m_ReportedBlocked = nullptr;
    // A later queued operation starts the thread again.
    m_Stop.store(false);
}

void PreloadManager::SetThreadPriority(int32_t priority)
{
    // Stored even when no thread runs, since the next start applies it; it also changes the
    // per-frame integration budget.
    m_ThreadPriority = priority;
    if (m_Thread.IsRunning())
        m_Thread.SetPriority(priority);
}

PreloadManager& GetLoadingOperationManager()
{
    if (!g_PreloadManager)
        g_PreloadManager = new PreloadManager();
    return *g_PreloadManager;
}

PreloadManager* GetLoadingOperationManagerPtr()
{
    return g_PreloadManager;
}

void DestroyLoadingOperationManager()
{
    // The pointer is cleared after the delete because the loading thread may still call
    // GetLoadingOperationManager while the destructor stops it, and a null pointer there would
    // create a second manager.
    delete g_PreloadManager;
    g_PreloadManager = nullptr;
}
