#pragma once
// Counting semaphore whose waiters wake in the order in which they began to wait, as the
// phone's kernel semaphores do under their first-in-first-out policy. A signal with nobody
// waiting is counted; a signal with waiters hands the count straight to the oldest one, so a
// thread that arrives later can never overtake it. The C library's semaphores make no such
// promise here, hence this stand-in.
//
// Contract: Create before any other call and Destroy last; no call may be waiting when
// Destroy runs. Every call returns 0 or the platform's error code.
#include <pthread.h>

namespace Platform
{
class OrderedSemaphore
{
  public:
    OrderedSemaphore() = default;
    OrderedSemaphore(const OrderedSemaphore&) = delete;
    OrderedSemaphore& operator=(const OrderedSemaphore&) = delete;

    int Create(int initialCount);
    int Destroy();
    // Wakes the oldest waiter, or counts the signal when nobody waits.
    int Signal();
    // Takes a counted signal, or blocks until a signal is handed to this caller.
    int Wait();

    // Callers blocked in Wait right now; for diagnostics and tests.
    int GetWaiterCount();

  private:
    struct Waiter;

    pthread_mutex_t m_Mutex;
    int m_Count = 0;
    // Queue of blocked callers, oldest first; each node lives on its waiter's stack.
    Waiter* m_Head = nullptr;
    Waiter* m_Tail = nullptr;
};
} // namespace Platform
