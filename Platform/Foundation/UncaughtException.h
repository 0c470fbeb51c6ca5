#pragma once
// The platform's uncaught-exception handler: one process-wide function that hears of an
// exception nobody caught, just before the process ends. Installing a handler also makes the
// stand-in report what would end the process unannounced: a C++ exception that escapes to
// std::terminate, and a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT), named after
// the signal. After the handler the signal's previous action (a sanitizer's report, a runtime's
// own handler, or the default) runs as before. Of these fatal ends only the first is reported.
#include <string>
#include <vector>

namespace Platform
{
struct Exception
{
    std::string name;
    std::string reason;
    std::vector<std::string> callStackSymbols;
};

typedef void (*UncaughtExceptionHandler)(const Exception& exception);

UncaughtExceptionHandler GetUncaughtExceptionHandler();
void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler);
// Hands an exception nobody caught to the installed handler, if any; the caller then ends the
// process.
void ReportUncaughtException(const Exception& exception);
} // namespace Platform
