/*
 * Hands calls from any thread to the main thread through one locked queue. Posting appends and
 * wakes a waiting main thread; a run moves a batch out under the lock and then calls it unlocked,
 * so a call may post again without deadlock.
 */
#include "Platform/Threads/MainQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>

namespace Platform
{
namespace
{
struct Queue
{
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> calls;
};

Queue& TheQueue()
{
    static Queue* queue = new Queue(); // posted to until the process ends
    return *queue;
}
} // namespace

void PostToMainThread(std::function<void()> call)
{
    Queue& queue = TheQueue();
    {
        std::lock_guard<std::mutex> hold(queue.mutex);
        queue.calls.push_back(std::move(call));
    }
    queue.posted.notify_all();
}

size_t RunMainThreadCalls()
{
    Queue& queue = TheQueue();
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> hold(queue.mutex);
        if (queue.calls.size() <= kMainThreadCallsPerRun)
            calls.swap(queue.calls);
        else
        {
            // With 300 queued, 256 move out and 44 stay at the front for the next run.
            const auto end = queue.calls.begin() + kMainThreadCallsPerRun;
            calls.assign(std::make_move_iterator(queue.calls.begin()), std::make_move_iterator(end));
            queue.calls.erase(queue.calls.begin(), end);
        }
    }
    for (std::function<void()>& call : calls)
        call();
    return calls.size();
}

bool WaitForMainThreadCalls(double seconds)
{
    Queue& queue = TheQueue();
    std::unique_lock<std::mutex> hold(queue.mutex);
    return queue.posted.wait_for(hold, std::chrono::duration<double>(seconds),
                                 [&] { return !queue.calls.empty(); });
}

void ClearMainThreadCalls()
{
    Queue& queue = TheQueue();
    // Declared outside the locked block, so the calls are destroyed after the unlock; a destructor
    // of something they captured may then use the queue.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> hold(queue.mutex);
        dropped.swap(queue.calls);
    }
}
} // namespace Platform
