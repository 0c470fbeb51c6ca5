/*
 * The getter picks the installed implementation on each call, or a static one whose methods do
 * nothing while none is set. Whoever installs an implementation keeps ownership and must keep it
 * alive while installed.
 */
#include "Runtime/Core/Utilities/PlatformCallbacksInterface.h"

namespace
{
PlatformCallbacksInterface g_DefaultPlatformCallbacksInterface;
PlatformCallbacksInterface* g_InstalledPlatformCallbacksInterface = nullptr;
} // namespace

PlatformCallbacksInterface& GetPlatformCallbacksInterface()
{
    return g_InstalledPlatformCallbacksInterface ? *g_InstalledPlatformCallbacksInterface
                                                 : g_DefaultPlatformCallbacksInterface;
}

void SetPlatformCallbacksInterface(PlatformCallbacksInterface* implementation)
{
    g_InstalledPlatformCallbacksInterface = implementation;
}
