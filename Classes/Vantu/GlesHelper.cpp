/*
 * Builds, presents from and tears down the GL buffers behind a VantuRenderingSurface and wraps
 * them as engine surfaces. Creation runs from the system buffers through the target and
 * multisample buffers and the depth buffer to the engine surfaces, and the order matters because
 * each step reads names or formats left by earlier ones. A finished frame is resolved, captured if
 * requested, scaled onto the system buffer and its leftovers discarded. Work on a surface mostly
 * runs under a ScopedCurrentContext and branches on the context's API. The extension flags are
 * shared by the whole process and have to be set before buffers are made.
 */
#include "Classes/Vantu/GlesHelper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Classes/Vantu/CVTextureCache.h"
#include "Platform/GL/GLContext.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/GLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Screenshots/Screenshot.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Textures/ScreenManager.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

// Filled by InitGLESExtensionFlags and shared by all surfaces. Until it has run they are false,
// which means no multisample buffers, no discard after the frame and no stencil attachment.
bool supportsDiscardFramebuffer = false;
bool supportsMultisampleFramebuffer = false;
bool supportsPackedDepthStencil = false;

// Checked in every build: a GL error is printed with the call's place and the work goes on.
#define GLESHELPER_CHK(call)                                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        call;                                                                                                \
        CheckGLESError("Classes/Vantu/GlesHelper", __LINE__);                                                \
    } while (0)

namespace
{
// 0 means nothing is forced; SetForcedGLESAPI stores only 0, 2 or 3 here.
int g_ForcedAPI = 0;

typedef void(GL_APIENTRY* DiscardFunction)(GLenum target, GLsizei count, const GLenum* attachments);
typedef void(GL_APIENTRY* StorageMultisampleFunction)(GLenum target, GLsizei samples, GLenum format,
                                                      GLsizei width, GLsizei height);
typedef void(GL_APIENTRY* ResolveFunction)();

// Entry points are chosen by the context's API and the extension flags, never by whether EGL
// hands out an address (it answers for every name).
DiscardFunction DiscardEXT()
{
    // Looked up on the first call and kept for the process, so a null answer stays null.
    static DiscardFunction function =
        reinterpret_cast<DiscardFunction>(GetGLProcAddress("glDiscardFramebufferEXT"));
    return function;
}

StorageMultisampleFunction StorageMultisampleAPPLE()
{
    static StorageMultisampleFunction function =
        reinterpret_cast<StorageMultisampleFunction>(GetGLProcAddress("glRenderbufferStorageMultisampleAPPLE"));
    return function;
}

ResolveFunction ResolveAPPLE()
{
    static ResolveFunction function =
        reinterpret_cast<ResolveFunction>(GetGLProcAddress("glResolveMultisampleFramebufferAPPLE"));
    return function;
}

int ContextAPI(const VantuRenderingSurface* surface)
{
    // A surface without a context counts as API 2, which sends its callers down the extension and
    // 2.0 device paths.
    return surface->context ? surface->context->GetAPI() : 2;
}

void Discard(int api, GLenum target, GLsizei count, const GLenum* attachments)
{
    // Discarding is only a hint to GL, so doing nothing when API 2 lacks the extension costs speed
    // but not correctness. The macro's do-while form is what lets its calls stand unbraced before
    // an else.
    if (api >= 3)
        GLESHELPER_CHK(glInvalidateFramebuffer(target, count, attachments));
    else if (supportsDiscardFramebuffer && DiscardEXT())
        GLESHELPER_CHK(DiscardEXT()(target, count, attachments));
}

// Allocates for whichever renderbuffer is bound to GL_RENDERBUFFER, so the caller binds the colour
// or depth buffer first.
void StorageMultisample(int api, GLsizei samples, GLenum format, GLsizei width, GLsizei height)
{
    if (api >= 3)
        GLESHELPER_CHK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height));
    else if (StorageMultisampleAPPLE())
        GLESHELPER_CHK(StorageMultisampleAPPLE()(GL_RENDERBUFFER, samples, format, width, height));
}

bool Multisampled(const VantuRenderingSurface* surface)
{
    // Sample counts of 0 and 1 both mean a plain buffer. A surface asking for 4 samples without
    // the support flag also gets false, and since colour and depth creation both ask here, their
    // sample counts stay equal.
    return supportsMultisampleFramebuffer && surface->msaaSamples > 1;
}

// API 1 or 2 is the 2.0 device's, anything else the 3.0 device's.
bool IsGLES20API(int api)
{
    return api <= 2;
}

// The device must not go on naming or drawing into a 3.0 wrapper that goes: its back-buffer
// handles move to the replacement (or none), and a current framebuffer that holds the wrapper
// gives way to the back buffer before the cache frees it (the device would read the freed
// framebuffer otherwise).
void MoveDeviceOffSurface(RenderSurfaceHandle going, RenderSurfaceHandle replacement)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !going.object)
        return;
    // The depth target and four colour targets are looked at; one match is enough to make the
    // device rebind its targets at the end.
    bool active = device->GetActiveRenderDepthSurface().object == going.object;
    for (int i = 0; i < 4; ++i)
        active = active || device->GetActiveRenderColorSurface(i).object == going.object;
    if (device->GetBackBufferColorSurface().object == going.object)
        device->SetBackBufferColorSurface(replacement);
    if (device->GetBackBufferDepthSurface().object == going.object)
        device->SetBackBufferDepthSurface(replacement);
    if (!active)
        return;
    // Read only after the handles above were exchanged, so the targets set here are the
    // replacement and not the wrapper that is about to be freed.
    RenderSurfaceHandle backColor = device->GetBackBufferColorSurface();
    device->SetRenderTargets(1, &backColor, device->GetBackBufferDepthSurface(), 0, -1);
}

// The 3.0 device wraps again as a new object with the old one's texture identity: the old one
// is freed here, or every re-creation would leave one behind.
RenderSurfaceHandle ReplaceExternalSurfaceGLES30(RenderSurfaceHandle existing, RenderSurfaceHandle made,
                                                 uint32_t texture)
{
    // A first creation, or a wrapper that was reused in place, leaves nothing to free; going on in
    // the second case would destroy the very surface being returned.
    if (!existing.object || existing.object == made.object)
        return made;
    // The device lets go before the wrapper is destroyed; the other order would leave it holding a
    // freed object.
    MoveDeviceOffSurface(existing, made);
    DestroyExternalSurfaceGLES30(existing);
    // The old wrapper took the identity they share with it.
    if (made.object)
        InsertTextureIDMap(made.object->textureID, intptr_t(texture));
    return made;
}

void DestroyEngineSurface(int api, RenderSurfaceHandle& surface)
{
    if (!surface.object)
        return;
    // The two devices keep their surfaces differently: a 2.0 surface is a record that is simply
    // freed, while a 3.0 wrapper has to be taken out of the device first.
    if (IsGLES20API(api))
        FreeSurfaceRecord(surface);
    else
    {
        MoveDeviceOffSurface(surface, RenderSurfaceHandle());
        DestroyExternalSurfaceGLES30(surface);
    }
    // The caller's handle is cleared through the reference, so destroying it a second time returns
    // at the top.
    surface.object = nullptr;
}

// Draws the target texture over the bound framebuffer: the copy of the screen blit, with the
// device's shadowed GL state invalidated afterwards.
void DrawTextureOverViewport(uint32_t texture)
{
    // GL programs belong to a sharegroup: one program per sharegroup, made on first use there.
    struct BlitProgram
    {
        GLuint program;
        GLint sampler;
    };
    static std::map<const void*, BlitProgram> s_Programs;
    Platform::GLContext* current = Platform::GLContext::GetCurrentContext();
    const void* sharegroup = current ? current->GetSharegroup() : nullptr;
    // A sharegroup seen for the first time gets a zeroed entry, and program 0 is what marks it as
    // not built yet.
    BlitProgram& blit = s_Programs[sharegroup];
    // The key is only an address, and a new sharegroup may get the address of one that is gone. A
    // kept name that is no program here is forgotten and built again.
    if (blit.program && !glIsProgram(blit.program))
        blit.program = 0;
    if (!blit.program)
    {
        // Maps clip space to texture space: corner (-1, -1) reads texel coordinate (0, 0) and
        // corner (1, 1) reads (1, 1).
        const char* vertexSource = "attribute vec2 p;\nvarying vec2 uv;\n"
                                   "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n";
        const char* fragmentSource = "precision mediump float;\nvarying vec2 uv;\nuniform sampler2D t;\n"
                                     "void main() { gl_FragColor = texture2D(t, uv); }\n";
        GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
        glShaderSource(vertex, 1, &vertexSource, nullptr);
        glCompileShader(vertex);
        GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(fragment, 1, &fragmentSource, nullptr);
        glCompileShader(fragment);
        blit.program = glCreateProgram();
        glAttachShader(blit.program, vertex);
        glAttachShader(blit.program, fragment);
        // A location binding takes effect at the next link, so it has to come before
        // glLinkProgram. The drawing below relies on the position being attribute 0.
        glBindAttribLocation(blit.program, 0, "p");
        glLinkProgram(blit.program);
        // Shaders that are still attached are only marked for deletion and go when the program
        // goes, so the linked program keeps working.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = GL_FALSE;
        glGetProgramiv(blit.program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            ErrorString("The target blit program does not link");
            glDeleteProgram(blit.program);
            // Back to 0, so the next call builds the program again; this call returns without
            // drawing or touching the other GL state.
            blit.program = 0;
            return;
        }
        blit.sampler = glGetUniformLocation(blit.program, "t");
        CheckGLESError("Classes/Vantu/GlesHelper", __LINE__);
    }
    // Triangle strip order: bottom left, bottom right, top left, top right. The two triangles
    // cover the whole viewport.
    static const float kCorners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // The engine may have left any of these on; blending, culling, scissoring, depth testing or a
    // colour mask could each alter or drop pixels of the copy.
    GLESHELPER_CHK(glDisable(GL_BLEND));
    GLESHELPER_CHK(glDisable(GL_CULL_FACE));
    GLESHELPER_CHK(glDisable(GL_SCISSOR_TEST));
    GLESHELPER_CHK(glDisable(GL_DEPTH_TEST));
    GLESHELPER_CHK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    GLESHELPER_CHK(glUseProgram(blit.program));
    GLESHELPER_CHK(glActiveTexture(GL_TEXTURE0));
    GLESHELPER_CHK(glBindTexture(GL_TEXTURE_2D, texture));
    GLESHELPER_CHK(glUniform1i(blit.sampler, 0));
    // The corners are read from client memory. With a buffer still bound, GL would take the
    // kCorners pointer as an offset into that buffer.
    GLESHELPER_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    GLESHELPER_CHK(glEnableVertexAttribArray(0));
    GLESHELPER_CHK(glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners));
    GLESHELPER_CHK(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
    GLESHELPER_CHK(glDisableVertexAttribArray(0));
    GLESHELPER_CHK(glBindTexture(GL_TEXTURE_2D, 0));
    GLESHELPER_CHK(glUseProgram(0));
    // The state changed above is not put back. Without the invalidation the device would skip
    // setting state it believes is still in place.
    if (GfxDevice* device = GetGfxDevice())
        device->InvalidateState();
}
} // namespace

void SetForcedGLESAPI(int api)
{
    // Only 2 and 3 force an API; any other value, 1 for example, lifts the forcing.
    g_ForcedAPI = api == 2 || api == 3 ? api : 0;
}

int GetForcedGLESAPI()
{
    return g_ForcedAPI;
}

ScopedCurrentContext::ScopedCurrentContext(Platform::GLContext* context)
    : m_Previous(Platform::GLContext::GetCurrentContext()), m_Context(context)
{
    // A null context, or one that is already current, causes no switch, and the code in the scope
    // then runs with whatever was current before.
    if (m_Context && m_Context != m_Previous)
        Platform::GLContext::SetCurrentContext(m_Context);
}

ScopedCurrentContext::~ScopedCurrentContext()
{
    // The same test as in the constructor, so only a switch that was made is undone. If nothing
    // was current before, nothing is current afterwards.
    if (m_Context && m_Context != m_Previous)
        Platform::GLContext::SetCurrentContext(m_Previous);
}

bool IsGLESAPIAllowed(int api)
{
    // Forcing outranks the settings and also shuts out the other API: with 3 forced, 2 is refused
    // and CreateGLESContext has nothing to fall back on.
    if (g_ForcedAPI)
        return api == g_ForcedAPI;
    if (api == 2)
        return true;
    if (api != 3)
        return false;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Missing settings count as target 1, which permits API 2 only. A target of -1, or of 2 and
    // above, also permits API 3.
    const int target = settings ? settings->GetTargetGlesGraphics() : 1;
    return target == -1 || target > 1;
}

Platform::GLContext* CreateGLESContext(Platform::GLContext* share)
{
    // A sharing context takes the API of the one it shares with; the settings and the forced API
    // are not asked, since they were applied when the first context was made.
    if (share)
        return Platform::GLContext::Create(share->GetAPI(), share);
    // API 3 is tried first, and a failed creation falls through to API 2 if that is allowed. The
    // result is null when both ways are closed, so callers have to test it.
    extern bool ios70OrLater;
    if (ios70OrLater && IsGLESAPIAllowed(3))
        if (Platform::GLContext* context = Platform::GLContext::Create(3))
            return context;
    if (IsGLESAPIAllowed(2))
        return Platform::GLContext::Create(2);
    return nullptr;
}

bool HasGLExtension(const char* name)
{
    return QueryGLExtension(name);
}

// Reads the extensions of the current context, so the context the flags are meant for must be
// current when this is called.
void InitGLESExtensionFlags(int api)
{
    // The extension string kept from an earlier context may be gone with that context.
    ResetGLExtensionCache();
    if (api >= 3)
    {
        // All three features are part of core OpenGL ES 3.0, so no extension name has to be found.
        supportsDiscardFramebuffer = supportsMultisampleFramebuffer = supportsPackedDepthStencil = true;
        return;
    }
    supportsDiscardFramebuffer = HasGLExtension("GL_EXT_discard_framebuffer");
    supportsMultisampleFramebuffer = HasGLExtension("GL_APPLE_framebuffer_multisample");
    supportsPackedDepthStencil = HasGLExtension("GL_OES_packed_depth_stencil");
}

void CreateSystemBuffers(VantuRenderingSurface* surface)
{
    // Lets the function serve for re-creation without leaving old GL names behind. It can also
    // delete the depth buffer, when that belongs to the system framebuffer, so CreateDepthBuffer
    // has to run again afterwards.
    DestroySystemBuffers(surface);
    ScopedCurrentContext guard(surface->context);
    if (surface->layer)
    {
        surface->layer->SetOpaque(true);
        // The layer's colour format is chosen before the renderbuffer takes its storage from the
        // layer further down.
        surface->layer->SetDrawableProperties(false, surface->use32bitColor ? Platform::kGLColorFormatRGBA8
                                                                             : Platform::kGLColorFormatRGB565);
    }
    // Kept for the multisample colour buffer as well: CreateTargetBuffers allocates with this
    // format, because a resolve needs matching formats on both sides. That is one reason the
    // system buffers come first.
    surface->colorFormat = surface->use32bitColor ? GL_RGBA8_OES : GL_RGB565;
    GLESHELPER_CHK(glGenRenderbuffers(1, &surface->systemColorRB));
    GLESHELPER_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
    // A failure is only printed and the framebuffer is still made. IsSystemFramebufferComplete is
    // where a buffer without storage shows up later.
    if (!surface->context || !surface->context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, surface->layer))
        PrintConsole("The display's colour buffer has no storage: its layer has no size\n");
    CheckGLESError("Classes/Vantu/GlesHelper", __LINE__);
    GLESHELPER_CHK(glGenFramebuffers(1, &surface->systemFB));
    GLESHELPER_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
    GLESHELPER_CHK(
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->systemColorRB));
}

void DestroySystemBuffers(VantuRenderingSurface* surface)
{
    ScopedCurrentContext guard(surface->context);
    GLESHELPER_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    GLESHELPER_CHK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    if (surface->systemColorRB)
    {
        GLESHELPER_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
        // A null layer detaches the drawable's storage. The call acts on the bound renderbuffer,
        // hence the bind before it and the unbind before the name is deleted.
        if (surface->context)
            surface->context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
        GLESHELPER_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
        GLESHELPER_CHK(glDeleteRenderbuffers(1, &surface->systemColorRB));
        surface->systemColorRB = 0;
    }
    // Without a target or a multisample framebuffer the depth buffer belongs to this one.
    if (surface->depthRB && !surface->targetFB && !surface->msaaFB)
    {
        // The condition depends on the order of teardown: if DestroyTargetBuffers has already
        // zeroed the other two framebuffer names, this deletes a depth buffer that used to belong
        // to one of them.
        GLESHELPER_CHK(glDeleteRenderbuffers(1, &surface->depthRB));
        surface->depthRB = 0;
    }
    if (surface->systemFB)
    {
        GLESHELPER_CHK(glDeleteFramebuffers(1, &surface->systemFB));
        surface->systemFB = 0;
    }
}

void CreateTargetBuffers(VantuRenderingSurface* surface)
{
    DestroyTargetBuffers(surface);
    ScopedCurrentContext guard(surface->context);
    // A separate colour target is needed only when the rendering size differs from the screen's or
    // the texture cache is wanted. For a 2048x1536 screen, a 1024x768 target gets a texture, while
    // a 2048x1536 target without the cache is drawn straight into the system buffer and targetFB
    // stays 0.
    if (surface->systemW != surface->targetW || surface->systemH != surface->targetH || surface->useCVTextureCache)
    {
        if (surface->useCVTextureCache)
        {
            surface->cvTextureCache = CreateCVTextureCache();
            if (surface->cvTextureCache)
            {
                surface->cvTextureCacheTexture = CreateCVTextureAndPixelBuffer(
                    surface->cvTextureCache, surface->targetW, surface->targetH, &surface->cvPixelBuffer);
                surface->targetColorRT = GetCVTextureName(surface->cvTextureCacheTexture);
            }
        }
        // Tests the cache itself and not the request for one, so a cache that could not be created
        // falls back to an ordinary texture.
        if (!surface->cvTextureCache)
            GLESHELPER_CHK(glGenTextures(1, &surface->targetColorRT));
        // Linear filtering smooths the scaling to the screen size. Clamping, and a minifying
        // filter without mipmaps, are also what OpenGL ES 2.0 requires of a texture whose sides
        // are not powers of two; otherwise it would sample as black.
        GLESHELPER_CHK(glBindTexture(GL_TEXTURE_2D, surface->targetColorRT));
        GLESHELPER_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLESHELPER_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLESHELPER_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLESHELPER_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        if (!surface->cvTextureCache)
        {
            // Without 32-bit colour a pixel takes two bytes, as RGB 5-6-5. The same constant
            // serves as internal and pixel format, which OpenGL ES 2.0 demands. A cache texture
            // skips this step because its storage comes from the pixel buffer.
            const GLenum format = surface->use32bitColor ? GL_RGBA : GL_RGB;
            const GLenum type = surface->use32bitColor ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5;
            GLESHELPER_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(surface->targetW),
                                        GLsizei(surface->targetH), 0, format, type, nullptr));
        }
        GLESHELPER_CHK(glGenFramebuffers(1, &surface->targetFB));
        GLESHELPER_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB));
        GLESHELPER_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                              surface->targetColorRT, 0));
        GLESHELPER_CHK(glBindTexture(GL_TEXTURE_2D, 0));
    }
    // Independent of the block above: the multisample buffer can sit in front of a target texture
    // or directly in front of the system buffer. It has the target's size, which equals the system
    // size when there is no texture.
    if (Multisampled(surface))
    {
        GLESHELPER_CHK(glGenRenderbuffers(1, &surface->msaaColorRB));
        GLESHELPER_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRB));
        GLESHELPER_CHK(glGenFramebuffers(1, &surface->msaaFB));
        GLESHELPER_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFB));
        StorageMultisample(ContextAPI(surface), surface->msaaSamples, surface->colorFormat,
                           GLsizei(surface->targetW), GLsizei(surface->targetH));
        GLESHELPER_CHK(
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->msaaColorRB));
    }
}

void DestroyTargetBuffers(VantuRenderingSurface* surface)
{
    ScopedCurrentContext guard(surface->context);
    // A cache texture's name goes with the texture.
    if (surface->targetColorRT && !surface->cvTextureCache)
        GLESHELPER_CHK(glDeleteTextures(1, &surface->targetColorRT));
    surface->targetColorRT = 0;
    // The cache objects go only now because the test above still needs the cache pointer to tell
    // who owns the texture name.
    ReleaseCVObject(surface->cvTextureCacheTexture);
    ReleaseCVObject(surface->cvPixelBuffer);
    ReleaseCVObject(surface->cvTextureCache);
    surface->cvTextureCacheTexture = surface->cvPixelBuffer = surface->cvTextureCache = nullptr;
    if (surface->targetFB)
    {
        GLESHELPER_CHK(glDeleteFramebuffers(1, &surface->targetFB));
        surface->targetFB = 0;
    }
    if (surface->msaaColorRB)
    {
        GLESHELPER_CHK(glDeleteRenderbuffers(1, &surface->msaaColorRB));
        surface->msaaColorRB = 0;
    }
    if (surface->msaaFB)
    {
        GLESHELPER_CHK(glDeleteFramebuffers(1, &surface->msaaFB));
        surface->msaaFB = 0;
    }
}

uint32_t GetRenderingFramebuffer(const VantuRenderingSurface& surface)
{
    // The framebuffer the scene is drawn into, which is the first stage that exists. With 4
    // samples and a scaled target all three exist and the multisample one is returned; the others
    // are filled when the frame is presented.
    return surface.msaaFB ? surface.msaaFB : surface.targetFB ? surface.targetFB : surface.systemFB;
}

void CreateDepthBuffer(VantuRenderingSurface* surface)
{
    DestroyDepthBuffer(surface);
    ScopedCurrentContext guard(surface->context);
    // Stencil comes only with the packed format. With use24bitDepth and packed support this is 24
    // bits plus 8 of stencil, without the support plain 24 bits, and otherwise 16 bits.
    surface->depthFormat = surface->use24bitDepth && supportsPackedDepthStencil ? GL_DEPTH24_STENCIL8_OES
                           : surface->use24bitDepth                             ? GL_DEPTH_COMPONENT24_OES
                                                                                : GL_DEPTH_COMPONENT16;
    GLESHELPER_CHK(glGenRenderbuffers(1, &surface->depthRB));
    GLESHELPER_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRB));
    // Size and sample count have to follow the colour buffer it is attached next to; a different
    // sample count would make the framebuffer incomplete.
    if (Multisampled(surface))
        StorageMultisample(ContextAPI(surface), surface->msaaSamples, surface->depthFormat,
                           GLsizei(surface->targetW), GLsizei(surface->targetH));
    else
        GLESHELPER_CHK(glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, GLsizei(surface->targetW),
                                             GLsizei(surface->targetH)));
    // Picks the framebuffer from the names present now, so the system and target buffers must
    // already exist when this function is called.
    GLESHELPER_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GetRenderingFramebuffer(*surface)));
    GLESHELPER_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB));
    // The same renderbuffer serves both attachment points, because the packed format holds depth
    // and stencil together.
    if (supportsPackedDepthStencil && surface->use24bitDepth)
        GLESHELPER_CHK(
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB));
}

void DestroyDepthBuffer(VantuRenderingSurface* surface)
{
    if (!surface->depthRB)
        return;
    ScopedCurrentContext guard(surface->context);
    GLESHELPER_CHK(glDeleteRenderbuffers(1, &surface->depthRB));
    surface->depthRB = 0;
}

void CreateEngineBuffers(VantuRenderingSurface* surface)
{
    // Makes no context switch of its own, unlike DestroyEngineBuffers, so the caller decides which
    // context is current.
    const int api = ContextAPI(surface);
    // Starts from drawing straight into the system buffer and is overridden in the same order as
    // GetRenderingFramebuffer. The colour surface is given either a texture or a renderbuffer,
    // with 0 for the other.
    uint32_t framebuffer = surface->systemFB, texture = 0, renderbuffer = surface->systemColorRB;
    if (surface->msaaFB)
        framebuffer = surface->msaaFB, renderbuffer = surface->msaaColorRB;
    else if (surface->targetFB)
        framebuffer = surface->targetFB, texture = surface->targetColorRT, renderbuffer = 0;
    const int w = int(surface->targetW), h = int(surface->targetH);
    surface->vantuColorBuffer = CreateEngineColorSurface(api, surface->vantuColorBuffer, texture, renderbuffer, w, h,
                                                         surface->use32bitColor, surface->msaaSamples, true);
    surface->vantuDepthBuffer = CreateEngineDepthSurface(api, surface->vantuDepthBuffer, 0, surface->depthRB, w, h,
                                                         surface->use24bitDepth, surface->msaaSamples, true);
    BindEngineSurfacesToFramebuffer(api, surface->vantuColorBuffer, surface->vantuDepthBuffer, framebuffer);
    // A second pair is needed only when the scene is drawn somewhere other than the system buffer.
    // It has the system size and a single sample, whatever the rendering pair uses.
    if (surface->msaaFB || surface->targetFB)
    {
        const int sw = int(surface->systemW), sh = int(surface->systemH);
        surface->systemColorBuffer = CreateEngineColorSurface(api, surface->systemColorBuffer, 0, surface->systemColorRB,
                                                              sw, sh, surface->use32bitColor, 1, true);
        // No GL depth buffer stands behind this surface, as both names are 0, but it has to exist:
        // SetBackBufferSurfaces ignores a pair with one half missing.
        surface->systemDepthBuffer =
            CreateEngineDepthSurface(api, surface->systemDepthBuffer, 0, 0, sw, sh, surface->use24bitDepth, 1, true);
        BindEngineSurfacesToFramebuffer(api, surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFB);
    }
    else
    {
        // The system surfaces are no longer needed: destroyed now rather than left behind.
        DestroyEngineColorSurface(api, surface->systemColorBuffer);
        DestroyEngineDepthSurface(api, surface->systemDepthBuffer);
    }
}

void DestroyEngineBuffers(VantuRenderingSurface* surface)
{
    ScopedCurrentContext guard(surface->context);
    // The API comes from the surface's context, so this has to run before the context is dropped;
    // without one, 3.0 wrappers would be treated as 2.0 records.
    const int api = ContextAPI(surface);
    DestroyEngineColorSurface(api, surface->vantuColorBuffer);
    DestroyEngineColorSurface(api, surface->systemColorBuffer);
    DestroyEngineDepthSurface(api, surface->vantuDepthBuffer);
    DestroyEngineDepthSurface(api, surface->systemDepthBuffer);
}

void SetEngineBuffersAsBackBuffer(VantuRenderingSurface* surface)
{
    ScopedCurrentContext guard(surface->context);
    // Hands over the pair the scene is drawn into. PreparePresentRenderingSurface switches the
    // back buffer to the system pair when there is a target texture, and this call switches it
    // back for the next frame.
    SetBackBufferSurfaces(ContextAPI(surface), surface->vantuColorBuffer, surface->vantuDepthBuffer);
}

bool IsSystemFramebufferComplete(VantuRenderingSurface* surface)
{
    // A surface that has not been set up yet gives false without a message; only a real status
    // failure is printed. After the check the system framebuffer stays bound.
    if (!surface->context || !surface->systemFB)
        return false;
    ScopedCurrentContext guard(surface->context);
    GLESHELPER_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    CheckGLESError("Classes/Vantu/GlesHelper", __LINE__);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    PrintConsole("The display's framebuffer is incomplete (status 0x%04X): the frame is skipped\n", status);
    return false;
}

void PreparePresentRenderingSurface(VantuRenderingSurface* surface, Platform::GLContext* mainContext)
{
    const int api = ContextAPI(surface);
    {
        // The block ends before the delegate is notified, so the delegate runs with the caller's
        // context current again.
        ScopedCurrentContext guard(surface->context);
        if (Multisampled(surface) && surface->msaaFB)
        {
            // The resolve goes to the next stage, which is the target texture if there is one and
            // the system buffer if not.
            const GLuint resolveInto = surface->targetFB ? surface->targetFB : surface->systemFB;
            const GLenum readTarget = api >= 3 ? GL_READ_FRAMEBUFFER : GL_READ_FRAMEBUFFER_APPLE;
            GLESHELPER_CHK(glBindFramebuffer(readTarget, surface->msaaFB));
            GLESHELPER_CHK(glBindFramebuffer(api >= 3 ? GL_DRAW_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER_APPLE, resolveInto));
            // Depth and stencil of the multisampled buffer are not needed past this point: dropping them
            // before the resolve spares the device writing them back.
            const GLenum depthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            Discard(api, readTarget, 2, depthStencil);
            // Both rectangles are the same because a multisample blit cannot scale; scaling is
            // left to the target blit below. On API 2 the extension's resolve takes no rectangle
            // and works on the read and draw framebuffers bound above.
            if (api >= 3)
                GLESHELPER_CHK(glBlitFramebuffer(0, 0, GLint(surface->targetW), GLint(surface->targetH), 0, 0,
                                                 GLint(surface->targetW), GLint(surface->targetH),
                                                 GL_COLOR_BUFFER_BIT, GL_NEAREST));
            else if (ResolveAPPLE())
                GLESHELPER_CHK(ResolveAPPLE()());
        }
        // Taken after the resolve, since a multisampled framebuffer cannot be read back directly,
        // and before the scaling, so the picture has the rendering size and not the screen's.
        if (surface->allowScreenshot && IsScreenshotRequested())
        {
            GLESHELPER_CHK(
                glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB ? surface->targetFB : surface->systemFB));
            CaptureRequestedScreenshot();
        }
    }
    NotifyRenderDelegate(kSelectorOnFrameResolved);
    if (surface->targetColorRT)
    {
        // The engine's device draws this copy, so it runs in the main context. If the surface has
        // another context, the two must share objects for the target texture to be visible here.
        ScopedCurrentContext guard(mainContext);
        if (!surface->systemColorBuffer.IsValid() || !surface->systemDepthBuffer.IsValid())
        {
            // A programming error: CreateEngineBuffers always makes them with a target.
            ReportLogMessage("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0", 0,
                             "PreparePresentRenderingSurface", __LINE__, LogModeAssert, 0, 0);
            std::abort();
        }
        // From here the device's back buffer is the system pair, and it stays so after the blit.
        SetBackBufferSurfaces(api, surface->systemColorBuffer, surface->systemDepthBuffer);
        BlitTargetToSystemBuffer(surface->targetColorRT, surface->targetW, surface->targetH, surface->systemW,
                                 surface->systemH);
    }
    if (supportsDiscardFramebuffer)
    {
        // What these buffers hold has been copied onward by now, so their contents may be dropped
        // instead of being written back to memory.
        ScopedCurrentContext guard(surface->context);
        const GLenum all[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        // The multisample framebuffer is bound for reading again: the screenshot and the target
        // blit may have bound another one in between.
        if (surface->msaaFB)
        {
            GLESHELPER_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFB));
            Discard(api, GL_FRAMEBUFFER, 3, all);
        }
        if (surface->targetFB)
        {
            GLESHELPER_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB));
            Discard(api, GL_FRAMEBUFFER, 3, all);
        }
        GLESHELPER_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
        // Starts at the second entry and so names depth and stencil only: the system colour is the
        // picture about to be presented and has to survive.
        Discard(api, GL_FRAMEBUFFER, 2, all + 1);
    }
}

RenderSurfaceHandle CreateEngineColorSurface(int api, RenderSurfaceHandle existing, uint32_t texture,
                                             uint32_t renderbuffer, int width, int height, bool is32bit,
                                             int samples, bool backBuffer)
{
    // The old handle goes in twice: the creation can carry over its texture identity, and the
    // replacement step then frees it if a new object came back.
    if (!IsGLES20API(api))
        return ReplaceExternalSurfaceGLES30(existing,
                                            CreateExternalColorSurfaceGLES30(existing, texture, renderbuffer, width,
                                                                             height, is32bit, samples, backBuffer),
                                            texture);
    // No device, no surface: the displays' surfaces are made once the device exists, and a
    // missing one is not called.
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return RenderSurfaceHandle();
    return WrapBackBufferColorSurface(*device, existing, texture, renderbuffer, width, height, is32bit, samples,
                                      backBuffer);
}

RenderSurfaceHandle CreateEngineDepthSurface(int api, RenderSurfaceHandle existing, uint32_t texture,
                                             uint32_t renderbuffer, int width, int height, bool is24bit,
                                             int samples, bool backBuffer)
{
    if (!IsGLES20API(api))
        return ReplaceExternalSurfaceGLES30(existing,
                                            CreateExternalDepthSurfaceGLES30(existing, texture, renderbuffer, width,
                                                                             height, is24bit, samples, backBuffer),
                                            texture);
    // No device, no surface: the displays' surfaces are made once the device exists, and a
    // missing one is not called.
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return RenderSurfaceHandle();
    return WrapBackBufferDepthSurface(*device, existing, texture, renderbuffer, width, height, is24bit, samples,
                                      backBuffer);
}

void DestroyEngineColorSurface(int api, RenderSurfaceHandle& surface)
{
    DestroyEngineSurface(api, surface);
}

void DestroyEngineDepthSurface(int api, RenderSurfaceHandle& surface)
{
    DestroyEngineSurface(api, surface);
}

void BindEngineSurfacesToFramebuffer(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth,
                                     uint32_t framebuffer)
{
    if (IsGLES20API(api))
        RegisterFramebufferForSurfaces(color, depth, framebuffer);
    else
        CreateExternalFramebufferGLES30(color, depth, framebuffer);
}

void SetBackBufferSurfaces(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    // A display without engine surfaces (no context yet) has nothing to hand over: the device
    // keeps its back buffer rather than be handed a null pair.
    if (!color.object || !depth.object)
        return;
    if (IsGLES20API(api))
    {
        // Calls the overload with two arguments, which serves the 2.0 device; this is not a
        // recursion.
        SetBackBufferSurfaces(color, depth);
        return;
    }
    // A missing device skips only the calls on it; the default framebuffer is registered either
    // way.
    GfxDevice* device = GetGfxDevice();
    if (device)
    {
        device->SetBackBufferColorSurface(color);
        device->SetBackBufferDepthSurface(depth);
    }
    // Registers the pair's framebuffer as the default one and binds it.
    SetDefaultFramebufferGLES30(color, depth);
    // A target the device still holds as current gives way (the 2.0 device's back buffer
    // becomes its current target likewise): the device would otherwise skip its next bind of that
    // target, and the drawing meant for it would land on the screen.
    if (device)
        device->SetRenderTargets(1, &color, depth, 0, -1);
}

void BlitTargetToSystemBuffer(uint32_t texture, uint32_t targetW, uint32_t targetH, uint32_t systemW,
                              uint32_t systemH)
{
    GfxDevice* device = GetGfxDevice();
    ScreenManagerIPhone* screen = GetScreenManager();
    LowerResBlitTexture* blit = screen ? screen->GetLowerResBlitTexture() : nullptr;
    // The screen's blit texture: one texture object for the process, naming the target.
    static TextureID s_BlitTexture = 0;
    // An identity of 0 means the screen's blit texture is absent or not created yet, and the
    // process-wide one below stands in.
    TextureID blitID = blit ? blit->GetTextureID() : 0;
    if (!blitID)
    {
        // Chosen once and kept, so the value used without a device also stays in use after a
        // device appears.
        if (!s_BlitTexture)
            s_BlitTexture = device ? device->CreateTextureID() : 0x3FFFFFFFu;
        blitID = s_BlitTexture;
    }
    // Repeated on each call because re-creating the surface can give the target another GL name
    // while the identity stays the same.
    InsertTextureIDMap(blitID, intptr_t(texture));
    if (blit)
        blit->SetSize(int(targetW), int(targetH));

    CameraManager* cameras = GetCameraManagerPtr();
    // The cameras' window normally has the rendering size. It is set to the system size for the
    // copy and put back at the end, so later frames do not render at the wrong size.
    const Rectf savedWindow = cameras ? cameras->GetWindowRect() : Rectf();
    if (cameras)
        cameras->SetWindowRect(Rectf(0, 0, float(systemW), float(systemH)));
    // Read from GL itself, so the caller's viewport can be restored with or without a device.
    GLint viewport[4] = {};
    GLESHELPER_CHK(glGetIntegerv(GL_VIEWPORT, viewport));
    GLESHELPER_CHK(glViewport(0, 0, GLsizei(systemW), GLsizei(systemH)));
    const float black[4] = {0, 0, 0, 0};
    bool drawn = false;
    if (device)
    {
        // Set through the device as well as directly, so that its own record of the viewport
        // agrees with GL.
        device->SetViewport(0, 0, int(systemW), int(systemH));
        device->Clear(kGfxClearColor, black, 1.0f, 0);
        // All zero: depth writes off, comparison function code 0.
        GfxDepthState off;
        off.depthWrite = 0;
        off.depthFunc = 0;
        device->SetDepthState(device->CreateDepthState(off));
        // The engine's own copy with the built-in copy material, once the content is loaded.
        if (blit && blit->GetTextureID() == blitID)
        {
            device->SetViewport(0, 0, int(systemW), int(systemH));
            drawn = BlitToBackBuffer(blit);
        }
    }
    else
    {
        GLESHELPER_CHK(glClearColor(0, 0, 0, 0));
        GLESHELPER_CHK(glClear(GL_COLOR_BUFFER_BIT));
    }
    // Before the built-in resources exist (or without a device) the target is drawn directly.
    if (!drawn)
        DrawTextureOverViewport(texture);
    // Goes back through the device when there is one, for the same reason it was set through it: a
    // direct GL call would leave the device's record at the system size.
    if (device)
        device->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    else
        GLESHELPER_CHK(glViewport(viewport[0], viewport[1], viewport[2], viewport[3]));
    if (cameras)
        cameras->SetWindowRect(savedWindow);
}
