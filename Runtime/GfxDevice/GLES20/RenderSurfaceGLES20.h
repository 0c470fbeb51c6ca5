#pragma once
// Render surfaces of the OpenGL ES 2.0 device. A render target is a colour and a depth
// surface, each a GL texture, a renderbuffer, or the platform's own framebuffer. Framebuffer
// objects are made per distinct combination of surfaces that is bound and cached under it;
// binding waits until the next draw, clear or read-back. A combination that GL reports
// incomplete is cached and bound all the same, so GL refuses the draws meant for it.
#include <cstdint>

#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDevice;

struct RenderSurfaceGLES20 : RenderSurfaceBase
{
    GLuint renderbuffer = 0;
    int format = 0;    // colour: render-texture format; depth: 0 none, 1 16-bit, 2 24-bit with stencil
    int dimension = 2; // colour surfaces: 2 or 4 (cube)
    bool hasStencil = false;
    // Unique per record: a surface made at the address of a destroyed one never matches the
    // old one's cached framebuffers.
    uint32_t serial = 0;
};

RenderSurfaceGLES20* CreateColorSurfaceGLES20(GfxDevice& device, TextureID texture, GLuint renderbuffer, int width,
                                              int height, int dimension, uint32_t flags, int format, int samples);
RenderSurfaceGLES20* CreateDepthSurfaceGLES20(GfxDevice& device, TextureID texture, GLuint renderbuffer, int width,
                                              int height, uint32_t flags, int depthFormat, int samples);
void DestroyRenderSurfaceGLES20(GfxDevice& device, RenderSurfaceHandle& surface);
// False when the targets are already the current ones.
bool SetRenderTargetsGLES20(GfxDevice& device, int count, const RenderSurfaceHandle* colors,
                            RenderSurfaceHandle depth, int mipLevel, int cubeFace);
// Binds the current targets if they are not bound yet, with the cached viewport and scissor.
void ApplyRenderTargets(GfxDevice& device);
// Cache the device's rectangle; it reaches GL at once only while the current targets are bound,
// else when they are.
void SetViewportGLES20(int x, int y, int width, int height);
void SetScissorGLES20(int x, int y, int width, int height);
void DiscardContentsGLES20(GfxDevice& device, RenderSurfaceHandle surface);
void ResolveColorSurfaceGLES20(GfxDevice& device, RenderSurfaceHandle source, RenderSurfaceHandle destination);
// Copies width x height pixels at (x, y) of the bound target into the destination's texture.
void GrabIntoRenderTextureGLES20(GfxDevice& device, RenderSurfaceHandle destination,
                                 RenderSurfaceHandle depth, int x, int y, int width, int height);
RenderSurfaceHandle GetActiveColorSurfaceGLES20();
RenderSurfaceHandle GetActiveDepthSurfaceGLES20();
bool ActiveTargetHasColor();
bool IsActiveSurfaceMultisampled();
int GetCurrentRTFormat();
// Marks the back buffer to be cleared on its first bind and makes it current.
void BeginFrameSurfaces(bool clear);
void DiscardBackBufferDepth();
// The context's objects are gone: forgets every cached framebuffer but the back buffer's,
// without GL calls.
void ClearFramebufferCache();
// Forgets all process-wide surface state (device destruction).
void ResetRenderSurfacesGLES20();
// The framebuffer bound for the current targets (0 before the back buffer was read).
GLuint GetAppliedFramebufferGLES20();

// The platform layer's view of the back buffer. The records stand for the view's own
// framebuffer objects: the device never deletes their GL objects.
// The device's back-buffer surfaces, handed out at device construction.
void InitBackBufferSurfaces(RenderSurfaceHandle& outColor, RenderSurfaceHandle& outDepth);
// Describes a colour or depth buffer of the view (`object`: a texture name, or 0 with a
// renderbuffer), filling `surface` or a new record when it is null.
RenderSurfaceHandle WrapBackBufferColorSurface(GfxDevice& device, RenderSurfaceHandle surface, GLuint object,
                                               GLuint renderbuffer, int width, int height, bool is32bit,
                                               int samples, bool isBackBuffer);
RenderSurfaceHandle WrapBackBufferDepthSurface(GfxDevice& device, RenderSurfaceHandle surface, GLuint object,
                                               GLuint renderbuffer, int width, int height, bool withStencil,
                                               int samples, bool isBackBuffer);
// Makes the two wrapped surfaces the back buffer: drawing to the back buffer goes into their
// framebuffer from now on.
void SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth);
// Enters a framebuffer object of the view as the one for {color, depth}.
void RegisterFramebufferForSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth, GLuint framebuffer);
// Frees a wrapper record; the cache forgets every framebuffer that used it.
void FreeSurfaceRecord(RenderSurfaceHandle& surface);
