#pragma once
// Counting semaphore (initial count 0) whose waiters wake in arrival order. A failing
// operation is reported as an error and otherwise ignored: the call simply returns.
#include "Platform/Threads/OrderedSemaphore.h"

class Semaphore
{
  public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal();
    void Wait();

    // The error line for a failed operation; verb is "open", "close", "post to" or "wait on".
    static void ReportFailure(const char* verb, int error);

  private:
    Platform::OrderedSemaphore m_Semaphore;
};
