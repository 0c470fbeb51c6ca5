#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "Platform/Threads/OrderedSemaphore.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "LogCapture.h"

TEST(Semaphore, CountsSignalsGivenBeforeWaiting)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Wait();
    semaphore.Wait(); // would block forever if the second signal were lost

    std::atomic<bool> woke{false};
    struct Shared
    {
        Semaphore* semaphore;
        std::atomic<bool>* woke;
    } shared{&semaphore, &woke};
    Thread waiter;
    waiter.Run(
        [](void* data) -> void*
        {
            Shared* s = static_cast<Shared*>(data);
            s->semaphore->Wait();
            *s->woke = true;
            return nullptr;
        },
        &shared);
    Thread::Sleep(0.02);
    EXPECT_FALSE(woke.load()); // count is 0 again: the waiter blocks
    semaphore.Signal();
    waiter.WaitForExit(false);
    EXPECT_TRUE(woke.load());
}

namespace
{
struct Queue
{
    Platform::OrderedSemaphore semaphore;
    std::mutex mutex;
    std::vector<int> wakeOrder; // guarded by mutex
};

struct Waiter
{
    Queue* queue;
    int index;
};

void* WaitAndRecord(void* data)
{
    Waiter* waiter = static_cast<Waiter*>(data);
    waiter->queue->semaphore.Wait();
    std::lock_guard<std::mutex> hold(waiter->queue->mutex);
    waiter->queue->wakeOrder.push_back(waiter->index);
    return nullptr;
}

size_t WokenCount(Queue& queue)
{
    std::lock_guard<std::mutex> hold(queue.mutex);
    return queue.wakeOrder.size();
}
} // namespace

TEST(OrderedSemaphore, WakesWaitersInArrivalOrder)
{
    constexpr int kWaiters = 6;
    Queue queue;
    ASSERT_EQ(queue.semaphore.Create(0), 0);
    Thread threads[kWaiters];
    Waiter waiters[kWaiters];
    // Each waiter is queued before the next one starts, so arrival order is the index order.
    for (int i = 0; i < kWaiters; ++i)
    {
        waiters[i] = {&queue, i};
        threads[i].Run(WaitAndRecord, &waiters[i]);
        while (queue.semaphore.GetWaiterCount() != i + 1)
            Thread::Sleep(0.0005);
    }
    // One signal at a time, so the recorded order is the order in which waiters were released.
    for (int i = 0; i < kWaiters; ++i)
    {
        ASSERT_EQ(queue.semaphore.Signal(), 0);
        while (WokenCount(queue) != size_t(i + 1))
            Thread::Sleep(0.0005);
    }
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    EXPECT_EQ(queue.wakeOrder, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(queue.semaphore.Destroy(), 0);
}

TEST(Semaphore, FailureIsReportedWithVerbAndCode)
{
    LogCapture log;
    Semaphore::ReportFailure("wait on", 22);
    std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Failed to wait on a semaphore (errno:22)\n\n \n(Filename:", 0), 0u) << lines[0];
}
