/*
 * One worker thread takes calls from the front of a locked queue that Async fills. The worker and
 * WaitUntilIdle wait on the same condition, so notify_all is used to reach both.
 */
#include "Platform/Threads/DispatchQueue.h"

#include <pthread.h>

namespace Platform
{
DispatchQueue::DispatchQueue(const std::string& name) : m_Name(name)
{
    m_Thread = std::thread([this] { Run(); });
}

DispatchQueue::~DispatchQueue()
{
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void DispatchQueue::Async(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Calls.push_back(std::move(call));
    }
    m_Changed.notify_all();
}

void DispatchQueue::WaitUntilIdle()
{
    std::unique_lock<std::mutex> hold(m_Mutex);
    m_Changed.wait(hold, [this] { return m_Calls.empty() && !m_Running; });
}

void DispatchQueue::Run()
{
    // Thread names are limited to 15 characters.
    pthread_setname_np(pthread_self(), m_Name.substr(0, 15).c_str());
    std::unique_lock<std::mutex> hold(m_Mutex);
    for (;;)
    {
        m_Changed.wait(hold, [this] { return !m_Calls.empty() || m_Stopping; });
        // Empty here means stopping, so calls still queued at destruction run first.
        if (m_Calls.empty())
            return;
        std::function<void()> call = std::move(m_Calls.front());
        m_Calls.pop_front();
        m_Running = true;
        // Unlocked, the call can post more work; m_Running meanwhile keeps WaitUntilIdle waiting
        // though the queue may be empty.
        hold.unlock();
        call();
        hold.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}
} // namespace Platform
