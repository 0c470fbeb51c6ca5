/*
 * Keeps one installed pointer beside a built-in default object and chooses between them on each
 * call, so a reference held across an install still names the earlier object.
 */
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"

namespace
{
ScreenManagerInterface g_DefaultScreenManagerInterface;
ScreenManagerInterface* g_InstalledScreenManagerInterface = nullptr;
} // namespace

ScreenManagerInterface& GetScreenManagerInterface()
{
    return g_InstalledScreenManagerInterface ? *g_InstalledScreenManagerInterface
                                             : g_DefaultScreenManagerInterface;
}

void SetScreenManagerInterface(ScreenManagerInterface* implementation)
{
    g_InstalledScreenManagerInterface = implementation;
}
