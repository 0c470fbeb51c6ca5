#pragma once
// A serial dispatch queue: calls posted from any thread run one after the other, in order, on
// the queue's own thread, which carries the queue's name. What the phone's serial dispatch
// queues give the capture framework's delegates.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Platform
{
class DispatchQueue
{
  public:
    explicit DispatchQueue(const std::string& name);
    // Runs what is queued, then ends the thread.
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& GetName() const { return m_Name; }
    void Async(std::function<void()> call);
    // Returns once every call posted before it has run. Never from the queue's own thread.
    void WaitUntilIdle();

  private:
    void Run();

    std::string m_Name;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Calls;
    bool m_Running = false; // a call is being run
    bool m_Stopping = false;
    std::thread m_Thread;
};
} // namespace Platform
