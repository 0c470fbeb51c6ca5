// How the OpenGL ES devices reach GLSL programs and the generated fixed-function programs.
#include <algorithm>

#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"

namespace
{
int ShadingLanguageVersion(const GfxDevice& device)
{
    return device.GetRenderer() == kGfxRendererOpenGLES30 ? 300 : 200;
}

bool ApplyGpuProgram(GfxDeviceGLES20& device, GpuProgram* program, const GpuProgramParameters* params,
                     const uint8_t* buffer, int, GLuint& outProgram,
                     const BuiltinShaderParamIndices*& outIndices)
{
    if (!program || !params || program->GetImplType() != kGpuProgramImplGLSLES)
        return false;
    GlslGpuProgramGLES& glsl = static_cast<GlslGpuProgramGLES&>(*program);
    const int mode = glsl.ApplyParameters(*params, params->GetValuesSize() > 0 ? buffer : nullptr);
    outProgram = glsl.GetGLProgram(mode);
    if (!outProgram)
    {
        // A program that failed to build draws nothing, with no program of the caller's.
        UseGLProgram(0);
    }
    outIndices = &params->GetBuiltinParams();
    SetAppliedGpuProgramParameters(params);
    (void)device;
    return true;
}

bool ApplyFixedFunction(GfxDeviceGLES20& device, GLuint& outProgram,
                        const BuiltinShaderParamIndices*& outIndices)
{
    FixedFunctionDeviceStateGLES inputs;
    device.GetFixedFunctionInputs(inputs);
    FixedFunctionStateGLES key;
    BuildFixedFunctionStateGLES(inputs, device.GetFogParams(), key);
    FixedFunctionProgramGLES& program = GetFixedFunctionProgramCache(ShadingLanguageVersion(device)).Get(key);
    ApplyFixedFunctionProgram(program, device.GetBuiltinParamValues(), GetActiveConstantBuffers());
    outProgram = program.GetGLProgram();
    outIndices = &program.GetParams().GetBuiltinParams();
    SetAppliedGpuProgramParameters(&program.GetParams());
    return true;
}

TextureCombinersHandle* CreateCombiners(int count, const TexEnvRecord* texEnvs)
{
    return CreateTextureCombinersGLES(count, texEnvs);
}
} // namespace

GLESProgramServices GetDefaultGLESProgramServices()
{
    GLESProgramServices services;
    services.applyGpuProgram = ApplyGpuProgram;
    services.applyFixedFunctionProgram = ApplyFixedFunction;
    services.deleteFixedFunctionPrograms = ClearFixedFunctionProgramCaches;
    services.forgetFixedFunctionPrograms = ForgetFixedFunctionProgramCaches;
    services.createTextureCombiners = CreateCombiners;
    return services;
}

int GfxDeviceGLES20::CreateShaderParameters(ShaderLabSubProgram* subProgram, int fogMode)
{
    const GpuProgramServices& services = GetGpuProgramServices();
    GpuProgram* program = nullptr;
    GpuProgramParameters* params = nullptr;
    ChannelAssigns* channels = nullptr;
    if (!subProgram || fogMode <= 0 || fogMode > 3 || !services.subProgramParts ||
        !services.subProgramParts(subProgram, fogMode, program, params, channels) || !program || !params ||
        !channels || program->GetImplType() != kGpuProgramImplGLSLES)
        return 0;
    return static_cast<GlslGpuProgramGLES*>(program)->GetFogVariant(fogMode, *params, *channels);
}

void GfxDeviceGLES20::GetFixedFunctionInputs(FixedFunctionDeviceStateGLES& out) const
{
    out.textureStageCount = std::min({m_ActiveTextureUnits, m_CombinerStageCount, 8});
    for (int i = 0; i < out.textureStageCount; ++i)
    {
        const TextureUnitStateGLES& unit = m_TextureUnits[i];
        FixedFunctionDeviceStateGLES::Unit& u = out.units[i];
        u.colorCombiner = uint32_t(unit.colorCombiner);
        u.alphaCombiner = uint32_t(unit.alphaCombiner);
        u.dimension = int(unit.dimension);
        u.texGen = std::max(unit.texGen, 0);
        u.identityMatrix = unit.identityMatrix;
        u.projectedMatrix = unit.projectedMatrix;
    }
    out.lightCount = m_LightCount;
    for (int i = 0; i < 8; ++i)
        out.lightTypes[i] = m_LightTypes[i];
    out.lighting = m_LightingEnabled;
    out.specular = m_SeparateSpecular;
    out.colorMaterial = m_ColorMaterialMode;
    out.alphaFunc = m_AlphaFunc;
    out.hasVertexColors = GetHasVertexColors();
    out.primitiveType = GetPrimitiveType();
}
