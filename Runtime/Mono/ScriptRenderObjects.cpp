#include "Runtime/Mono/ScriptRenderObjects.h"

namespace
{
ScriptRenderObjectJoin g_Join = nullptr;
} // namespace

void SetScriptRenderObjectJoin(ScriptRenderObjectJoin join)
{
    g_Join = join;
}

ScriptRenderObjectJoin GetScriptRenderObjectJoin()
{
    return g_Join;
}
