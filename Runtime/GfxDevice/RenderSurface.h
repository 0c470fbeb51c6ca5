#pragma once
// What every device's render surface records: the texture it renders into, its size, samples,
// creation flags and the pending discard and clear. The devices derive their records from it;
// the handle the device hands out points to one.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum RenderSurfaceFlags : uint32_t
{
    kSurfaceMipmapped = 2,
    kSurfaceSRGB = 4,
    kSurfaceShadowMap = 8,
    kSurfaceGenerateMips = 0x80,
};

struct RenderSurfaceBase
{
    TextureID textureID = 0;
    int width = 0;
    int height = 0;
    int samples = 1;
    uint32_t flags = 0;
    bool isColor = true;
    bool isBackBuffer = false;
    bool discardOnUnbind = false;
    bool clearOnBind = false;
};
