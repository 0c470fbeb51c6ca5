/*
 * Lookups fall back to a static do-nothing object while no unloader is set; installing only stores
 * the pointer and deletes nothing.
 */
#include "Runtime/Core/Utilities/UnloadUnusedAssetsInterface.h"

namespace
{
UnloadUnusedAssetsInterface g_NoUnloader;
UnloadUnusedAssetsInterface* g_Unloader = nullptr;
} // namespace

UnloadUnusedAssetsInterface& GetUnloadUnusedAssetsInterface()
{
    return g_Unloader ? *g_Unloader : g_NoUnloader;
}

void SetUnloadUnusedAssetsInterface(UnloadUnusedAssetsInterface* unloader)
{
    g_Unloader = unloader;
}
