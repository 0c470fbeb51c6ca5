#include "Runtime/GfxDevice/GLES20/RenderSurfaceGLES20.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
struct RenderTargetSetup
{
    RenderSurfaceGLES20* colors[4];
    RenderSurfaceGLES20* depth;
    int count;
    int mipLevel;
    int cubeFace;
    uint32_t serials[5]; // of the four colours and the depth

    bool operator<(const RenderTargetSetup& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
    bool operator==(const RenderTargetSetup& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
    bool Uses(const RenderSurfaceGLES20* surface) const
    {
        if (depth == surface)
            return true;
        for (int i = 0; i < count && i < 4; ++i)
            if (colors[i] == surface)
                return true;
        return false;
    }
};

struct SurfaceState
{
    RenderSurfaceGLES20 backColor;
    RenderSurfaceGLES20 backDepth;
    // Keys for a setup without colour or without depth. They carry no GL objects, so nothing
    // is attached in their place; the back-buffer records stand for the back buffer only.
    RenderSurfaceGLES20 placeholderColor;
    RenderSurfaceGLES20 placeholderDepth;
    RenderTargetSetup current;
    RenderTargetSetup applied;
    RenderTargetSetup defaults;
    bool isApplied = false;
    bool backBufferRead = false;
    int backBufferFormat = 0;
    GLuint backBufferFramebuffer = 0;
    GLuint appliedFramebuffer = 0;
    std::map<RenderTargetSetup, GLuint> cache;
    std::set<GLuint> external; // framebuffers of the view, never deleted here
    // The device's viewport and scissor rectangles, sent when the targets they are meant for are
    // bound. Until the device sets one there is none to send: GL keeps its own.
    int viewport[4] = {0, 0, 0, 0};
    int scissor[4] = {0, 0, 0, 0};
    bool hasViewport = false;
    bool hasScissor = false;

    SurfaceState() { Reset(); }
    void Reset()
    {
        backColor = RenderSurfaceGLES20();
        backColor.isBackBuffer = true;
        backDepth = RenderSurfaceGLES20();
        backDepth.isBackBuffer = true;
        backDepth.isColor = false;
        placeholderColor = RenderSurfaceGLES20();
        placeholderDepth = RenderSurfaceGLES20();
        placeholderDepth.isColor = false;
        std::memset(&defaults, 0, sizeof(defaults));
        defaults.colors[0] = &backColor;
        defaults.depth = &backDepth;
        defaults.count = 1;
        defaults.cubeFace = -1;
        current = applied = defaults;
        isApplied = false;
        backBufferRead = false;
        backBufferFormat = 0;
        backBufferFramebuffer = appliedFramebuffer = 0;
        cache.clear();
        external.clear();
        hasViewport = hasScissor = false;
    }
};

SurfaceState& State()
{
    static SurfaceState state;
    return state;
}

RenderSurfaceGLES20* Surface(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceGLES20*>(handle.object);
}

bool IsPlaceholder(const RenderSurfaceGLES20* surface)
{
    const SurfaceState& s = State();
    return surface == &s.placeholderColor || surface == &s.placeholderDepth;
}

// A surface of a setup as callers see it: a placeholder is no surface.
RenderSurfaceHandle HandleOf(RenderSurfaceGLES20* surface)
{
    RenderSurfaceHandle handle;
    handle.object = IsPlaceholder(surface) ? nullptr : surface;
    return handle;
}

// The platform may install back-buffer records of its own as the device's back-buffer surfaces
// (its view's framebuffer): they are not records of this device and stand for the back buffer.
bool IsPlatformBackBufferRecord(GfxDevice& device, RenderSurfaceHandle handle)
{
    SurfaceState& s = State();
    const void* object = handle.object;
    return object && object != &s.backColor && object != &s.backDepth &&
           (object == device.GetBackBufferColorSurface().object ||
            object == device.GetBackBufferDepthSurface().object);
}

// A handle as this device's record: a platform back-buffer record becomes the back buffer's.
RenderSurfaceGLES20* OwnSurface(GfxDevice& device, RenderSurfaceHandle handle)
{
    if (!IsPlatformBackBufferRecord(device, handle))
        return Surface(handle);
    SurfaceState& s = State();
    return handle.object == device.GetBackBufferColorSurface().object ? &s.backColor : &s.backDepth;
}

struct ColorFormatGLES20
{
    GLenum format;
    GLenum type;
};

ColorFormatGLES20 ColorFormat(int format, bool sRGB)
{
    const GLenum half = GetGraphicsCaps().gles.halfFloatType;
    switch (format)
    {
    case 0: return {GLenum(sRGB ? GL_SRGB_ALPHA_EXT : GL_RGBA), GL_UNSIGNED_BYTE};
    case 2: return {GL_RGBA, half};
    case 4: return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case 5: return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    case 6: return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    case 11: return {GL_RGBA, GL_FLOAT};
    case 12: return {GL_RG_EXT, GL_FLOAT};
    case 13: return {GL_RG_EXT, half};
    case 14: return {GL_RED_EXT, GL_FLOAT};
    case 15: return {GL_RED_EXT, half};
    case 16: return {GL_RED_EXT, GL_UNSIGNED_BYTE};
    default: return {0, 0};
    }
}

bool IsDepthFormat(int format)
{
    return format == 1 || format == 3;
}

GLuint TextureName(TextureID texture)
{
    return texture ? GLuint(LookupTextureIDMap(texture)) : 0;
}

void BindTextureUnit0(GfxDevice& device, TextureID texture, TextureDimension dimension)
{
    device.SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
}

void ReadBackBufferInfo(GfxDevice& device)
{
    SurfaceState& s = State();
    if (s.backBufferRead)
        return;
    s.backBufferRead = true;
    GLint binding = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding));
    s.backBufferFramebuffer = GLuint(binding);
    GLint r = 0, g = 0, b = 0, a = 0;
    GLES_CHK(glGetIntegerv(GL_RED_BITS, &r));
    GLES_CHK(glGetIntegerv(GL_GREEN_BITS, &g));
    GLES_CHK(glGetIntegerv(GL_BLUE_BITS, &b));
    GLES_CHK(glGetIntegerv(GL_ALPHA_BITS, &a));
    s.backBufferFormat = (r == 4 && g == 4 && b == 4 && a == 4)   ? 5
                         : (r == 5 && g == 6 && b == 5 && a == 0) ? 4
                         : (r == 5 && g == 5 && b == 5 && a == 1) ? 6
                                                                  : 0;
    s.cache[s.defaults] = s.backBufferFramebuffer;
    QueryDepthBufferFormat(device);
}

void DiscardFramebufferAttachments(bool color, bool depth)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (!caps.gles.hasDiscardFramebuffer || !gGlDiscardFramebufferEXT || (!color && !depth))
        return;
    SurfaceState& s = State();
    const bool defaultFramebuffer = s.applied.colors[0] == &s.backColor && s.appliedFramebuffer == 0;
    GLenum attachments[3];
    int n = 0;
    if (color)
        attachments[n++] = defaultFramebuffer ? GL_COLOR_EXT : GL_COLOR_ATTACHMENT0;
    if (depth)
    {
        attachments[n++] = defaultFramebuffer ? GL_DEPTH_EXT : GL_DEPTH_ATTACHMENT;
        attachments[n++] = defaultFramebuffer ? GL_STENCIL_EXT : GL_STENCIL_ATTACHMENT;
    }
    gGlDiscardFramebufferEXT(GL_FRAMEBUFFER, n, attachments);
}

// The framebuffer for a setup: cached, or made and cached; it stays bound.
GLuint GetFramebufferFor(const RenderTargetSetup& setup)
{
    SurfaceState& s = State();
    auto found = s.cache.find(setup);
    if (found != s.cache.end())
        return found->second;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    GLuint framebuffer = 0;
    GLES_CHK(glGenFramebuffers(1, &framebuffer));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer));
    GLenum drawBuffers[4];
    for (int i = 0; i < setup.count && i < 4; ++i)
    {
        const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + i);
        drawBuffers[i] = attachment;
        const RenderSurfaceGLES20* c = setup.colors[i];
        if (!c)
        {
            drawBuffers[i] = GL_NONE;
            continue;
        }
        const GLuint texture = TextureName(c->textureID);
        if (!texture || IsDepthFormat(c->format))
        {
            if (c->renderbuffer)
                GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, c->renderbuffer));
            else
                drawBuffers[i] = GL_NONE;
        }
        else if (c->dimension == kTexDimCUBE)
        {
            const int face = setup.cubeFace < 0 ? 0 : setup.cubeFace >= 6 ? 5 : setup.cubeFace;
            GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                                            texture, setup.mipLevel));
        }
        else if (c->samples >= 2 && caps.gles.hasMultisampledRenderToTexture)
            GetGLExtensionEntryPoints().glFramebufferTexture2DMultisample(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D,
                                                                          texture, setup.mipLevel, c->samples);
        else
            GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, setup.mipLevel));
    }
    if (caps.gles.hasNVDrawBuffers && gGlDrawBuffersNV && setup.count > 0)
        gGlDrawBuffersNV(setup.count, drawBuffers);
    if (const RenderSurfaceGLES20* d = setup.depth)
    {
        const GLuint texture = TextureName(d->textureID);
        const bool stencil = caps.hasPackedDepthStencil && d->hasStencil;
        if (texture)
        {
            GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0));
            GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                            stencil && caps.hasStencilInDepthTexture ? texture : 0, 0));
        }
        else
        {
            GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d->renderbuffer));
            GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                               stencil ? d->renderbuffer : 0));
        }
    }
    // An incomplete combination is kept and bound like a complete one: GL then refuses the draws
    // meant for it, and none of them lands on another target.
    s.cache[setup] = framebuffer;
    return framebuffer;
}

RenderTargetSetup MakeSetup(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                            int mipLevel, int cubeFace, GfxDevice* device = nullptr)
{
    RenderTargetSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.count = count < 0 ? 0 : count > 4 ? 4 : count;
    for (int i = 0; i < setup.count; ++i)
        setup.colors[i] = !colors ? nullptr : device ? OwnSurface(*device, colors[i]) : Surface(colors[i]);
    setup.depth = device ? OwnSurface(*device, depth) : Surface(depth);
    setup.mipLevel = mipLevel;
    setup.cubeFace = cubeFace;
    return setup;
}

void StampSerials(RenderTargetSetup& setup)
{
    for (int i = 0; i < 4; ++i)
        setup.serials[i] = setup.colors[i] ? setup.colors[i]->serial : 0;
    setup.serials[4] = setup.depth ? setup.depth->serial : 0;
}

void SendViewport()
{
    const SurfaceState& s = State();
    if (s.hasViewport)
        GLES_CHK(glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]));
}

void SendScissor()
{
    const SurfaceState& s = State();
    if (s.hasScissor)
        GLES_CHK(glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]));
}

// Binds the current setup's framebuffer with the cached viewport and scissor rectangles.
// Whether GL still has the applied setup's framebuffer bound. Normally it has, applied or
// not; a destroyed surface binds the current setup at once, and a lost context forgets every
// framebuffer. A pending discard sent then would discard another target's contents.
bool AppliedSetupIsBound()
{
    SurfaceState& s = State();
    const auto found = s.cache.find(s.applied);
    return found != s.cache.end() && found->second == s.appliedFramebuffer;
}

void BindCurrent()
{
    SurfaceState& s = State();
    const GLuint framebuffer = GetFramebufferFor(s.current);
    s.appliedFramebuffer = framebuffer;
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer));
    SendViewport();
    SendScissor();
}

void FillRecord(RenderSurfaceGLES20& surface, GfxDevice& device, TextureID texture, GLuint renderbuffer, int width,
                int height, uint32_t flags, int samples)
{
    static uint32_t serials = 0;
    surface.serial = ++serials;
    surface.textureID = texture;
    surface.renderbuffer = renderbuffer;
    surface.width = width;
    surface.height = height;
    surface.flags = flags;
    const int maxSamples = GetGraphicsCaps().gles.maxSamples;
    surface.samples = samples < maxSamples ? samples : maxSamples;
    if (texture && !renderbuffer)
        GetGLTextureNameGLES(texture);
}

void MakeRenderbuffer(RenderSurfaceGLES20& surface, GLenum internalFormat)
{
    GLES_CHK(glGenRenderbuffers(1, &surface.renderbuffer));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface.renderbuffer));
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (surface.samples >= 2 && caps.hasMultisample && GetGLExtensionEntryPoints().glRenderbufferStorageMultisample)
        GetGLExtensionEntryPoints().glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.samples, internalFormat,
                                                                     surface.width, surface.height);
    else
        GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, surface.width, surface.height));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
}
RenderTargetSetup SingleColorSetup(RenderSurfaceGLES20* color)
{
    RenderTargetSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.colors[0] = color ? color : &State().placeholderColor;
    setup.depth = &State().placeholderDepth;
    setup.count = 1;
    setup.cubeFace = -1;
    StampSerials(setup);
    return setup;
}

// Resolves the bound multisampled target into a single-sampled colour surface; the draw
// framebuffer stays bound. False when the destination has no usable framebuffer.
bool ResolveMultisampleInto(RenderSurfaceGLES20* destination)
{
    SurfaceState& s = State();
    const GLuint read = s.appliedFramebuffer;
    RenderSurfaceGLES20* depth = s.applied.depth;
    if (depth && depth->discardOnUnbind)
    {
        DiscardFramebufferAttachments(false, true);
        depth->discardOnUnbind = false;
    }
    const GLuint draw = GetFramebufferFor(SingleColorSetup(destination));
    if (!draw)
        return false;
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, draw));
    GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, read));
    GetGLExtensionEntryPoints().glResolveMultisampleFramebufferAPPLE();
    DiscardFramebufferAttachments(true, false);
    if (RenderSurfaceGLES20* color = s.applied.colors[0])
        color->discardOnUnbind = false;
    return true;
}
} // namespace

RenderSurfaceGLES20* CreateColorSurfaceGLES20(GfxDevice& device, TextureID texture, GLuint renderbuffer, int width,
                                              int height, int dimension, uint32_t flags, int format, int samples)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture || format < 0 || format >= kRenderTextureFormatCount ||
        !caps.supportsRenderTextureFormat[format])
        return nullptr;
    // Recorded difference: a format the capabilities claim but that has no storage here (no
    // renderbuffer given, and no entry in the table of the object it would be made as: the
    // texture formats when a texture is given, the colour renderbuffer formats otherwise) is
    // refused with an error instead of getting a surface. Made as the steps say, GL would refuse
    // the storage call (format 0), or no renderbuffer would be made at all, and the surface would
    // hold no storage: every draw into it would be lost (an incomplete framebuffer, or one that
    // holds only depth and is complete), while the render texture reports itself created (a
    // wrong result).
    const GLenum renderbufferFormat = format == 0 ? GL_RGBA8_OES : format == 4 ? GL_RGB565 : 0;
    const bool hasStorage = texture ? ColorFormat(format, false).format != 0 : renderbufferFormat != 0;
    if (!IsDepthFormat(format) && !renderbuffer && !hasStorage)
    {
        ErrorString(
            ("Render texture format " + std::to_string(format) + " has no storage on this device").c_str());
        return nullptr;
    }
    RenderSurfaceGLES20* surface = new RenderSurfaceGLES20();
    FillRecord(*surface, device, texture, renderbuffer, width, height, flags, samples);
    surface->isColor = true;
    surface->format = format;
    surface->dimension = dimension;
    if (IsDepthFormat(format) || renderbuffer)
        return surface;
    const ColorFormatGLES20 gl = ColorFormat(format, (flags & kSurfaceSRGB) != 0);
    if (texture)
    {
        BindTextureUnit0(device, texture, TextureDimension(dimension));
        if (dimension == kTexDimCUBE)
        {
            for (int face = 0; face < 6; ++face)
                GLES_CHK(glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GLint(gl.format), width,
                                      height, 0, gl.format, gl.type, nullptr));
            if (flags & kSurfaceMipmapped)
                GLES_CHK(glGenerateMipmap(GL_TEXTURE_CUBE_MAP));
        }
        else
        {
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl.format), width, height, 0, gl.format, gl.type, nullptr));
            if (flags & kSurfaceMipmapped)
                GLES_CHK(glGenerateMipmap(GL_TEXTURE_2D));
        }
        return surface;
    }
    MakeRenderbuffer(*surface, renderbufferFormat);
    return surface;
}

RenderSurfaceGLES20* CreateDepthSurfaceGLES20(GfxDevice& device, TextureID texture, GLuint renderbuffer, int width,
                                              int height, uint32_t flags, int depthFormat, int samples)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture)
        return nullptr;
    RenderSurfaceGLES20* surface = new RenderSurfaceGLES20();
    FillRecord(*surface, device, texture, renderbuffer, width, height, flags, samples);
    surface->isColor = false;
    surface->format = depthFormat;
    GLenum internal, textureFormat, textureType;
    if (depthFormat == 2 && caps.hasPackedDepthStencil)
    {
        internal = GL_DEPTH24_STENCIL8_OES;
        textureFormat = GL_DEPTH_STENCIL_OES;
        textureType = GL_UNSIGNED_INT_24_8_OES;
        surface->hasStencil = true;
    }
    else if (depthFormat == 2 && caps.gles.hasDepth24)
    {
        internal = GL_DEPTH_COMPONENT24_OES;
        textureFormat = GL_DEPTH_COMPONENT;
        textureType = GL_UNSIGNED_INT;
    }
    else
    {
        internal = caps.gles.hasNVDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
        textureFormat = GL_DEPTH_COMPONENT;
        textureType = GL_UNSIGNED_SHORT;
    }
    if (renderbuffer)
        return surface;
    if (texture)
    {
        BindTextureUnit0(device, texture, kTexDim2D);
        GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GLint(textureFormat), width, height, 0, textureFormat, textureType,
                              nullptr));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        if (flags & kSurfaceShadowMap)
        {
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL));
        }
        BindTextureUnit0(device, 0, kTexDim2D);
        return surface;
    }
    if (depthFormat != 0)
        MakeRenderbuffer(*surface, internal);
    return surface;
}

void DestroyRenderSurfaceGLES20(GfxDevice& device, RenderSurfaceHandle& handle)
{
    SurfaceState& s = State();
    if (IsPlatformBackBufferRecord(device, handle))
    {
        handle.object = nullptr; // the platform's record: it owns it
        return;
    }
    RenderSurfaceGLES20* surface = Surface(handle);
    if (!surface || surface->isBackBuffer || surface == &s.backColor || surface == &s.backDepth ||
        IsPlaceholder(surface))
        return;
    if (surface->textureID)
        device.DeleteTexture(surface->textureID);
    GLint previous = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous));
    for (auto it = s.cache.begin(); it != s.cache.end();)
    {
        if (!it->first.Uses(surface) || it->second == s.backBufferFramebuffer)
        {
            ++it;
            continue;
        }
        GLuint framebuffer = it->second;
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer));
        for (int i = 0; i < it->first.count; ++i)
            GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_RENDERBUFFER, 0));
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0));
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0));
        if (GLuint(previous) == framebuffer)
            previous = GLint(s.backBufferFramebuffer);
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous)));
        GLES_CHK(glDeleteFramebuffers(1, &framebuffer));
        it = s.cache.erase(it);
    }
    const bool inCurrent = s.current.Uses(surface), inApplied = s.applied.Uses(surface);
    if (inCurrent)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        s.current = s.defaults;
    }
    if (inApplied)
        s.applied = s.defaults;
    // No setup keeps a reference to the destroyed surface, and GL binds what is current now. The
    // applied flag stays as it was: a current setup not yet applied still gets its pending clears
    // at its first apply, not later in the frame over what was drawn by then.
    if (inCurrent || inApplied)
        BindCurrent();
    if (surface->renderbuffer)
        GLES_CHK(glDeleteRenderbuffers(1, &surface->renderbuffer));
    delete surface;
    handle.object = nullptr;
}

bool SetRenderTargetsGLES20(GfxDevice& device, int count, const RenderSurfaceHandle* colors,
                            RenderSurfaceHandle depth, int mipLevel, int cubeFace)
{
    SurfaceState& s = State();
    RenderTargetSetup setup = MakeSetup(count, colors, depth, mipLevel, cubeFace, &device);
    // A missing colour or depth is the placeholder's: only the back-buffer surfaces name the
    // back buffer, whose records carry the view's GL objects once the platform installed it.
    // No colours at all is the same setup as one missing colour.
    if (setup.count == 0)
        setup.count = 1;
    // Recorded difference: a setup that names no surface at all is the back buffer, not the two
    // placeholders. The device's back-buffer handles may be null (the platform sets them, and
    // may set none), and activating the back buffer then passes null handles; with the
    // placeholders it would get a framebuffer with nothing attached, and every draw meant for
    // the screen would be lost.
    bool none = !setup.depth;
    for (int i = 0; i < setup.count; ++i)
        none = none && !setup.colors[i];
    if (none)
    {
        setup.count = 1;
        setup.colors[0] = &s.backColor;
        setup.depth = &s.backDepth;
    }
    for (int i = 0; i < setup.count; ++i)
        if (!setup.colors[i])
            setup.colors[i] = &s.placeholderColor;
    if (!setup.depth)
        setup.depth = &s.placeholderDepth;
    StampSerials(setup);
    if (setup == s.current)
        return false;
    device.GetFrameStats().GetDrawStats().renderTargetChanges++;
    ReadBackBufferInfo(device);
    {
        RenderSurfaceGLES20* color = s.applied.colors[0];
        RenderSurfaceGLES20* depthSurface = s.applied.depth;
        const bool discardColor = color && color->discardOnUnbind, discardDepth = depthSurface && depthSurface->discardOnUnbind;
        if (AppliedSetupIsBound())
            DiscardFramebufferAttachments(discardColor, discardDepth);
        if (color)
            color->discardOnUnbind = false;
        if (depthSurface)
            depthSurface->discardOnUnbind = false;
    }
    s.current = setup;
    s.isApplied = false;
    return true;
}

void ApplyRenderTargets(GfxDevice& device)
{
    SurfaceState& s = State();
    if (s.isApplied)
        return;
    s.isApplied = true;
    RenderSurfaceGLES20* previous = s.applied.colors[0];
    s.applied = s.current;
    ReadBackBufferInfo(device);
    BindCurrent();
    RenderSurfaceGLES20* color = s.applied.colors[0];
    RenderSurfaceGLES20* depth = s.applied.depth;
    const bool clearColor = color && color->clearOnBind, clearDepth = depth && depth->clearOnBind;
    if (color)
        color->clearOnBind = false;
    if (depth)
        depth->clearOnBind = false;
    if (GetGraphicsCaps().clearNewRenderTargets && (clearColor || clearDepth))
    {
        const float black[4] = {0, 0, 0, 1};
        device.Clear((clearColor ? uint32_t(kGfxClearColor) : 0u) |
                         (clearDepth ? uint32_t(kGfxClearDepth | kGfxClearStencil) : 0u),
                     black, 1.0f, 0);
    }
    // A surface without a texture (a renderbuffer) has no mips to build.
    if (previous && (previous->flags & kSurfaceMipmapped) && (previous->flags & kSurfaceGenerateMips) &&
        previous->textureID)
    {
        // This runs as a draw is prepared, after its textures were bound: unit 0 gets its
        // texture back, and the device's record of the unit never sees the change.
        const bool cube = previous->dimension == kTexDimCUBE;
        const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        GLint activeUnit = 0, bound = 0;
        GLES_CHK(glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit));
        GLES_CHK(glActiveTexture(GL_TEXTURE0));
        GLES_CHK(glGetIntegerv(cube ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D, &bound));
        GLES_CHK(glBindTexture(target, TextureName(previous->textureID)));
        GLES_CHK(glGenerateMipmap(target));
        GLES_CHK(glBindTexture(target, GLuint(bound)));
        GLES_CHK(glActiveTexture(GLenum(activeUnit)));
    }
}

void SetViewportGLES20(int x, int y, int width, int height)
{
    SurfaceState& s = State();
    s.viewport[0] = x, s.viewport[1] = y, s.viewport[2] = width, s.viewport[3] = height;
    s.hasViewport = true;
    if (s.isApplied)
        SendViewport();
}

void SetScissorGLES20(int x, int y, int width, int height)
{
    SurfaceState& s = State();
    s.scissor[0] = x, s.scissor[1] = y, s.scissor[2] = width, s.scissor[3] = height;
    s.hasScissor = true;
    if (s.isApplied)
        SendScissor();
}

void DiscardContentsGLES20(GfxDevice& device, RenderSurfaceHandle handle)
{
    RenderSurfaceGLES20* surface = OwnSurface(device, handle);
    if (!surface)
        return;
    SurfaceState& s = State();
    const bool active = surface->isColor ? s.current.colors[0] == surface : s.current.depth == surface;
    surface->discardOnUnbind = active && GetGraphicsCaps().gles.hasDiscardFramebuffer;
    surface->clearOnBind = GetGraphicsCaps().clearNewRenderTargets;
}

void ResolveColorSurfaceGLES20(GfxDevice& device, RenderSurfaceHandle sourceHandle,
                               RenderSurfaceHandle destinationHandle)
{
    RenderSurfaceGLES20* source = OwnSurface(device, sourceHandle);
    RenderSurfaceGLES20* destination = OwnSurface(device, destinationHandle);
    if ((source && !source->isColor) || (destination && !destination->isColor))
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    if (!source || !destination || !source->renderbuffer || !TextureName(destination->textureID))
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    if (!GetGraphicsCaps().gles.hasAppleMultisample)
        return;
    // The multisampled surface must be the bound target.
    ApplyRenderTargets(device);
    const GLuint read = State().appliedFramebuffer;
    if (ResolveMultisampleInto(destination))
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, read));
}

void GrabIntoRenderTextureGLES20(GfxDevice& device, RenderSurfaceHandle destinationHandle,
                                 RenderSurfaceHandle, int x, int y, int width, int height)
{
    RenderSurfaceGLES20* destination = OwnSurface(device, destinationHandle);
    SurfaceState& s = State();
    if (!destination || destination->isBackBuffer || destination == &s.backColor || !destination->isColor ||
        !TextureName(destination->textureID))
        return;
    ApplyRenderTargets(device);
    GLint remembered = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &remembered));
    RenderSurfaceGLES20* bound = s.applied.colors[0];
    RenderSurfaceGLES20* temporary = nullptr;
    if (bound && bound->samples > 1 && GetGraphicsCaps().gles.hasAppleMultisample)
    {
        if (x == 0 && y == 0 && width == bound->width && height == bound->height)
        {
            ResolveMultisampleInto(destination);
            GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(remembered)));
            return;
        }
        // A part of a multisampled target is copied from a single-sampled resolve of all of it.
        temporary = CreateColorSurfaceGLES20(device, device.CreateTextureID(), 0, bound->width, bound->height,
                                             kTexDim2D, 0, bound->format, 0);
        if (!temporary || !ResolveMultisampleInto(temporary))
        {
            RenderSurfaceHandle handle;
            handle.object = temporary;
            if (temporary)
                DestroyRenderSurfaceGLES20(device, handle);
            GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(remembered)));
            return;
        }
        RenderTargetSetup setup = SingleColorSetup(temporary);
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GetFramebufferFor(setup)));
    }
    BindTextureUnit0(device, destination->textureID, kTexDim2D);
    GLES_CHK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GLES_CHK(glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height));
    if (temporary)
    {
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(remembered)));
        RenderSurfaceHandle handle;
        handle.object = temporary;
        DestroyRenderSurfaceGLES20(device, handle);
    }
}

RenderSurfaceHandle GetActiveColorSurfaceGLES20()
{
    return HandleOf(State().current.colors[0]);
}

RenderSurfaceHandle GetActiveDepthSurfaceGLES20()
{
    return HandleOf(State().current.depth);
}

bool ActiveTargetHasColor()
{
    const RenderSurfaceGLES20* color = State().current.colors[0];
    return !color || color->isBackBuffer || !IsDepthFormat(color->format);
}

bool IsActiveSurfaceMultisampled()
{
    const RenderSurfaceGLES20* color = State().current.colors[0];
    return color && color->samples > 1;
}

int GetCurrentRTFormat()
{
    SurfaceState& s = State();
    const RenderSurfaceGLES20* color = s.current.colors[0];
    return color && !color->isBackBuffer && !IsPlaceholder(color) ? color->format : s.backBufferFormat;
}

void BeginFrameSurfaces(bool clear)
{
    SurfaceState& s = State();
    s.backColor.clearOnBind = clear;
    s.backDepth.clearOnBind = clear;
    s.current = s.defaults;
    s.isApplied = false;
}

void DiscardBackBufferDepth()
{
    SurfaceState& s = State();
    if (s.applied.depth == &s.backDepth && AppliedSetupIsBound())
        DiscardFramebufferAttachments(false, true);
}

void ClearFramebufferCache()
{
    SurfaceState& s = State();
    s.cache.clear();
    s.external.clear();
    // Recorded difference: the back buffer's framebuffer is the platform's (its view, or the
    // one installed for it), not one of the objects the context took with it, so the default
    // setup keeps its entry and the information stays read. Forgetting the entry, as the steps
    // say, makes the next bind of the back buffer create a new framebuffer with nothing
    // attached and draw into it; reading the information again would take whatever is bound
    // (a render texture's framebuffer) as the back buffer. Either way the screen would get
    // nothing.
    if (s.backBufferRead)
        s.cache[s.defaults] = s.backBufferFramebuffer;
    s.isApplied = false;
}

void ResetRenderSurfacesGLES20()
{
    SurfaceState& s = State();
    for (auto& entry : s.cache)
        if (entry.second && entry.second != s.backBufferFramebuffer && !s.external.count(entry.second))
            GLES_CHK(glDeleteFramebuffers(1, &entry.second));
    s.Reset();
}

GLuint GetAppliedFramebufferGLES20()
{
    return State().appliedFramebuffer;
}

// ---- the platform layer's back buffer

void InitBackBufferSurfaces(RenderSurfaceHandle& outColor, RenderSurfaceHandle& outDepth)
{
    SurfaceState& s = State();
    outColor.object = &s.backColor;
    outDepth.object = &s.backDepth;
}

namespace
{
RenderSurfaceGLES20* WrapRecord(GfxDevice& device, RenderSurfaceHandle surface, GLuint object,
                                GLuint renderbuffer, int width, int height, int samples, bool isBackBuffer)
{
    RenderSurfaceGLES20* record = Surface(surface);
    if (!record)
    {
        record = new RenderSurfaceGLES20();
        record->textureID = device.CreateTextureID();
    }
    const TextureID texture = record->textureID;
    InsertTextureIDMap(texture, intptr_t(object));
    // A buffer without a texture must not be given one.
    FillRecord(*record, device, object ? texture : 0, renderbuffer, width, height, 0, samples);
    record->textureID = texture;
    record->isBackBuffer = isBackBuffer;
    record->discardOnUnbind = record->clearOnBind = false;
    return record;
}
} // namespace

RenderSurfaceHandle WrapBackBufferColorSurface(GfxDevice& device, RenderSurfaceHandle surface, GLuint object,
                                               GLuint renderbuffer, int width, int height, bool is32bit,
                                               int samples, bool isBackBuffer)
{
    RenderSurfaceGLES20* record =
        WrapRecord(device, surface, object, renderbuffer, width, height, samples, isBackBuffer);
    record->isColor = true;
    record->format = is32bit ? 0 : 4;
    record->dimension = kTexDim2D;
    RenderSurfaceHandle handle;
    handle.object = record;
    return handle;
}

RenderSurfaceHandle WrapBackBufferDepthSurface(GfxDevice& device, RenderSurfaceHandle surface, GLuint object,
                                               GLuint renderbuffer, int width, int height, bool withStencil,
                                               int samples, bool isBackBuffer)
{
    RenderSurfaceGLES20* record =
        WrapRecord(device, surface, object, renderbuffer, width, height, samples, isBackBuffer);
    record->isColor = false;
    record->format = withStencil ? 2 : 1;
    record->hasStencil = withStencil;
    RenderSurfaceHandle handle;
    handle.object = record;
    return handle;
}

void RegisterFramebufferForSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth, GLuint framebuffer)
{
    RenderTargetSetup setup = MakeSetup(1, &color, depth, 0, -1);
    StampSerials(setup);
    SurfaceState& s = State();
    s.cache[setup] = framebuffer;
    s.external.insert(framebuffer);
}

void SetBackBufferSurfaces(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    SurfaceState& s = State();
    RenderSurfaceGLES20* color = Surface(colorHandle);
    RenderSurfaceGLES20* depth = Surface(depthHandle);
    if (!color || !depth || color == &s.backColor || depth == &s.backDepth)
    {
        ErrorString("SetBackBufferSurfaces: both surfaces must be wrapped records");
        return;
    }
    RenderTargetSetup setup = MakeSetup(1, &colorHandle, depthHandle, 0, -1);
    StampSerials(setup);
    GLint previous = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous));
    const GLuint framebuffer = GetFramebufferFor(setup);
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous)));
    // The back-buffer records take the description; they keep their own identity (serial),
    // which the default setup's key holds.
    const uint32_t colorSerial = s.backColor.serial, depthSerial = s.backDepth.serial;
    s.backColor = *color;
    s.backDepth = *depth;
    s.backColor.serial = colorSerial;
    s.backDepth.serial = depthSerial;
    s.backColor.isBackBuffer = s.backDepth.isBackBuffer = true;
    s.backColor.clearOnBind = s.backDepth.clearOnBind = true;
    s.backBufferFramebuffer = framebuffer;
    s.backBufferFormat = s.backColor.format;
    s.cache[s.defaults] = framebuffer;
    s.backBufferRead = true;
    s.current = s.defaults;
    s.isApplied = false;
}

void FreeSurfaceRecord(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES20* record = Surface(handle);
    SurfaceState& s = State();
    if (!record || record == &s.backColor || record == &s.backDepth || IsPlaceholder(record))
        return;
    for (auto it = s.cache.begin(); it != s.cache.end();)
    {
        if (!it->first.Uses(record))
        {
            ++it;
            continue;
        }
        // Framebuffers of the view are the platform's; the ones made here are deleted.
        if (it->second && !s.external.count(it->second) && it->second != s.backBufferFramebuffer)
            GLES_CHK(glDeleteFramebuffers(1, &it->second));
        it = s.cache.erase(it);
    }
    if (s.current.Uses(record))
        s.current = s.defaults;
    if (s.applied.Uses(record))
    {
        s.applied = s.defaults;
        s.isApplied = false;
    }
    EraseTextureIDMap(record->textureID);
    delete record;
    handle.object = nullptr;
}
