#pragma once
// The OpenGL ES 2.0 device. It keeps a shadow copy of every GL state it touches and calls GL
// only when a value changes; render states are immutable objects made once per description
// and compared by pointer; setters record and PrepareDrawState applies, right before each draw.
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"

struct FixedFunctionDeviceStateGLES;

// Orders descriptions by their bytes: every field takes part, in field order.
template <class T> struct DescriptionLess
{
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

struct DeviceDepthStateGLES : DeviceDepthState
{
    GLenum depthFunc = GL_ALWAYS;
};

struct DeviceStencilStateGLES : DeviceStencilState
{
    GLenum stencilFuncFront, stencilFailOpFront, stencilZFailOpFront, stencilPassOpFront;
    GLenum stencilFuncBack, stencilFailOpBack, stencilZFailOpBack, stencilPassOpBack;
};

struct TextureUnitStateGLES
{
    Matrix4x4f matrix;
    float envColor[4];
    float unusedBias = 1000000.0f;
    int textureName;
    int colorCombiner;
    int alphaCombiner;
    TextureDimension dimension;
    int texGen;
    bool identityMatrix;
    bool projectedMatrix;
    bool texGenUsesPosition;
    bool texGenUsesNormal;

    void Reset();
    void SetTexGen(int mode);
};

// How the device reaches programs: binding a GLSL program with its parameters, and the
// generated programs that emulate fixed-function state. Each answers the GL program it bound
// and that program's table of per-draw uniforms. The GLSL and fixed-function program code of
// this subsystem is installed from the start; a member set to null makes the device draw with
// the GL program the caller bound (finding its per-draw uniforms by name).
class GfxDeviceGLES20;
struct GLESProgramServices
{
    bool (*applyGpuProgram)(GfxDeviceGLES20& device, GpuProgram* program, const GpuProgramParameters* params,
                            const uint8_t* buffer, int fogMode, GLuint& outProgram,
                            const BuiltinShaderParamIndices*& outIndices) = nullptr;
    bool (*applyFixedFunctionProgram)(GfxDeviceGLES20& device, GLuint& outProgram,
                                      const BuiltinShaderParamIndices*& outIndices) = nullptr;
    void (*deleteFixedFunctionPrograms)() = nullptr;
    void (*forgetFixedFunctionPrograms)() = nullptr;
    TextureCombinersHandle* (*createTextureCombiners)(int count, const TexEnvRecord* texEnvs) = nullptr;
    // Resolves one stage of a combiner pass from a property sheet.
    void (*resolveCombinerStage)(const TextureCombinersHandle& handle, int stage,
                                 const ShaderPropertySheet* properties, TexEnvData& outData,
                                 float outColor[4]) = nullptr;
};
void SetGLESProgramServices(const GLESProgramServices& services);
// The services of this subsystem's GLSL and fixed-function programs.
GLESProgramServices GetDefaultGLESProgramServices();

// The vertex-buffer code's buffers; CreateVBO reports an error and answers null until installed.
typedef VBO* (*GLES2VBOFactory)(GfxDeviceGLES20& device);
void SetGLES2VBOFactory(GLES2VBOFactory factory);

// Whether the geometry about to be drawn feeds a per-vertex colour.
void SetHasVertexColors(bool hasColors);
bool GetHasVertexColors();

class GfxDeviceGLES20 : public GfxThreadableDevice
{
  public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void InvalidateState() override;
    void BeginPluginEvent() override {}
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool invert) override {}

    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetFrontFaceFlip(bool flip) override;
    void SetRenderModeFlag(bool) override {}
    bool GetRenderModeFlag() override { return false; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_ProjectionMatrix; }
    void SetNormalizationAndWinding(int normalization, bool flipWinding) override;
    void SetFFLighting(bool lighting, bool separateSpecular, int colorMaterialMode) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int out[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    void GetScissorRect(int out[4]) const override;

    TextureCombinersHandle* CreateTextureCombiners(int count, const TexEnvRecord* texEnvs) override;
    void DeleteTextureCombiners(TextureCombinersHandle*& handle) override;
    void SetTextureCombiners(TextureCombinersHandle* handle, const ShaderPropertySheet* properties) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                    TextureDimension dimension, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap, int anisoLevel,
                          bool hasMipMap, int colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity,
                             const Matrix4x4f& matrix) override;
    bool IsShaderActive(ShaderType type) const override { return m_ActiveProgram != nullptr; }
    void DestroyGpuProgram(ShaderLabSubProgram* subProgram) override;
    void DisableLights(int firstLight) override;
    void SetLight(int index, const GfxVertexLight& light) override;
    void SetAmbient(const float color[4]) override;
    void SetFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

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
    void SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                          int mipLevel, int cubeFace) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}

    void UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int, int, int, int, int,
                         uint32_t) override;
    void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int, int) override;
    void UploadTextureCube(TextureID, const uint8_t*, int, int, int, int, uint32_t) override;
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, uint32_t) override;
    void DeleteTexture(TextureID texture) override;

    bool PresentsBeforeUpdate() const override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override { return true; }
    void FinishRendering() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void PrepareDrawState(bool fromVertexBuffer) override;
    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;
    void ReloadResources() override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    intptr_t GetNativeTexturePointer(TextureID texture) override { return LookupTextureIDMap(texture); }
    intptr_t LookupNativeTexture(TextureID texture) override { return LookupTextureIDMap(texture); }

    bool IsThreadable() const override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle* handle, const TexEnvData* texEnvData,
                                       const float (*texColors)[4]) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const params[kShaderTypeCount],
                              const uint8_t* const paramsBuffer[kShaderTypeCount]) override;
    int CreateShaderParameters(ShaderLabSubProgram* program, int fogMode) override;

    // Deletes every cached fixed-function program (a resource reload).
    void DeleteFixedFunctionPrograms();
    const TextureUnitStateGLES& GetTextureUnit(int unit) const { return m_TextureUnits[unit]; }
    int GetActiveTextureUnitCount() const { return m_ActiveTextureUnits; }
    float GetAlphaRef() const { return m_AlphaRef; }
    const float* GetCurrentColor() const { return m_CurrentColor; }
    bool IsLightingEnabled() const { return m_LightingEnabled; }
    int GetLightCount() const { return m_LightCount; }
    // The state the fixed-function key is built from.
    void GetFixedFunctionInputs(FixedFunctionDeviceStateGLES& out) const;

  protected:
    friend void InvalidateFixedFunctionState(GfxDeviceGLES20& device);
    // For the devices built on this one: no greeting, no state set-up.
    struct NoSetUp
    {
    };
    explicit GfxDeviceGLES20(NoSetUp);
    // Binds the framebuffer of the render targets set last, before a clear or draw; a device
    // that binds its targets at once has nothing to do here.
    virtual void ApplyPendingRenderTargets();
    // Whether the current target has a colour buffer to write into, and whether that buffer is
    // multisampled; the blend state and the clear ask before they touch colour.
    virtual bool CurrentTargetHasColor() const;
    virtual bool CurrentTargetIsMultisampled() const;
    // Writes one per-draw matrix (rows 4, or 3 for the normal matrix) where the program declares it.
    virtual void SetBuiltinMatrixParam(const BuiltinShaderParamIndices::MatrixParamData& entry,
                                       const float* matrix, int rows);

    struct ImmediateVertexGLES
    {
        float position[3];
        float normal[3];
        uint32_t color; // red in the lowest byte
        float texCoords[16][3];
    };
    static_assert(sizeof(ImmediateVertexGLES) == 220, "the immediate vertex stride is 220 bytes");

    void ApplyFrontFace();
    void ResetImmediateMode();
    void UploadPerDrawMatrices(const BuiltinShaderParamIndices& indices);
    const BuiltinShaderParamIndices& IndicesOfBoundProgram(GLuint program);
    void SetActiveTextureUnit(int unit);
    // The two helper framebuffer names of read-backs, resolves and grabs, made on first use.
    void MakeHelperFramebuffers();

    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldViewMatrix;
    uint32_t m_TransformDirty = 7;

    TextureUnitStateGLES m_TextureUnits[16];
    int m_ActiveTextureUnits = 0;
    // Stages of the texture combiners last set: the fixed-function program samples only these.
    // Units the device binds for its own work (surface creation, uploads, mip making) raise
    // m_ActiveTextureUnits but have no combiner, and must not become stages of the next draw.
    int m_CombinerStageCount = 0;
    GpuProgram* m_ActiveProgram = nullptr;
    const GpuProgramParameters* m_ActiveParams = nullptr;
    std::vector<uint8_t> m_ParamBuffer;
    int m_LightTypes[8] = {};
    int m_LightCount = 0;
    float m_AlphaRef = -1.0f;
    uint8_t m_ColorMaterialMode = 255;
    bool m_LightingEnabled = false;
    bool m_SeparateSpecular = false;
    uint8_t m_AlphaFunc = 255;
    GLuint m_HelperFramebuffers[2] = {0, 0};

    int m_BlendEnabled = -1;
    GLenum m_BlendFactors[4] = {};
    GLenum m_BlendEquations[2] = {};
    int m_CullMode = -1;
    bool m_WindingFlip = false;
    bool m_FrontFaceFlip = false;
    int m_Normalization = -1;
    int m_ScissorEnabled = -1;
    float m_Ambient[4], m_Diffuse[4], m_Specular[4], m_Emissive[4], m_SceneAmbient[4];
    float m_Shininess = -1.0f;
    float m_PolygonOffset[2] = {-1000.0f, -1000.0f}; // slope factor, units
    int m_ColorMask = -1;
    float m_CurrentColor[4] = {1, 1, 1, 1};
    int m_ActiveTextureUnit = -1;
    uint32_t m_TexGenPositionMask = 0;
    uint32_t m_TexGenNormalMask = 0;
    DynamicVBO* m_DynamicVBO = nullptr;
    int m_Viewport[4] = {0, 0, 0, 0};
    int m_ScissorRect[4] = {0, 0, 0, 0};

    std::map<GfxBlendState, DeviceBlendState, DescriptionLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthStateGLES, DescriptionLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilStateGLES, DescriptionLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterState, DescriptionLess<GfxRasterState>> m_RasterStates;
    const DeviceBlendState* m_CurrentBlendState = nullptr;
    const DeviceDepthStateGLES* m_CurrentDepthState = nullptr;
    const DeviceStencilState* m_CurrentStencilState = nullptr;
    int m_StencilRef = -1;
    const DeviceRasterState* m_CurrentRasterState = nullptr;

    std::vector<ImmediateVertexGLES> m_ImmediateVertices;
    ImmediateVertexGLES m_ImmediateCurrent;
    GfxPrimitiveType m_ImmediateMode = kPrimitiveTriangles;
    uint16_t* m_QuadIndices = nullptr; // 2,048 quads as triangles
    GLuint m_QuadIndexBuffer = 0;

    // Per-draw uniforms of programs the caller bound itself, found by name once per program.
    std::unordered_map<GLuint, BuiltinShaderParamIndices> m_ExternalProgramIndices;
};

// Resets the device's state as its state invalidation does: every cached GL value unknown, the
// texture units, lights, material and alpha-test inputs of the fixed-function key at their start,
// immediate mode emptied and the vertex attribute arrays disabled.
void InvalidateFixedFunctionState(GfxDeviceGLES20& device);
// Runs the OpenGL ES 2.0 capability fill on the global record, then makes the device for the
// current context.
GfxDevice* CreateGLES20GfxDevice();
// Reads the bound framebuffer's depth bits into the device's depth-buffer format.
void QueryDepthBufferFormat(GfxDevice& device);
// The GL texture name registered for the ID; one is made and registered when there is none.
GLuint GetGLTextureNameGLES(TextureID texture);
