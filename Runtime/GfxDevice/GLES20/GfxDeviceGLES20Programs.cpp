// How the OpenGL ES devices reach GLSL programs and the generated fixed-function programs.
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES20/DeviceCommonGLES.h"

namespace
{
// Picks which fixed-function program cache is used: 300 for the ES 3.0 renderer, 200 for any
// other.
int ShadingLanguageVersion(const GfxDevice& device)
{
    return device.GetRenderer() == kGfxRendererOpenGLES30 ? 300 : 200;
}

bool ApplyGpuProgram(GfxDevice& device, GpuProgram* program, const GpuProgramParameters* params,
                     const uint8_t* buffer, int, GLuint& outProgram,
                     const BuiltinShaderParamIndices*& outIndices)
{
    // A false return leaves both outputs unwritten. The type test also makes the downcast below
    // valid.
    if (!program || !params || program->GetImplType() != kGpuProgramImplGLSLES)
        return false;
    GlslGpuProgramGLES& glsl = static_cast<GlslGpuProgramGLES&>(*program);
    // The value buffer is passed on only when the parameters hold values. The returned mode then
    // selects which GL program of this object is used.
    const int mode = glsl.ApplyParameters(*params, params->GetValuesSize() > 0 ? buffer : nullptr);
    outProgram = glsl.GetGLProgram(mode);
    if (!outProgram)
    {
        // A program that failed to build draws nothing, with no program of the caller's.
        UseGLProgram(0);
    }
    // Points into params rather than copying, so the parameters must outlive the use of these
    // indices. A failed build also gets here and returns true with outProgram 0.
    outIndices = &params->GetBuiltinParams();
    SetAppliedGpuProgramParameters(params);
    (void)device;
    return true;
}

// Condenses the device state and fog into a key, fetches the program for that key from the cache,
// applies it with the built-in values and reports its name and indices.
bool ApplyFixedFunction(GfxDevice& device, const DeviceStateGLES20& state, GLuint& outProgram,
                        const BuiltinShaderParamIndices*& outIndices)
{
    FixedFunctionStateGLES key;
    BuildFixedFunctionStateGLES(state, device.GetFogParams(), key);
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

// Fills the table of functions through which the shared device code reaches programs, so that code
// needs no direct call to them.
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
