// Internal call of VantuEngine.VantuLogWriter: console text of scripts, printed whole (a NUL
// shows as "\0").
#include <string>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingLogText.h"

namespace
{
void VantuLogWriter_CUSTOM_WriteStringToVantuLog(MonoString* text)
{
    if (!text)
        return;
    PrintConsole("%s", ScriptingStringToLogText(text).c_str());
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_VantuLogWriter_WriteStringToVantuLog,
                    "VantuEngine.VantuLogWriter::WriteStringToVantuLog", VantuLogWriter_CUSTOM_WriteStringToVantuLog)
