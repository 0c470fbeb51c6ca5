#pragma once
// The OpenGL ES 3.0 device, a sibling of the 2.0 device. It draws as the 2.0 device does except
// where the 3.0 API differs, sharing those operations through the common code of the two
// devices; its own are its capability fill, texture targets (3D textures exist), uniform blocks
// for the built-in matrices of programs that declare them there, fixed-function shaders in the
// 3.0 shading language, and GPU skinning by transform feedback.
//
// Vertex buffers come from the 3.0 buffer classes through factory hooks. Render targets are
// framebuffer objects from the 3.0 framebuffer cache, bound at once when the targets change;
// resolves, screenshots and grabs are framebuffer blits. Textures go up with the 3.0 format table.
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GLES20/DeviceCommonGLES.h"
#include "Runtime/GfxDevice/GLES20/DeviceStateGLES20.h"

struct GraphicsCapabilities;

class GfxDeviceGLES30;
class DataBufferGLES30;
struct FramebufferGLES30;
class RenderSurfaceGLES30;
// Where the device's vertex buffers come from: the 3.0 vertex buffers by default (null restores
// them).
typedef VBO* (*GLES3VBOFactory)(GfxDevice& device);
typedef DynamicVBO* (*GLES3DynamicVBOFactory)(GfxDevice& device);
void SetGLES3VBOFactory(GLES3VBOFactory factory);
void SetGLES3DynamicVBOFactory(GLES3DynamicVBOFactory factory);
// The platform functions the device's two int hooks forward to, with the device itself,
// installed by the platform layer (null: the hook does nothing).
typedef void (*PlatformHookGLES30)(GfxDevice& device, int value);
void SetPlatformHooksGLES30(PlatformHookGLES30 first, PlatformHookGLES30 second);

// The 3.0 device's state cache: the block the two devices share, and where this device draws.
struct DeviceStateGLES30 : DeviceStateGLES20
{
    // The device's current uniform data, a pool buffer; a state reset gives it back to the pool.
    DataBufferGLES30* currentUniformBuffer = nullptr;
    FramebufferGLES30* currentFramebuffer = nullptr; // null: the back buffer
    // What was bound while the back buffer was current, when the platform registered none.
    GLuint backBufferFramebuffer = 0;
};

class GfxDeviceGLES30 : public GfxThreadableDevice
{
  public:
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    void InvalidateState() override;
    // Targets are bound when they are set: a plugin finds its target bound already.
    void BeginPluginEvent() override {}
    // After a plugin's own GL calls nothing cached can be trusted.
    void EndPluginEvent() override { InvalidateState(); }
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool invert) override {}

    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
    {
        return m_Common.CreateBlendState(state);
    }
    // A disabled comparison compares as GL_NEVER here (the 2.0 device sends GL_ALWAYS).
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override
    {
        return m_Common.CreateRasterState(state);
    }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override { m_Common.SetRasterState(state); }
    void SetDepthState(const DeviceDepthState* state) override { m_Common.SetDepthState(state); }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        m_Common.SetStencilState(state, stencilRef);
    }
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetFrontFaceFlip(bool flip) override { m_Common.SetFrontFaceFlip(flip); }
    void SetRenderModeFlag(bool) override {}
    bool GetRenderModeFlag() override { return false; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_Common.SetWorldMatrix(matrix); }
    void SetViewMatrix(const Matrix4x4f& matrix) override { m_Common.SetViewMatrix(matrix); }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { m_Common.SetProjectionMatrix(matrix); }
    void GetWorldViewMatrix(Matrix4x4f& out) override { m_Common.GetWorldViewMatrix(out); }
    const Matrix4x4f& GetWorldMatrix() const override { return m_State.worldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_Common.GetViewMatrix(); }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_State.projectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_State.projectionMatrix; }
    void SetNormalizationAndWinding(int normalization, bool flipWinding) override
    {
        m_Common.SetNormalizationAndWinding(normalization, flipWinding);
    }
    void SetFFLighting(bool lighting, bool separateSpecular, int colorMaterialMode) override
    {
        m_Common.SetFFLighting(lighting, separateSpecular, colorMaterialMode);
    }
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override
    {
        m_Common.SetMaterial(ambient, diffuse, specular, emissive, shininess);
    }
    void SetColor(const float color[4]) override { m_Common.SetColor(color); }
    void SetViewport(int x, int y, int width, int height) override
    {
        m_Common.SetViewport(x, y, width, height);
    }
    void GetViewport(int out[4]) const override { m_Common.GetViewport(out); }
    void SetScissorRect(int x, int y, int width, int height) override
    {
        m_Common.SetScissorRect(x, y, width, height);
    }
    void DisableScissor() override { m_Common.DisableScissor(); }
    bool IsScissorEnabled() const override { return m_State.scissorEnabled == 1; }
    void GetScissorRect(int out[4]) const override { m_Common.GetScissorRect(out); }

    TextureCombinersHandle* CreateTextureCombiners(int count, const TexEnvRecord* texEnvs) override
    {
        return m_Common.CreateTextureCombiners(count, texEnvs);
    }
    void DeleteTextureCombiners(TextureCombinersHandle*& handle) override
    {
        m_Common.DeleteTextureCombiners(handle);
    }
    void SetTextureCombiners(TextureCombinersHandle* handle, const ShaderPropertySheet* properties) override
    {
        m_Common.SetTextureCombiners(handle, properties);
    }
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                    TextureDimension dimension, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap, int anisoLevel,
                          bool hasMipMap, int colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity,
                             const Matrix4x4f& matrix) override
    {
        m_Common.SetTextureTransform(unit, dimension, texGen, identity, matrix);
    }
    bool IsShaderActive(ShaderType type) const override { return m_State.activeProgram != nullptr; }
    void DestroyGpuProgram(ShaderLabSubProgram* subProgram) override { DestroyGpuProgramGLES(subProgram); }
    void SetConstantBufferInfo(int id, int size) override;
    void DisableLights(int firstLight) override { m_Common.DisableLights(firstLight); }
    void SetLight(int index, const GfxVertexLight& light) override { m_Common.SetLight(index, light); }
    void SetAmbient(const float color[4]) override { m_Common.SetAmbient(color); }
    void SetFog(const GfxFogParams& fog) override { m_Common.SetFog(fog); }
    void DisableFog() override { m_Common.DisableFog(); }

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* skin,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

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
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}

    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize,
                         int width, int height, int format, int mipCount, uint32_t options) override;
    // The colour space is ignored: the region goes up in the texture's internal format.
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size, int format,
                           int mipCount, uint32_t options) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth, int format,
                         int mipCount, uint32_t options) override;
    void DeleteTexture(TextureID texture) override;

    bool PresentsBeforeUpdate() const override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override { return true; }
    void FinishRendering() override;
    void PlatformHookA(int value) override;
    void PlatformHookB(int value) override;

    void ImmediateVertex(float x, float y, float z) override { m_Common.ImmediateVertex(x, y, z); }
    void ImmediateNormal(float x, float y, float z) override { m_Common.ImmediateNormal(x, y, z); }
    void ImmediateColor(float r, float g, float b, float a) override { m_Common.ImmediateColor(r, g, b, a); }
    void ImmediateTexCoordAll(float x, float y, float z) override { m_Common.ImmediateTexCoordAll(x, y, z); }
    void ImmediateTexCoord(int unit, float x, float y, float z) override
    {
        m_Common.ImmediateTexCoord(unit, x, y, z);
    }
    void ImmediateBegin(GfxPrimitiveType type) override { m_Common.ImmediateBegin(type); }
    void ImmediateEnd() override;

    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void PrepareDrawState(bool fromVertexBuffer) override;
    bool IsPositionRequiredForTexGen(int unit) const override
    {
        return m_Common.IsPositionRequiredForTexGen(unit);
    }
    bool IsNormalRequiredForTexGen(int unit) const override
    {
        return m_Common.IsNormalRequiredForTexGen(unit);
    }
    bool IsPositionRequiredForTexGen() const override { return m_Common.IsPositionRequiredForTexGen(); }
    bool IsNormalRequiredForTexGen() const override { return m_Common.IsNormalRequiredForTexGen(); }
    void ReloadResources() override;
    int GetDefaultRTFormat() const override { return 0; }
    int GetDefaultHDRRTFormat() const override { return 2; }
    intptr_t GetNativeTexturePointer(TextureID texture) override { return LookupTextureIDMap(texture); }
    intptr_t LookupNativeTexture(TextureID texture) override { return LookupTextureIDMap(texture); }

    bool IsThreadable() const override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle* handle, const TexEnvData* texEnvData,
                                       const float (*texColors)[4]) override
    {
        m_Common.SetTextureCombinersThreadable(handle, texEnvData, texColors);
    }
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const params[kShaderTypeCount],
                              const uint8_t* const paramsBuffer[kShaderTypeCount]) override
    {
        m_Common.SetShadersThreadable(programs, params, paramsBuffer);
    }
    int CreateShaderParameters(ShaderLabSubProgram* program, int fogMode) override
    {
        return m_Common.CreateShaderParameters(program, fogMode);
    }

    const DeviceStateGLES30& GetDeviceState() const { return m_State; }
    // The framebuffer drawn into; null while the back buffer is.
    FramebufferGLES30* GetCurrentFramebuffer() const { return m_State.currentFramebuffer; }
    // glActiveTexture only when the unit differs from the cached one.
    void SetActiveTextureUnit(int unit) { m_Common.SetActiveTextureUnit(unit); }

  private:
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
    // Whether the current target has a colour buffer: the back buffer always has one.
    bool CurrentTargetHasColor() const;
    bool IsSourceMultisampled() const;
    void ResetReadBuffer();

    DeviceStateGLES30 m_State;
    DeviceCommonGLES m_Common;
    RenderSurfaceGLES30* m_BackColor = nullptr;
    RenderSurfaceGLES30* m_BackDepth = nullptr;
    DataBufferGLES30* m_QuadIndexBuffer = nullptr; // the quad pattern's first 512 quads
};

// The device's supporting functions, over the code the two devices share.
// glUseProgram only when the program differs from the cached current program.
void UseProgramGLES30(GLuint program);
// glFrontFace: GL_CCW when exactly one of the two winding flips (the normalization state's and
// the front-face flip) is set, GL_CW otherwise.
void ApplyFrontFaceGLES30(const DeviceStateGLES30& state);
// Deletes every cached fixed-function vertex and fragment shader of the 3.0 shading language,
// destroys every cached program and empties the caches.
void ClearFixedFunctionProgramCacheGLES30();
// The state reset of InvalidateState: every cached GL value unknown, the texture units, the
// texture-coordinate generation and fixed-function inputs at their start, the front face
// applied, vertex colours on, no current program, and the vertex-array binding cache cleared
// with every attribute array disabled.
void ResetDeviceStateGLES30(DeviceStateGLES30& state);

// Fills the capability record for a 3.0 context.
void InitGLES3Caps(GraphicsCapabilities& caps);
// Runs the 3.0 capability fill, then makes the device.
GfxDevice* CreateGfxDeviceGLES30();
// The device for the current context: the 3.0 device on an OpenGL ES 3 context, the 2.0
// device otherwise.
GfxDevice* CreateGfxDeviceGLES();
