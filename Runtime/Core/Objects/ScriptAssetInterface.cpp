#include "Runtime/Core/Objects/ScriptAssetInterface.h"

namespace
{
ScriptAssetInterface g_NoScriptAssets;
ScriptAssetInterface* g_ScriptAssets = nullptr;
} // namespace

ScriptAssetInterface& GetScriptAssetInterface()
{
    return g_ScriptAssets ? *g_ScriptAssets : g_NoScriptAssets;
}

void SetScriptAssetInterface(ScriptAssetInterface* host)
{
    g_ScriptAssets = host;
}
