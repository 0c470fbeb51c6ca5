#pragma once
// Render surfaces of the OpenGL ES 3.0 device: GL textures (to be sampled later), GL
// renderbuffers (multisampled targets and targets without a texture) and placeholders without
// storage. Each distinct combination of surfaces becomes one framebuffer object, checked for
// completeness and cached until one of its surfaces is destroyed. Plain functions: the device
// calls them from its render-surface operations.
#include <cstdint>
#include <map>
#include <tuple>

#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDevice;

enum RenderSurfaceKindGLES30
{
    kSurfaceTexture2D = 0,
    kSurfaceTextureCube = 1,
    kSurfaceRenderbuffer = 2,
    kSurfaceRenderbufferCube = 3,
    kSurfacePlaceholder = 4,
};

constexpr uint32_t kSurfaceNoStorage = 0x40;

class RenderSurfaceGLES30 : public RenderSurfaceBase
{
  public:
    virtual ~RenderSurfaceGLES30() = default;
    virtual void AttachColor(int index, int face) = 0;
    virtual void AttachDepth(int face) = 0;

    int kind = kSurfacePlaceholder;
    GLenum format = 0;
    uint32_t pending = 0; // bit 0: discard at the next bind
    // Unique per surface: a surface made at the address of a destroyed one is a new key.
    uint32_t serial = 0;
    // False for the platform's wrappers of its display buffers: destroying the wrapper leaves
    // the GL renderbuffer or texture alone (see CreateExternalColorSurfaceGLES30).
    bool ownsGLObject = true;
};

// A placeholder without storage: attaching it does nothing.
class DummyRenderSurfaceGLES30 : public RenderSurfaceGLES30
{
  public:
    DummyRenderSurfaceGLES30(int width, int height, bool color);
    void AttachColor(int, int) override {}
    void AttachDepth(int) override {}
};

// A 2D GL texture of the surface's texture identity, rendered at level 0. Destroying it deletes
// the texture through the device.
class RenderTexture2DGLES30 : public RenderSurfaceGLES30
{
  public:
    // allocate false: wraps the texture the identity already names, with no GL call.
    RenderTexture2DGLES30(GfxDevice& owner, TextureID id, GLenum internalFormat, int width, int height, bool color,
                          bool allocate = true);
    ~RenderTexture2DGLES30() override;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;

    GfxDevice& device;
};

// The six faces of one GL cube texture. The texture belongs to the cube map, so destroying the
// surface frees only the object.
class RenderTextureCubeGLES30 : public RenderSurfaceGLES30
{
  public:
    RenderTextureCubeGLES30(GfxDevice& owner, TextureID id, GLenum internalFormat, int width, int height, bool color);
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;
};

// A GL renderbuffer under its own name, deleted with the surface.
class RenderBufferGLES30 : public RenderSurfaceGLES30
{
  public:
    // With an existing name, or as a wrapper (which takes the name as it is, 0 included: a
    // surface without GL storage), no GL call is made.
    RenderBufferGLES30(GLenum internalFormat, int width, int height, int samples, bool color, GLuint existing = 0,
                       bool wrapper = false);
    ~RenderBufferGLES30() override;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;

    GLuint name = 0;
};

// Six renderbuffers of one format, size and sample count, one per cube face.
class RenderBufferCubeGLES30 : public RenderSurfaceGLES30
{
  public:
    RenderBufferCubeGLES30(GLenum internalFormat, int width, int height, int samples, bool color);
    ~RenderBufferCubeGLES30() override;
    RenderBufferCubeGLES30(const RenderBufferCubeGLES30&) = delete;
    RenderBufferCubeGLES30& operator=(const RenderBufferCubeGLES30&) = delete;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;

    RenderBufferGLES30* faces[6] = {};
};

struct FramebufferDescGLES30
{
    int count = 0;
    RenderSurfaceGLES30* colors[4] = {nullptr, nullptr, nullptr, nullptr};
    RenderSurfaceGLES30* depth = nullptr;
    int face = -1;

    bool operator<(const FramebufferDescGLES30& other) const;
    bool Uses(const RenderSurfaceGLES30* surface) const;
};

struct FramebufferGLES30
{
    GLuint name = 0;
    FramebufferDescGLES30 desc;
    // False for a framebuffer the platform registered under its own name: leaving the cache
    // never deletes it (see CreateExternalFramebufferGLES30).
    bool ownsName = true;
};

class FramebufferCacheGLES30
{
  public:
    ~FramebufferCacheGLES30();
    // existingName -1: made, attached and checked; otherwise that name is used unchanged.
    FramebufferGLES30* GetFramebuffer(const FramebufferDescGLES30& desc, int64_t existingName = -1);
    RenderBufferGLES30* GetTempRenderBuffer(GLenum format, int width, int height);
    FramebufferGLES30* GetTempFramebuffer(GLenum colorFormat, GLenum depthFormat, int width, int height);
    void ReleaseSurface(const RenderSurfaceGLES30* surface);
    void Clear();
    void InvalidateAll();
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }

  private:
    struct Key
    {
        FramebufferDescGLES30 desc;
        uint32_t serials[5];
        bool operator<(const Key& other) const;
    };
    static Key MakeKey(const FramebufferDescGLES30& desc);
    std::map<Key, FramebufferGLES30*> m_Framebuffers;
    std::map<std::tuple<GLenum, int, int>, RenderBufferGLES30*> m_TempRenderBuffers;
};

FramebufferCacheGLES30& GetFramebufferCacheGLES30();

RenderSurfaceGLES30* CreateRenderColorSurfaceGLES30(GfxDevice& device, TextureID texture, int width, int height,
                                                    int samples, int dimension, int format, uint32_t flags);
RenderSurfaceGLES30* CreateRenderDepthSurfaceGLES30(GfxDevice& device, TextureID texture, int width, int height,
                                                    int samples, int dimension, int depthFormat, uint32_t flags);
// Drops the surface's framebuffers from the cache and destroys it; nulls the handle.
void DestroyRenderSurfaceGLES30(GfxDevice& device, RenderSurfaceHandle& surface);
// Marks the surface's contents to be discarded at the next bind.
void DiscardContentsGLES30(RenderSurfaceHandle surface);
void BindFramebufferGLES30(FramebufferGLES30& framebuffer);
void BindDefaultFramebufferGLES30();
// Copies a multisampled colour surface into a single-sampled one (a renderbuffer or a
// texture); false when either is not a colour surface of the same size.
bool ResolveColorSurfaceGLES30(RenderSurfaceGLES30* source, RenderSurfaceGLES30* destination);

// Platform entry points: the platform's display buffers as surfaces of the current device. The
// wrappers and the registered framebuffers never delete the platform's GL objects.
// A new wrapper, with the texture identity of `existing` when given (a new one from the current
// device otherwise); null without a device.
RenderSurfaceHandle CreateExternalColorSurfaceGLES30(RenderSurfaceHandle existing, GLuint texture, GLuint renderbuffer,
                                                     int width, int height, bool is32Bit, int samples,
                                                     bool isBackBuffer);
// Always GL_DEPTH24_STENCIL8, whatever the 24-bit flag; renderbuffer 0 gives a wrapper without
// GL storage.
RenderSurfaceHandle CreateExternalDepthSurfaceGLES30(RenderSurfaceHandle existing, GLuint texture, GLuint renderbuffer,
                                                     int width, int height, bool is24Bit, int samples,
                                                     bool isBackBuffer);
// Drops the surface's framebuffers from the cache and frees it (a wrapper's texture identity
// goes with it).
void DestroyExternalSurfaceGLES30(RenderSurfaceHandle surface);
FramebufferGLES30* CreateExternalFramebufferGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth,
                                                   GLuint framebuffer);
void SetDefaultFramebufferGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth);
FramebufferGLES30* GetDefaultFramebufferGLES30();

GLenum GetGLInternalFormatForRenderTextureFormat(int format);
// Depth format (1 16-bit, 2 24-bit) of a shadow-map texture, and of any other depth target
// (0 stencil only).
GLenum GetShadowMapDepthFormatGLES30(int depthFormat);
GLenum GetDepthStencilFormatGLES30(int depthFormat);
void GetFormatAndTypeForInternalFormat(GLenum internalFormat, GLenum& format, GLenum& type);
GLenum GetBackBufferColorFormatGLES30();
