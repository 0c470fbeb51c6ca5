#pragma once
// Non-recursive lock that costs one atomic add when uncontended and only touches its
// semaphore when another thread holds it. Contended lockers queue in arrival order.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Threads/Semaphore.h"

class LightweightMutex
{
  public:
    LightweightMutex() = default;
    LightweightMutex(const LightweightMutex&) = delete;
    LightweightMutex& operator=(const LightweightMutex&) = delete;

    void Lock()
    {
        if (m_Count.fetch_add(1, std::memory_order_acq_rel) + 1 != 1)
            m_Semaphore.Wait();
    }
    void Unlock()
    {
        if (m_Count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            m_Semaphore.Signal();
    }

  private:
    // 0 when free; each holder or waiter adds 1.
    std::atomic<int32_t> m_Count{0};
    Semaphore m_Semaphore;
};
