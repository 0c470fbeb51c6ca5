#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES30/GLES3VBO.h"
#include "Runtime/GfxDevice/GLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/GLES30/TextureUploadGLES30.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"
#include "Runtime/GfxDevice/GLES30/TransformFeedbackSkinningInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
VBO* CreateDefaultVBO(GfxDevice& device)
{
    return CreateGLES3VBO(device);
}

DynamicVBO* CreateDefaultDynamicVBO(GfxDevice& device)
{
    return CreateDynamicGLES3VBO(device);
}

GLES3VBOFactory g_GLES3VBOFactory = CreateDefaultVBO;
PlatformHookGLES30 g_PlatformHookA = nullptr;
PlatformHookGLES30 g_PlatformHookB = nullptr;
GLES3DynamicVBOFactory g_GLES3DynamicVBOFactory = CreateDefaultDynamicVBO;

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

GLenum TextureTarget30(TextureDimension dimension)
{
    switch (dimension)
    {
    case kTexDim2D:
        return GL_TEXTURE_2D;
    case kTexDim3D:
        return GL_TEXTURE_3D;
    case kTexDimCUBE:
        return GL_TEXTURE_CUBE_MAP;
    default:
        return 0;
    }
}

bool IsMaliEmulator()
{
    return GetGraphicsCaps().rendererString.find("Mali OpenGL ES Emulator") != std::string::npos;
}

void ResetBlock(DeviceStateGLES20& state)
{
    ResetDeviceStateGLES30(static_cast<DeviceStateGLES30&>(state));
}
} // namespace

void UseProgramGLES30(GLuint program)
{
    UseGLProgram(program);
}

void ApplyFrontFaceGLES30(const DeviceStateGLES30& state)
{
    ApplyFrontFace(state);
}

void ClearFixedFunctionProgramCacheGLES30()
{
    GetFixedFunctionProgramCache(300).Clear();
}

void ResetDeviceStateGLES30(DeviceStateGLES30& state)
{
    InvalidateFixedFunctionState(state);
    if (state.currentUniformBuffer)
        state.currentUniformBuffer->Release();
    state.currentUniformBuffer = nullptr;
    // The 3.0 vertex arrays keep their own record of enabled attribute arrays: after a reset
    // (a plugin may have changed them) every array is off and known to be.
    ResetVertexArraysGLES3();
}

// Binding a texture to make a surface, upload pixels or grab into it is not a texture stage of
// the next draw: without this, a generated fixed-function program would sample the render
// texture it draws into (a feedback loop that draws black). The unit's record keeps the
// binding, so the next SetTexture of that unit still binds.
struct GfxDeviceGLES30::KeepTextureStages
{
    explicit KeepTextureStages(GfxDeviceGLES30& d) : state(d.m_State), count(d.m_State.activeTextureUnits) {}
    ~KeepTextureStages() { state.activeTextureUnits = count; }
    DeviceStateGLES20& state;
    int count;
};

void SetGLES3VBOFactory(GLES3VBOFactory factory)
{
    g_GLES3VBOFactory = factory ? factory : CreateDefaultVBO;
}

void SetPlatformHooksGLES30(PlatformHookGLES30 first, PlatformHookGLES30 second)
{
    g_PlatformHookA = first;
    g_PlatformHookB = second;
}

void SetGLES3DynamicVBOFactory(GLES3DynamicVBOFactory factory)
{
    g_GLES3DynamicVBOFactory = factory ? factory : CreateDefaultDynamicVBO;
}

void InitGLES3Caps(GraphicsCapabilities& caps)
{
    InitGLES3CommonCaps(caps);
    GLESCapabilities& gles = caps.gles;
    caps.shaderCapsLevel = 30;
    caps.maxLights = 4;
    caps.hasAnisoFilter = Has("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisoLevel = caps.hasAnisoFilter ? GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1;
    caps.maxTexUnits = std::clamp(GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 16), 1, 16);
    caps.maxTexImageUnits = caps.maxTexCoords = caps.maxTexUnits;
    caps.maxMRTs = std::min(GetInteger(GL_MAX_COLOR_ATTACHMENTS, 0), 4);
    caps.maxTextureSize = GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderTextureSize = GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    caps.hasMipLevelBias = caps.hasMipMaxLevel = caps.hasColorBlendFactors = true;
    caps.hasSeparateAlphaBlend = caps.hasBlendSub = caps.hasBlendMinMax = true;
    caps.hasRenderTextureMipMaps = false;

    const bool s3tc = Has("GL_EXT_texture_compression_s3tc");
    caps.supportsTextureFormat[10] = s3tc || Has("GL_EXT_texture_compression_dxt1");
    caps.supportsTextureFormat[11] = s3tc || Has("GL_CHROMIUM_texture_compression_dxt3");
    caps.supportsTextureFormat[12] = s3tc || Has("GL_CHROMIUM_texture_compression_dxt5");
    caps.supportsTextureFormat[14] = Has("GL_APPLE_texture_format_BGRA8888");
    const bool pvrtc = Has("GL_IMG_texture_compression_pvrtc");
    for (int format = 30; format <= 33; ++format)
        caps.supportsTextureFormat[format] = pvrtc;
    const bool atc = Has("GL_AMD_compressed_ATC_texture") || Has("GL_ATI_texture_compression_atitc");
    caps.supportsTextureFormat[35] = caps.supportsTextureFormat[36] = atc;
    caps.supportsTextureFormat[34] = true; // uploaded as ETC2
    for (int format = 41; format <= 47; ++format)
        caps.supportsTextureFormat[format] = true;
    const bool astc = Has("GL_KHR_texture_compression_astc_ldr");
    for (int format = 48; format <= 59; ++format)
        caps.supportsTextureFormat[format] = astc;

    bool* rt = caps.supportsRenderTextureFormat;
    for (int format : {0, 1, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19})
        rt[format] = true;
    const bool colorBufferFloat = Has("GL_EXT_color_buffer_float");
    for (int format : {2, 9, 11, 12, 13, 14, 15})
        rt[format] = colorBufferFloat;
    rt[10] = false;

    caps.npotSupport = caps.npotRenderTextureSupport = 2;
    caps.hasSRGB = false;
    caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    caps.hasPackedDepthStencil = caps.hasStencilInDepthTexture = caps.hasNativeDepthTexture = true;
    caps.hasDepthStencilTexture = caps.hasNativeShadowMap = caps.hasTwoSidedStencil = true;
    caps.hasVertexHalfFloat = true;
    caps.noSoftShadows = false;
    caps.buffersLostWithContext = false;
    gles.maxUniformBlockSize = GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
    gles.maxVertexUniformComponents = GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    gles.gpuSkinningSupported = true;
    gles.useMappedUniformBuffers = gles.allowUniformBufferSkinning = !gles.isAdreno;
    gles.avoidMappedDynamicChunks = gles.isAdreno;
    gles.flushBeforeTransformFeedback = IsMaliEmulator();
}

GfxDevice* CreateGfxDeviceGLES30()
{
    InitGLES3Caps(GetGraphicsCaps());
    return new GfxDeviceGLES30();
}

GfxDevice* CreateGfxDeviceGLES()
{
    return GetGLESContextMajorVersion() >= 3 ? CreateGfxDeviceGLES30() : CreateGLES20GfxDevice();
}

GfxDeviceGLES30::GfxDeviceGLES30()
    : m_Common(*this, m_State,
               {m_FogParams, m_MaterialProperties, m_DefaultBuiltinParamIndices, m_BuiltinParamIndices})
{
    SetCurrentDeviceStateGLES(&m_State);
    PrintConsole("Creating OpenGL ES 3.0 graphics device\n");
    CommonInit();
    m_Common.MakeQuadIndices();
    SetActiveConstantBuffers(&m_State.constantBuffers);
    InvalidateState();
    m_Renderer = kGfxRendererOpenGLES30;
    m_IsThreadable = true;
    m_UsesOpenGLTextureCoords = true;
    m_FurtherFlag = false;
    m_State.currentBlendState = nullptr;
    m_State.currentStencilState = nullptr;
    m_State.currentRasterState = nullptr;
    // Stand-ins for the back buffer: they own no storage and are never attached.
    m_BackColor = new DummyRenderSurfaceGLES30(1, 1, true);
    m_BackDepth = new DummyRenderSurfaceGLES30(1, 1, false);
    m_BackColor->isBackBuffer = m_BackDepth->isBackBuffer = true;
    RenderSurfaceHandle color, depth;
    color.object = m_BackColor;
    depth.object = m_BackDepth;
    SetBackBufferColorSurface(color);
    SetBackBufferDepthSurface(depth);
}

GfxDeviceGLES30::~GfxDeviceGLES30()
{
    if (m_State.currentFramebuffer)
        BindBackBuffer();
    m_State.currentFramebuffer = nullptr;
    if (m_QuadIndexBuffer)
        m_QuadIndexBuffer->Release();
    m_QuadIndexBuffer = nullptr;
    if (GetBackBufferColorSurface().object == m_BackColor)
        SetBackBufferColorSurface(RenderSurfaceHandle());
    if (GetBackBufferDepthSurface().object == m_BackDepth)
        SetBackBufferDepthSurface(RenderSurfaceHandle());
    RenderSurfaceHandle ownColor, ownDepth;
    ownColor.object = m_BackColor;
    ownDepth.object = m_BackDepth;
    DestroyRenderSurfaceGLES30(*this, ownColor);
    DestroyRenderSurfaceGLES30(*this, ownDepth);
    GetFramebufferCacheGLES30().Clear();
    CleanupTransformFeedbackSkinning();
    ClearFixedFunctionProgramCacheGLES30();
    m_State.constantBuffers.Clear();
    if (GetActiveConstantBuffers() == &m_State.constantBuffers)
        SetActiveConstantBuffers(nullptr);
    m_Common.Destroy();
}

void GfxDeviceGLES30::InvalidateState()
{
    // No pending framebuffer to bind: targets are bound when they are set.
    m_Common.InvalidateState(ResetBlock, nullptr);
}

// The shared code fills the state objects; only the translation of a disabled comparison differs.
// It reaches GL only through a stencil state whose test is on with a disabled comparison: a
// disabled depth comparison turns the depth test off.
const DeviceDepthState* GfxDeviceGLES30::CreateDepthState(const GfxDepthState& state)
{
    const DeviceDepthState* made = m_Common.CreateDepthState(state);
    if (state.depthFunc == kFuncDisabled)
        const_cast<DeviceDepthStateGLES*>(static_cast<const DeviceDepthStateGLES*>(made))->depthFunc =
            GL_NEVER;
    return made;
}

const DeviceStencilState* GfxDeviceGLES30::CreateStencilState(const GfxStencilState& state)
{
    const DeviceStencilState* made = m_Common.CreateStencilState(state);
    DeviceStencilStateGLES& s =
        const_cast<DeviceStencilStateGLES&>(static_cast<const DeviceStencilStateGLES&>(*made));
    if (state.stencilFuncFront == kFuncDisabled)
        s.stencilFuncFront = GL_NEVER;
    if (state.stencilFuncBack == kFuncDisabled)
        s.stencilFuncBack = GL_NEVER;
    return made;
}

void GfxDeviceGLES30::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dimension,
                                 float bias)
{
    if (unit < 0 || unit >= 16)
        return;
    const intptr_t name = LookupTextureIDMap(texture);
    if (name == 0 || dimension == 1)
        return; // no GL texture: nothing changes, not even the active unit
    SetActiveTextureUnit(unit);
    TextureUnitStateGLES& state = m_State.textureUnits[unit];
    if (!(unit < m_State.activeTextureUnits && state.textureName == int(name) &&
          state.dimension == dimension))
    {
        if (const GLenum target = TextureTarget30(dimension))
            GLES_CHK(glBindTexture(target, GLuint(name)));
        m_Common.RecordTextureBinding(unit, int(name), dimension);
    }
    if (bias != std::numeric_limits<float>::infinity())
        state.unusedBias = bias;
}

void GfxDeviceGLES30::SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap,
                                       int anisoLevel, bool hasMipMap, int)
{
    // The texture stays bound on unit 0 (the unbind that follows finds no GL name on this
    // device); it does not become a texture stage.
    KeepTextureStages keep(*this);
    m_Common.SetTextureParams(texture, dimension, filter, wrap, anisoLevel, hasMipMap,
                              TextureTarget30(dimension));
}

VBO* GfxDeviceGLES30::CreateVBO()
{
    if (!g_GLES3VBOFactory)
    {
        ErrorString("Vertex buffers are not available in this build");
        return nullptr;
    }
    VBO* vbo = g_GLES3VBOFactory(*this);
    if (vbo)
        LinkVBO(vbo);
    return vbo;
}

void GfxDeviceGLES30::DeleteVBO(VBO* vbo)
{
    if (!vbo)
        return;
    UnlinkVBO(vbo);
    delete vbo;
}

DynamicVBO& GfxDeviceGLES30::GetDynamicVBO()
{
    if (!m_State.dynamicVBO)
        m_State.dynamicVBO = g_GLES3DynamicVBOFactory(*this);
    return *m_State.dynamicVBO;
}

void GfxDeviceGLES30::SetConstantBufferInfo(int id, int size)
{
    m_State.constantBuffers.Create(id, size);
}

void GfxDeviceGLES30::DeleteTexture(TextureID texture)
{
    if (m_Common.DeleteTexture(texture))
        SetTextureMemory(texture, 0);
    if (GetGraphicsCaps().gles.flushBeforeTransformFeedback)
    {
        // That emulator reuses a deleted name too early; taking one more name moves it on.
        GLuint spare = 0;
        GLES_CHK(glGenTextures(1, &spare));
    }
}

void GfxDeviceGLES30::PrepareDrawState(bool)
{
    // No framebuffer waits to be bound: targets are bound when they are set.
    m_Common.PrepareDrawState();
    m_State.constantBuffers.Commit();
}

void GfxDeviceGLES30::ReloadResources()
{
    // The context is gone: its buffers and framebuffers are forgotten without GL calls (their
    // names may already belong to new objects), and the blocks are announced again as programs
    // are made. The framebuffers go first: reloading render textures destroys surfaces, which
    // would otherwise delete framebuffers by stale names.
    if (m_QuadIndexBuffer)
        m_QuadIndexBuffer->Release();
    m_QuadIndexBuffer = nullptr;
    GetDataBufferPoolGLES30().InvalidateAll();
    ForgetTransformFeedbackSkinning();
    // The meshes' buffers went with the context: each forgets its names and uploads its copy
    // into new ones.
    RecreateAllVBOs();
    // Drawing goes back to the back buffer, which the device then knows to be current.
    if (m_State.currentFramebuffer)
        BindBackBuffer();
    m_State.currentFramebuffer = nullptr;
    GetFramebufferCacheGLES30().InvalidateAll();
    m_State.constantBuffers.Forget();
    m_Common.ReloadResources();
}

void GfxDeviceGLES30::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                      int dataSize, int width, int height, int format, int mipCount,
                                      uint32_t options)
{
    KeepTextureStages keep(*this);
    SetTextureMemory(texture, UploadTexture2DGLES3(*this, texture, dimension, data, dataSize, width, height,
                                                   format, mipCount, options));
}

void GfxDeviceGLES30::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x,
                                             int y, int width, int height, int format, int)
{
    KeepTextureStages keep(*this);
    UploadTextureSubData2DGLES3(*this, texture, data, mipLevel, x, y, width, height, format);
}

void GfxDeviceGLES30::UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size,
                                        int format, int mipCount, uint32_t options)
{
    KeepTextureStages keep(*this);
    SetTextureMemory(
        texture, UploadTextureCubeGLES3(*this, texture, data, faceDataSize, size, format, mipCount, options));
}

void GfxDeviceGLES30::UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height,
                                      int depth, int format, int mipCount, uint32_t)
{
    KeepTextureStages keep(*this);
    SetTextureMemory(texture,
                     UploadTexture3DGLES3(*this, texture, data, width, height, depth, format, mipCount));
}

// ---- Render targets ----

bool GfxDeviceGLES30::IsBackBufferSurface(const RenderSurfaceHandle& surface) const
{
    const void* object = surface.object;
    // The platform may install back-buffer records of its own: those are never our surfaces.
    return !object || object == m_BackColor || object == m_BackDepth ||
           object == const_cast<GfxDeviceGLES30*>(this)->GetBackBufferColorSurface().object ||
           object == const_cast<GfxDeviceGLES30*>(this)->GetBackBufferDepthSurface().object;
}

GLuint GfxDeviceGLES30::BackBufferName() const
{
    if (const FramebufferGLES30* platform = GetDefaultFramebufferGLES30())
        return platform->name;
    return m_State.backBufferFramebuffer;
}

GLuint GfxDeviceGLES30::CurrentName() const
{
    return m_State.currentFramebuffer ? m_State.currentFramebuffer->name : BackBufferName();
}

void GfxDeviceGLES30::BindBackBuffer()
{
    if (GetDefaultFramebufferGLES30())
        BindDefaultFramebufferGLES30();
    else
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, m_State.backBufferFramebuffer));
}

void GfxDeviceGLES30::RememberBackBuffer()
{
    if (m_State.currentFramebuffer || GetDefaultFramebufferGLES30())
        return;
    GLint bound = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound));
    m_State.backBufferFramebuffer = GLuint(bound);
}

RenderSurfaceGLES30* GfxDeviceGLES30::CurrentColorAttachment(int& index) const
{
    index = 0;
    if (!m_State.currentFramebuffer)
        return nullptr;
    const FramebufferDescGLES30& desc = m_State.currentFramebuffer->desc;
    for (int i = 0; i < desc.count && i < 4; ++i)
        if (desc.colors[i] && desc.colors[i]->kind != kSurfacePlaceholder)
        {
            index = i;
            return desc.colors[i];
        }
    return nullptr;
}

bool GfxDeviceGLES30::IsSourceMultisampled() const
{
    if (m_State.currentFramebuffer)
    {
        int index = 0;
        const RenderSurfaceGLES30* color = CurrentColorAttachment(index);
        return color && color->samples > 1;
    }
    GLint sampleBuffers = 0, samples = 0;
    GLES_CHK(glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers));
    GLES_CHK(glGetIntegerv(GL_SAMPLES, &samples));
    return sampleBuffers > 0 || samples > 1;
}

void GfxDeviceGLES30::ResetReadBuffer()
{
    // The window's own framebuffer reads GL_BACK; GL_COLOR_ATTACHMENT0 is an error there.
    GLint bound = 0;
    GLES_CHK(glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound));
    GLES_CHK(glReadBuffer(bound ? GL_COLOR_ATTACHMENT0 : GL_BACK));
}

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderColorSurface(TextureID texture, int width, int height,
                                                              int samples, int, TextureDimension dimension,
                                                              int format, uint32_t flags)
{
    KeepTextureStages keep(*this);
    RenderSurfaceHandle handle;
    handle.object =
        CreateRenderColorSurfaceGLES30(*this, texture, width, height, samples, dimension, format, flags);
    return handle;
}

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                              int samples, TextureDimension dimension,
                                                              int depthFormat, uint32_t flags)
{
    KeepTextureStages keep(*this);
    RenderSurfaceHandle handle;
    handle.object =
        CreateRenderDepthSurfaceGLES30(*this, texture, width, height, samples, dimension, depthFormat, flags);
    return handle;
}

void GfxDeviceGLES30::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    if (IsBackBufferSurface(handle))
    {
        handle.object = nullptr; // the device's own stand-ins live as long as it does
        return;
    }
    const RenderSurfaceGLES30* surface = static_cast<RenderSurfaceGLES30*>(handle.object);
    if (m_State.currentFramebuffer && m_State.currentFramebuffer->desc.Uses(surface))
    {
        BindBackBuffer();
        m_State.currentFramebuffer = nullptr;
    }
    DestroyRenderSurfaceGLES30(*this, handle);
}

void GfxDeviceGLES30::SetRenderTargets(int count, const RenderSurfaceHandle* colors,
                                       RenderSurfaceHandle depth, int, int cubeFace)
{
    const RenderSurfaceHandle none;
    const RenderSurfaceHandle& first = count > 0 && colors ? colors[0] : none;
    if (IsBackBufferSurface(first) && IsBackBufferSurface(depth))
    {
        if (!m_State.currentFramebuffer)
            return;
        BindBackBuffer();
        m_State.currentFramebuffer = nullptr;
        m_Stats.GetDrawStats().renderTargetChanges++;
        return;
    }
    FramebufferDescGLES30 desc;
    desc.count = std::clamp(count, 0, 4);
    bool cube = false;
    for (int i = 0; i < desc.count; ++i)
        if (!IsBackBufferSurface(colors[i]))
        {
            desc.colors[i] = static_cast<RenderSurfaceGLES30*>(colors[i].object);
            cube = cube || desc.colors[i]->kind == kSurfaceTextureCube ||
                   desc.colors[i]->kind == kSurfaceRenderbufferCube;
        }
    if (!IsBackBufferSurface(depth))
    {
        desc.depth = static_cast<RenderSurfaceGLES30*>(depth.object);
        cube =
            cube || desc.depth->kind == kSurfaceTextureCube || desc.depth->kind == kSurfaceRenderbufferCube;
    }
    // Only cube surfaces take a face: 2D targets share one framebuffer whatever face is asked.
    desc.face = cube ? std::clamp(cubeFace, 0, 5) : -1;
    RememberBackBuffer();
    // An incomplete framebuffer was reported when it was made and is bound all the same: GL then
    // refuses the draws meant for it, and they do not land on the previous target.
    FramebufferGLES30* framebuffer = GetFramebufferCacheGLES30().GetFramebuffer(desc);
    if (framebuffer == m_State.currentFramebuffer)
        return;
    BindFramebufferGLES30(*framebuffer);
    m_State.currentFramebuffer = framebuffer;
    m_Stats.GetDrawStats().renderTargetChanges++;
}

void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    // Recorded difference: a null handle or a back-buffer surface is refused with a warning. The
    // platform may install back-buffer records of its own, which are no surfaces of this device
    // (reading one as a surface would crash), and the device's own back-buffer records attach
    // nothing to a framebuffer.
    if (IsBackBufferSurface(source) || IsBackBufferSurface(destination))
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    ResolveColorSurfaceGLES30(static_cast<RenderSurfaceGLES30*>(source.object),
                              static_cast<RenderSurfaceGLES30*>(destination.object));
}

void GfxDeviceGLES30::DiscardContents(RenderSurfaceHandle& handle)
{
    if (!handle.object || handle.object == m_BackColor || handle.object == m_BackDepth)
        return; // the device's own back-buffer records are never bound: nothing to discard
    if (IsBackBufferSurface(handle))
    {
        // The platform's surfaces of the default framebuffer: that framebuffer is current whenever
        // the back buffer is, so the discard waits for its next bind. Recorded difference: other
        // back-buffer records the platform installs are not surfaces of this device, and reading
        // one as a surface would write through a foreign object.
        const FramebufferGLES30* defaultFramebuffer = GetDefaultFramebufferGLES30();
        if (defaultFramebuffer && (handle.object == defaultFramebuffer->desc.colors[0] ||
                                   handle.object == defaultFramebuffer->desc.depth))
            DiscardContentsGLES30(handle);
        return;
    }
    const RenderSurfaceGLES30* surface = static_cast<RenderSurfaceGLES30*>(handle.object);
    if (m_State.currentFramebuffer && m_State.currentFramebuffer->desc.Uses(surface))
    {
        const FramebufferDescGLES30& desc = m_State.currentFramebuffer->desc;
        GLenum attachments[5];
        int n = 0;
        for (int i = 0; i < desc.count && i < 4; ++i)
            if (desc.colors[i] == surface)
                attachments[n++] = GLenum(GL_COLOR_ATTACHMENT0 + i);
        if (desc.depth == surface && surface->kind != kSurfacePlaceholder)
            attachments[n++] = GL_DEPTH_STENCIL_ATTACHMENT;
        if (n)
            GLES_CHK(glInvalidateFramebuffer(GL_FRAMEBUFFER, n, attachments));
        return;
    }
    DiscardContentsGLES30(handle);
}

void GfxDeviceGLES30::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle,
                                              RenderSurfaceHandle depthHandle)
{
    if (!m_State.currentFramebuffer || IsBackBufferSurface(depthHandle))
    {
        ErrorString("ResolveDepthIntoTexture needs a render texture with depth as the current target");
        return;
    }
    RenderSurfaceGLES30* depth = static_cast<RenderSurfaceGLES30*>(depthHandle.object);
    FramebufferDescGLES30 desc;
    if (!IsBackBufferSurface(colorHandle))
    {
        desc.count = 1;
        desc.colors[0] = static_cast<RenderSurfaceGLES30*>(colorHandle.object);
    }
    desc.depth = depth;
    // An incomplete framebuffer is used all the same: GL refuses the blit.
    FramebufferGLES30* target = GetFramebufferCacheGLES30().GetFramebuffer(desc);
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, target->name));
    GLES_CHK(glReadBuffer(GL_NONE));
    GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, m_State.currentFramebuffer->name));
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->name));
    GLES_CHK(glBlitFramebuffer(0, 0, depth->width, depth->height, 0, 0, depth->width, depth->height,
                               GL_DEPTH_BUFFER_BIT, GL_NEAREST));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, m_State.currentFramebuffer->name));
}

// Null while the default framebuffer is current.
RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderColorSurface(int index)
{
    RenderSurfaceHandle handle;
    if (m_State.currentFramebuffer && index >= 0 && index < 4 &&
        index < m_State.currentFramebuffer->desc.count)
        handle.object = m_State.currentFramebuffer->desc.colors[index];
    return handle;
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderDepthSurface()
{
    RenderSurfaceHandle handle;
    if (m_State.currentFramebuffer)
        handle.object = m_State.currentFramebuffer->desc.depth;
    return handle;
}

bool GfxDeviceGLES30::CurrentTargetHasColor() const
{
    int index = 0;
    return !m_State.currentFramebuffer || CurrentColorAttachment(index);
}

void GfxDeviceGLES30::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    m_Common.Clear(clearFlags, color, depth, stencil, CurrentTargetHasColor());
}

void GfxDeviceGLES30::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // Nothing to write colour into: the mask goes off, and the next blend state sends its own.
    m_Common.SetBlendState(state, alphaRef, CurrentTargetHasColor(), false);
}

// ---- Frames ----

void GfxDeviceGLES30::BeginFrame()
{
    m_InsideFrame = true;
    if (!GetGraphicsCaps().clearNewRenderTargets)
        return;
    SetRenderTargets(1, nullptr, RenderSurfaceHandle(), 0, 0);
    const bool scissor = m_State.scissorEnabled == 1;
    if (scissor)
        GLES_CHK(glDisable(GL_SCISSOR_TEST));
    GLES_CHK(glViewport(0, 0, 4096, 4096));
    const float black[4] = {0, 0, 0, 1};
    m_Common.Clear(kGfxClearAll, black, 1.0f, 0, true);
    GLES_CHK(glViewport(m_State.viewport[0], m_State.viewport[1], m_State.viewport[2], m_State.viewport[3]));
    if (scissor)
        GLES_CHK(glEnable(GL_SCISSOR_TEST));
}

void GfxDeviceGLES30::EndFrame()
{
    if (!m_State.currentFramebuffer)
    {
        // The window's framebuffer names its depth GL_DEPTH; a framebuffer object, by attachment.
        GLint bound = 0;
        GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound));
        const GLenum attachment = bound ? GL_DEPTH_ATTACHMENT : GL_DEPTH;
        GLES_CHK(glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &attachment));
    }
    GetDataBufferPoolGLES30().AdvanceFrame();
    m_InsideFrame = false;
}

void GfxDeviceGLES30::PresentFrame()
{
    // The rendering surface is the platform layer's; it presents what was drawn.
}

void GfxDeviceGLES30::FinishRendering()
{
    GLES_CHK(glFinish());
}

void GfxDeviceGLES30::PlatformHookA(int value)
{
    if (g_PlatformHookA)
        g_PlatformHookA(*this, value);
}

void GfxDeviceGLES30::PlatformHookB(int value)
{
    if (g_PlatformHookB)
        g_PlatformHookB(*this, value);
}

// ---- Immediate mode ----

void GfxDeviceGLES30::ImmediateEnd()
{
    const int n = int(m_State.immediateVertices.size());
    if (n == 0)
        return;
    const int bytes = n * int(sizeof(ImmediateVertexGLES));
    DataBufferGLES30* vertices = nullptr;
    if (bytes >= 2048)
    {
        vertices = GetDataBufferPoolGLES30().AcquireBuffer(bytes, kDynamicVertex);
        vertices->Upload(bytes, m_State.immediateVertices.data());
    }
    const bool quads = m_State.immediateMode == kPrimitiveQuads;
    if (quads && !m_QuadIndexBuffer)
    {
        // 512 quads: the flush in ImmediateVertex keeps a quad list below that.
        m_QuadIndexBuffer = GetDataBufferPoolGLES30().AcquireBuffer(512 * 6 * 2, kStaticIndex);
        m_QuadIndexBuffer->Upload(512 * 6 * 2, m_State.quadIndices);
    }
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const GLuint buffer = vertices ? vertices->GetName() : 0;
    const uintptr_t base = vertices ? 0 : reinterpret_cast<uintptr_t>(m_State.immediateVertices.data());
    VertexArrayDescGLES3 desc;
    auto location = [&](int index, uintptr_t offset, uint8_t format, uint8_t components)
    {
        desc.enabled |= 1u << index;
        desc.buffer[index] = buffer;
        desc.offset[index] = base + offset;
        desc.format[index] = format;
        desc.components[index] = components;
        desc.stride[index] = uint16_t(sizeof(ImmediateVertexGLES));
    };
    location(0, 0, kChannelFormatFloat, 3);
    location(2, 12, kChannelFormatFloat, 3);
    location(1, 24, kChannelFormatColor, 4);
    for (int t = 0; t < caps.maxTexCoords && t < 8 &&
                    3 + t < std::min(caps.gles.maxAttributes, kVertexLocationCountGLES3);
         ++t)
        location(3 + t, uintptr_t(28 + 12 * t), kChannelFormatFloat, 3);
    // The topology is this draw's (a points draw of a buffer before must not leave points); the
    // vertex-colour flag stays as the caller set it.
    SetPrimitiveType(m_State, quads ? kPrimitiveTriangles : m_State.immediateMode);
    PrepareDrawState(true);
    ApplyVertexArrayDesc(desc);
    int primitives = 0;
    switch (m_State.immediateMode)
    {
    case kPrimitiveTriangles:
        GLES_CHK(glDrawArrays(GL_TRIANGLES, 0, n));
        primitives = n / 3;
        break;
    case kPrimitiveTriangleStripDeprecated:
        GLES_CHK(glDrawArrays(GL_TRIANGLE_STRIP, 0, n));
        primitives = std::max(n - 2, 0);
        break;
    case kPrimitiveQuads:
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer->GetName()));
        GLES_CHK(glDrawElements(GL_TRIANGLES, (n / 4) * 6, GL_UNSIGNED_SHORT, nullptr));
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
        m_QuadIndexBuffer->RecordRender();
        primitives = (n / 4) * 2;
        break;
    case kPrimitiveLines:
        GLES_CHK(glDrawArrays(GL_LINES, 0, n));
        primitives = n / 2;
        break;
    default:
        break;
    }
    if (m_State.immediateMode <= kPrimitiveLines)
        m_Stats.AddDrawCall(primitives, n);
    if (vertices)
    {
        vertices->RecordRender();
        vertices->Release();
    }
    m_State.immediateVertices.clear();
}

// ---- Screenshots, readback and grabs ----

namespace
{
bool IsScreenshotFormat(GLenum format)
{
    switch (format)
    {
    case GL_RGB8:
    case GL_RGBA4:
    case GL_RGB5_A1:
    case GL_RGBA8:
    case GL_RGB10_A2:
    case GL_R8:
    case GL_RG8:
    case GL_SRGB8:
    case GL_SRGB8_ALPHA8:
    case GL_RGB565:
        return true;
    default:
        return false;
    }
}
} // namespace

bool GfxDeviceGLES30::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    // Recorded difference: without a destination or with an empty or negative size nothing can
    // be read (GL refuses a negative size and writes nothing), so true would report a
    // screenshot that was never taken.
    if (!rgba || width <= 0 || height <= 0)
        return false;
    FramebufferCacheGLES30& cache = GetFramebufferCacheGLES30();
    GLenum resolveFormat = 0;
    int resolveWidth = x + width, resolveHeight = y + height;
    GLenum readBuffer = GL_COLOR_ATTACHMENT0;
    if (m_State.currentFramebuffer)
    {
        int index = 0;
        const RenderSurfaceGLES30* color = CurrentColorAttachment(index);
        if (!color || !IsScreenshotFormat(color->format))
        {
            ErrorString("Active FBO is not compatible with screenshots");
            return false;
        }
        readBuffer = GLenum(GL_COLOR_ATTACHMENT0 + index);
        if (color->samples > 1)
        {
            // The temporary follows the attachment, so every screenshot of one target shares it.
            resolveFormat = color->format;
            resolveWidth = color->width;
            resolveHeight = color->height;
        }
    }
    else
    {
        RememberBackBuffer();
        if (!BackBufferName())
            readBuffer = GL_BACK;
        if (IsSourceMultisampled())
        {
            resolveFormat = GetBackBufferColorFormatGLES30();
            // Recorded difference: for bit counts of no known format the resolve copy would be a
            // framebuffer without attachment, whose blit and read both fail; reporting success
            // then would hand back pixels that were never read.
            if (!resolveFormat)
            {
                ErrorString("Active FBO is not compatible with screenshots");
                return false;
            }
            // Recorded difference: a rectangle that ends left of or below the window has no
            // pixels to resolve, and a resolve copy of that size cannot be made.
            if (resolveWidth <= 0 || resolveHeight <= 0)
                return false;
        }
    }
    const GLuint current = CurrentName();
    GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, current));
    GLES_CHK(glReadBuffer(readBuffer));
    if (resolveFormat)
    {
        // Multisampled pixels cannot be read: they are resolved into a single-sampled copy first.
        FramebufferGLES30* resolved = cache.GetTempFramebuffer(resolveFormat, 0, resolveWidth, resolveHeight);
        GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved->name));
        GLES_CHK(glBlitFramebuffer(0, 0, x + width, y + height, 0, 0, x + width, y + height,
                                   GL_COLOR_BUFFER_BIT, GL_NEAREST));
        GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved->name));
        GLES_CHK(glReadBuffer(GL_COLOR_ATTACHMENT0));
    }
    GLES_CHK(glPixelStorei(GL_PACK_ALIGNMENT, 4));
    GLES_CHK(glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, current));
    ResetReadBuffer();
    return true;
}

bool GfxDeviceGLES30::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                                    int destY)
{
    // Images belong to the textures above the device: their pixels are reached through the
    // accessor the textures install.
    ImagePixels target;
    const ImagePixelsAccessor accessor = GetImagePixelsAccessor();
    if (!accessor || !accessor(image, target) || !target.pixels)
    {
        ErrorString("ReadbackImage: the image's pixels cannot be reached");
        return false;
    }
    const int format = target.format;
    const int bytesPerPixel = GetUploadFormatBytesPerPixel(format);
    if (bytesPerPixel == 0 || width <= 0 || height <= 0 || destX < 0 || destY < 0 ||
        destX + width > target.width || destY + height > target.height)
    {
        ErrorString("ReadbackImage: the region does not fit the image");
        return false;
    }
    uint8_t* const firstRow = target.pixels + size_t(destY) * size_t(target.rowBytes);
    if (format == 4 && destX == 0 && target.rowBytes == width * 4)
        return CaptureScreenshot(x, y, width, height, firstRow);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    if (!CaptureScreenshot(x, y, width, height, pixels.data()))
        return false;
    for (int row = 0; row < height; ++row)
        if (!ConvertUploadPixels(pixels.data() + size_t(row) * width * 4, 4,
                                 firstRow + size_t(row) * size_t(target.rowBytes) +
                                     size_t(destX) * bytesPerPixel,
                                 format, width, 1))
        {
            ErrorString("ReadbackImage: the image format cannot be converted to");
            return false;
        }
    return true;
}

void GfxDeviceGLES30::GrabIntoRenderTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle, int x,
                                            int y, int width, int height)
{
    if (!colorHandle.object || IsBackBufferSurface(colorHandle) || width <= 0 || height <= 0)
        return;
    RenderSurfaceGLES30* destination = static_cast<RenderSurfaceGLES30*>(colorHandle.object);
    if (destination->samples > 1)
    {
        ErrorString("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported");
        return;
    }
    if (destination->kind == kSurfacePlaceholder)
        return;
    if (!m_State.currentFramebuffer)
        RememberBackBuffer();
    const bool multisampled = IsSourceMultisampled();
    if (destination->kind == kSurfaceTexture2D && !m_State.currentFramebuffer && !multisampled)
    {
        KeepTextureStages keep(*this);
        SetTexture(kShaderFragment, 0, 0, destination->textureID, kTexDim2D,
                   std::numeric_limits<float>::infinity());
        GLES_CHK(glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height));
        return;
    }
    FramebufferCacheGLES30& cache = GetFramebufferCacheGLES30();
    FramebufferDescGLES30 desc;
    desc.count = 1;
    desc.colors[0] = destination;
    // An incomplete framebuffer is used all the same: GL refuses the blit.
    FramebufferGLES30* target = cache.GetFramebuffer(desc);
    GLuint source = CurrentName();
    GLenum readBuffer = GL_COLOR_ATTACHMENT0;
    GLenum sourceFormat = 0;
    int sourceWidth = x + width, sourceHeight = y + height;
    if (m_State.currentFramebuffer)
    {
        int index = 0;
        const RenderSurfaceGLES30* color = CurrentColorAttachment(index);
        if (!color)
            return;
        readBuffer = GLenum(GL_COLOR_ATTACHMENT0 + index);
        sourceFormat = color->format;
        sourceWidth = color->width;
        sourceHeight = color->height;
    }
    else
    {
        sourceFormat = GetBackBufferColorFormatGLES30();
        if (!source)
            readBuffer = GL_BACK;
    }
    GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, source));
    GLES_CHK(glReadBuffer(readBuffer));
    if (sourceFormat != destination->format || x != 0 || y != 0)
    {
        // A multisampled source blits only unscaled into its own format: a copy of that first.
        FramebufferGLES30* copy = cache.GetTempFramebuffer(sourceFormat, 0, sourceWidth, sourceHeight);
        GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy->name));
        GLES_CHK(glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight,
                                   GL_COLOR_BUFFER_BIT, GL_NEAREST));
        GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, copy->name));
        GLES_CHK(glReadBuffer(GL_COLOR_ATTACHMENT0));
    }
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->name));
    GLES_CHK(
        glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, CurrentName()));
    ResetReadBuffer();
}

GPUSkinningInfo* GfxDeviceGLES30::CreateGPUSkinningInfo()
{
    if (!GetGraphicsCaps().gles.gpuSkinningSupported)
        return nullptr;
    return new TransformFeedbackSkinningInfo();
}

void GfxDeviceGLES30::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    delete info;
}

void GfxDeviceGLES30::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (!info)
        return;
    info->SkinMesh(lastThisFrame);
    if (lastThisFrame)
    {
        // Skinning bound its own program, vertex array and (for bone textures) unit 0.
        m_State.activeTextureUnit = -1;
        m_State.textureUnits[0].textureName = -1;
    }
}

void GfxDeviceGLES30::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* skin,
                                           bool dirty)
{
    if (info)
        info->UpdateSourceData(vertices, skin, dirty);
}

void GfxDeviceGLES30::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    if (info)
        info->UpdateSourceBones(boneCount, poses);
}
