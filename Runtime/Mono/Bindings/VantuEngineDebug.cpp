// Internal calls of VantuEngine.Debug and VantuEngine.LocalClock: script messages and exceptions
// filed in the engine's log, and the frames' own clock. Drawing debug lines and pausing have no
// meaning in the player.
#include <string>

#include "Runtime/Core/Input/TimeManagerFrameStep.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingLogText.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Settings/BuildSettings.h"

namespace
{
constexpr uint32_t kScriptLog = LogModeFromScripts | LogModeScriptingLog;
constexpr uint32_t kScriptWarning = LogModeFromScripts | LogModeWarning;
constexpr uint32_t kScriptError = LogModeFromScripts | LogModeScriptingError;

void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const void*, const void*, const void*, float, MonoBoolean)
{
}

void Debug_CUSTOM_Break()
{
}

// The context is not resolved: only its instance ID goes with the message.
void Debug_CUSTOM_Internal_Log(int32_t level, MonoString* message, MonoObject* context)
{
    const uint32_t mode = level == 0 ? kScriptLog : level == 1 ? kScriptWarning : kScriptError;
    const std::string text = ScriptingStringToLogText(message);
    ReportLogMessage(text.c_str(), 0, "VantuEngineDebug", 49, mode, GetInstanceIDFromScriptingWrapper(context), 0);
}

void Debug_CUSTOM_Internal_LogException(MonoObject* exception, MonoObject* context)
{
    LogScriptingException(exception, GetInstanceIDFromScriptingWrapper(context), "");
}

MonoBoolean Debug_Get_Custom_PropIsDebugBuild()
{
    BuildSettings* settings = GetBuildSettings();
    return ToBindingBool(settings && settings->IsDebugBuild());
}

double LocalClock_CUSTOM_INTERNAL_get_frameClock()
{
    return GetTimeManagerFrameClock();
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_Debug_INTERNAL_CALL_DrawLine, "VantuEngine.Debug::INTERNAL_CALL_DrawLine",
                    Debug_CUSTOM_INTERNAL_CALL_DrawLine)
VANTU_INTERNAL_CALL(VantuEngine_Debug_Break, "VantuEngine.Debug::Break", Debug_CUSTOM_Break)
VANTU_INTERNAL_CALL(VantuEngine_Debug_Internal_Log, "VantuEngine.Debug::Internal_Log", Debug_CUSTOM_Internal_Log)
VANTU_INTERNAL_CALL(VantuEngine_Debug_Internal_LogException, "VantuEngine.Debug::Internal_LogException",
                    Debug_CUSTOM_Internal_LogException)
VANTU_INTERNAL_CALL(VantuEngine_Debug_get_isDebugBuild, "VantuEngine.Debug::get_isDebugBuild",
                    Debug_Get_Custom_PropIsDebugBuild)
// A call no list of the interface names, kept: while the player steps every frame by a fixed
// time, LocalClock.now follows the frames from a fixed start, so the game's refill timers,
// countdowns and reminders do too; read from the wall clock, one input played twice gave
// different pictures (a wrong result avoided).
VANTU_INTERNAL_CALL(VantuEngine_LocalClock_INTERNAL_get_frameClock,
                    "VantuEngine.LocalClock::INTERNAL_get_frameClock",
                    LocalClock_CUSTOM_INTERNAL_get_frameClock)
