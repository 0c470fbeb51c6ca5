#include "Runtime/Core/Utilities/PlatformCallbacksInterface.h"

namespace
{
PlatformCallbacksInterface g_Default;
PlatformCallbacksInterface* g_Installed = nullptr;
} // namespace

PlatformCallbacksInterface& GetPlatformCallbacksInterface()
{
    return g_Installed ? *g_Installed : g_Default;
}

void SetPlatformCallbacksInterface(PlatformCallbacksInterface* implementation)
{
    g_Installed = implementation;
}
