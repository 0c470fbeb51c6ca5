/*
 * Declares the device as a thin layer: many overrides forward in one line to m_Common, which works
 * on the same m_State that the getters here read. Work tied to surfaces, uploads, vertex buffers
 * and immediate draws is defined out of line. Calls this device has no use for get an empty body,
 * or a constant answer such as false or null, so callers need no special case. The usual order is
 * to set targets, states, matrices and textures, then call PrepareDrawState, then draw.
 */
#pragma once
// The OpenGL ES 2.0 device. It keeps a shadow copy of every GL state it touches and calls GL
// only when a value changes; render states are immutable objects made once per description
// and compared by pointer; setters record and PrepareDrawState applies, right before each draw.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/GLES20/DeviceCommonGLES.h"
#include "Runtime/GfxDevice/GLES20/DeviceStateGLES20.h"

// The vertex-buffer code's buffers; CreateVBO reports an error and answers null until installed.
typedef VBO* (*GLES2VBOFactory)(GfxDevice& device);
// Takes effect for later CreateVBO calls on any device of this class; buffers that already exist
// are not changed.
void SetGLES2VBOFactory(GLES2VBOFactory factory);

// Owns both the shadow state and the helper that works on it. Code that changes GL state behind
// its back has to be followed by InvalidateState, or later setters may skip calls that are needed.
class GfxDeviceGLES20 : public GfxThreadableDevice
{
  public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void InvalidateState() override;
    void BeginPluginEvent() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    // Does nothing, in keeping with GetProjectionMatrix and GetDeviceProjectionMatrix, which
    // return the same matrix.
    void SetInvertProjectionMatrix(bool invert) override {}

    // The four create calls return const objects that the matching setters take. As setters
    // compare pointers, callers should keep and reuse the returned pointer instead of building a
    // lookalike.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
    {
        return m_Common.CreateBlendState(state);
    }
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override
    {
        return m_Common.CreateDepthState(state);
    }
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        return m_Common.CreateStencilState(state);
    }
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override
    {
        return m_Common.CreateRasterState(state);
    }
    // Defined out of line, unlike the other state setters, because it also has to pass on facts
    // about the active render target.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override { m_Common.SetRasterState(state); }
    void SetDepthState(const DeviceDepthState* state) override { m_Common.SetDepthState(state); }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        m_Common.SetStencilState(state, stencilRef);
    }
    // sRGB writing cannot be switched on this device: the request is dropped, and the getter
    // answers false even after a call with true.
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetFrontFaceFlip(bool flip) override { m_Common.SetFrontFaceFlip(flip); }
    // Ignored in the same way, so a caller cannot read back the value it set.
    void SetRenderModeFlag(bool) override {}
    bool GetRenderModeFlag() override { return false; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_Common.SetWorldMatrix(matrix); }
    void SetViewMatrix(const Matrix4x4f& matrix) override { m_Common.SetViewMatrix(matrix); }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { m_Common.SetProjectionMatrix(matrix); }
    void GetWorldViewMatrix(Matrix4x4f& out) override { m_Common.GetWorldViewMatrix(out); }
    // The matrix getters return references, not copies. A caller that needs the old value after
    // the next set call must copy it first.
    const Matrix4x4f& GetWorldMatrix() const override { return m_State.worldMatrix; }
    // Goes through m_Common, unlike the world and projection getters, which read m_State directly.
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
    // Records the rectangle for GetViewport and passes it on to GL in the same call.
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int out[4]) const override { m_Common.GetViewport(out); }
    // Also turns the scissor test on, so no separate enable call is needed; DisableScissor turns
    // it off.
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override { m_Common.DisableScissor(); }
    // Only a recorded 1 counts as enabled, the same test SetScissorRect uses before it calls
    // glEnable.
    bool IsScissorEnabled() const override { return m_State.scissorEnabled == 1; }
    void GetScissorRect(int out[4]) const override { m_Common.GetScissorRect(out); }

    TextureCombinersHandle* CreateTextureCombiners(int count, const TexEnvRecord* texEnvs) override
    {
        return m_Common.CreateTextureCombiners(count, texEnvs);
    }
    // Takes the handle by reference, so the caller's own variable is what the shared code works
    // on.
    void DeleteTextureCombiners(TextureCombinersHandle*& handle) override
    {
        m_Common.DeleteTextureCombiners(handle);
    }
    // Takes a property sheet next to the handle, whereas SetTextureCombinersThreadable is given
    // ready values and colours.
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
    // The type is ignored: in ES 2.0 one linked program holds both the vertex and the fragment
    // stage, so a single activeProgram pointer answers for either.
    bool IsShaderActive(ShaderType type) const override { return m_State.activeProgram != nullptr; }
    void DestroyGpuProgram(ShaderLabSubProgram* subProgram) override { DestroyGpuProgramGLES(subProgram); }
    void DisableLights(int firstLight) override { m_Common.DisableLights(firstLight); }
    void SetLight(int index, const GfxVertexLight& light) override { m_Common.SetLight(index, light); }
    void SetAmbient(const float color[4]) override { m_Common.SetAmbient(color); }
    void SetFog(const GfxFogParams& fog) override { m_Common.SetFog(fog); }
    void DisableFog() override { m_Common.DisableFog(); }

    // May return null, either because no factory is set or because the factory made nothing, so
    // callers must check.
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

    // There is no GPU skinning: creation returns null and the four calls below do nothing,
    // whatever they are given. Callers have to skin on another path when they get null.
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const void*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, int, TextureDimension, int,
                                                 uint32_t) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, TextureDimension, int,
                                                 uint32_t) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    // May leave the actual framebuffer binding for later; ApplyRenderTargets completes it before a
    // clear, a plugin event or a draw.
    void SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                          int mipLevel, int cubeFace) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    // Surface flags are ignored here, so setting them has no effect on later rendering.
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}

    void UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int, int, int, int, int,
                         uint32_t) override;
    void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int, int) override;
    void UploadTextureCube(TextureID, const uint8_t*, int, int, int, int, uint32_t) override;
    // Only logs an error; the texture is left as it was.
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, uint32_t) override;
    void DeleteTexture(TextureID texture) override;

    bool PresentsBeforeUpdate() const override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    // Has nothing to do, because the platform layer shows the frame.
    void PresentFrame() override;
    // These two always report a usable device, so a lost context is not noticed through them;
    // ReloadResources is the call that deals with one.
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override { return true; }
    void FinishRendering() override;

    void ImmediateVertex(float x, float y, float z) override { m_Common.ImmediateVertex(x, y, z); }
    void ImmediateNormal(float x, float y, float z) override { m_Common.ImmediateNormal(x, y, z); }
    void ImmediateColor(float r, float g, float b, float a) override { m_Common.ImmediateColor(r, g, b, a); }
    void ImmediateTexCoordAll(float x, float y, float z) override { m_Common.ImmediateTexCoordAll(x, y, z); }
    void ImmediateTexCoord(int unit, float x, float y, float z) override
    {
        m_Common.ImmediateTexCoord(unit, x, y, z);
    }
    // Opens an immediate batch. ImmediateEnd draws what m_State.immediateVertices holds by then,
    // using the mode in m_State.immediateMode, and empties the list, so each batch needs its own
    // pair of calls.
    void ImmediateBegin(GfxPrimitiveType type) override { m_Common.ImmediateBegin(type); }
    void ImmediateEnd() override;

    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    // Must run after the last state change and before the GL draw call. The argument makes no
    // difference on this device.
    void PrepareDrawState(bool fromVertexBuffer) override;
    bool IsPositionRequiredForTexGen(int unit) const override
    {
        return m_Common.IsPositionRequiredForTexGen(unit);
    }
    bool IsNormalRequiredForTexGen(int unit) const override
    {
        return m_Common.IsNormalRequiredForTexGen(unit);
    }
    // The versions without a unit put the question for the device as a whole instead of for one
    // texture unit.
    bool IsPositionRequiredForTexGen() const override { return m_Common.IsPositionRequiredForTexGen(); }
    bool IsNormalRequiredForTexGen() const override { return m_Common.IsNormalRequiredForTexGen(); }
    void ReloadResources() override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    // The value is the GL texture name widened to an integer, not an address, and must not be
    // dereferenced. Both lookups give the same answer.
    intptr_t GetNativeTexturePointer(TextureID texture) override { return LookupTextureIDMap(texture); }
    intptr_t LookupNativeTexture(TextureID texture) override { return LookupTextureIDMap(texture); }

    // Has to agree with m_IsThreadable, which the constructor sets to true.
    bool IsThreadable() const override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle* handle, const TexEnvData* texEnvData,
                                       const float (*texColors)[4]) override
    {
        m_Common.SetTextureCombinersThreadable(handle, texEnvData, texColors);
    }
    // The three arrays run in parallel, one entry per shader type: programs[i] goes with params[i]
    // and paramsBuffer[i].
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

    // Deletes every cached fixed-function program (a resource reload).
    void DeleteFixedFunctionPrograms() { m_Common.DeleteFixedFunctionPrograms(); }
    // Read-only on purpose of the shadow copy: values changed outside the setters would no longer
    // match what GL holds.
    const DeviceStateGLES20& GetDeviceState() const { return m_State; }

  private:
    // The two helper framebuffer names of read-backs, resolves and grabs, made on first use.
    void MakeHelperFramebuffers();

    // Declared before m_Common because members are built in this order and m_Common is constructed
    // with m_State. Swapping the two would hand it an object that does not exist yet.
    DeviceStateGLES20 m_State;
    DeviceCommonGLES m_Common;
};

// Runs the OpenGL ES 2.0 capability fill on the global record, then makes the device for the
// current context.
GfxDevice* CreateGLES20GfxDevice();
// Reads the bound framebuffer's depth bits into the device's depth-buffer format.
void QueryDepthBufferFormat(GfxDevice& device);
