#pragma once
// Linked programs of generated fixed-function shaders, the caches that keep the generated
// shaders and programs per key (one vertex shader serves every key that differs only in
// fragment-side fields, and the other way round), and the texture-combiner passes the devices
// hand out.
#include <map>

#include "Runtime/GfxDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GLES/GpuProgram.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class BuiltinShaderParamValues;

class FixedFunctionProgramGLES
{
  public:
    // Links the two shaders (which stay the caches'); a failed link leaves GL program 0.
    FixedFunctionProgramGLES(GLuint vertexShader, GLuint fragmentShader);
    ~FixedFunctionProgramGLES();
    FixedFunctionProgramGLES(const FixedFunctionProgramGLES&) = delete;
    FixedFunctionProgramGLES& operator=(const FixedFunctionProgramGLES&) = delete;

    GLuint GetGLProgram() const { return m_Program; }
    // Drops the GL names without deleting them: after a context loss they may belong to new objects.
    void ForgetGLNames() { m_Program = m_VertexShader = m_FragmentShader = 0; }
    const GpuProgramParameters& GetParams() const { return m_Params; }

    // Makes the program current and uploads the built-in values it declares.
    void Apply(const BuiltinShaderParamValues& values, ConstantBuffersGLES* buffers);

  private:
    GLSLUniformCache m_UniformCache;
    GLuint m_Program = 0;
    GLuint m_VertexShader = 0;
    GLuint m_FragmentShader = 0;
    GpuProgramParameters m_Params;
};

void ApplyFixedFunctionProgram(FixedFunctionProgramGLES& program, const BuiltinShaderParamValues& values,
                               ConstantBuffersGLES* buffers);

// Generated shaders and programs of one shading-language version.
class FixedFunctionProgramCacheGLES
{
  public:
    explicit FixedFunctionProgramCacheGLES(int version) : m_Version(version) {}
    ~FixedFunctionProgramCacheGLES() { Clear(); }

    // The program of the key, generated, compiled and linked on a miss.
    FixedFunctionProgramGLES& Get(const FixedFunctionStateGLES& key);
    // Deletes every shader and program.
    void Clear();
    // Forgets every shader and program without deleting GL names (a lost context).
    void Forget();
    size_t GetProgramCount() const { return m_Programs.size(); }
    size_t GetVertexShaderCount() const { return m_VertexShaders.size(); }
    size_t GetFragmentShaderCount() const { return m_FragmentShaders.size(); }

  private:
    int m_Version;
    std::map<FixedFunctionStateGLES, FixedFunctionProgramGLES*, FixedFunctionProgramKeyLess> m_Programs;
    std::map<FixedFunctionStateGLES, GLuint, FixedFunctionVertexKeyLess> m_VertexShaders;
    std::map<FixedFunctionStateGLES, GLuint, FixedFunctionFragmentKeyLess> m_FragmentShaders;
};

// The caches of the two shading-language versions (200 and 300); process-wide, as the context.
FixedFunctionProgramCacheGLES& GetFixedFunctionProgramCache(int version);
void ClearFixedFunctionProgramCaches();
// Forgets both caches without GL calls (a lost context).
void ForgetFixedFunctionProgramCaches();

constexpr int kTextureCombinerUnitsGLES = 16;
// A texture-combiner pass: the caller's stage definitions and the combiner codes read from
// them when the pass was made, one pair per texture unit the device keeps (the device copies
// the codes of every stage a unit holds; the generated programs use the first 8).
struct TextureCombinersGLES : TextureCombinersHandle
{
    uint32_t colorCombiners[kTextureCombinerUnitsGLES];
    uint32_t alphaCombiners[kTextureCombinerUnitsGLES];
};

// Reads one stage's two combiner codes out of the shader's stage definitions (the shader system
// installs it; without it, stages combine texture and vertex colour by multiplication).
typedef void (*TexEnvCombinerReader)(const TexEnvRecord* texEnvs, int stage, uint32_t& colorCombiner,
                                     uint32_t& alphaCombiner);
void SetTexEnvCombinerReader(TexEnvCombinerReader reader);

// Null when the stages need more vertex attributes than the platform has.
TextureCombinersGLES* CreateTextureCombinersGLES(int count, const TexEnvRecord* texEnvs);

// Combiner code: operation, arguments A and B (source | modifier << 2) and scale.
constexpr uint32_t MakeCombinerCode(uint32_t operation, uint32_t argumentA, uint32_t argumentB,
                                    uint32_t scale = 1)
{
    return argumentB | operation << 8 | argumentA << 16 | scale << 24;
}
enum CombinerSource
{
    kCombinerSourcePrevious = 0,
    kCombinerSourceTexture = 1,
    kCombinerSourceConstant = 2,
    kCombinerSourcePrimary = 3,
};
