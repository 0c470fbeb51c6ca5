#include "Runtime/Core/Objects/ScriptAssetInterface.h"

namespace
{
ScriptAssetInterface g_NoScripts;
ScriptAssetInterface* g_ScriptAssets = nullptr;
} // namespace

ScriptAssetInterface& GetScriptAssetInterface()
{
    return g_ScriptAssets ? *g_ScriptAssets : g_NoScripts;
}

void SetScriptAssetInterface(ScriptAssetInterface* host)
{
    g_ScriptAssets = host;
}
