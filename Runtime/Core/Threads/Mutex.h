#pragma once
// Recursive lock. Creating one allocates nothing, so the memory manager may use it.
#include <pthread.h>

class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // Unlocks once when the calling thread holds the lock; false, and nothing done, otherwise.
    bool UnlockIfOwned();
    bool TryLock();
    // True when another thread holds the lock (a successful try is undone at once).
    bool IsLocked();

private:
    pthread_mutex_t m_Mutex;
};

class MutexLock
{
public:
    explicit MutexLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~MutexLock() { m_Mutex.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_Mutex;
};
