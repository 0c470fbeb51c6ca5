#pragma once
// What the two OpenGL ES devices do alike, on the state block each holds: render-state objects
// and their application through the state cache, transforms, lights, material and fog, texture
// units and combiners, immediate-mode vertices, and the draw-state preparation that uploads the
// built-in values a program uses. Each device owns one and forwards the operations that are the
// same on both; where a step depends on the device (its render targets) the device passes the
// answer in.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GLES20/DeviceStateGLES20.h"

// How the devices reach programs: binding a GLSL program with its parameters, and the
// generated programs that emulate fixed-function state. Each answers the GL program it bound
// and that program's table of per-draw uniforms. The GLSL and fixed-function program code of
// this subsystem is installed from the start; a member set to null makes the device draw with
// the GL program the caller bound (finding its per-draw uniforms by name).
struct GLESProgramServices
{
    bool (*applyGpuProgram)(GfxDevice& device, GpuProgram* program, const GpuProgramParameters* params,
                            const uint8_t* buffer, int fogMode, GLuint& outProgram,
                            const BuiltinShaderParamIndices*& outIndices) = nullptr;
    bool (*applyFixedFunctionProgram)(GfxDevice& device, const DeviceStateGLES20& state, GLuint& outProgram,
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

// The GL texture name registered for the ID; one is made and registered when there is none.
GLuint GetGLTextureNameGLES(TextureID texture);
// The devices' DestroyGpuProgram: the shader system destroys and frees the variant; null is
// ignored.
void DestroyGpuProgramGLES(ShaderLabSubProgram* subProgram);

// The base-class state the shared operations read and write: the device hands in its own.
struct DeviceBaseStateGLES
{
    GfxFogParams& fog;
    CustomPropertyBlock& materialProperties;
    const BuiltinShaderParamIndices& defaultIndices;
    const BuiltinShaderParamIndices** stageIndices;
};

class DeviceCommonGLES
{
  public:
    DeviceCommonGLES(GfxThreadableDevice& device, DeviceStateGLES20& state, const DeviceBaseStateGLES& base);

    // The quad index pattern both devices draw quads with.
    void MakeQuadIndices();
    // Deletes what the block owns: programs, the dynamic buffer, immediate-mode data.
    void Destroy();

    // State invalidation, in its order: fog unknown, the block reset (each device resets its own
    // block with `resetBlock`), the transform dirty, then `makeTargetCurrent` when given (the
    // 2.0 device binds its pending render target there), depth off and the fixed-function
    // built-in values at their start.
    void InvalidateState(void (*resetBlock)(DeviceStateGLES20& state),
                         void (*makeTargetCurrent)(GfxDevice& device));
    // hasColor: whether the current target has a colour buffer to clear.
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil, bool hasColor);

    const DeviceBlendState* CreateBlendState(const GfxBlendState& state);
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state);
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state);
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state);
    // hasColor and multisampled describe the current target's colour buffer.
    void SetBlendState(const DeviceBlendState* state, float alphaRef, bool hasColor, bool multisampled);
    void SetRasterState(const DeviceRasterState* state);
    void SetDepthState(const DeviceDepthState* state);
    void SetStencilState(const DeviceStencilState* state, int stencilRef);
    void SetFrontFaceFlip(bool flip);
    void SetNormalizationAndWinding(int normalization, bool flipWinding);

    void SetWorldMatrix(const Matrix4x4f& matrix);
    void SetViewMatrix(const Matrix4x4f& matrix);
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void GetWorldViewMatrix(Matrix4x4f& out);
    const Matrix4x4f& GetViewMatrix() const;
    void SetFFLighting(bool lighting, bool separateSpecular, int colorMaterialMode);
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess);
    void SetColor(const float color[4]);
    void SetAmbient(const float color[4]);
    void SetLight(int index, const GfxVertexLight& light);
    void DisableLights(int firstLight);
    void SetFog(const GfxFogParams& fog);
    void DisableFog();
    // Both rectangles reach GL at once (the 2.0 device hands them to its render-surface code).
    void SetViewport(int x, int y, int width, int height);
    void GetViewport(int out[4]) const;
    void SetScissorRect(int x, int y, int width, int height);
    void DisableScissor();
    void GetScissorRect(int out[4]) const;

    TextureCombinersHandle* CreateTextureCombiners(int count, const TexEnvRecord* texEnvs);
    void DeleteTextureCombiners(TextureCombinersHandle*& handle);
    void SetTextureCombiners(TextureCombinersHandle* handle, const ShaderPropertySheet* properties);
    void SetTextureCombinersThreadable(TextureCombinersHandle* handle, const TexEnvData* texEnvData,
                                       const float (*texColors)[4]);
    void SetActiveTextureUnit(int unit);
    // Records a binding of the unit in its record and the texture-generation masks.
    void RecordTextureBinding(int unit, int name, TextureDimension dimension);
    // The texture parameters, set with the texture bound on unit 0 through the device's SetTexture.
    void SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap, int anisoLevel,
                          bool hasMipMap, GLenum target);
    void SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity,
                             const Matrix4x4f& matrix);
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const params[kShaderTypeCount],
                              const uint8_t* const paramsBuffer[kShaderTypeCount]);
    // Deletes the GL texture of the ID and forgets it on every unit; false when it had none.
    bool DeleteTexture(TextureID texture);

    void ImmediateBegin(GfxPrimitiveType type);
    void ImmediateVertex(float x, float y, float z);
    void ImmediateNormal(float x, float y, float z);
    void ImmediateColor(float r, float g, float b, float a);
    void ImmediateTexCoordAll(float x, float y, float z);
    void ImmediateTexCoord(int unit, float x, float y, float z);

    // Everything a draw needs from the state, after the device has made its targets current.
    void PrepareDrawState();
    bool IsPositionRequiredForTexGen(int unit) const;
    bool IsNormalRequiredForTexGen(int unit) const;
    bool IsPositionRequiredForTexGen() const;
    bool IsNormalRequiredForTexGen() const;
    // Deletes every cached fixed-function program (a resource reload).
    void DeleteFixedFunctionPrograms();
    // After a lost context: buffers recreated, programs and the quad buffer forgotten, every
    // resource reloaded, the state invalidated.
    void ReloadResources();
    int CreateShaderParameters(ShaderLabSubProgram* program, int fogMode);

  private:
    void UploadPerDrawMatrices(const BuiltinShaderParamIndices& indices);
    // Writes one per-draw matrix (rows 4, or 3 for the normal matrix) where the program declares
    // it: a uniform, or its place in a uniform block.
    void SetBuiltinMatrixParam(const BuiltinShaderParamIndices::MatrixParamData& entry, const float* matrix,
                               int rows);
    const BuiltinShaderParamIndices& IndicesOfBoundProgram(GLuint program);

    GfxThreadableDevice& m_Device;
    DeviceStateGLES20& m_State;
    DeviceBaseStateGLES m_Base;
    BuiltinShaderParamValues& m_Values;
};
