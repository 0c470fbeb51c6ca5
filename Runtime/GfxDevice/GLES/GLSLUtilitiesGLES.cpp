/*
 * Compiles GLSL, turns the active uniforms and uniform blocks of a linked program into engine
 * parameters, and keeps redundant GL calls away from the driver. FillProgramParameters makes the
 * program current and reads its uniforms; values then go either through GLSLUniformCache, straight
 * to glUniform calls, or into the memory copies of ConstantBuffersGLES, which reach GL only at
 * Commit. The current program, the active buffer set and the applied parameters are file-wide
 * state without locking. The text helpers at the end work on strings alone and need no context.
 */
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/GpuProgram.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// -1: unknown, so the next UseGLProgram reaches GL.
int64_t g_CurrentProgram = -1;
// Borrowed pointers: the setters below only store them and nothing here frees them, so whoever
// owns the objects must replace or null them before destroying them.
ConstantBuffersGLES* g_ActiveConstantBuffers = nullptr;
const GpuProgramParameters* g_AppliedParams = nullptr;

struct NamePair
{
    const char* gles;
    const char* engine;
};

// Maps GLSL light uniform names to the engine's names: four fields for each of four lights plus
// the ambient colour, 17 entries. For field "atten" and light 2, "_glesLightSource[2].atten" gives
// "vantu_LightAtten2". Built on first use and not changed afterwards.
const std::map<std::string, std::string>& BuiltinUniformNames()
{
    static const std::map<std::string, std::string> table = []
    {
        std::map<std::string, std::string> names;
        const char* fields[4][2] = {{"diffuse", "vantu_LightColor"},
                                    {"position", "vantu_LightPosition"},
                                    {"spotDirection", "vantu_SpotDirection"},
                                    {"atten", "vantu_LightAtten"}};
        for (const auto& field : fields)
            for (int i = 0; i < 4; ++i)
                names["_glesLightSource[" + std::to_string(i) + "]." + field[0]] =
                    field[1] + std::to_string(i);
        names["_glesLightModel.ambient"] = "glstate_lightmodel_ambient";
        return names;
    }();
    return table;
}
} // namespace

// Skips glUseProgram when the program is already recorded as current. This holds only while
// program changes go through here; after a direct glUseProgram or a context change,
// InvalidateCurrentGLProgram must be called or a needed switch is dropped.
void UseGLProgram(GLuint program)
{
    if (g_CurrentProgram == int64_t(program))
        return;
    GLES_CHK(glUseProgram(program));
    g_CurrentProgram = int64_t(program);
}

void InvalidateCurrentGLProgram()
{
    g_CurrentProgram = -1;
}

// Gives 0 both when program 0 is bound and when the binding is unknown, so a 0 does not prove that
// GL has no program in use.
GLuint GetCurrentGLProgram()
{
    return g_CurrentProgram < 0 ? 0 : GLuint(g_CurrentProgram);
}

// Returns whether the compile succeeded, and logs the driver's messages and the source when it did
// not. The text must end in a null character, because glShaderSource gets no lengths. The shader
// object stays the caller's to delete in both cases.
bool CompileGLSLShader(GLuint shader, GLSLObjectKind kind, const char* text)
{
    GLES_CHK(glShaderSource(shader, 1, &text, nullptr));
    GLES_CHK(glCompileShader(shader));
    GLint compiled = GL_FALSE;
    GLES_CHK(glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled));
    if (compiled)
        return true;
    ReportGLSLErrors(shader, kind, text);
    return false;
}

// Prints the info log of a shader or program. An unknown kind or an empty log prints nothing, not
// even the source. Pass null text when there is no single source to show, as after a link; only
// the log is printed then.
void ReportGLSLErrors(GLuint object, int kind, const char* text)
{
    if (kind < kGLSLVertexShader || kind > kGLSLProgram)
        return;
    std::vector<char> log(4096, '\0');
    GLsizei length = 0;
    if (kind == kGLSLProgram)
        GLES_CHK(glGetProgramInfoLog(object, GLsizei(log.size()), &length, log.data()));
    else
        GLES_CHK(glGetShaderInfoLog(object, GLsizei(log.size()), &length, log.data()));
    // Guarantees a terminator even if the driver filled all 4096 bytes, since the log is read as a
    // C string below.
    log.back() = '\0';
    if (log[0] == '\0')
        return;
    std::string message;
    if (text)
    {
        char line[512];
        snprintf(line, sizeof(line), "-------- %s\n", GetLoadingShaderName());
        ErrorString(line);
        snprintf(line, sizeof(line), "-------- failed compiling %s:\n",
                 kind == kGLSLVertexShader ? "vertex program" : "fragment shader");
        ErrorString(line);
        PrintConsoleLines(text, 1024);
    }
    message = std::string("-------- GLSL error: ") + log.data() + "\n\n";
    ErrorString(message.c_str());
}

// ---- uniform cache

void GLSLUniformCache::Init(const GpuProgramParameters* params, int fogParamsLocation, int fogColorLocation)
{
    Free();
    int largest = std::max(fogParamsLocation, fogColorLocation);
    if (params)
    {
        for (const GpuProgramParameters::ValueParameter& param : params->GetValueParams())
            if (param.rowCount == 1 && param.arraySize == 1)
                largest = std::max(largest, param.index);
        largest =
            std::max(largest, int(params->GetBuiltinParams().mat[kBuiltinInstanceMatrixParamCount].location));
    }
    count = largest + 1;
    // With every location at -1 there is nothing to cache; Set then finds each location outside
    // the count and sends it straight to GL.
    if (count <= 0)
    {
        count = 0;
        return;
    }
    slots = static_cast<float*>(VANTU_MALLOC_ALIGNED(kMemGfxDevice, size_t(count) * 16, 16));
    // All bits set is a NaN pattern as a float, so a first float value of 0 still differs from its
    // slot and is uploaded. Filling with zeros would lose that upload.
    std::memset(slots, 0xFF, size_t(count) * 16);
}

void GLSLUniformCache::Free()
{
    if (slots)
        VANTU_FREE(kMemGfxDevice, slots);
    slots = nullptr;
    count = 0;
}

// Uploads a scalar or vector unless the slot for its location already holds the same bytes. GL
// stores uniforms per program and glUniform writes to the current one, so the program this cache
// belongs to must be current. Location -1, an absent uniform, is ignored.
void GLSLUniformCache::Set(bool isInt, int location, const void* value, int components)
{
    if (location < 0)
        return;
    // A location past the cache is still uploaded, just without a comparison, so a cache that is
    // too small costs calls but not correctness.
    if (location < count)
    {
        float* slot = slots + size_t(location) * 4;
        if (std::memcmp(slot, value, size_t(components) * 4) == 0)
            return;
        std::memcpy(slot, value, size_t(components) * 4);
    }
    const GLfloat* f = static_cast<const GLfloat*>(value);
    const GLint* i = static_cast<const GLint*>(value);
    switch (components)
    {
    case 1:
        if (isInt)
            GLES_CHK(glUniform1iv(location, 1, i));
        else
            GLES_CHK(glUniform1fv(location, 1, f));
        break;
    case 2:
        if (isInt)
            GLES_CHK(glUniform2iv(location, 1, i));
        else
            GLES_CHK(glUniform2fv(location, 1, f));
        break;
    case 3:
        if (isInt)
            GLES_CHK(glUniform3iv(location, 1, i));
        else
            GLES_CHK(glUniform3fv(location, 1, f));
        break;
    default:
        if (isInt)
            GLES_CHK(glUniform4iv(location, 1, i));
        else
            GLES_CHK(glUniform4fv(location, 1, f));
        break;
    }
}

// Filters the dimension before Set, whose default case would treat any other count, such as 0 or
// 5, as four components and read that much from the value.
void GLSLUniformCache::SetByDimension(int columns, bool isInt, int location, const void* value)
{
    if (columns >= 1 && columns <= 4)
        Set(isInt, location, value, columns);
}

// Goes to GL on each call, without a comparison: a slot holds four values and a matrix has
// sixteen. The program must be current, and the values are column-major because transpose is
// GL_FALSE.
void GLSLUniformCache::SetMatrix4(int location, const float* value)
{
    GLES_CHK(glUniformMatrix4fv(location, 1, GL_FALSE, value));
}

// ---- uniform-block buffers

void ConstantBuffersGLES::Clear()
{
    for (Entry& entry : m_Entries)
    {
        VANTU_FREE(kMemGfxDevice, entry.data);
        if (entry.buffer)
            GLES_CHK(glDeleteBuffers(1, &entry.buffer));
    }
    m_Entries.clear();
    m_Keys.clear();
    // GL may hand a deleted buffer name out again. If the old names stayed here, Commit could take
    // a new buffer for one already bound and skip its binding.
    std::memset(m_Bound, 0, sizeof(m_Bound));
}

// Drops the entries without deleting GL buffers, for when their context is gone. The names are
// zeroed first so that Clear frees only the memory; deleting them in a new context could hit
// unrelated buffers.
void ConstantBuffersGLES::Forget()
{
    for (Entry& entry : m_Entries)
        entry.buffer = 0;
    Clear();
}

// Adds a zero-filled memory copy and a GL buffer for one block. The same name with the same size
// is added once; the same name with another size gets a buffer of its own. Needs a current context
// with uniform buffers.
void ConstantBuffersGLES::Create(int nameID, int size)
{
    if (size <= 0 || size >= 65536)
        return;
    // The size sits in the upper 16 bits, hence the limit below 65536: name 5 with size 64 gives
    // 0x400005. FindIndex must build the key the same way.
    const uint32_t key = uint32_t(nameID) | uint32_t(size) << 16;
    if (std::find(m_Keys.begin(), m_Keys.end(), key) != m_Keys.end())
        return;
    Entry entry;
    entry.size = size;
    entry.data = static_cast<uint8_t*>(VANTU_MALLOC(kMemGfxDevice, size_t(size)));
    std::memset(entry.data, 0, size_t(size));
    GLES_CHK(glGenBuffers(1, &entry.buffer));
    GLES_CHK(glBindBuffer(GL_UNIFORM_BUFFER, entry.buffer));
    GLES_CHK(glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW));
    // The GL storage has no contents yet, so the first Commit must upload the zeros even if
    // SetData never changes a byte.
    entry.dirty = true;
    m_Entries.push_back(entry);
    // Keys and entries grow together, and a key's position is its entry's index; adding to or
    // removing from only one list would make FindIndex return the wrong buffer.
    m_Keys.push_back(key);
}

// Returns the index to pass to SetData, or -1 if no such block was created. A bind point of 0 or
// more is also stored for the next Commit; a negative one leaves the stored value alone, which
// makes a plain look-up.
int ConstantBuffersGLES::FindIndex(int nameID, int bindPoint, int size)
{
    const uint32_t key = uint32_t(nameID) | uint32_t(size) << 16;
    auto found = std::find(m_Keys.begin(), m_Keys.end(), key);
    if (found == m_Keys.end())
        return -1;
    const int index = int(found - m_Keys.begin());
    if (bindPoint >= 0)
        m_Entries[size_t(index)].bindPoint = int16_t(bindPoint);
    return index;
}

// Only the wanted bind points are cleared. m_Bound stays, because it mirrors what GL has bound and
// that has not changed; a buffer asked for again at the same point then needs no new bind.
void ConstantBuffersGLES::ResetBindings()
{
    for (Entry& entry : m_Entries)
        entry.bindPoint = -1;
}

// Writes into the memory copy only; GL sees the bytes at the next Commit. An index of -1 from
// FindIndex is ignored. In a 64-byte block, 16 bytes at offset 48 fit, while at 52 they would end
// at 68 and are dropped whole.
void ConstantBuffersGLES::SetData(int index, int offset, const void* bytes, int length)
{
    if (index < 0 || index >= int(m_Entries.size()))
        return;
    Entry& entry = m_Entries[size_t(index)];
    if (offset < 0 || length < 0 || offset + length > entry.size)
        return; // a member outside its block: nothing to write
    // Unchanged bytes leave the entry clean, which spares the whole buffer an upload in Commit.
    if (std::memcmp(entry.data + offset, bytes, size_t(length)) == 0)
        return;
    std::memcpy(entry.data + offset, bytes, size_t(length));
    entry.dirty = true;
}

// Sends changed blocks to GL and binds those with a bind point from 0 to 15. Call it after the
// SetData and FindIndex calls of a draw and before the draw itself. A changed block is uploaded
// whole, however small the change.
void ConstantBuffersGLES::Commit()
{
    for (Entry& entry : m_Entries)
    {
        if (entry.dirty)
        {
            GLES_CHK(glBindBuffer(GL_UNIFORM_BUFFER, entry.buffer));
            GLES_CHK(glBufferData(GL_UNIFORM_BUFFER, entry.size, entry.data, GL_DYNAMIC_DRAW));
            entry.dirty = false;
        }
        // An upload keeps the buffer's name, so existing indexed bindings stay valid and a bind is
        // needed only when another buffer holds the point.
        if (entry.bindPoint >= 0 && entry.bindPoint < 16 && m_Bound[entry.bindPoint] != entry.buffer)
        {
            GLES_CHK(glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(entry.bindPoint), entry.buffer));
            m_Bound[entry.bindPoint] = entry.buffer;
        }
    }
}

ConstantBuffersGLES* GetActiveConstantBuffers()
{
    return g_ActiveConstantBuffers;
}

void SetActiveConstantBuffers(ConstantBuffersGLES* buffers)
{
    g_ActiveConstantBuffers = buffers;
}

const GpuProgramParameters* GetAppliedGpuProgramParameters()
{
    return g_AppliedParams;
}

void SetAppliedGpuProgramParameters(const GpuProgramParameters* params)
{
    g_AppliedParams = params;
}

// ---- parameters of a linked program

const char* FindBuiltinUniformReplacement(const char* name)
{
    const auto& table = BuiltinUniformNames();
    auto found = table.find(name);
    return found == table.end() ? nullptr : found->second.c_str();
}

// A size above 1 or a trailing "[0]" marks an array, so a one-element array reported as "a[0]"
// counts too. At least one character must precede the brackets, hence the minimum length of 4.
bool IsGLSLArrayUniform(const char* name, int length, int size, bool& endsWithArrayZero)
{
    // Only the given length is read: the name need not end there.
    endsWithArrayZero = length >= 4 && memcmp(name + length - 3, "[0]", 3) == 0;
    return size > 1 || endsWithArrayZero;
}

// Reads the linked program's blocks and active uniforms into params. With registerSamplers set,
// the program must already be current, because texture units are assigned with glUniform1i;
// without it samplers are left out.
void FillGLSLProgramParameters(GLuint program, GpuProgramParameters& params, PropertyNameSet* propertyNames,
                               bool registerSamplers)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    std::vector<char> name(1024);
    if (caps.gles.hasUniformBuffers)
    {
        GLint blocks = 0;
        GLES_CHK(glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks));
        params.GetConstantBuffers().clear();
        params.GetConstantBuffers().reserve(size_t(std::max(blocks, 0)));
        for (GLint i = 0; i < blocks; ++i)
        {
            GLsizei length = 0;
            GLES_CHK(
                glGetActiveUniformBlockName(program, GLuint(i), GLsizei(name.size()), &length, name.data()));
            GLint size = 0;
            GLES_CHK(glGetActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size));
            params.AddConstantBuffer(name.data(), size, i);
            // Block i is tied to binding point i, the same number recorded in params just above,
            // so the two must stay equal.
            GLES_CHK(glUniformBlockBinding(program, GLuint(i), GLuint(i)));
        }
    }

    GLint uniforms = 0;
    GLES_CHK(glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms));
    for (GLint u = 0; u < uniforms; ++u)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        GLES_CHK(
            glGetActiveUniform(program, GLuint(u), GLsizei(name.size()), &length, &size, &type, name.data()));
        std::string uniformName(name.data(), size_t(std::max(length, 0)));
        // The fog uniforms stay out of the parameter lists; GLSLUniformCache::Init takes their
        // locations as separate arguments.
        if (uniformName == "_vantu_FogParams" || uniformName == "_vantu_FogColor")
            continue;
        if (uniformName.compare(0, 3, "gl_") == 0)
            continue;
        const char* replacement = FindBuiltinUniformReplacement(uniformName.c_str());
        GLint location = glGetUniformLocation(program, uniformName.c_str());
        int blockIndex = -1;
        int arrayStride = 16;
        // Members of uniform blocks have no location, so -1 is how they are recognised. For them
        // the byte offset in the block takes the place of the location, and blockIndex tells the
        // two meanings apart.
        if (location == -1 && caps.gles.hasUniformBuffers)
        {
            const GLuint index = GLuint(u);
            GLint offset = -1, block = -1, stride = 0;
            GLES_CHK(glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset));
            GLES_CHK(glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block));
            GLES_CHK(glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_ARRAY_STRIDE, &stride));
            location = offset;
            blockIndex = block;
            if (stride > 0)
                arrayStride = stride;
        }

        bool endsWithZero = false;
        const bool isArray = IsGLSLArrayUniform(uniformName.c_str(), int(uniformName.size()), size, endsWithZero);
        if (size > 99)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            // Only the first 99 elements, 0 to 98, are registered; the rest of the uniform is
            // still loaded but cannot be set by name.
            size = 99;
        }
        std::string baseName = uniformName;
        if (endsWithZero)
            baseName.resize(baseName.size() - 3);

        bool isSampler = false, isMatrix = false;
        int columns = 0, rows = 1;
        ShaderParamType paramType = kShaderParamFloat;
        TextureDimension dimension = kTexDim2D;
        switch (type)
        {
        case GL_FLOAT:
            columns = 1;
            break;
        case GL_FLOAT_VEC2:
            columns = 2;
            break;
        case GL_FLOAT_VEC3:
            columns = 3;
            break;
        case GL_FLOAT_VEC4:
            columns = 4;
            break;
        case GL_INT:
            columns = 1, paramType = kShaderParamInt;
            break;
        case GL_INT_VEC2:
            columns = 2, paramType = kShaderParamInt;
            break;
        case GL_INT_VEC3:
            columns = 3, paramType = kShaderParamInt;
            break;
        case GL_INT_VEC4:
            columns = 4, paramType = kShaderParamInt;
            break;
        case GL_BOOL:
            columns = 1, paramType = kShaderParamBool;
            break;
        case GL_BOOL_VEC2:
            columns = 2, paramType = kShaderParamBool;
            break;
        case GL_BOOL_VEC3:
            columns = 3, paramType = kShaderParamBool;
            break;
        case GL_BOOL_VEC4:
            columns = 4, paramType = kShaderParamBool;
            break;
        case GL_FLOAT_MAT3:
            isMatrix = true, rows = columns = 3;
            break;
        case GL_FLOAT_MAT4:
            isMatrix = true, rows = columns = 4;
            break;
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_SHADOW:
            isSampler = true, dimension = kTexDim2D;
            break;
        case GL_SAMPLER_3D:
            isSampler = true, dimension = kTexDim3D;
            break;
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_CUBE_SHADOW:
            isSampler = true, dimension = kTexDimCUBE;
            break;
        default:
            // This continues the uniform loop, not the switch: a type without a case above, such
            // as a 2x2 matrix, gets no parameter.
            continue;
        }

        if (isSampler)
        {
            if (!registerSamplers)
                continue;
            // Units are handed out in the order samplers appear, starting from the textures params
            // already holds. The value is stored in the program, so it is set once here and not
            // for each draw.
            const int unit = int(params.GetTextureParams().size());
            GLES_CHK(glUniform1i(location, unit));
            params.AddTextureParam(unit, -1, (isArray ? baseName : uniformName).c_str(), dimension,
                                   propertyNames);
            continue;
        }
        auto add = [&](const std::string& paramName, int paramLocation)
        {
            if (isMatrix)
                params.AddMatrixParam(paramLocation, rows, columns, paramName.c_str(), blockIndex,
                                      propertyNames);
            else
                params.AddVectorParam(paramLocation, paramType, columns, paramName.c_str(), blockIndex,
                                      propertyNames);
        };
        if (!isArray)
        {
            add(replacement ? replacement : uniformName.c_str(), location);
            continue;
        }
        // Each element becomes its own parameter with the index appended: "_Colors[0]" of size 3
        // gives _Colors0, _Colors1 and _Colors2. In a block the location is computed, so offset 32
        // with stride 16 puts element 2 at 64. Outside a block GL is asked for each element.
        for (int i = 0; i < size; ++i)
        {
            int elementLocation;
            if (blockIndex >= 0)
                elementLocation = location + i * arrayStride;
            else
                elementLocation =
                    glGetUniformLocation(program, (baseName + "[" + std::to_string(i) + "]").c_str());
            add(baseName + std::to_string(i), elementLocation);
        }
    }
}

// The program is made current first because the sampler assignments inside the fill act on the
// current program. The block names and sizes are then passed to the active device; without a
// device that step is skipped.
void FillProgramParameters(GLuint program, GpuProgramParameters& params, PropertyNameSet* propertyNames)
{
    UseGLProgram(program);
    FillGLSLProgramParameters(program, params, propertyNames, true);
    if (GfxDevice* device = GetActiveGfxDevice())
        for (const GpuProgramParameters::ConstantBuffer& buffer : params.GetConstantBuffers())
            device->SetConstantBufferInfo(buffer.name, buffer.size);
}

// ---- program text

std::string ExtractShaderSection(const std::string& text, const char* name, std::string& remainder)
{
    const std::string opening = std::string("#ifdef ") + name;
    const size_t start = text.find(opening);
    if (start == std::string::npos)
    {
        remainder = text;
        return std::string();
    }
    const size_t bodyStart = start + opening.size();
    size_t position = bodyStart;
    int depth = 1;
    size_t endif = std::string::npos;
    while (depth > 0)
    {
        const size_t nextEndif = text.find("#endif", position);
        if (nextEndif == std::string::npos)
            break;
        size_t nextIf = text.find("#if", position);
        // Finding "#if" also matches #ifdef and #ifndef, but not #endif. Each one that comes
        // before the next #endif opens a level, so the section ends at its own #endif and not at
        // that of a nested condition.
        if (nextIf != std::string::npos && nextIf < nextEndif)
        {
            ++depth;
            position = nextIf + 3;
            continue;
        }
        if (--depth == 0)
            endif = nextEndif;
        position = nextEndif + 6;
    }
    if (endif == std::string::npos)
    {
        remainder = text;
        return std::string();
    }
    std::string body = text.substr(bodyStart, endif - bodyStart);
    // Skips the six characters of "#endif" and the one after it, normally the line break. The
    // minimum keeps substr in range when the text ends right at #endif.
    const size_t after = std::min(text.size(), endif + 6 + 1);
    remainder = text.substr(0, start) + text.substr(after);
    return body;
}

// Puts a default float precision ahead of the first code, since GLSL ES fragment shaders have none
// of their own. Leading blank and preprocessor lines are stepped over because #version must stay
// first: in "#version 100\nvoid main()" the line goes in at position 13. Text without code gets it
// at the end.
std::string InsertFragmentPrecision(const std::string& fragment, bool highp)
{
    size_t position = 0;
    const size_t n = fragment.size();
    while (position < n)
    {
        const char c = fragment[position];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f')
        {
            ++position;
            continue;
        }
        if (c == '#')
        {
            while (position < n && fragment[position] != '\r' && fragment[position] != '\n')
                ++position;
            continue;
        }
        break;
    }
    return fragment.substr(0, position) +
           (highp ? "precision highp float;\n" : "precision mediump float;\n") + fragment.substr(position);
}
