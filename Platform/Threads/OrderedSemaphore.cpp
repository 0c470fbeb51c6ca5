#include "Platform/Threads/OrderedSemaphore.h"

namespace Platform
{
// One blocked caller. Its own condition variable lets a signal wake exactly the oldest
// waiter instead of all of them.
struct OrderedSemaphore::Waiter
{
    pthread_cond_t wake;
    bool granted = false;
    Waiter* next = nullptr;
};

int OrderedSemaphore::Create(int initialCount)
{
    m_Count = initialCount;
    m_Head = m_Tail = nullptr;
    return pthread_mutex_init(&m_Mutex, nullptr);
}

int OrderedSemaphore::Destroy()
{
    return pthread_mutex_destroy(&m_Mutex);
}

int OrderedSemaphore::Signal()
{
    int error = pthread_mutex_lock(&m_Mutex);
    if (error != 0)
        return error;
    if (Waiter* oldest = m_Head)
    {
        m_Head = oldest->next;
        if (!m_Head)
            m_Tail = nullptr;
        oldest->granted = true;
        // Signalled under the lock: the waiter cannot return (and drop its node) before we
        // are done with it.
        error = pthread_cond_signal(&oldest->wake);
    }
    else
    {
        ++m_Count;
    }
    pthread_mutex_unlock(&m_Mutex);
    return error;
}

int OrderedSemaphore::Wait()
{
    int error = pthread_mutex_lock(&m_Mutex);
    if (error != 0)
        return error;
    if (m_Count > 0)
    {
        --m_Count;
        pthread_mutex_unlock(&m_Mutex);
        return 0;
    }

    Waiter self;
    error = pthread_cond_init(&self.wake, nullptr);
    if (error != 0)
    {
        pthread_mutex_unlock(&m_Mutex);
        return error;
    }
    if (m_Tail)
        m_Tail->next = &self;
    else
        m_Head = &self;
    m_Tail = &self;
    // Only a signal sets the flag, so spurious wake-ups go back to sleep.
    while (!self.granted)
        pthread_cond_wait(&self.wake, &m_Mutex);
    pthread_mutex_unlock(&m_Mutex);
    pthread_cond_destroy(&self.wake);
    return 0;
}

int OrderedSemaphore::GetWaiterCount()
{
    pthread_mutex_lock(&m_Mutex);
    int count = 0;
    for (Waiter* waiter = m_Head; waiter; waiter = waiter->next)
        ++count;
    pthread_mutex_unlock(&m_Mutex);
    return count;
}
} // namespace Platform
