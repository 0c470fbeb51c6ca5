/*
 * Holds the capability record of the process and the three platform callbacks behind the memory,
 * generation and version getters. The record starts at low defaults until a device raises them.
 * ComputePrePassSupport joins both sources and stores its answer, so it has to run after the
 * record is filled and the callbacks are installed.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <unistd.h>

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// Gives 0 when the system does not report its memory, which ComputePrePassSupport reads as
// unknown. Multiplying in 64 bits matters where long has 32: 1048576 pages of 4096 bytes are 4096
// MB, but 2^32 bytes.
int SystemPhysicalMemoryMB()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return int(uint64_t(pages) * uint64_t(pageSize) / (1024u * 1024u));
}

int UnknownDeviceGeneration()
{
    return 0;
}

std::string UnknownSystemVersion()
{
    return std::string();
}

// No entry is ever null: SetGfxPlatformInfo puts these functions back for null fields, so the
// getters call without a check.
GfxPlatformInfo g_PlatformInfo = {SystemPhysicalMemoryMB, UnknownDeviceGeneration, UnknownSystemVersion};
} // namespace

GraphicsCapabilities::GraphicsCapabilities()
{
    ResetToDefaults();
}

// The plain fields of the record have no initializers, so a field added to it needs a line here,
// or it starts undefined and keeps an earlier device's value on a reset.
void GraphicsCapabilities::ResetToDefaults()
{
    rendererString.clear();
    vendorString.clear();
    versionString.clear();
    fixedVersionString.clear();
    driverVersionString.clear();
    shaderCapsLevel = 20;
    videoMemoryMB = 16.0f;
    maxLights = 8;
    maxAnisoLevel = 1;
    maxTexUnits = 8;
    maxTexImageUnits = 1;
    maxTexCoords = 1;
    maxTextureSize = 256;
    maxCubeMapSize = 64;
    maxRenderTextureSize = 128;
    maxMRTs = 1;
    hasAnisoFilter = hasMipLevelBias = hasMipMaxLevel = false;
    hasMultisample = hasMultisampleAutoResolve = false;
    hasColorBlendFactors = hasSeparateAlphaBlend = hasBlendSub = hasBlendMinMax = false;
    hasRenderTextureMipMaps = false;
    for (int i = 0; i < kTextureFormatCount; ++i)
        supportsTextureFormat[i] = i <= 14;
    for (int i = 0; i < kRenderTextureFormatCount; ++i)
        supportsRenderTextureFormat[i] = i == 7 || i == 9;
    npotSupport = npotRenderTextureSupport = 0;
    hasSRGB = hasRenderToTexture = hasRenderToCubemap = false;
    hasPackedDepthStencil = hasStencilInDepthTexture = hasNativeDepthTexture = hasDepthStencilTexture = false;
    hasNativeShadowMap = clearNewRenderTargets = hasTwoSidedStencil = hasVertexHalfFloat = false;
    noDynamicBatchingWithTangents = false;
    supportsPrePassLighting = false;
    hasScreenSpaceShadows = noSoftShadows = nativeShadowMapFilteringWorkaround = false;
    noNativeShadowMapFiltering = noNativeShadowsForSpotLights = false;
    buffersLostWithContext = false;
    noPartialTextureUploads = false;
    vertexColorsBGRA = false;
    // A fresh value brings back the initializers in the struct itself, so new fields there need no
    // line here.
    gles = GLESCapabilities();
}

GraphicsCapabilities& GetGraphicsCaps()
{
    // Built on the first call, so static initializers in other source files can already use it.
    static GraphicsCapabilities caps;
    return caps;
}

void SetGfxPlatformInfo(const GfxPlatformInfo& info)
{
    g_PlatformInfo.getPhysicalMemoryMB =
        info.getPhysicalMemoryMB ? info.getPhysicalMemoryMB : SystemPhysicalMemoryMB;
    g_PlatformInfo.getDeviceGeneration =
        info.getDeviceGeneration ? info.getDeviceGeneration : UnknownDeviceGeneration;
    g_PlatformInfo.getSystemVersion = info.getSystemVersion ? info.getSystemVersion : UnknownSystemVersion;
}

int GetGfxPlatformPhysicalMemoryMB()
{
    return g_PlatformInfo.getPhysicalMemoryMB();
}

int GetGfxPlatformDeviceGeneration()
{
    return g_PlatformInfo.getDeviceGeneration();
}

std::string GetGfxPlatformSystemVersion()
{
    return g_PlatformInfo.getSystemVersion();
}

std::string CheckGPUSupported(const GraphicsCapabilities& caps)
{
    (void)GetGfxDevice();
    return std::string();
}

void ComputePrePassSupport(GraphicsCapabilities& caps)
{
    const int memoryMB = GetGfxPlatformPhysicalMemoryMB();
    // Unknown memory (0) passes, 449 MB fails and 450 passes. On the untouched defaults the result
    // is false, since the shader level there is 20.
    caps.supportsPrePassLighting = caps.shaderCapsLevel >= 30 && caps.hasRenderToTexture &&
                                   caps.supportsRenderTextureFormat[1] && caps.hasStencilInDepthTexture &&
                                   caps.hasTwoSidedStencil && (memoryMB == 0 || memoryMB >= 450);
}
