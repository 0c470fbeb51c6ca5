#include "Runtime/Core/Utilities/ScreenManagerInterface.h"

namespace
{
ScreenManagerInterface g_Default;
ScreenManagerInterface* g_Installed = nullptr;
} // namespace

ScreenManagerInterface& GetScreenManagerInterface()
{
    return g_Installed ? *g_Installed : g_Default;
}

void SetScreenManagerInterface(ScreenManagerInterface* implementation)
{
    g_Installed = implementation;
}
