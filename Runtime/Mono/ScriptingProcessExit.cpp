#include "Runtime/Mono/ScriptingProcessExit.h"

#include <atomic>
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
std::mutex s_ParkMutex;
std::condition_variable s_NeverSignalled;

// The calling thread waits for the end of the process, in the GC-safe state, so that
// collections and the main thread's shut-down never wait for it. Internal calls added by the
// engine already run in that state (the runtime switches around them); the runtime's own
// callbacks run in the managed state and leave it here.
[[noreturn]] void ParkUntilProcessEnds(bool inManagedState)
{
    s_Parked.store(true);
    if (inManagedState)
        EnterMonoGCSafeState();
    std::unique_lock<std::mutex> hold(s_ParkMutex);
    for (;;)
        s_NeverSignalled.wait(hold);
}

void OnUnhandledException(MonoObject* exception, void*)
{
    LogScriptingException(exception, 0, "Unhandled exception on a script thread: ");
    RequestPlayerExit(kUnhandledExceptionStatus);
    // The runtime must not get control back from this hook.
    ParkUntilProcessEnds(true);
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
