#pragma once
// The main thread's queue: any thread posts a call, the main thread's run loop runs the calls
// in the order they were posted, once each, outside any other callback (each turn of the
// application's run loop runs what was posted before the turn began, up to a bound). What the phone's main
// dispatch queue gives the platform's services that deliver from threads of their own.
#include <functional>

namespace Platform
{
// Any thread.
void PostToMainThread(std::function<void()> call);
// At most this many calls run in one run, so that a turn of the run loop (and the frame after
// it) comes however fast other threads post; the rest wait for the next run, in order.
constexpr size_t kMainThreadCallsPerRun = 256;
// Main thread: runs the calls posted so far, at most kMainThreadCallsPerRun of them (calls
// they post wait for the next run); answers how many ran.
size_t RunMainThreadCalls();
// Main thread: blocks until a call is queued or the seconds have passed; true when one is.
bool WaitForMainThreadCalls(double seconds);
// Drops what is queued, unrun (a new process's state, for tests).
void ClearMainThreadCalls();
} // namespace Platform
