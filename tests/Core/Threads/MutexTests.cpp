#include <gtest/gtest.h>

#include "Runtime/Core/Threads/LightweightMutex.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
struct Probe
{
    Mutex* mutex;
    bool isLocked = false;
    bool tryLocked = false;
};

// What another thread sees of the mutex right now.
Probe ProbeFromOtherThread(Mutex& mutex)
{
    Probe probe{&mutex};
    Thread thread;
    thread.Run(
        [](void* data) -> void*
        {
            Probe* p = static_cast<Probe*>(data);
            p->isLocked = p->mutex->IsLocked();
            p->tryLocked = p->mutex->TryLock();
            if (p->tryLocked)
                p->mutex->Unlock();
            return nullptr;
        },
        &probe);
    thread.WaitForExit(false);
    return probe;
}
} // namespace

TEST(Mutex, IsRecursiveAndLockedOnlyForOtherThreads)
{
    Mutex mutex;
    EXPECT_FALSE(mutex.IsLocked());

    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock()); // the holder may lock again
    // The holder's own try succeeds, so for it the mutex does not count as locked.
    EXPECT_FALSE(mutex.IsLocked());
    Probe held = ProbeFromOtherThread(mutex);
    EXPECT_TRUE(held.isLocked);
    EXPECT_FALSE(held.tryLocked);

    mutex.Unlock();
    EXPECT_TRUE(ProbeFromOtherThread(mutex).isLocked); // still held once
    mutex.Unlock();

    Probe released = ProbeFromOtherThread(mutex);
    EXPECT_FALSE(released.isLocked);
    EXPECT_TRUE(released.tryLocked);
    // IsLocked undid its own try: the mutex is free again.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

namespace
{
struct Counter
{
    LightweightMutex lock;
    int value = 0; // guarded by lock
};
} // namespace

TEST(LightweightMutex, ExcludesContendingThreads)
{
    constexpr int kThreads = 4, kIncrements = 20000;
    Counter counter;
    Thread threads[kThreads];
    for (Thread& thread : threads)
        thread.Run(
            [](void* data) -> void*
            {
                Counter* c = static_cast<Counter*>(data);
                for (int i = 0; i < kIncrements; ++i)
                {
                    c->lock.Lock();
                    ++c->value;
                    c->lock.Unlock();
                }
                return nullptr;
            },
            &counter);
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    EXPECT_EQ(counter.value, kThreads * kIncrements);
}
