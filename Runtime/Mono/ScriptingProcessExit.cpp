#include "Runtime/Mono/ScriptingProcessExit.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <mutex>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"

namespace
{
// The status of a process that an unhandled managed exception ends, as the runtime gives it.
const int kUnhandledExceptionStatus = 1;

std::atomic<bool> s_Parked{false};

// The calling thread waits for the end of the process, in the GC-safe state, so that
// collections and the main thread's shut-down never wait for it. Internal calls added by the
// engine already run in that state (the runtime switches around them); the runtime's own
// callbacks would run in the managed state and leave it here.
[[noreturn]] void ParkUntilProcessEnds(bool inManagedState)
{
    s_Parked.store(true);
    if (inManagedState)
        EnterMonoGCSafeState();
    // Never destroyed: the exit that ends the process runs static destructors while this
    // thread still waits, and destroying a condition that has a waiter blocks.
    static std::mutex* parkMutex = new std::mutex();
    static std::condition_variable* neverSignalled = new std::condition_variable();
    std::unique_lock<std::mutex> hold(*parkMutex);
    for (;;)
        neverSignalled->wait(hold);
}

void OnUnhandledException(MonoObject* exception, void*)
{
    LogScriptingException(exception, 0, "Unhandled exception on a script thread: ");
    // The runtime calls this on the thread that threw, and exits once it returns, on that
    // thread: the main thread could neither collect nor shut the runtime down in order any
    // more. The process ends here, at once, without running any clean-up under the frames that
    // still run; the report above is its last output.
    fflush(nullptr);
    _exit(kUnhandledExceptionStatus);
}

void Environment_CUSTOM_Exit(int32_t exitCode)
{
    RequestPlayerExit(exitCode);
    // The main thread finishes its frame, then the player quits with the status.
    if (CurrentThread::IsMainThread())
        return;
    ParkUntilProcessEnds(false);
}
} // namespace

void InstallScriptingProcessExit()
{
    mono_install_unhandled_exception_hook(&OnUnhandledException, nullptr);
}

void RegisterScriptingProcessExitBindings()
{
    mono_add_internal_call("System.Environment::Exit", reinterpret_cast<const void*>(&Environment_CUSTOM_Exit));
}

bool IsScriptingThreadParked()
{
    return s_Parked.load();
}
