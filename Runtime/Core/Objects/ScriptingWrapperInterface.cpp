/*
 * Keeps one process-wide pointer to the installed host; while it is null, callers get a shared
 * object whose methods do nothing.
 */
#include "Runtime/Core/Objects/ScriptingWrapperInterface.h"

namespace
{
ScriptingWrapperInterface g_NoScripting;
ScriptingWrapperInterface* g_ScriptingHost = nullptr;
} // namespace

ScriptingWrapperInterface& GetScriptingWrapperInterface()
{
    return g_ScriptingHost ? *g_ScriptingHost : g_NoScripting;
}

void SetScriptingWrapperInterface(ScriptingWrapperInterface* host)
{
    g_ScriptingHost = host;
}
