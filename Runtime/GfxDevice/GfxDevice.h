#pragma once
// The graphics device: the one object through which the whole engine draws. Cameras,
// renderers, the GUI, materials and textures call its virtual operations, reached through
// GetGfxDevice, and never the graphics API. The base class implements what does not depend on
// the API: the built-in shader parameter store, static and dynamic batching, skinning on worker
// threads, immediate shapes, the texture-ID registry, frame statistics and the projection flip.
//
// Device operations run on the main thread, which owns the rendering context; texture IDs and
// resource serials may be taken on any thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"

// A texture-combiner pass: its stages as the shader describes them. Devices derive from it.
struct TextureCombinersHandle
{
    int count = 0;
    const TexEnvRecord* texEnvs = nullptr;
};

// The skinning jobs' record and job belong to the renderers; they install these services.
struct SkinningServices
{
    // A heap copy of the record, released by `release`.
    SkinMeshInfo* (*copy)(const SkinMeshInfo& info) = nullptr;
    void (*setOutput)(SkinMeshInfo* info, void* vertices) = nullptr;
    // Releases the resources of a copy and frees it.
    void (*release)(SkinMeshInfo* info) = nullptr;
    // Releases the resources of the caller's record (a skin that cannot be written).
    void (*releaseSource)(const SkinMeshInfo& info) = nullptr;
    int32_t (*job)(void* info) = nullptr;
};
void SetSkinningServices(const SkinningServices& services);

// The index routines of batching belong to the render pipeline; until it installs its own,
// plain copies serve (with strip stitching for strips).
struct BatchingServices
{
    // Appends indexCount indices to dst at dstCount (strip stitching when the topology is a
    // strip) and returns the new count.
    int (*appendStaticBatchIndices)(uint16_t* dst, int dstCount, const uint16_t* src, int indexCount,
                                    int topology) = nullptr;
    // The same, every index rebased from firstVertex to baseVertex.
    int (*appendRebasedIndices)(uint16_t* dst, int dstCount, const uint16_t* src, int indexCount,
                                int firstVertex, int baseVertex, int topology) = nullptr;
    // Transforms and copies vertexCount vertices; returns the bytes written.
    int (*transformBatchVertices)(const Matrix4x4f& matrix, const void* vertexData, int firstVertex,
                                  int vertexCount, uint32_t channels, void* dst) = nullptr;
    int (*copyBatchVertexBlock)(const Matrix4x4f& matrix, const void* vertexData, int vertexCount,
                                uint32_t channels, const float color[4], void* dst) = nullptr;
};
void SetBatchingServices(const BatchingServices& services);

class GfxDevice
{
  public:
    GfxDevice();
    virtual ~GfxDevice();

    // Forget every cached API state and set known defaults.
    virtual void InvalidateState() = 0;
    virtual void BeginPluginEvent() { InvalidateState(); }
    virtual void EndPluginEvent() { InvalidateState(); }
    virtual void SetHostData(void* data) { m_HostData = data; }
    // clearFlags: bit 0 colour, bit 1 depth, bit 2 stencil.
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool invert);

    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void RecordSetBlendState(const DeviceBlendState* state, float alphaRef,
                                     const ShaderPropertySheet* properties);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetFrontFaceFlip(bool flip) = 0;
    virtual void SetRenderModeFlag(bool flag) = 0;
    virtual bool GetRenderModeFlag() = 0;

    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual void GetWorldViewMatrix(Matrix4x4f& out) = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    virtual void SetInverseScale(float invScale);
    virtual void SetNormalizationAndWinding(int normalization, bool flipWinding) = 0;
    virtual void SetFFLighting(bool lighting, bool separateSpecular, int colorMaterialMode) = 0;
    virtual void RecordSetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                   const float emissive[4], float shininess,
                                   const ShaderPropertySheet* properties);
    virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                             const float emissive[4], float shininess) = 0;
    virtual void RecordSetColor(const float color[4], const ShaderPropertySheet* properties);
    virtual void SetColor(const float color[4]) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int out[4]) const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int out[4]) const = 0;

    virtual TextureCombinersHandle* CreateTextureCombiners(int count, const TexEnvRecord* texEnvs) = 0;
    // Frees the handle and nulls it.
    virtual void DeleteTextureCombiners(TextureCombinersHandle*& handle) = 0;
    virtual void SetTextureCombiners(TextureCombinersHandle* handle,
                                     const ShaderPropertySheet* properties) = 0;
    virtual void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                            TextureDimension dimension, float bias) = 0;
    virtual void SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap,
                                  int anisoLevel, bool hasMipMap, int colorSpace) = 0;
    virtual void SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity,
                                     const Matrix4x4f& matrix) = 0;
    virtual void SetMaterialProperties(const CustomPropertyBlock& block);
    virtual GpuProgram* CreateGpuProgram(const char* source, GpuProgramCreateOutput& output);
    virtual void SetShadersMainThread(ShaderLabSubProgram* const programs[kShaderTypeCount],
                                      const ShaderPropertySheet* properties) = 0;
    virtual bool IsShaderActive(ShaderType type) const = 0;
    // Whether the device can run programs of a program type (1 vertex, 2 fragment, 3-5 the
    // further stages). Both OpenGL ES devices run vertex and fragment programs only.
    virtual bool IsGpuProgramTypeSupported(int programType) const
    {
        return programType == kShaderVertex || programType == kShaderFragment;
    }
    virtual void DestroyGpuProgram(ShaderLabSubProgram* subProgram) = 0;
    virtual void DeleteGpuProgramParameters(GpuProgramParameters* parameters);
    virtual void SetConstantBufferInfo(int id, int size) {}
    virtual void DisableLights(int firstLight) = 0;
    virtual void SetLight(int index, const GfxVertexLight& light) = 0;
    virtual void SetAmbient(const float color[4]) = 0;
    virtual void RecordEnableFog(int fogMode, const float color[4], float start, float end, float density,
                                 const ShaderPropertySheet* properties);
    virtual void SetFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;

    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* vbo) = 0;
    virtual DynamicVBO& GetDynamicVBO() = 0;

    virtual void BeginSkinning(int maxSkinCount);
    virtual bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo);
    virtual void EndSkinning();

    virtual void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology);
    virtual int StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                uint32_t firstIndexByte, uint32_t indexCount);
    virtual void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType type,
                                   int sourceChannels);
    virtual bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t availableChannels,
                                      uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology);
    virtual int DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertexData, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indexData, uint32_t firstIndexByte,
                                 uint32_t indexCount);
    virtual void EndDynamicBatching(TransformType type);
    virtual int DynamicBatchVertices(const Matrix4x4f& matrix, const void* vertexData, uint32_t vertexCount,
                                     const uint16_t* indices, uint32_t indexCount, const float color[4]);
    virtual void AddBatchingStats(int batchedTriangles, int batchedVertices, int batchedDrawCalls);
    // The two device states in which renderers are drawn one by one, never batched; what they
    // stand for is the device's own (neither exists on the OpenGL ES devices).
    virtual bool IsBatchingBlockedByFirstState() const { return false; }
    virtual bool IsBatchingBlockedBySecondState() const { return false; }
    // The value that meshes and sprite render data drawn in a batch record; 0 on the OpenGL ES
    // devices.
    virtual uint32_t GetBatchFrame() const { return 0; }

    virtual GPUSkinningInfo* CreateGPUSkinningInfo() = 0;
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo* info) = 0;
    virtual void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) = 0;
    virtual void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* skin,
                                      bool dirty) = 0;
    virtual void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) = 0;

    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height,
                                                         int samples, int depth, TextureDimension dimension,
                                                         int format, uint32_t createFlags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                         int samples, TextureDimension dimension,
                                                         int depthFormat, uint32_t createFlags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
    virtual void SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                  int mipLevel, int cubeFace) = 0;
    virtual void SetRenderTarget(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                 int mipLevel, int cubeFace, uint32_t flags);
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) {}
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0;
    virtual RenderSurfaceHandle GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceHandle GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferColorSurface(RenderSurfaceHandle surface) { m_BackBufferColor = surface; }
    virtual void SetBackBufferDepthSurface(RenderSurfaceHandle surface) { m_BackBufferDepth = surface; }
    virtual bool IsRenderTargetConfigValid(int width, int height, int colorFormat, int depthFormat);
    virtual void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepMask) = 0;

    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture) {}
    virtual TextureID ResolveTextureID(TextureID texture) { return texture; }
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture);
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                 int dataSize, int width, int height, int format, int mipCount,
                                 uint32_t uploadFlags) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y,
                                        int width, int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size,
                                   int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth,
                                 int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;

    virtual bool PresentsBeforeUpdate() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentFrameForPlayer(int frame) { PresentFrame(); }
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() { return true; }
    virtual void FinishRendering() = 0;
    virtual void* EndBatchRecording() { return nullptr; }
    virtual bool BeginBatchRecording() { return false; }
    virtual void DeleteBatchRecording(void* recording) {}
    // Two hooks taking an int: nothing here and on the 2.0 device; the 3.0 device forwards them
    // to the platform.
    virtual void PlatformHookA(int value) {}
    virtual void PlatformHookB(int value) {}

    virtual void ImmediateShape(float x, float y, float z, float size, int shape);
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;

    // Reads RGBA bytes of the current target, rows bottom-up.
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) = 0;
    virtual bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                       int width, int height) = 0;
    // Everything the API needs immediately before a draw.
    virtual void PrepareDrawState(bool fromVertexBuffer) = 0;
    virtual bool IsPositionRequiredForTexGen(int unit) const = 0;
    virtual bool IsNormalRequiredForTexGen(int unit) const = 0;
    virtual bool IsPositionRequiredForTexGen() const = 0;
    virtual bool IsNormalRequiredForTexGen() const = 0;

    virtual void ResetFrameStats() { m_Stats.ResetFrame(); }
    virtual void BeginFrameTiming() { m_Stats.BeginFrameTiming(); }
    virtual void EndFrameTiming() { m_Stats.EndFrameTiming(); }
    virtual void SaveFrameStats() { m_SavedStats.CopyFrameFrom(m_Stats); }
    virtual void RestoreFrameStats() { m_Stats.CopyFrameFrom(m_SavedStats); }
    virtual void ReloadResources() = 0;
    virtual int GetDefaultRTFormat() const { return 0; }
    virtual int GetDefaultHDRRTFormat() const { return 2; }
    virtual intptr_t GetNativeTexturePointer(TextureID texture) { return 0; }
    virtual intptr_t LookupNativeTexture(TextureID texture);
    virtual void IssuePluginEvent(int eventID);
    virtual int NextResourceSerial();
    // The trailing hook the render loops call with the pass of a frame drawn twice (the eye of a
    // stereo frame: 1 before the second pass, 0 afterwards); the other trailing hooks are left
    // out, as no device gives them an effect, and neither GLES device gives this one any.
    virtual void SetStereoTarget(int eye) {}

    // Non-virtual.
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsRecording() const { return m_IsRecording; }
    bool IsThreadableDevice() const { return m_IsThreadable; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    DepthBufferFormat GetDepthBufferFormat() const { return m_DepthBufferFormat; }
    void SetDepthBufferFormat(DepthBufferFormat format) { m_DepthBufferFormat = format; }
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* texture) { m_ActiveRenderTexture = texture; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamIndices& GetBuiltinParamIndices(ShaderType type) const
    {
        return *m_BuiltinParamIndices[type];
    }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    // Bytes of texture memory held by the textures this device uploaded (render targets are
    // counted by the render textures themselves).
    int64_t GetTextureMemory() const { return m_TextureMemory; }
    const GfxDeviceStats& GetSavedFrameStats() const { return m_SavedStats; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }
    void* GetHostData() const { return m_HostData; }

    void CommonInit();
    void ForgetAllVBOs();
    void RecreateAllVBOs();
    // bit 2 reloads textures, bit 1 shaders, bit 0 releases render textures.
    void ReloadGraphicsResources(uint32_t flags);

  protected:
    // The vertex buffers the device made; they are unlinked (not deleted) when it goes.
    void LinkVBO(VBO* vbo);
    void UnlinkVBO(VBO* vbo);
    // What the last upload of a texture holds; a deleted texture holds nothing.
    void SetTextureMemory(TextureID texture, int64_t bytes);

    BuiltinShaderParamValues m_BuiltinParamValues;
    // The per-draw property block the next draw applies and empties.
    CustomPropertyBlock m_MaterialProperties;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    BuiltinShaderParamIndices m_DefaultBuiltinParamIndices;
    const BuiltinShaderParamIndices* m_BuiltinParamIndices[kShaderTypeCount];
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    RenderTexture* m_ActiveRenderTexture = nullptr;
    bool m_InvertProjectionMatrix = false;
    DepthBufferFormat m_DepthBufferFormat = kDepthFormatNone;
    GfxDeviceRenderer m_Renderer = GfxDeviceRenderer(0);
    bool m_UsesOpenGLTextureCoords = false;
    bool m_FurtherFlag = false;
    RenderSurfaceHandle m_BackBufferColor;
    RenderSurfaceHandle m_BackBufferDepth;
    ListElement* m_VBOList = nullptr; // head of the circular list of the device's buffers
    void* m_HostData = nullptr;

  private:
    struct SkinJob
    {
        SkinMeshInfo* info;
        VBO* vbo;
    };
    int m_SkinJobGroup = -1;
    std::vector<SkinJob> m_SkinJobs;
    // Indexed by texture ID (IDs are handed out in sequence from 1).
    std::vector<int64_t> m_TextureBytes;
    int64_t m_TextureMemory = 0;
};

// Adds the threadable entry points for shaders and texture combiners.
class GfxThreadableDevice : public GfxDevice
{
  public:
    void SetShadersMainThread(ShaderLabSubProgram* const programs[kShaderTypeCount],
                              const ShaderPropertySheet* properties) override;
    virtual bool IsThreadable() const = 0;
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle* handle, const TexEnvData* texEnvData,
                                               const float (*texColors)[4]) = 0;
    virtual void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                      const GpuProgramParameters* const params[kShaderTypeCount],
                                      const uint8_t* const paramsBuffer[kShaderTypeCount]) = 0;
    // Prepares the fog variant of a program; the mode when the variant exists, 0 otherwise.
    virtual int CreateShaderParameters(ShaderLabSubProgram* program, int fogMode) = 0;
};

// The global device.
// SetGfxDevice also makes the device the engine's GraphicsDeviceInterface (null restores the
// default). GetGfxDevice is null until a device is installed; GetActiveGfxDevice prefers the
// override.
void SetGfxDevice(GfxDevice* device);
GfxDevice* GetGfxDevice();
GfxDevice* GetActiveGfxDevice();
bool IsGfxDevice();
// Installed by callers outside this subsystem; null removes it.
void SetGfxDeviceOverride(GfxDevice* device);

// The platform layer's device factory: makes the device for the current rendering context, or
// null. InitializeGfxDevice fails while none is installed.
typedef GfxDevice* (*GfxDeviceFactory)();
void SetGfxDeviceFactory(GfxDeviceFactory factory);
// Creates the device, installs it and computes the derived capabilities; false when no device
// could be created.
bool InitializeGfxDevice();
// Uninstalls and deletes the device InitializeGfxDevice made.
void ShutdownGfxDevice();

// 49,152: the 16-bit indices the shared static-batching buffer holds.
int GetStaticBatchIndexCapacity();

// Binds one texture stage on the active device.
void ApplyTexEnvData(int unit, int samplerUnit, const TexEnvData& data);
// Fills the built-in light vectors of one light slot from the current view matrix.
void SetupVertexLightParams(GfxDevice& device, int index, const GfxVertexLight& light);

// The engine-wide texture-ID map: per texture ID, the device's native texture name.
intptr_t LookupTextureIDMap(TextureID texture);
void InsertTextureIDMap(TextureID texture, intptr_t nativeTexture);
void EraseTextureIDMap(TextureID texture);

// Native render plugins: callbacks run between BeginPluginEvent and EndPluginEvent.
typedef void (*RenderPluginCallback)(int eventID);
void RegisterRenderPluginCallback(RenderPluginCallback callback);
void UnregisterRenderPluginCallback(RenderPluginCallback callback);

// Reload steps that live above this subsystem (textures, shaders, render textures).
struct GraphicsReloadServices
{
    void (*reloadAllTextures)() = nullptr;
    void (*reloadAllShaders)() = nullptr;
    void (*releaseAllRenderTextures)() = nullptr;
};
void SetGraphicsReloadServices(const GraphicsReloadServices& services);
// What is installed, so that one part can fill its own step and keep the others'.
const GraphicsReloadServices& GetGraphicsReloadServices();
