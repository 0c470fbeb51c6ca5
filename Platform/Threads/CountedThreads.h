#pragma once
// Work run on detached threads of its own, counted until each has ended, so that a caller (a
// test) can wait for all of it on a condition instead of guessing how long it takes.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Platform
{
class CountedThreads
{
  public:
    void Launch(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> hold(m_Mutex);
            ++m_Running;
        }
        std::thread(
            [this, work = std::move(work)]
            {
                work();
                std::lock_guard<std::mutex> hold(m_Mutex);
                --m_Running;
                m_Changed.notify_all();
            })
            .detach();
    }

    // True when every launched work ended within the time.
    bool WaitForAll(double seconds)
    {
        std::unique_lock<std::mutex> hold(m_Mutex);
        return m_Changed.wait_for(hold, std::chrono::duration<double>(seconds),
                                  [this] { return m_Running == 0; });
    }

  private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Running = 0;
};
} // namespace Platform
