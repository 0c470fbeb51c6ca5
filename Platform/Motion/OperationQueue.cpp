/*
 * Runs operations in order on one worker thread and counts them, so that a caller can wait for
 * those added so far.
 */
#include "Platform/Motion/OperationQueue.h"

namespace Platform
{
// m_Thread is declared last, so the members Run uses are set up before the thread starts.
OperationQueue::OperationQueue() : m_Thread([this] { Run(); }) {}

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void OperationQueue::AddOperation(std::function<void()> operation)
{
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Operations.push_back(std::move(operation));
        ++m_Added;
    }
    m_Changed.notify_all();
}

void OperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> hold(m_Mutex);
    // With 5 added and 3 finished this waits for two more; a sixth added meanwhile does not
    // prolong it.
    const uint64_t target = m_Added;
    m_Changed.wait(hold, [&] { return m_Finished >= target; });
}

void OperationQueue::Run()
{
    std::unique_lock<std::mutex> hold(m_Mutex);
    for (;;)
    {
        m_Changed.wait(hold, [&] { return m_Stopping || !m_Operations.empty(); });
        // Operations added before the queue is destroyed still run.
        if (m_Operations.empty())
            return;
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        // Unlocked so that the operation itself can add others.
        hold.unlock();
        operation();
        hold.lock();
        ++m_Finished;
        m_Changed.notify_all();
    }
}
} // namespace Platform
