// Internal call of VantuEngine.UnhandledExceptionHandler, after an exception that no script
// caught has been logged. A thread other than the main thread ends by itself; the main thread
// has nothing left to return to, so the process ends with a failure status once the log is
// out.
#include <cstdio>
#include <cstdlib>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"

namespace
{
void UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler()
{
    if (!CurrentThread::IsMainThread())
        return;
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler,
                    "VantuEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                    UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler)
