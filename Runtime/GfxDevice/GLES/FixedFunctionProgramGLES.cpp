#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
TexEnvCombinerReader g_CombinerReader = nullptr;

GLuint CompileGenerated(GLenum type, GLSLObjectKind kind, const std::string& text)
{
    GLuint shader = 0;
    GLES_CHK(shader = glCreateShader(type));
    CompileGLSLShader(shader, kind, text.c_str());
    return shader;
}
} // namespace

FixedFunctionProgramGLES::FixedFunctionProgramGLES(GLuint vertexShader, GLuint fragmentShader)
    : m_VertexShader(vertexShader), m_FragmentShader(fragmentShader)
{
    GLES_CHK(m_Program = glCreateProgram());
    BindFixedAttributeLocations(m_Program);
    GLES_CHK(glAttachShader(m_Program, vertexShader));
    GLES_CHK(glAttachShader(m_Program, fragmentShader));
    GLES_CHK(glLinkProgram(m_Program));
    GLint linked = GL_FALSE;
    GLES_CHK(glGetProgramiv(m_Program, GL_LINK_STATUS, &linked));
    if (!linked)
    {
        ReportGLSLErrors(m_Program, kGLSLProgram);
        GLES_CHK(glDeleteProgram(m_Program));
        m_Program = 0;
        return;
    }
    UseGLProgram(m_Program);
    FillGLSLProgramParameters(m_Program, m_Params, nullptr, false);
    for (int i = 0; i < 8; ++i)
    {
        const std::string name = "u_sampler" + std::to_string(i);
        const GLint location = glGetUniformLocation(m_Program, name.c_str());
        if (location >= 0)
            GLES_CHK(glUniform1i(location, i));
    }
    if (GfxDevice* device = GetActiveGfxDevice())
        for (const GpuProgramParameters::ConstantBuffer& buffer : m_Params.GetConstantBuffers())
            device->SetConstantBufferInfo(buffer.name, buffer.size);
    m_Params.MakeReady();
    m_UniformCache.Init(&m_Params, -1, -1);
}

FixedFunctionProgramGLES::~FixedFunctionProgramGLES()
{
    if (m_Program)
    {
        if (GetCurrentGLProgram() == m_Program)
            InvalidateCurrentGLProgram();
        GLES_CHK(glDeleteProgram(m_Program));
    }
    m_UniformCache.Free();
}

void FixedFunctionProgramGLES::Apply(const BuiltinShaderParamValues& values, ConstantBuffersGLES* buffers)
{
    UseGLProgram(m_Program);
    if (GetGraphicsCaps().gles.hasUniformBuffers && buffers)
        buffers->ResetBindings();
    if (!m_Program)
        return;
    for (const GpuProgramParameters::ValueParameter& param : m_Params.GetValueParams())
    {
        const int32_t tag = param.name & kBuiltinPropertyTagMask;
        const int index = param.name & ~kBuiltinPropertyTagMask;
        if (tag == kBuiltinPropertyTagVector && param.rowCount == 1 && index < kBuiltinVectorParamCount)
            m_UniformCache.SetByDimension(param.colCount, false, param.index, &values.GetVectorParam(index));
        else if (tag == kBuiltinPropertyTagMatrix && index < kBuiltinMatrixParamCount)
            GLSLUniformCache::SetMatrix4(param.index, values.GetMatrixParam(index).GetPtr());
    }
}

void ApplyFixedFunctionProgram(FixedFunctionProgramGLES& program, const BuiltinShaderParamValues& values,
                               ConstantBuffersGLES* buffers)
{
    program.Apply(values, buffers);
}

FixedFunctionProgramGLES& FixedFunctionProgramCacheGLES::Get(const FixedFunctionStateGLES& key)
{
    auto found = m_Programs.find(key);
    if (found != m_Programs.end())
        return *found->second;
    auto vertex = m_VertexShaders.find(key);
    if (vertex == m_VertexShaders.end())
        vertex = m_VertexShaders
                     .emplace(key, CompileGenerated(GL_VERTEX_SHADER, kGLSLVertexShader,
                                                    GenerateFixedFunctionVertexShaderGLSL(key, m_Version)))
                     .first;
    auto fragment = m_FragmentShaders.find(key);
    if (fragment == m_FragmentShaders.end())
        fragment =
            m_FragmentShaders
                .emplace(key, CompileGenerated(GL_FRAGMENT_SHADER, kGLSLFragmentShader,
                                               GenerateFixedFunctionFragmentShaderGLSL(key, m_Version)))
                .first;
    FixedFunctionProgramGLES* program = new FixedFunctionProgramGLES(vertex->second, fragment->second);
    m_Programs.emplace(key, program);
    return *program;
}

void FixedFunctionProgramCacheGLES::Clear()
{
    for (auto& entry : m_VertexShaders)
        GLES_CHK(glDeleteShader(entry.second));
    for (auto& entry : m_FragmentShaders)
        GLES_CHK(glDeleteShader(entry.second));
    for (auto& entry : m_Programs)
        delete entry.second;
    m_VertexShaders.clear();
    m_FragmentShaders.clear();
    m_Programs.clear();
}

void FixedFunctionProgramCacheGLES::Forget()
{
    m_VertexShaders.clear();
    m_FragmentShaders.clear();
    for (auto& entry : m_Programs)
    {
        entry.second->ForgetGLNames();
        delete entry.second;
    }
    m_Programs.clear();
}

FixedFunctionProgramCacheGLES& GetFixedFunctionProgramCache(int version)
{
    static FixedFunctionProgramCacheGLES* caches[2] = {nullptr, nullptr};
    FixedFunctionProgramCacheGLES*& cache = caches[version > 299 ? 1 : 0];
    if (!cache)
        cache = new FixedFunctionProgramCacheGLES(version > 299 ? 300 : 200);
    return *cache;
}

void ClearFixedFunctionProgramCaches()
{
    GetFixedFunctionProgramCache(200).Clear();
    GetFixedFunctionProgramCache(300).Clear();
}

void ForgetFixedFunctionProgramCaches()
{
    GetFixedFunctionProgramCache(200).Forget();
    GetFixedFunctionProgramCache(300).Forget();
}

void SetTexEnvCombinerReader(TexEnvCombinerReader reader)
{
    g_CombinerReader = reader;
}

TextureCombinersGLES* CreateTextureCombinersGLES(int count, const TexEnvRecord* texEnvs)
{
    if (count < 0 || count + 3 >= GetGraphicsCaps().gles.maxAttributes)
        return nullptr;
    TextureCombinersGLES* combiners = new TextureCombinersGLES();
    combiners->count = count;
    combiners->texEnvs = texEnvs;
    for (int i = 0; i < kTextureCombinerUnitsGLES; ++i)
    {
        combiners->colorCombiners[i] = combiners->alphaCombiners[i] =
            MakeCombinerCode(1, kCombinerSourceTexture, kCombinerSourcePrevious);
        if (i < count && g_CombinerReader)
            g_CombinerReader(texEnvs, i, combiners->colorCombiners[i], combiners->alphaCombiners[i]);
    }
    return combiners;
}
