#include "Runtime/Player/Loading/PreloadManager.h"

#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Player/Serialize/PersistentManager.h"

namespace
{
PreloadManager* g_PreloadManager = nullptr;

void IntegrateThroughPersistentManager(float seconds)
{
    GetPersistentManager().IntegrateQueuedObjects(seconds);
}
} // namespace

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
            if (m_Queue.empty())
            {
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
            idle->Wait();
            continue;
        }

        m_InProgressMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            m_Awaiting.store(operation, std::memory_order_seq_cst);
            m_InProgressMutex.Unlock();
            m_IntegrationSemaphore.Wait();
            m_InProgressMutex.Lock();
        }
        {
            MutexLock lock(m_QueueMutex);
            m_Finished.push_back(operation);
            m_Current = nullptr;
        }
        m_InProgressMutex.Unlock();
    }
    host.DetachThread();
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
    // Always: hands the processor to the loading thread.
    Thread::Sleep(0.001);
    if (!m_Thread.IsRunning() && !m_Stop.load() && !IsQueueEmpty())
    {
        m_Domain = GetScriptingHostInterface().GetCurrentDomain();
        m_Thread.Run(&PreloadManager::ThreadEntry, this, kThreadStackSize);
        m_Thread.SetPriority(m_ThreadPriority);
    }
    // Texture uploads and procedural materials have no queue in this system.

    m_Integrator(float(IntegrationBudgetMilliseconds(m_ThreadPriority)) / 1000.0f);

    PreloadManagerOperation* awaiting = m_Awaiting.load(std::memory_order_seq_cst);
    if (awaiting && (awaiting->GetAllowSceneActivation() || force))
    {
        m_Awaiting.store(nullptr, std::memory_order_seq_cst);
        awaiting->IntegrateMainThread();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_IntegrationSemaphore.Signal();
    }
    ReleaseFinishedOperations();
}

void PreloadManager::ReleaseFinishedOperations()
{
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
    while (IsLoading())
    {
        Update(false);
        if (!GetPersistentManager().HasQueuedObjects())
            Thread::Sleep(0.02);
    }
}

bool PreloadManager::IsLoading()
{
    if (!m_InProgressMutex.TryLock())
        return true;
    m_InProgressMutex.Unlock();
    MutexLock lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.empty();
}

void PreloadManager::LockPreloading()
{
    while (!m_InProgressMutex.TryLock())
    {
        Update(false);
        Thread::Sleep(0.004);
    }
}

void PreloadManager::UnlockPreloading()
{
    m_InProgressMutex.Unlock();
}

void PreloadManager::Stop()
{
    m_Stop.store(true);
    while (m_Thread.IsRunning())
    {
        Update(true);
        {
            MutexLock lock(m_QueueMutex);
            m_QueueSemaphore->Signal();
        }
        Thread::Sleep(0.01);
    }
    m_Thread.WaitForExit(false);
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
    // A later queued operation starts the thread again.
    m_Stop.store(false);
}

void PreloadManager::SetThreadPriority(int32_t priority)
{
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
    delete g_PreloadManager;
    g_PreloadManager = nullptr;
}
