#include "Runtime/Mono/ScriptImageFilters.h"

namespace
{
ScriptImageFilterHooks g_Hooks;
} // namespace

void SetScriptImageFilterHooks(const ScriptImageFilterHooks& hooks)
{
    g_Hooks = hooks;
}

const ScriptImageFilterHooks& GetScriptImageFilterHooks()
{
    return g_Hooks;
}
