#include "Runtime/Core/Utilities/GUIManagerInterface.h"

namespace
{
GUIManagerInterface g_Default;
GUIManagerInterface* g_Installed = nullptr;
} // namespace

GUIManagerInterface& GetGUIManagerInterface()
{
    return g_Installed ? *g_Installed : g_Default;
}

void SetGUIManagerInterface(GUIManagerInterface* implementation)
{
    g_Installed = implementation;
}
