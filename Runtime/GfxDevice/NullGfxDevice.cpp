/*
 * Owns the single null device; destroying it clears the engine's pointer before the delete, so no
 * freed device stays installed.
 */
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
NullGfxDevice* s_Device = nullptr;
}

bool CreateNullGfxDevice()
{
    if (s_Device)
        return false;
    s_Device = new NullGfxDevice();
    SetGraphicsDeviceInterface(s_Device);
    return true;
}

void DestroyNullGfxDevice()
{
    if (!s_Device)
        return;
    SetGraphicsDeviceInterface(nullptr);
    delete s_Device;
    s_Device = nullptr;
}
