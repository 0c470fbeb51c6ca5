#pragma once
// The OpenGL ES 3.0 device. It draws exactly as the 2.0 device does except where the 3.0 API
// differs, so it is built on that device and overrides the differences: its capability fill,
// texture targets (3D textures exist), uniform blocks for the built-in matrices of programs that
// declare them there, fixed-function shaders in the 3.0 shading language, and GPU skinning by
// transform feedback.
//
// Vertex buffers come from the 3.0 buffer classes through factory hooks; render surfaces and
// texture upload are the 2.0 device's.
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"

struct GraphicsCapabilities;

class GfxDeviceGLES30;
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
    void SetConstantBufferInfo(int id, int size) override;
    void DeleteTexture(TextureID texture) override;
    void PrepareDrawState(bool fromVertexBuffer) override;
    void ReloadResources() override;
    int GetDefaultRTFormat() const override { return 0; }
    int GetDefaultHDRRTFormat() const override { return 2; }
    void BeginPluginEvent() override {}
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, uint32_t) override;

    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* skin,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;

    ConstantBuffersGLES& GetConstantBuffers() { return m_ConstantBuffers; }

  protected:
    void SetBuiltinMatrixParam(const BuiltinShaderParamIndices::MatrixParamData& entry, const float* matrix,
                               int rows) override;

  private:
    ConstantBuffersGLES m_ConstantBuffers;
    // The blocks of the program applied last, for built-in matrices that live in a block.
    const GpuProgramParameters* m_BlockSource = nullptr;
};

// Fills the capability record for a 3.0 context.
void InitGLES3Caps(GraphicsCapabilities& caps);
// Runs the 3.0 capability fill, then makes the device.
GfxDevice* CreateGfxDeviceGLES30();
// The device for the current context: the 3.0 device on an OpenGL ES 3 context, the 2.0
// device otherwise.
GfxDevice* CreateGfxDeviceGLES();
