#pragma once
// The OpenGL ES objects through which one display is drawn: its context, the system colour
// renderbuffer whose storage is the display's layer and the framebuffer holding it (what is
// presented), an optional off-screen target of another size that is drawn into the system
// buffer before presentation, optional multisampling, a depth buffer, and the engine render
// surfaces that wrap them so that the graphics device renders into them as into its back buffer.
//
// Every function that issues GL calls runs with the surface's context current and leaves the
// previously current context current. Every GL call is followed by an error check that prints
// "OpenGLES error 0x%04X in %s:%i\n" and goes on. Main thread only.
#include <cstdint>

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"

namespace Platform
{
class GLContext;
class GLLayer;
} // namespace Platform

struct VantuRenderingSurface
{
    Platform::GLLayer* layer;     // not owned: the view owns it
    Platform::GLContext* context; // owned
    void* cvTextureCache;         // owned, only when the target colour is a cache texture
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    RenderSurfaceHandle vantuColorBuffer; // what the engine renders into
    RenderSurfaceHandle vantuDepthBuffer;
    RenderSurfaceHandle systemColorBuffer; // only with a target or a multisample framebuffer
    RenderSurfaceHandle systemDepthBuffer;
    uint32_t systemFB;
    uint32_t systemColorRB;
    uint32_t targetFB; // 0 when there is no target
    uint32_t targetColorRT;
    uint32_t msaaFB; // 0 without multisampling
    uint32_t msaaColorRB;
    uint32_t depthRB;
    uint32_t systemW, systemH;
    uint32_t targetW, targetH;
    uint32_t colorFormat; // 0x8058 RGBA8 or 0x8D62 RGB565
    uint32_t depthFormat; // 0x81A5, 0x81A6 or 0x88F0
    int32_t msaaSamples;
    bool use32bitColor;
    bool use24bitDepth;
    bool allowScreenshot; // the main display only
    bool useCVTextureCache;
};

// Written once, by InitGLESExtensionFlags.
extern bool supportsDiscardFramebuffer;
extern bool supportsMultisampleFramebuffer;
extern bool supportsPackedDepthStencil;

// With a context to share with: one of its API in its sharegroup, or null (no other API is
// tried). Without: API 3, then 2, each only when allowed; null when neither can be made.
Platform::GLContext* CreateGLESContext(Platform::GLContext* share);

class ScopedCurrentContext
{
  public:
    explicit ScopedCurrentContext(Platform::GLContext* context);
    ~ScopedCurrentContext();
    ScopedCurrentContext(const ScopedCurrentContext&) = delete;
    ScopedCurrentContext& operator=(const ScopedCurrentContext&) = delete;

  private:
    Platform::GLContext* m_Previous;
    Platform::GLContext* m_Context;
};

void InitGLESExtensionFlags(int api);
bool HasGLExtension(const char* name);
// API 2 always; 3 when the player setting "targetGlesGraphics" is -1 or above 1 (or forced).
bool IsGLESAPIAllowed(int api);
// The version forced from the command line (2 or 3), 0 for none.
void SetForcedGLESAPI(int api);
int GetForcedGLESAPI();

void CreateSystemBuffers(VantuRenderingSurface* surface);
void DestroySystemBuffers(VantuRenderingSurface* surface);
void CreateTargetBuffers(VantuRenderingSurface* surface);
void DestroyTargetBuffers(VantuRenderingSurface* surface);
void CreateDepthBuffer(VantuRenderingSurface* surface);
void DestroyDepthBuffer(VantuRenderingSurface* surface);
void CreateEngineBuffers(VantuRenderingSurface* surface);
void DestroyEngineBuffers(VantuRenderingSurface* surface);
void SetEngineBuffersAsBackBuffer(VantuRenderingSurface* surface);
// The framebuffer the engine draws into: the multisample one, else the target, else the system.
uint32_t GetRenderingFramebuffer(const VantuRenderingSurface& surface);
// Resolve, screenshot, drawing of the target and discards, just before the system colour
// renderbuffer is presented.
void PreparePresentRenderingSurface(VantuRenderingSurface* surface, Platform::GLContext* mainContext);
// Whether the system framebuffer is complete; false with a console line naming the status.
bool IsSystemFramebufferComplete(VantuRenderingSurface* surface);

// Engine surfaces over existing GL objects, made by the current device through its entry points
// for the platform (API 1 or 2: the 2.0 device's, otherwise the 3.0 device's). The GL objects
// stay the platform's: destroying a surface frees only the engine's object. Null without a
// device.
RenderSurfaceHandle CreateEngineColorSurface(int api, RenderSurfaceHandle existing, uint32_t texture,
                                             uint32_t renderbuffer, int width, int height, bool is32bit,
                                             int samples, bool backBuffer);
RenderSurfaceHandle CreateEngineDepthSurface(int api, RenderSurfaceHandle existing, uint32_t texture,
                                             uint32_t renderbuffer, int width, int height, bool is24bit,
                                             int samples, bool backBuffer);
void DestroyEngineColorSurface(int api, RenderSurfaceHandle& surface);
void DestroyEngineDepthSurface(int api, RenderSurfaceHandle& surface);
void BindEngineSurfacesToFramebuffer(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth,
                                     uint32_t framebuffer);
void SetBackBufferSurfaces(int api, RenderSurfaceHandle color, RenderSurfaceHandle depth);
void BlitTargetToSystemBuffer(uint32_t texture, uint32_t targetW, uint32_t targetH, uint32_t systemW,
                              uint32_t systemH);
