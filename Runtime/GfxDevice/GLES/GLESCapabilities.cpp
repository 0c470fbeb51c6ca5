/*
 * Turns the driver's strings, limits and extension list into the flags and numbers of a capability
 * record. InitGLES20Caps begins with the common set-up, which loads the entry points and calls
 * QueryGLInfo, and then derives texture formats, render formats and GPU-dependent choices from
 * what those steps left behind. Features such as debug markers and buffer mapping need both a
 * listed extension and a resolved function pointer. QueryGLInfo also publishes the address of the
 * record's GLES part for GetGLESCapabilities.
 */
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Utilities/VersionNumber.h"

namespace
{
// Points into the caller's record, not to a copy, so that record must stay alive while the pointer
// is in use.
GLESCapabilities* g_GLESCaps = nullptr;

// A std::string cannot be built from null, so a missing driver string becomes a visible
// placeholder.
std::string StringOrUnknown(const char* text)
{
    return text ? std::string(text) : std::string("<unknown>");
}

// The preset is what the caller gets when the query writes nothing; limits read without one then
// come out as 0.
int GetInteger(uint32_t name, int32_t preset = 0)
{
    int32_t value = preset;
    GetGLESQueries().GetInteger(name, &value);
    return value;
}

bool Has(const char* extension)
{
    return QueryGLExtension(extension);
}

// System version texts compare as version numbers.
bool VersionInRange(const std::string& version, const char* atLeast, const char* below)
{
    // An empty version lies outside any range. Otherwise the range is half-open: the lower bound
    // belongs to it, the upper one does not.
    if (version.empty())
        return false;
    const uint32_t number = ParseVersionNumber(version);
    return number >= ParseVersionNumber(atLeast) && number < ParseVersionNumber(below);
}
} // namespace

// Steps over three space-separated words and returns the rest: "OpenGL ES 2.0 build 1.8" gives
// "build 1.8". The first two words are compared by prefix only, and the third needs just a leading
// digit.
std::string ParseGLDriverVersion(const char* version)
{
    if (!version)
        return "n/a";
    const char* first = version;
    const char* space1 = std::strchr(first, ' ');
    if (!space1 || std::strncmp(first, "OpenGL", 6) != 0)
        return "n/a";
    const char* second = space1 + 1;
    const char* space2 = std::strchr(second, ' ');
    if (!space2 || std::strncmp(second, "ES", 2) != 0)
        return "n/a";
    const char* third = space2 + 1;
    const char* space3 = std::strchr(third, ' ');
    // Without a space after the version number there is no driver part, so "OpenGL ES 2.0" alone
    // gives "n/a".
    if (!space3 || !(third[0] >= '0' && third[0] <= '9'))
        return "n/a";
    return std::string(space3 + 1);
}

float ComputeVideoMemoryMB(int systemMemoryMB)
{
    if (systemMemoryMB <= 0)
        return 0.0f;
    // Finds the smallest power of two not below the input: 3000 becomes 4096 and gives 1024, while
    // 2048 stays 2048 and gives 512.
    uint64_t power = 1;
    while (power < uint64_t(systemMemoryMB))
        power <<= 1;
    // The division is done in integers before the conversion, so 1 or 2 MB come out as 0.
    return float(int64_t(power / 4));
}

GLESCapabilities* GetGLESCapabilities()
{
    return g_GLESCaps;
}

// Relies on the entry points and hasMultisample having been set by the caller, as both common
// set-ups do. The limits and GPU flags it stores are in turn read after it returns.
void QueryGLInfo(GraphicsCapabilities& caps)
{
    GLESQueries& gl = GetGLESQueries();
    caps.rendererString = StringOrUnknown(gl.GetString(GL_RENDERER));
    caps.vendorString = StringOrUnknown(gl.GetString(GL_VENDOR));
    caps.versionString = StringOrUnknown(gl.GetString(GL_VERSION));
    caps.driverVersionString = ParseGLDriverVersion(caps.versionString.c_str());
    caps.fixedVersionString = caps.versionString;
    caps.videoMemoryMB = ComputeVideoMemoryMB(GetGfxPlatformPhysicalMemoryMB());

    GLESCapabilities& gles = caps.gles;
    gles.maxAttributes = GetInteger(GL_MAX_VERTEX_ATTRIBS);
    gles.maxVaryings = GetInteger(GL_MAX_VARYING_VECTORS);
    gles.maxVertexTextureUnits = GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    // Zero means no multisample extension has chosen an enum; the value shared by the APPLE and
    // EXT variants then serves.
    if (gles.maxSamplesQuery == 0)
        gles.maxSamplesQuery = 0x8D57;
    // Without multisampling the driver is not asked, since it may not know the enum, and
    // maxSamples keeps its former value.
    if (caps.hasMultisample)
        gles.maxSamples = GetInteger(gles.maxSamplesQuery);

    const std::string& renderer = caps.rendererString;
    // The family is found by a case-sensitive substring search, so "Adreno (TM) 330" sets
    // isAdreno.
    gles.isPowerVR = renderer.find("PowerVR") != std::string::npos;
    gles.isMali = renderer.find("Mali") != std::string::npos;
    gles.isAdreno = renderer.find("Adreno") != std::string::npos;
    gles.isTegra = renderer.find("Tegra") != std::string::npos;
    // Every device of this platform is treated as PowerVR.
    gles.isPowerVR = true;
    caps.clearNewRenderTargets = true;
    gles.writeBuffersThroughMapping = false;

    const GLExtensionEntryPoints& entry = GetGLExtensionEntryPoints();
    // A listed extension does not prove that the look-up found its functions, and calling a null
    // pointer would crash, so both are tested.
    gles.hasDebugMarkers =
        Has("GL_EXT_debug_marker") && entry.glPushGroupMarkerEXT && entry.glPopGroupMarkerEXT;
    gles.hasAlphaTestQCOM = Has("GL_QCOM_alpha_test") && entry.glAlphaFuncQCOM;
    gles.hasDebugOutput = Has("GL_KHR_debug") && entry.glDebugMessageControl && entry.glDebugMessageCallback;

    PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintConsole("Version:  %s\n", caps.versionString.c_str());
    const char* extensions = gl.GetString(GL_EXTENSIONS);
    if (extensions)
        PrintConsoleLines(extensions, 1023);
    else
        PrintConsole("glGetString(GL_EXTENSIONS) - failure\n");
    // From here on GetGLESCapabilities returns this record's GLES part, replacing that of an
    // earlier call.
    g_GLESCaps = &caps.gles;
}

void InitGLES20Caps(GraphicsCapabilities& caps)
{
    // Must come first: the code below uses the entry points, halfFloatType and GPU family flags
    // that it sets, and the extension cache it resets.
    InitGLESCommonCaps(caps);
    GLESCapabilities& gles = caps.gles;
    GLESQueries& gl = GetGLESQueries();

    caps.shaderCapsLevel = 30;
    caps.maxLights = 4;
    caps.hasAnisoFilter = Has("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisoLevel = caps.hasAnisoFilter ? GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1;
    // The preset 16 stands when the driver gives no answer. A reported 96 is cut to 16, and 0 is
    // raised to 1.
    caps.maxTexUnits = std::clamp(GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 16), 1, 16);
    caps.maxTexImageUnits = caps.maxTexCoords = caps.maxTexUnits;
    caps.maxTextureSize = GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderTextureSize = GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    caps.hasMipLevelBias = Has("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = Has("GL_APPLE_texture_max_level");
    caps.hasColorBlendFactors = caps.hasSeparateAlphaBlend = caps.hasBlendSub = true;
    caps.hasBlendMinMax = Has("GL_EXT_blend_minmax");
    caps.hasRenderTextureMipMaps = true;
    // The conditional covers the whole "or": either extension gives 2, neither gives 1.
    caps.npotSupport = Has("GL_OES_texture_npot") || Has("GL_ARB_texture_non_power_of_two") ? 2 : 1;
    caps.npotRenderTextureSupport = caps.npotSupport;
    caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    caps.noSoftShadows = true;
    caps.buffersLostWithContext = true;

    // The s3tc extension covers all three formats; without it each one can still come from its own
    // narrower extension.
    const bool s3tc = Has("GL_EXT_texture_compression_s3tc");
    caps.supportsTextureFormat[10] = s3tc || Has("GL_EXT_texture_compression_dxt1");
    caps.supportsTextureFormat[11] = s3tc || Has("GL_CHROMIUM_texture_compression_dxt3");
    caps.supportsTextureFormat[12] = s3tc || Has("GL_CHROMIUM_texture_compression_dxt5");
    caps.supportsTextureFormat[14] =
        Has("GL_APPLE_texture_format_BGRA8888") || Has("GL_EXT_texture_format_BGRA8888");
    const bool pvrtc = Has("GL_IMG_texture_compression_pvrtc");
    for (int format = 30; format <= 33; ++format)
        caps.supportsTextureFormat[format] = pvrtc;
    caps.supportsTextureFormat[34] = Has("GL_OES_compressed_ETC1_RGB8_texture");
    const bool atc = Has("GL_AMD_compressed_ATC_texture") || Has("GL_ATI_texture_compression_atitc");
    caps.supportsTextureFormat[35] = caps.supportsTextureFormat[36] = atc;

    const bool packedDepthStencil = Has("GL_OES_packed_depth_stencil");
    caps.hasNativeDepthTexture = Has("GL_OES_depth_texture") || Has("GL_GOOGLE_depth_texture");
    caps.hasNativeShadowMap = Has("GL_EXT_shadow_samplers");
    bool* rt = caps.supportsRenderTextureFormat;
    // The record's defaults claim formats this device has no storage for: only what the tests
    // below find stays set.
    std::fill(rt, rt + kRenderTextureFormatCount, false);
    // Slot 0 is set without a test; the other slots set below depend on an extension or on a trial
    // with TestRenderFormat.
    rt[0] = true;
    rt[1] = caps.hasNativeDepthTexture;
    rt[3] = caps.hasNativeShadowMap;
    rt[4] = gl.TestRenderFormat(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    rt[5] = gl.TestRenderFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    rt[6] = gl.TestRenderFormat(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    const bool textureRG = Has("GL_EXT_texture_rg");
    // The texture extension covers sampling only, so rendering needs the colour-buffer extension
    // too. The one- and two-channel variants further need GL_EXT_texture_rg for their formats.
    if (Has("GL_OES_texture_float") && Has("GL_EXT_color_buffer_float"))
    {
        rt[11] = gl.TestRenderFormat(GL_RGBA, GL_RGBA, GL_FLOAT);
        if (textureRG)
        {
            rt[14] = gl.TestRenderFormat(GL_RED_EXT, GL_RED_EXT, GL_FLOAT);
            rt[12] = gl.TestRenderFormat(GL_RG_EXT, GL_RG_EXT, GL_FLOAT);
        }
    }
    if (Has("GL_OES_texture_half_float") && Has("GL_EXT_color_buffer_half_float"))
    {
        // The type comes from the common set-up because the 2.0 extension's half-float enum has a
        // different value from the 3.0 core one.
        rt[2] = gl.TestRenderFormat(GL_RGBA, GL_RGBA, gles.halfFloatType);
        if (textureRG)
        {
            rt[15] = gl.TestRenderFormat(GL_RED_EXT, GL_RED_EXT, gles.halfFloatType);
            rt[13] = gl.TestRenderFormat(GL_RG_EXT, GL_RG_EXT, gles.halfFloatType);
        }
    }
    rt[16] = textureRG;

    caps.hasPackedDepthStencil = packedDepthStencil;
    caps.hasStencilInDepthTexture = packedDepthStencil;
    caps.hasTwoSidedStencil = packedDepthStencil;
    // Overrides the general answer for Adreno without depth cube maps. It has to stand before
    // hasDepthStencilTexture, which is derived from the corrected flag.
    if (gles.isAdreno && !Has("GL_OES_depth_texture_cube_map"))
        caps.hasStencilInDepthTexture = false;
    caps.hasDepthStencilTexture = caps.hasStencilInDepthTexture && caps.hasNativeDepthTexture;
    gles.hasDepth24 = Has("GL_OES_depth24");
    caps.hasVertexHalfFloat = Has("GL_OES_vertex_half_float");
    caps.hasSRGB = Has("GL_EXT_sRGB") && Has("GL_NV_sRGB_formats");
    gles.hasNVDepthNonlinear = Has("GL_NV_depth_nonlinear");
    const GLExtensionEntryPoints& entry = GetGLExtensionEntryPoints();
    // Mapping is useful only if the buffer can be unmapped again, so glUnmapBuffer is required
    // here and for the range variant.
    gles.hasMapBuffer = Has("GL_OES_mapbuffer") && gGlMapBufferOES && entry.glUnmapBuffer;
    gles.hasMapBufferRange = Has("GL_EXT_map_buffer_range") && entry.glMapBufferRange && entry.glUnmapBuffer;
    gles.hasNVDrawBuffers =
        Has("GL_NV_draw_buffers") && Has("GL_NV_fbo_color_attachments") && gGlDrawBuffersNV;
    // Only asked when the extension is usable; otherwise maxMRTs keeps the value the record
    // already had.
    if (gles.hasNVDrawBuffers)
        caps.maxMRTs = std::clamp(GetInteger(GL_MAX_DRAW_BUFFERS_NV), 1, 4);
    // Both conditions must hold: on generation 10, system version 4.4 turns this on, while 4.2 and
    // 5.0 leave it off.
    gles.colorMaskWorkaround =
        GetGfxPlatformDeviceGeneration() == 10 && VersionInRange(GetGfxPlatformSystemVersion(), "4.3", "5.0");
    // QueryGLInfo sets isPowerVR for every device, so this flag and the next come out true
    // whatever the renderer string says.
    gles.skipNearZeroAlphaTest = gles.isPowerVR || gles.isAdreno;
    gles.preferClientSideIndices = gles.isPowerVR || gles.isAdreno || gles.isMali;
    gles.allowClientSideIndices = true;
    gles.hasDiscardFramebuffer = Has("GL_EXT_discard_framebuffer") && gGlDiscardFramebufferEXT;
    gles.hasHalfFloatLinearFilter = Has("GL_OES_texture_half_float_linear");
    // Unlike the two choices above, this one follows the renderer string alone.
    gles.flushAfterTextureUpload = gles.isAdreno;
}
