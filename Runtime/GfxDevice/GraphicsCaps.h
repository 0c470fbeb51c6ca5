#pragma once
// The engine-wide record of what the graphics device can do. It exists from process start with
// conservative defaults; the device that is created fills it once on the main thread, and every
// other part of the engine reads its decisions from here instead of asking the graphics API.
#include <cstdint>
#include <string>

// Texture format numbers the record can answer for (the highest format in use is below this).
constexpr int kTextureFormatCount = 64;
// Render-texture formats 0..19.
constexpr int kRenderTextureFormatCount = 20;

// The OpenGL ES specifics of the record.
struct GLESCapabilities
{
    int maxAttributes = 0;
    int maxVaryings = 0;
    int maxSamples = 0;
    int maxVertexTextureUnits = 0;
    uint32_t maxSamplesQuery = 0; // the GL enum that yields maxSamples
    uint32_t halfFloatType = 0;   // GL type of half-float texels
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool hasBinaryShaderCache = false;
    bool hasUniformBuffers = false;
    bool hasDebugMarkers = false;
    bool needsHighpFragment = false;
    bool hasAlphaTestQCOM = false;
    bool hasDebugOutput = false;
    bool skipNearZeroAlphaTest = false;
    bool preferClientSideIndices = false;
    bool allowClientSideIndices = false;
    bool hasDepth24 = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasDiscardFramebuffer = false;
    bool hasHalfFloatLinearFilter = false;
    bool hasAppleMultisample = false;
    bool hasMultisampledRenderToTexture = false;
    bool colorMaskWorkaround = false;
    bool flushAfterTextureUpload = false;
    bool hasNVDepthNonlinear = false;
    bool hasNVDrawBuffers = false;
    int maxUniformBlockSize = 0;
    int maxVertexUniformComponents = 0;
    bool useMappedUniformBuffers = false;
    bool gpuSkinningSupported = false;
    bool allowUniformBufferSkinning = false;
    bool avoidMappedDynamicChunks = false;
    // The 3.0 data buffers write a range by mapping it instead of glBufferSubData; the GL
    // information query clears it, so the sub-data form is the one in use.
    bool writeBuffersThroughMapping = false;
    bool flushBeforeTransformFeedback = false;
};

struct GraphicsCapabilities
{
    // The start-up defaults.
    GraphicsCapabilities();
    // Back to the start-up defaults (tests, and a device that is created again).
    void ResetToDefaults();

    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string fixedVersionString;
    std::string driverVersionString;
    int shaderCapsLevel;
    float videoMemoryMB;
    int maxLights;
    int maxAnisoLevel;
    int maxTexUnits;
    int maxTexImageUnits;
    int maxTexCoords;
    int maxTextureSize;
    int maxCubeMapSize;
    int maxRenderTextureSize;
    int maxMRTs;
    bool hasAnisoFilter;
    bool hasMipLevelBias;
    bool hasMipMaxLevel;
    bool hasMultisample;
    bool hasMultisampleAutoResolve;
    bool hasColorBlendFactors;
    bool hasSeparateAlphaBlend;
    bool hasBlendSub;
    bool hasBlendMinMax;
    bool hasRenderTextureMipMaps;
    bool supportsTextureFormat[kTextureFormatCount];
    bool supportsRenderTextureFormat[kRenderTextureFormatCount];
    int npotSupport; // 0 none, 1 restricted, 2 full
    int npotRenderTextureSupport;
    bool hasSRGB;
    bool hasRenderToTexture;
    bool hasRenderToCubemap;
    bool hasPackedDepthStencil;
    bool hasStencilInDepthTexture;
    bool hasNativeDepthTexture;
    bool hasDepthStencilTexture;
    bool hasNativeShadowMap;
    bool clearNewRenderTargets;
    bool hasTwoSidedStencil;
    bool hasVertexHalfFloat;
    // Written once the device is up (ComputePrePassSupport); read when a camera's rendering
    // path is resolved.
    bool supportsPrePassLighting;
    // Shadows: screen-space collection of directional shadows (off on both OpenGL ES devices)
    // and the driver workarounds the shadow code reads. Soft shadows are refused on the 2.0
    // device; with the filtering workaround native shadow maps are always filtered bilinearly
    // and collected shadows are not sampled natively; the last two are never set here.
    bool hasScreenSpaceShadows;
    bool noSoftShadows;
    bool nativeShadowMapFilteringWorkaround;
    bool noNativeShadowMapFiltering;
    bool noNativeShadowsForSpotLights;
    // A lost context takes the contents of the device's vertex and index buffers with it and
    // they keep no copy to rebuild from: meshes that scripts cannot read keep their CPU data
    // to upload again. Set by the 2.0 device; the 3.0 device's buffers keep copies of their own.
    bool buffersLostWithContext;
    // Passes whose bindings read tangents are never dynamically batched (no device of this
    // platform sets it).
    bool noDynamicBatchingWithTangents;
    // The device cannot update part of a texture: the dynamic fonts then write glyphs into their
    // texture's image in memory and send it whole. Every OpenGL ES device takes sub-image
    // uploads, so no device here sets it.
    bool noPartialTextureUploads;
    // The byte order of vertex colours that meshes written straight from native code take:
    // false is R, G, B, A in memory, true is B, G, R, A. Every OpenGL ES device reads the first,
    // so no device here sets it.
    bool vertexColorsBGRA;
    GLESCapabilities gles;
};

// The one record of the process.
GraphicsCapabilities& GetGraphicsCaps();

// What the record needs of the platform: the machine's memory and, for one driver workaround,
// which device and system version it runs on. The platform layer installs its answers; until
// then the memory comes from the operating system and the device is unknown (generation 0).
struct GfxPlatformInfo
{
    int (*getPhysicalMemoryMB)();
    int (*getDeviceGeneration)();
    std::string (*getSystemVersion)();
};
// Null fields restore the defaults of those fields.
void SetGfxPlatformInfo(const GfxPlatformInfo& info);
int GetGfxPlatformPhysicalMemoryMB();
int GetGfxPlatformDeviceGeneration();
std::string GetGfxPlatformSystemVersion();

// Why the GPU cannot run the engine; empty when it can (always, on this platform).
std::string CheckGPUSupported(const GraphicsCapabilities& caps);
// Sets supportsPrePassLighting from the filled record and the machine's memory.
void ComputePrePassSupport(GraphicsCapabilities& caps);
