/*
 * Routes callers to the installed device, or to a static default object while none is set; the
 * pointer is not owned here.
 */
#include "Runtime/Core/Utilities/GraphicsDeviceInterface.h"

namespace
{
GraphicsDeviceInterface g_NoDevice;
GraphicsDeviceInterface* g_Device = nullptr;
} // namespace

GraphicsDeviceInterface& GetGraphicsDeviceInterface()
{
    return g_Device ? *g_Device : g_NoDevice;
}

void SetGraphicsDeviceInterface(GraphicsDeviceInterface* device)
{
    g_Device = device;
}
