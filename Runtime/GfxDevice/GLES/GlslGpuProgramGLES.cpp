/*
 * Builds an OpenGL ES program from one combined text and feeds it values at draw time. The
 * constructor compiles the plain program as mode 0 and keeps both stage texts once that worked.
 * GetFogVariant later patches copies of them into programs for modes 1 to 3, which reuse the
 * attribute locations of mode 0. ApplyParameters takes the variant of the device's fog mode, or
 * mode 0 where none was built, and walks the value buffer in the order PrepareValues wrote it.
 */
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/ShaderBinaryCache.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Ties an attribute name to its GL location, the channel that feeds it and the vertex component
// that channel is bound to. With kShaderChannelNone the location is bound but no channel is
// recorded.
struct AttributeBinding
{
    const char* name;
    int location; // -1: never bound
    ShaderChannel channel;
    VertexComponent input;
};

// Texture coordinate N sits at location 3 + N and component 5 + N, so a location is the component
// less 2; the tangent code in BindVertexAttributesFromText relies on that.
const AttributeBinding kAttributes[12] = {
    {"_glesVertex", 0, kShaderChannelVertex, kVertexCompVertex},
    {"_glesColor", 1, kShaderChannelColor, kVertexCompColor},
    {"_glesNormal", 2, kShaderChannelNormal, kVertexCompNormal},
    {"_gles_unused__", -1, kShaderChannelNone, kVertexCompTexCoord},
    {"_glesMultiTexCoord0", 3, kShaderChannelTexCoord0, VertexComponent(5)},
    {"_glesMultiTexCoord1", 4, kShaderChannelTexCoord1, VertexComponent(6)},
    {"_glesMultiTexCoord2", 5, kShaderChannelNone, VertexComponent(7)},
    {"_glesMultiTexCoord3", 6, kShaderChannelNone, VertexComponent(8)},
    {"_glesMultiTexCoord4", 7, kShaderChannelNone, VertexComponent(9)},
    {"_glesMultiTexCoord5", 8, kShaderChannelNone, VertexComponent(10)},
    {"_glesMultiTexCoord6", 9, kShaderChannelNone, VertexComponent(11)},
    {"_glesMultiTexCoord7", 10, kShaderChannelNone, VertexComponent(12)},
};

// The search restarts one character after the last hit, so overlapping matches count too: "aaa"
// holds "aa" twice.
int CountOccurrences(const std::string& text, const char* word)
{
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

GLuint MakeProgram()
{
    GLuint program = 0;
    GLES_CHK(program = glCreateProgram());
    return program;
}

// The program whose attributes were last bound from a text, with the result: the binary cache
// binds before it reads, and the compile path that follows a miss takes that binding instead of
// binding (and reporting a failure) a second time. Forgotten when a compile starts.
struct TextBinding
{
    GLuint program = 0;
    bool result = false;
};
TextBinding g_LastTextBinding;

// Anything past 511 characters is cut. `format` must hold exactly one %s.
void Warn(const char* format, const char* name)
{
    char message[512];
    snprintf(message, sizeof(message), format, name);
    PrintConsole("%s\n", message);
}
} // namespace

// Attributes are found by searching the text, because locations have to be given before the link,
// when GL cannot list them yet. The record starts as a failure, so an early return still marks
// this program as tried.
bool BindVertexAttributesFromText(GLuint program, const std::string& vertexText, ChannelAssigns* channels)
{
    g_LastTextBinding = {program, false};
    const int maxAttributes = GetGraphicsCaps().gles.maxAttributes;
    for (const AttributeBinding& attribute : kAttributes)
    {
        if (vertexText.find(attribute.name) == std::string::npos)
            continue;
        // With a budget of 8, locations 0 to 7 fit and _glesMultiTexCoord5 at 8 ends the binding.
        // Attributes earlier in the table are bound and recorded by then.
        if (attribute.location >= maxAttributes)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        if (attribute.location >= 0)
            GLES_CHK(glBindAttribLocation(program, GLuint(attribute.location), attribute.name));
        if (channels && attribute.channel != kShaderChannelNone)
            channels->Bind(attribute.channel, attribute.input);
    }
    // A single mention of TANGENT binds nothing. From two on, the tangent takes a texture
    // coordinate input that no other channel feeds: component 7 is tried first and becomes
    // location 5, the place of _glesMultiTexCoord2.
    if (CountOccurrences(vertexText, "TANGENT") >= 2)
    {
        for (int input = 7; input <= 11; ++input)
        {
            // An input that already carries the tangent is the one to keep.
            const ShaderChannel source =
                channels ? channels->GetSourceForTarget(VertexComponent(input)) : kShaderChannelNone;
            if (source != kShaderChannelNone && source != kShaderChannelTangent)
                continue;
            if (channels)
                channels->Bind(kShaderChannelTangent, VertexComponent(input));
            GLES_CHK(glBindAttribLocation(program, GLuint(input - 2), "_glesTANGENT"));
            break;
        }
    }
    g_LastTextBinding.result = true;
    return true;
}

// `from` must be linked already, and the new bindings count from the next link of `program`. Equal
// locations let the channels recorded for mode 0 serve the fog variants too.
void CopyAttributeBindings(GLuint program, GLuint from)
{
    GLint count = 0;
    GLES_CHK(glGetProgramiv(from, GL_ACTIVE_ATTRIBUTES, &count));
    for (GLint i = 0; i < count; ++i)
    {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        GLES_CHK(glGetActiveAttrib(from, GLuint(i), sizeof(name), nullptr, &size, &type, name));
        const GLint location = glGetAttribLocation(from, name);
        // Built-in inputs such as gl_VertexID can be listed as active yet have location -1, and
        // they cannot be bound.
        if (location >= 0)
            GLES_CHK(glBindAttribLocation(program, GLuint(location), name));
    }
}

// No text is searched here: GL ignores bindings for attributes a program does not have, so binding
// the whole table does no harm.
void BindFixedAttributeLocations(GLuint program)
{
    const int maxAttributes = GetGraphicsCaps().gles.maxAttributes;
    for (const AttributeBinding& attribute : kAttributes)
        if (attribute.location >= 0 && attribute.location < maxAttributes)
            GLES_CHK(glBindAttribLocation(program, GLuint(attribute.location), attribute.name));
}

void SetShaderTexture(ShaderType shaderType, int unit, int sampler, TextureDimension dimension,
                      TextureID texture)
{
    if (GfxDevice* device = GetActiveGfxDevice())
        device->SetTexture(shaderType, unit, sampler, texture, dimension,
                           std::numeric_limits<float>::infinity());
}

// A null or empty text leaves an object with no GL program, channels or parameters;
// ApplyParameters then returns 0 at once.
GlslGpuProgramGLES::GlslGpuProgramGLES(const char* text, GpuProgramCreateOutput& output)
{
    m_ImplType = kGpuProgramImplGLSLES;
    output.perFogModeParams = true;
    if (!text || *text == '\0')
        return;

    // Set early and cleared near the end, so a failure on the way leaves the program marked as
    // unsupported.
    m_NotSupported = true;
    ChannelAssigns& channels = output.CreateChannels();
    m_GLPrograms[0] = MakeProgram();

    // Text outside both sections goes in front of each stage: shared text "A" with bodies "V" and
    // "F" gives "AV" and "AF". The second cut works on the first one's remainder, or the vertex
    // body would end up in the fragment shader.
    std::string remainder;
    const std::string vertexBody = ExtractShaderSection(text, "VERTEX", remainder);
    std::string shared;
    const std::string fragmentBody = ExtractShaderSection(remainder, "FRAGMENT", shared);
    const std::string vertex = shared + vertexBody;
    const std::string fragment = shared + fragmentBody;

    if (!CompileGLSLProgram(0, vertex, fragment, &channels))
    {
        ReportGLSLErrors(m_GLPrograms[0], kGLSLProgram);
        // A program that never linked cannot be made current: drawing with it draws nothing.
        DeleteVariant(0);
        Warn("Warning: Creation of shader '%s' failed.", GetLoadingShaderName());
        return;
    }
    // Stored after a successful build; GetFogVariant takes an empty m_SourceText to mean there is
    // nothing to patch.
    m_VertexSourceText = vertex;
    m_SourceText = fragment;

    // The listing needs the linked program, and the cache is set up from the finished list. Mode 0
    // has no fog uniforms, hence the two -1 locations.
    GpuProgramParameters& params = output.CreateParams();
    FillProgramParameters(m_GLPrograms[0], params, output.propertyNames);
    m_UniformCaches[0].Init(&params, -1, -1);

    // A count equal to the limit still passes. Above it the GL objects are kept, but the program
    // stays unsupported.
    if (int(params.GetTextureParams().size()) <= GetGraphicsCaps().maxTexUnits)
        m_NotSupported = false;
    else
        Warn("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.",
             GetLoadingShaderName());
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    for (int mode = 0; mode < 4; ++mode)
    {
        DeleteVariant(mode);
        m_UniformCaches[mode].Free();
    }
}

// Also cleans up after a failed compile, when some of the three objects may not exist. Zeroing the
// names makes a second call harmless and lets ApplyParameters see the mode as unbuilt.
void GlslGpuProgramGLES::DeleteVariant(int mode)
{
    if (m_VertexShaders[mode])
        GLES_CHK(glDeleteShader(m_VertexShaders[mode]));
    if (m_FragmentShaders[mode])
        GLES_CHK(glDeleteShader(m_FragmentShaders[mode]));
    if (m_GLPrograms[mode])
    {
        // GL may hand out a deleted name again. If the record still held it, UseGLProgram would
        // take a new program of that number for the current one and skip glUseProgram.
        if (GetCurrentGLProgram() == m_GLPrograms[mode])
            InvalidateCurrentGLProgram();
        GLES_CHK(glDeleteProgram(m_GLPrograms[mode]));
    }
    m_VertexShaders[mode] = m_FragmentShaders[mode] = m_GLPrograms[mode] = 0;
}

// The GL program must exist beforehand, and for fog modes the mode-0 program must be linked. On
// false, shaders created so far stay in the member arrays and the caller has to run DeleteVariant.
bool GlslGpuProgramGLES::CompileGLSLProgram(int fogMode, const std::string& vertex,
                                            const std::string& fragment, ChannelAssigns* channels)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const GLuint program = m_GLPrograms[fogMode];
    // Without this reset, a record left by an earlier program with the same GL name would pass for
    // a binding of this one.
    g_LastTextBinding = TextBinding();
    if (caps.gles.hasBinaryShaderCache)
    {
        // The key covers both texts and the fog mode. A failed load is no error: the sources are
        // compiled below and the linked result is stored.
        SelectProgramBinaryFile(MakeProgramBinaryKey(vertex.c_str(), fragment.c_str(), fogMode));
        if (LoadProgramBinary(program, fogMode, vertex, channels, m_GLPrograms[0]))
            return true;
    }

    if (caps.gles.maxVertexTextureUnits == 0 &&
        (vertex.find("texture2D") != std::string::npos || vertex.find("tex2D") != std::string::npos))
    {
        char line[512];
        snprintf(line, sizeof(line), "GLES20: %s:\n", GetLoadingShaderName());
        ErrorString(line);
        ErrorString("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }

    GLES_CHK(m_VertexShaders[fogMode] = glCreateShader(GL_VERTEX_SHADER));
    // Bindings must be in place before glLinkProgram. Mode 0 binds from its text unless the cache
    // attempt already did so for this program.
    if (fogMode != 0)
        CopyAttributeBindings(program, m_GLPrograms[0]);
    else if (g_LastTextBinding.program != program)
        BindVertexAttributesFromText(program, vertex, channels);
    if (!CompileGLSLShader(m_VertexShaders[fogMode], kGLSLVertexShader, vertex.c_str()))
        return false;

    GLES_CHK(m_FragmentShaders[fogMode] = glCreateShader(GL_FRAGMENT_SHADER));
    // GLSL ES defines no default float precision for fragment shaders, so floats declared without
    // one would not compile.
    const std::string precise = InsertFragmentPrecision(fragment, caps.gles.needsHighpFragment);
    if (!CompileGLSLShader(m_FragmentShaders[fogMode], kGLSLFragmentShader, precise.c_str()))
        return false;

    GLES_CHK(glAttachShader(program, m_VertexShaders[fogMode]));
    GLES_CHK(glAttachShader(program, m_FragmentShaders[fogMode]));
    GLES_CHK(glLinkProgram(program));
    GLint linked = GL_FALSE;
    GLES_CHK(glGetProgramiv(program, GL_LINK_STATUS, &linked));
    if (!linked)
    {
        ReportGLSLErrors(program, kGLSLProgram);
        return false;
    }
    if (caps.gles.hasBinaryShaderCache)
        StoreProgramBinary(program);
    return true;
}

// `params` is filled when the variant is built in this very call; a variant that exists already
// returns without touching it. The caller therefore has to keep a filled list per fog mode.
int GlslGpuProgramGLES::GetFogVariant(int fogMode, GpuProgramParameters& params, ChannelAssigns& channels)
{
    if (fogMode <= 0 || fogMode > 3)
        return 0;
    // Failures are remembered so that a variant that cannot be built is not patched and compiled
    // again on every request.
    if (m_FogVariantFailed[fogMode] || m_SourceText.empty())
        return 0;
    if (m_GLPrograms[fogMode])
        return fogMode;

    // Copies are patched, so the stored texts stay plain for the other modes.
    std::string vertex = m_VertexSourceText;
    std::string fragment = m_SourceText;
    const GpuProgramServices& services = GetGpuProgramServices();
    const bool perVertex = services.canAddFogVaryings && services.canAddFogVaryings(vertex);
    if (!services.patchFog || !services.patchFog(vertex, fragment, fogMode, perVertex))
    {
        PrintConsole("failed to patch fog code into shader\n");
        m_FogVariantFailed[fogMode] = true;
        return 0;
    }
    m_GLPrograms[fogMode] = MakeProgram();
    if (!CompileGLSLProgram(fogMode, vertex, fragment, &channels))
    {
        DeleteVariant(fogMode);
        m_FogVariantFailed[fogMode] = true;
        return 0;
    }
    // Uniform locations belong to one linked program, so the parameters and the fog locations are
    // looked up anew instead of being taken from mode 0.
    FillProgramParameters(m_GLPrograms[fogMode], params, nullptr);
    m_FogParamsLocations[fogMode] = glGetUniformLocation(m_GLPrograms[fogMode], "_vantu_FogParams");
    m_FogColorLocations[fogMode] = glGetUniformLocation(m_GLPrograms[fogMode], "_vantu_FogColor");
    params.MakeReady();
    m_UniformCaches[fogMode].Init(&params, m_FogParamsLocations[fogMode], m_FogColorLocations[fogMode]);
    return fogMode;
}

// `constParams` must be the list of the variant chosen here, and `values` must be written from
// that same list, because the records carry no names. With null `values` the program and its fog
// uniforms are still set.
int GlslGpuProgramGLES::ApplyParameters(const GpuProgramParameters& constParams, const uint8_t* values)
{
    if (!m_GLPrograms[0])
        return 0;
    GfxDevice* device = GetActiveGfxDevice();
    int mode = device ? device->GetFogParams().fogMode : 0;
    if (mode < 0 || mode > 3 || !m_GLPrograms[mode])
        mode = 0;
    // glUniform calls go to the current program, so this has to come before the uploads.
    UseGLProgram(m_GLPrograms[mode]);
    GLSLUniformCache& cache = m_UniformCaches[mode];

    // The buffer was written in sorted order, so the lists must be sorted before it is read back.
    GpuProgramParameters& params = const_cast<GpuProgramParameters&>(constParams);
    params.EnsureReady();
    const uint8_t* read = values;
    ConstantBuffersGLES* buffers = GetActiveConstantBuffers();
    auto upload = [&](const GpuProgramParameters::ValueParameter& param, int block,
                      const GpuProgramParameters::ConstantBuffer* buffer)
    {
        if (param.rowCount == 1 && param.arraySize == 1)
        {
            alignas(16) float vector[4];
            std::memcpy(vector, read, 16);
            read += 16;
            // A block write covers colCount * 4 bytes, 12 for three columns, so a member packed
            // right behind is left alone.
            if (block < 0)
                cache.SetByDimension(param.colCount, param.type != kShaderParamFloat, param.index, vector);
            else if (buffers)
                buffers->SetData(buffers->FindIndex(buffer->name, buffer->bindIndex, buffer->size),
                                 param.index, vector, param.colCount * 4);
            return;
        }
        // These records hold a count and then that many floats. The clamp keeps the copy inside
        // `matrix`. The read pointer moves by 4 + 4 * count, 68 bytes for a full 4x4, even when
        // nothing is uploaded; otherwise the following records would be misread.
        int32_t count = 0;
        std::memcpy(&count, read, 4);
        count = count < 0 ? 0 : count > 16 ? 16 : count;
        float matrix[16] = {};
        std::memcpy(matrix, read + 4, size_t(count) * 4);
        read += 4 + size_t(count) * 4;
        if (block >= 0)
        {
            // Inside a block a three-row matrix keeps its padding: three groups of four floats, 48
            // bytes.
            if (buffers)
                buffers->SetData(buffers->FindIndex(buffer->name, buffer->bindIndex, buffer->size),
                                 param.index, matrix, param.rowCount == 3 ? 48 : 64);
            return;
        }
        if (param.rowCount == 4)
            GLSLUniformCache::SetMatrix4(param.index, matrix);
        else if (param.rowCount == 3)
        {
            // glUniformMatrix3fv wants nine packed floats, so the fourth of each group, elements
            // 3, 7 and 11, is dropped.
            const float upper[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                    matrix[6], matrix[8], matrix[9], matrix[10]};
            GLES_CHK(glUniformMatrix3fv(param.index, 1, GL_FALSE, upper));
        }
    };
    // The order is the one PrepareValues writes: loose values, block members, textures. Buffer
    // words come last and are not read here.
    if (read)
    {
        for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
            upload(param, -1, nullptr);
        int block = 0;
        for (const GpuProgramParameters::ConstantBuffer& buffer : params.GetConstantBuffers())
        {
            for (const GpuProgramParameters::ValueParameter& param : buffer.valueParams)
                upload(param, block, &buffer);
            ++block;
        }
        for (const GpuProgramParameters::TextureParameter& param : params.GetTextureParams())
        {
            TexEnvData data;
            std::memcpy(&data, read, sizeof(data));
            read += sizeof(data);
            ApplyTexEnvData(param.index, param.index, data);
        }
    }

    // Fog values come from the device, not from the value buffer. A location of -1 means the
    // uniform is not active, and it must not reach the cache, which is indexed by location.
    if (mode > 0 && device)
    {
        const GfxFogParams& fog = device->GetFogParams();
        if (m_FogColorLocations[mode] >= 0)
            cache.Set4(false, m_FogColorLocations[mode], fog.color);
        float z = 0.0f, w = 0.0f;
        if (mode == kFogLinear)
        {
            const float d = fog.end - fog.start;
            // For start 10 and end 60, e is 0.02, z is -0.02 and w is 1.2, so z * distance + w
            // falls from 1 at 10 to 0 at 60. A span of 0.0001 or less gives zeros instead of a
            // division by almost nothing.
            const float e = std::fabs(d) > 0.0001f ? 1.0f / d : 0.0f;
            z = -e;
            w = fog.end * e;
        }
        const float fogParams[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, z, w};
        if (m_FogParamsLocations[mode] >= 0)
            cache.Set4(false, m_FogParamsLocations[mode], fogParams);
    }
    return mode;
}
