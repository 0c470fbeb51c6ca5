/*
 * Answers the installed implementation, or a static do-nothing object while there is none; the
 * pointer is borrowed, so it must stay valid until it is replaced.
 */
#include "Runtime/Core/Utilities/GUIManagerInterface.h"

namespace
{
GUIManagerInterface g_DefaultGUIManagerInterface;
GUIManagerInterface* g_InstalledGUIManagerInterface = nullptr;
} // namespace

GUIManagerInterface& GetGUIManagerInterface()
{
    return g_InstalledGUIManagerInterface ? *g_InstalledGUIManagerInterface : g_DefaultGUIManagerInterface;
}

void SetGUIManagerInterface(GUIManagerInterface* implementation)
{
    g_InstalledGUIManagerInterface = implementation;
}
