#include "Runtime/Mono/ScriptLogLocation.h"

#include <cstdlib>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// Making the trace runs managed code, which may log in turn: that message goes without one.
thread_local bool t_Extracting = false;
} // namespace

bool FindStackTraceLocation(const std::string& stackTrace, std::string& file, int32_t& line)
{
    size_t start = 0;
    while (start < stackTrace.size())
    {
        size_t end = stackTrace.find('\n', start);
        if (end == std::string::npos)
            end = stackTrace.size();
        const std::string frame = stackTrace.substr(start, end - start);
        start = end + 1;
        const size_t at = frame.find(" (at ");
        const size_t close = frame.rfind(')');
        if (at == std::string::npos || close == std::string::npos || close < at + 5)
            continue;
        const std::string location = frame.substr(at + 5, close - at - 5);
        const size_t colon = location.rfind(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 >= location.size())
            continue;
        char* rest = nullptr;
        const long number = std::strtol(location.c_str() + colon + 1, &rest, 10);
        if (*rest != '\0' || number < 0 || number > INT32_MAX)
            continue;
        file = location.substr(0, colon);
        line = int32_t(number);
        return true;
    }
    return false;
}

void PreprocessScriptLogMessage(const char*, std::string& scriptStackTrace, std::string& consoleStackTrace,
                                int32_t, std::string& file, int32_t& line, uint32_t mode, int32_t)
{
    // Only a thread that runs managed code can have logged from a script.
    if (!(mode & LogModeFromScripts) || t_Extracting || !IsMonoRuntimeInitialized() || !mono_domain_get())
        return;
    MonoManager* manager = GetMonoManagerIfExists();
    ScriptingMethod* extract =
        manager ? manager->GetCommonClasses().stackTraceUtility_ExtractStackTrace : nullptr;
    if (!extract)
        return;
    t_Extracting = true;
    MonoObject* exception = nullptr;
    MonoObject* result = InvokeScriptingMethod(extract, nullptr, nullptr, &exception);
    t_Extracting = false;
    if (exception || !result)
        return;
    const std::string trace = ScriptingStringToUTF8(reinterpret_cast<MonoString*>(result));
    scriptStackTrace = trace;
    consoleStackTrace = trace;
    FindStackTraceLocation(trace, file, line);
}
