#pragma once
// A queue of operations run one after another, in the order they were added, on a thread of
// the queue's own (started with the queue, joined when it is destroyed). Any thread may add
// operations; WaitUntilAllOperationsAreFinished blocks until the queue has run everything that
// was added before the call.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Platform
{
class OperationQueue
{
  public:
    OperationQueue();
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    void WaitUntilAllOperationsAreFinished();
    // The queue's thread, for checks that a call arrived there.
    std::thread::id GetThreadId() const { return m_Thread.get_id(); }

  private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Operations;
    uint64_t m_Added = 0;
    uint64_t m_Finished = 0;
    bool m_Stopping = false;
    std::thread m_Thread;
};
} // namespace Platform
