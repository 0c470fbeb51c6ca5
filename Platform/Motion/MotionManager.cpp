/*
 * Hands accelerometer samples and errors to the handlers of running managers. A manager enters
 * itself in a global list when built and leaves it when destroyed; a feed walks that list, and
 * Deliver queues one operation for a manager that has both queue and handler. Where both locks are
 * needed, the list's is taken before the manager's.
 */
#include "Platform/Motion/MotionManager.h"

#include <algorithm>
#include <vector>

#include "Platform/Motion/OperationQueue.h"

namespace Platform
{
namespace
{
std::mutex g_ManagersMutex;
// Hold g_ManagersMutex while using the list.
std::vector<MotionManager*>& Managers()
{
    static std::vector<MotionManager*> managers;
    return managers;
}
} // namespace

MotionManager::MotionManager()
{
    std::lock_guard<std::mutex> hold(g_ManagersMutex);
    Managers().push_back(this);
}

MotionManager::~MotionManager()
{
    std::lock_guard<std::mutex> hold(g_ManagersMutex);
    Managers().erase(std::remove(Managers().begin(), Managers().end(), this), Managers().end());
}

void MotionManager::StartAccelerometerUpdatesToQueue(OperationQueue* queue, AccelerometerHandler handler)
{
    std::lock_guard<std::mutex> hold(m_Mutex);
    m_Queue = queue;
    m_Handler = std::move(handler);
}

void MotionManager::StopAccelerometerUpdates()
{
    std::lock_guard<std::mutex> hold(m_Mutex);
    m_Queue = nullptr;
    m_Handler = nullptr;
}

bool MotionManager::IsAccelerometerActive() const
{
    std::lock_guard<std::mutex> hold(m_Mutex);
    return m_Queue && m_Handler;
}

void MotionManager::SetAccelerometerUpdateInterval(double seconds)
{
    std::lock_guard<std::mutex> hold(m_Mutex);
    m_Interval = seconds;
}

double MotionManager::GetAccelerometerUpdateInterval() const
{
    std::lock_guard<std::mutex> hold(m_Mutex);
    return m_Interval;
}

void MotionManager::Deliver(const AccelerometerData* sample)
{
    std::lock_guard<std::mutex> hold(m_Mutex);
    if (!m_Queue || !m_Handler)
        return;
    // The operation owns copies of handler and sample, so it needs neither the manager nor the
    // caller's data when it runs. One already queued still runs after StopAccelerometerUpdates.
    AccelerometerHandler handler = m_Handler;
    if (sample)
    {
        const AccelerometerData copy = *sample;
        m_Queue->AddOperation([handler, copy] { handler(&copy, 0); });
    }
    else
        m_Queue->AddOperation([handler] { handler(nullptr, 1); });
}

void MotionManager::FeedAccelerometerSample(const AccelerometerData& sample)
{
    // Held for the whole walk, so a manager destroyed on another thread waits in its destructor
    // until the feed is done.
    std::lock_guard<std::mutex> hold(g_ManagersMutex);
    for (MotionManager* manager : Managers())
        manager->Deliver(&sample);
}

void MotionManager::FeedAccelerometerError()
{
    std::lock_guard<std::mutex> hold(g_ManagersMutex);
    for (MotionManager* manager : Managers())
        manager->Deliver(nullptr);
}
} // namespace Platform
