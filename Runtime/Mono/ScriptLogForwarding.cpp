#include "Runtime/Mono/ScriptLogForwarding.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// A thread the runtime already knows: the main thread, one attached through the engine, or a
// managed thread a script started.
bool IsThreadKnownToRuntime()
{
    return IsCurrentThreadAttachedToRuntime() || mono_domain_get() != nullptr;
}
} // namespace

void ForwardLogToScripts(const std::string& message, const std::string& stackTrace, LogType type)
{
    if (!IsMonoRuntimeInitialized())
        return;
    MonoManager* manager = GetMonoManagerIfExists();
    ScriptingMethod* method = manager ? manager->GetCommonClasses().application_CallLogCallback : nullptr;
    if (!method)
        return;
    bool attached = false;
    if (!IsThreadKnownToRuntime())
    {
        // No free attachment: the message cannot reach a script from this thread.
        if (AttachCurrentThreadToRuntime(mono_get_root_domain()) == ThreadID())
            return;
        attached = true;
    }
    int32_t logType = int32_t(type);
    void* arguments[] = {NewScriptingString(message), NewScriptingString(stackTrace), &logType};
    // The handler's own exception stays here: logging it would enter the log output again.
    MonoObject* exception = nullptr;
    InvokeScriptingMethod(method, nullptr, arguments, &exception);
    if (attached)
        DetachCurrentThreadFromRuntime();
}
