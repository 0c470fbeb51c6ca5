/*
 * Answers the installed manager or a static default whose setters do nothing; the pointer is
 * borrowed and not freed here.
 */
#include "Runtime/Core/Utilities/LODManagerInterface.h"

namespace
{
LODManagerInterface g_NoLODManager;
LODManagerInterface* g_LODManager = nullptr;
} // namespace

LODManagerInterface& GetLODManagerInterface()
{
    return g_LODManager ? *g_LODManager : g_NoLODManager;
}

void SetLODManagerInterface(LODManagerInterface* manager)
{
    g_LODManager = manager;
}
