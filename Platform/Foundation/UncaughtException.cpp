/*
 * Passes the fatal ends of the process to one handler function, then goes on to whatever was
 * registered before. The first non-null handler installs hooks for std::terminate and the fatal
 * signals; both collect a call stack and go through the same once-only gate. Clearing the handler
 * leaves the hooks in place: they then report to nobody but still chain onwards.
 */
#include "Platform/Foundation/UncaughtException.h"

#include <execinfo.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace Platform
{
namespace
{
std::atomic<UncaughtExceptionHandler> g_Handler{nullptr};
std::atomic<bool> g_Reported{false};
std::terminate_handler g_PreviousTerminate = nullptr;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kFatalSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
struct sigaction g_PreviousActions[kFatalSignalCount];

// Covers at most 64 frames, and is empty when the symbol names cannot be obtained.
std::vector<std::string> CallStack()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    std::vector<std::string> symbols;
    if (char** names = backtrace_symbols(frames, count))
    {
        for (int i = 0; i < count; ++i)
            symbols.push_back(names[i]);
        // The names lie in the same allocation as the array, so this one call frees them all.
        free(names);
    }
    return symbols;
}

const char* SignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    default:
        return "SIGABRT";
    }
}

// The process ends after the first of these: a signal raised while reporting is not reported.
void ReportFatal(const Exception& exception)
{
    // exchange returns the old value, so when several threads fail at once exactly one reports. It
    // also drops the SIGABRT raised by an abort that follows a reported std::terminate.
    if (!g_Reported.exchange(true))
        ReportUncaughtException(exception);
}

// Best effort: the process is already lost, so the report may allocate.
void OnFatalSignal(int signal, siginfo_t* info, void* context)
{
    ReportFatal({SignalName(signal), "a fatal signal in native code", CallStack()});
    for (int i = 0; i < kFatalSignalCount; ++i)
        if (kFatalSignals[i] == signal)
        {
            const struct sigaction& previous = g_PreviousActions[i];
            // The flag tells which handler form was registered, and so which arguments it takes.
            if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction)
            {
                previous.sa_sigaction(signal, info, context);
                return;
            }
            if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
            {
                previous.sa_handler(signal);
                return;
            }
        }
    // The default action, once the handler returns and the signal is delivered again.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void OnTerminate()
{
    Exception exception{"std::terminate", "terminate called without an active exception", {}};
    if (std::exception_ptr current = std::current_exception())
    {
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& caught)
        {
            // Caught by reference, so typeid names the class actually thrown rather than
            // std::exception.
            exception.name = typeid(caught).name();
            exception.reason = caught.what();
        }
        catch (...)
        {
            exception.name = "unknown exception";
            exception.reason.clear();
        }
    }
    exception.callStackSymbols = CallStack();
    ReportFatal(exception);
    if (g_PreviousTerminate)
        g_PreviousTerminate();
    // Reached when there was no previous terminate handler or it returned, since a terminate
    // handler must not return.
    abort();
}

void InstallReporters()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_PreviousTerminate = std::set_terminate(OnTerminate);
    struct sigaction action = {};
    action.sa_sigaction = OnFatalSignal;
    // SA_RESETHAND restores the default action on entry and SA_NODEFER leaves the signal
    // unblocked, so a second fault of the same kind during the report ends the process instead of
    // recursing.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kFatalSignalCount; ++i)
        sigaction(kFatalSignals[i], &action, &g_PreviousActions[i]);
}
} // namespace

UncaughtExceptionHandler GetUncaughtExceptionHandler()
{
    return g_Handler.load();
}

void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler)
{
    if (handler)
        InstallReporters();
    g_Handler.store(handler);
}

void ReportUncaughtException(const Exception& exception)
{
    if (const UncaughtExceptionHandler handler = g_Handler.load())
        handler(exception);
}
} // namespace Platform
