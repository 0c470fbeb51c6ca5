#pragma once
// The OpenGL ES 3.0 device. It draws exactly as the 2.0 device does except where the 3.0 API
// differs, so it is built on that device and overrides the differences: its capability fill,
// texture targets (3D textures exist), uniform blocks for the built-in matrices of programs that
// declare them there, fixed-function shaders in the 3.0 shading language, and GPU skinning by
// transform feedback.
//
// Vertex buffers come from the 3.0 buffer classes through factory hooks. Render targets are
// framebuffer objects from the 3.0 framebuffer cache, bound at once when the targets change;
// resolves, screenshots and grabs are framebuffer blits. Textures go up with the 3.0 format table.
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"

struct GraphicsCapabilities;

class GfxDeviceGLES30;
class DataBufferGLES30;
struct FramebufferGLES30;
class RenderSurfaceGLES30;
// Where the device's vertex buffers come from: the 3.0 vertex buffers by default (null restores
// them).
typedef VBO* (*GLES3VBOFactory)(GfxDeviceGLES30& device);
typedef DynamicVBO* (*GLES3DynamicVBOFactory)(GfxDeviceGLES30& device);
void SetGLES3VBOFactory(GLES3VBOFactory factory);
void SetGLES3DynamicVBOFactory(GLES3DynamicVBOFactory factory);

class GfxDeviceGLES30 : public GfxDeviceGLES20
{
  public:
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    void InvalidateState() override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                    TextureDimension dimension, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap, int anisoLevel,
                          bool hasMipMap, int colorSpace) override;
    void SetConstantBufferInfo(int id, int size) override;
    void DeleteTexture(TextureID texture) override;
    void PrepareDrawState(bool fromVertexBuffer) override;
    void ReloadResources() override;
    int GetDefaultRTFormat() const override { return 0; }
    int GetDefaultHDRRTFormat() const override { return 2; }
    void BeginPluginEvent() override {}
    // After a plugin's own GL calls nothing cached can be trusted.
    void EndPluginEvent() override { InvalidateState(); }
    // A disabled comparison compares as GL_NEVER here (the 2.0 device sends GL_ALWAYS).
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                 int depth, TextureDimension dimension, int format,
                                                 uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dimension, int depthFormat,
                                                 uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                          int mipLevel, int cubeFace) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;

    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize,
                         int width, int height, int format, int mipCount, uint32_t options) override;
    // The colour space is ignored: the region goes up in the texture's internal format.
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size, int format,
                           int mipCount, uint32_t options) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth, int format,
                         int mipCount, uint32_t options) override;

    void BeginFrame() override;
    void EndFrame() override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;

    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* skin,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;

    ConstantBuffersGLES& GetConstantBuffers() { return m_ConstantBuffers; }

    // The framebuffer drawn into; null while the back buffer is.
    FramebufferGLES30* GetCurrentFramebuffer() const { return m_CurrentFramebuffer; }

  protected:
    // Targets are bound when they are set: nothing waits for the next draw.
    void ApplyPendingRenderTargets() override {}
    // The 2.0 device's surface records are not this device's: its clear and blend state ask its
    // own framebuffer for a colour attachment.
    bool CurrentTargetHasColor() const override { return true; }
    bool CurrentTargetIsMultisampled() const override { return false; }
    void SetBuiltinMatrixParam(const BuiltinShaderParamIndices::MatrixParamData& entry, const float* matrix,
                               int rows) override;

  private:
    ConstantBuffersGLES m_ConstantBuffers;
    // The blocks of the program applied last, for built-in matrices that live in a block.
    const GpuProgramParameters* m_BlockSource = nullptr;

    struct KeepTextureStages;
    bool IsBackBufferSurface(const RenderSurfaceHandle& surface) const;
    // The GL name of the back buffer's framebuffer: the platform's default framebuffer when one
    // is registered, else whatever was bound while the back buffer was current.
    GLuint BackBufferName() const;
    GLuint CurrentName() const;
    void BindBackBuffer();
    // Leaves the back buffer: remembers what is bound as the back buffer's framebuffer.
    void RememberBackBuffer();
    // The first colour attachment of the current framebuffer and its index; null for none.
    RenderSurfaceGLES30* CurrentColorAttachment(int& index) const;
    bool IsSourceMultisampled() const;
    void ResetReadBuffer();

    FramebufferGLES30* m_CurrentFramebuffer = nullptr;
    GLuint m_BackBufferFramebuffer = 0;
    RenderSurfaceGLES30* m_BackColor = nullptr;
    RenderSurfaceGLES30* m_BackDepth = nullptr;
    DataBufferGLES30* m_QuadIndexBuffer30 = nullptr;
};

// Fills the capability record for a 3.0 context.
void InitGLES3Caps(GraphicsCapabilities& caps);
// Runs the 3.0 capability fill, then makes the device.
GfxDevice* CreateGfxDeviceGLES30();
// The device for the current context: the 3.0 device on an OpenGL ES 3 context, the 2.0
// device otherwise.
GfxDevice* CreateGfxDeviceGLES();
