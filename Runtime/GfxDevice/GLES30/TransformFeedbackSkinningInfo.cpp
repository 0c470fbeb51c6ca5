/*
 * Skins meshes on the GPU: a generated vertex shader blends the bone matrices for a vertex, and
 * transform feedback captures the moved vertices in the destination vertex buffer. A mesh first
 * fills its source buffer with vertices and bone weights, then sends its bones, which picks a
 * TFMethod to carry them and prepares the program and the vertex array. SkinMesh only queues the
 * mesh; RunQueue later draws the whole queue with rasterization off. Programs, the fragment shader
 * and the queue are shared by the process, so meshes with the same layout, method and rounded bone
 * count use one program. The source data has to come before the bones, because the vertex array
 * records the source buffer's name.
 */
#include "Runtime/GfxDevice/GLES30/TransformFeedbackSkinningInfo.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES30/GLES3VBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Bits of the channel map. The channels they stand for lie in the source vertex and in the
// captured output in this order: position, normal, tangent.
constexpr uint32_t kChannelPosition = 1u << 0;
constexpr uint32_t kChannelNormal = 1u << 1;
constexpr uint32_t kChannelTangent = 1u << 5;

// An ES 3.0 program doesn't link without a fragment shader, so this one exists for linking;
// RunQueue discards rasterization before it could run.
const char kFragmentShader[] =
    "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid main(void) { "
    "outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
static_assert(sizeof(kFragmentShader) - 1 == 111, "the shared fragment shader is 111 characters");

// The 3.0 vertex buffers' skinning destination.
GLuint GLES3VBOTargetBuffer(VBO* vbo)
{
    // A null or foreign vertex buffer fails the cast and gives 0, which RunQueue takes as nowhere
    // to write.
    GLES3VBO* buffer = dynamic_cast<GLES3VBO*>(vbo);
    return buffer ? buffer->GetSkinningTargetBuffer() : 0;
}

SkinningTargetBufferGetter g_TargetGetter = GLES3VBOTargetBuffer;
// Infos and jobs keep pointers to these records. They survive later inserts because a std::map
// does not move its nodes.
std::map<uint64_t, TransformFeedbackSkinningInfo::ProgramRecord> g_Programs;
GLuint g_FragmentShader = 0;

// One queued mesh. Sorting by program first puts meshes with the same program next to each other,
// and the set drops a repeat of the same program, feedback object and info, so asking twice before
// a flush draws once.
struct Job
{
    const TransformFeedbackSkinningInfo::ProgramRecord* program;
    GLuint transformFeedback;
    TransformFeedbackSkinningInfo* info;
    bool operator<(const Job& other) const
    {
        return std::tie(program, transformFeedback, info) <
               std::tie(other.program, other.transformFeedback, other.info);
    }
};
std::set<Job> g_Queue;
// Kept equal to the size of g_Queue; every place that changes the queue has to update it.
int g_PendingJobs = 0;
// Every mesh's skinning, so that a lost context reaches them all.
std::set<TransformFeedbackSkinningInfo*> g_Infos;

// Process-wide scratch of the buffer and texture methods, used only between Lock and Unlock.
std::vector<float>& SharedFloats(size_t count)
{
    // Grows but does not shrink, so SharedFloats(0) in Unlock returns the very data that Lock
    // handed out. Another Lock in between would overwrite it.
    static std::vector<float> floats;
    if (floats.size() < count)
        floats.resize(count);
    return floats;
}

int UniformArrayLimit()
{
    // A bone takes three vec4 uniforms, and ten vec4 are kept back. With 1024 components: 1024 / 4
    // = 256, less 10 is 246, and 246 / 3 = 82. Callers compare with "less than", so the largest
    // rounded count that passes is 80.
    return (GetGraphicsCaps().gles.maxVertexUniformComponents / 4 - 10) / 3;
}

// Carries the bones as a plain uniform array. It keeps its own floats instead of the shared
// scratch because Bind reads them only when the queue runs, after other meshes may have locked the
// scratch.
class UniformTFMethod : public TFMethod
{
  public:
    UniformTFMethod() : TFMethod(kUniformArray) {}
    float* Lock(int floatCount) override
    {
        // The size is matched exactly, not just grown, because Bind derives the vec4 count from
        // it: 24 bones are 288 floats, so 72 vec4.
        if (int(m_Floats.size()) != floatCount)
            m_Floats.resize(size_t(floatCount));
        return m_Floats.data();
    }
    void Unlock() override {}
    void Bind(GLint location) override
    {
        GLES_CHK(glUniform4fv(location, GLsizei(m_Floats.size() / 4), m_Floats.data()));
    }
    void Unbind() override {}
    bool CanHandle(int boneCount) const override { return boneCount < UniformArrayLimit(); }

  private:
    std::vector<float> m_Floats;
};

// Bones go into a pooled buffer taken afresh for every update and given back after the draw that
// reads it, so a buffer the GPU may still be reading is never rewritten.
class UniformBufferTFMethod : public TFMethod
{
  public:
    UniformBufferTFMethod() : TFMethod(kUniformBuffer) {}
    ~UniformBufferTFMethod() override { ReleaseBuffer(); }
    float* Lock(int floatCount) override
    {
        // A buffer still held here was filled but not drawn, as when bones are updated twice
        // before a flush; it goes back to the pool before a new one is taken.
        ReleaseBuffer();
        m_Size = floatCount * 4;
        m_Buffer = GetDataBufferPoolGLES30().AcquireBuffer(m_Size, kDynamicUniform);
        m_Mapped = false;
        // Mapping is tried only where the capabilities ask for it. If it is off or fails, the
        // caller writes to the shared scratch, and m_Mapped tells Unlock which of the two
        // happened.
        if (GetGraphicsCaps().gles.useMappedUniformBuffers)
        {
            void* mapped = m_Buffer->MapRange(0, m_Size, GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT);
            if (mapped)
            {
                m_Mapped = true;
                return static_cast<float*>(mapped);
            }
        }
        return SharedFloats(size_t(floatCount)).data();
    }
    void Unlock() override
    {
        if (!m_Buffer)
            return;
        if (m_Mapped)
            m_Buffer->Unmap();
        else
            m_Buffer->UploadSubData(0, m_Size, SharedFloats(0).data());
        m_Mapped = false;
        m_Buffer->RecordUpdate();
    }
    void Bind(GLint) override
    {
        // Binding point 0 is the one PrepareProgramAndVertexArray assigns to MtxBlock, so the
        // location isn't needed.
        GLES_CHK(glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_Buffer ? m_Buffer->GetName() : 0));
    }
    void Unbind() override
    {
        if (!m_Buffer)
            return;
        m_Buffer->RecordRender();
        ReleaseBuffer();
    }
    void ForgetNames() override
    {
        // The pool forgets the buffers it holds; the one held here went with the context too.
        if (m_Buffer)
        {
            // The wrapper is deleted here rather than released, so that a buffer whose name died
            // with the context doesn't return to the pool. Clearing the pointer afterwards keeps
            // the destructor from releasing it.
            if (m_Buffer->GetName())
                UnregisterAllocationSite(uintptr_t(m_Buffer->GetName() | 0xC0000000u));
            m_Buffer->ForgetName();
            delete m_Buffer;
        }
        m_Buffer = nullptr;
        m_Mapped = false;
    }
    bool CanHandle(int boneCount) const override
    {
        const GLESCapabilities& gles = GetGraphicsCaps().gles;
        // A bone is three vec4 of 16 bytes, 48 in all. A block of 16384 bytes holds 341 bones,
        // which admits rounded counts up to 336.
        return gles.allowUniformBufferSkinning && gles.maxUniformBlockSize / 48 >= boneCount;
    }

  private:
    void ReleaseBuffer()
    {
        if (m_Buffer)
            m_Buffer->Release();
        m_Buffer = nullptr;
    }

    DataBufferGLES30* m_Buffer = nullptr;
    int m_Size = 0;
    bool m_Mapped = false;
};

// Carries the bones in a float texture three texels wide, one row per bone, one texel per matrix
// row. Three textures take turns: Unbind moves on after the draw, so the next update doesn't write
// to the texture that draw is reading.
class TextureTFMethod : public TFMethod
{
  public:
    TextureTFMethod() : TFMethod(kTexture) { GLES_CHK(glGenTextures(3, m_Textures)); }
    ~TextureTFMethod() override
    {
        // The three names are generated and forgotten together, so testing the first covers them
        // all.
        if (m_Textures[0])
            GLES_CHK(glDeleteTextures(3, m_Textures));
    }
    void ForgetNames() override
    {
        for (int i = 0; i < 3; ++i)
            m_Textures[i] = 0, m_Uploaded[i] = 0;
    }
    float* Lock(int floatCount) override
    {
        // Twelve floats are one row: 288 floats give a height of 24.
        m_Height = floatCount / 12;
        return SharedFloats(size_t(floatCount)).data();
    }
    void Unlock() override
    {
        const float* data = SharedFloats(0).data();
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]));
        if (m_Uploaded[m_Current] < m_Height)
        {
            // The default minification filter expects mipmaps, and 32-bit float textures aren't
            // filterable in ES 3.0. Without nearest filtering the texture would be incomplete and
            // the shader would not read the matrices.
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0));
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, m_Height, 0, GL_RGBA, GL_FLOAT, data));
        }
        else
            GLES_CHK(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_Height, GL_RGBA, GL_FLOAT, data));
        m_Uploaded[m_Current] = m_Height;
    }
    void Bind(GLint) override
    {
        GLES_CHK(glActiveTexture(GL_TEXTURE0));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]));
    }
    void Unbind() override
    {
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, 0));
        // Runs 0, 1, 2, 0. It advances only after a draw, so two updates without one write to the
        // same texture.
        m_Current = (m_Current + 1) % 3;
    }
    bool CanHandle(int boneCount) const override { return GetGraphicsCaps().maxTextureSize >= boneCount; }

  private:
    GLuint m_Textures[3] = {0, 0, 0};
    int m_Current = 0;
    int m_Uploaded[3] = {0, 0, 0};
    int m_Height = 0;
};

// Returns at most the first 511 characters of the log; the zeroed array gives an empty string when
// the driver writes nothing.
std::string ShaderLog(GLuint object, bool program)
{
    char log[513] = {};
    if (program)
        glGetProgramInfoLog(object, 512, nullptr, log);
    else
        glGetShaderInfoLog(object, 512, nullptr, log);
    return log;
}

// Reports the compile status and leaves the shader alive on failure, so the caller can read its
// log and must then delete it.
bool Compile(GLuint shader, const std::string& text)
{
    const char* source = text.c_str();
    GLES_CHK(glShaderSource(shader, 1, &source, nullptr));
    GLES_CHK(glCompileShader(shader));
    GLint ok = GL_FALSE;
    GLES_CHK(glGetShaderiv(shader, GL_COMPILE_STATUS, &ok));
    return ok == GL_TRUE;
}

// Size of a vertex's bone data in 4-byte units: one index for a single bone, otherwise the weights
// followed by as many indices, so 2 + 2 or 4 + 4.
int BoneDataFloats(int bonesPerVertex)
{
    return bonesPerVertex == 1 ? 1 : bonesPerVertex == 2 ? 4 : 8;
}
} // namespace

void SetSkinningTargetBufferGetter(SkinningTargetBufferGetter getter)
{
    // Null brings back the default getter.
    g_TargetGetter = getter ? getter : GLES3VBOTargetBuffer;
}

// Builds the source from pieces that must agree with the rest of the code: the in_ and out_ names
// are looked up or captured by PrepareProgramAndVertexArray, and the layout of "bones" is what
// UpdateSourceBones writes. The bone count is baked in as a constant, so each count needs its own
// program.
std::string MakeTransformFeedbackVertexShader(uint32_t channelMap, int bonesPerVertex, int methodKind,
                                              int boneCount)
{
    const bool normals = (channelMap & kChannelNormal) != 0;
    const bool tangents = (channelMap & kChannelTangent) != 0;
    std::string s =
        "#version 300 es\n\nconst int max_bone_count = " + std::to_string(boneCount) +
        ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst highp float "
        "half_texel = 0.5 * max_bone_count_inv; \nin vec3 in_vertex;\n";
    if (normals)
        s += "in vec3 in_normal;\n";
    if (tangents)
        s += "in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
        s += "in ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        s += "in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n";
    else
        s += "in int in_boneIndices;\n";
    s += "out vec3 out_pos;\n";
    if (normals)
        s += "out vec3 out_normal;\n";
    if (tangents)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    // Each branch leaves the "mat4(" of GET_MATRIX open; the text appended after them adds the
    // fixed fourth vector and closes it. The texture branch samples texel centres: across, 0.166,
    // 0.5 and 0.833 of three texels; down, bone 2 of 8 gives 2 / 8 + 0.5 / 8 = 0.3125, the middle
    // of row 2.
    if (methodKind == TFMethod::kUniformBuffer)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n#define GET_MATRIX(idx) mat4( "
             "Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else if (methodKind == TFMethod::kTexture)
        s += "uniform sampler2D bones;\n#define GET_MATRIX(idx) mat4(textureLod(bones, vec2(0.166, "
             "(float(idx) * "
             "max_bone_count_inv) + half_texel), 0.0), textureLod(bones, vec2(0.5, (float(idx) * "
             "max_bone_count_inv) "
             "+ half_texel), 0.0), textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + "
             "half_texel), "
             "0.0) ";
    else
        s += "uniform vec4 bones[max_bone_count*3];\n#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], "
             "bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 1)
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    else
    {
        // The first weight is applied without a test; the further bones are added only if their
        // weight is above zero, which saves fetching matrices that add nothing.
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        s += "\tif(in_boneWeights[1] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * "
             "in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
        {
            s += "\tif(in_boneWeights[2] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * "
                 "in_boneWeights[2] ;\n ";
            s += "\tif(in_boneWeights[3] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * "
                 "in_boneWeights[3] ;\n ";
        }
    }
    // The stored matrix rows become the columns of the mat4, so the vector has to stand on the
    // left of the product. Swapping the operands would apply the transposed matrix.
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // With w = 0 the translation drops out, and the result's w stays 0, so normalizing the vec4 is
    // the same as normalizing its xyz. The tangent's own w is passed through unchanged.
    if (normals)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangents)
        s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, "
             "in_tangent.w);\n";
    s += "}\n";
    return s;
}

TransformFeedbackSkinningInfo::TransformFeedbackSkinningInfo()
{
    g_Infos.insert(this);
}

TransformFeedbackSkinningInfo::~TransformFeedbackSkinningInfo()
{
    g_Infos.erase(this);
    // Queued jobs point at this object, so they have to go before it does, or RunQueue would
    // follow a dangling pointer.
    for (auto it = g_Queue.begin(); it != g_Queue.end();)
        it = it->info == this ? g_Queue.erase(it) : std::next(it);
    g_PendingJobs = int(g_Queue.size());
    if (m_SourceBuffer)
        GLES_CHK(glDeleteBuffers(1, &m_SourceBuffer));
    if (m_VertexArray)
        GLES_CHK(glDeleteVertexArrays(1, &m_VertexArray));
    if (m_TransformFeedback)
        GLES_CHK(glDeleteTransformFeedbacks(1, &m_TransformFeedback));
    delete m_Method;
}

int TransformFeedbackSkinningInfo::GetSourceStride() const
{
    // Counted in floats, not bytes. A 24-byte vertex with four bones gives 6 + 8 = 14, which is 56
    // bytes in the source buffer.
    return m_Stride / 4 + BoneDataFloats(m_BonesPerVertex);
}

GLuint TransformFeedbackSkinningInfo::GetProgram() const
{
    return m_Program ? m_Program->program : 0;
}

// Interleaves the mesh's vertices with their bone data in one static buffer, bone data after each
// vertex. Unchanged data is not copied again unless the buffer is new or had to grow. With no
// vertices or a null pointer it does nothing.
void TransformFeedbackSkinningInfo::UpdateSourceData(const void* vertices, const void* influences,
                                                     bool changed)
{
    if (m_VertexCount <= 0 || !vertices || !influences)
        return;
    const int strideFloats = GetSourceStride();
    const int size = strideFloats * m_VertexCount * 4;
    bool fresh = false;
    if (!m_SourceBuffer)
    {
        GLES_CHK(glGenBuffers(1, &m_SourceBuffer));
        fresh = true;
    }
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer));
    // The buffer only grows, and it keeps its name when it does, so a vertex array made earlier
    // still refers to it. New storage has undefined content, hence the fresh flag that forces a
    // copy.
    if (m_SourceBufferSize < size)
    {
        GLES_CHK(glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_STATIC_DRAW));
        m_SourceBufferSize = size;
        fresh = true;
    }
    if (fresh || changed)
    {
        // The vertex part is cut down to whole floats, which keeps it in step with GetSourceStride
        // and with the bone offset of the vertex array.
        const int vertexBytes = m_Stride & ~3;
        const int boneBytes = BoneDataFloats(m_BonesPerVertex) * 4;
        std::vector<uint8_t> source(static_cast<size_t>(size));
        const uint8_t* mesh = static_cast<const uint8_t*>(vertices);
        const uint8_t* bones = static_cast<const uint8_t*>(influences);
        for (int v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* out = source.data() + size_t(v) * size_t(strideFloats) * 4;
            std::memcpy(out, mesh + size_t(v) * size_t(m_Stride), size_t(vertexBytes));
            std::memcpy(out + vertexBytes, bones + size_t(v) * size_t(boneBytes), size_t(boneBytes));
        }
        GLES_CHK(glBufferSubData(GL_ARRAY_BUFFER, 0, size, source.data()));
    }
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
}

// Sends a new pose: settles the method for the bone count, writes the matrices between its Lock
// and Unlock, then makes sure that a program and vertex array exist. A negative count, or bones
// missing for a positive one, leaves the previous pose in place.
void TransformFeedbackSkinningInfo::UpdateSourceBones(int boneCount, const Matrix4x4f* bones)
{
    if (boneCount < 0 || (boneCount > 0 && !bones))
        return;
    // Rounded up to a multiple of 8, so 19 bones become 24 and 24 stay 24. Close counts then share
    // a program instead of compiling one each.
    const int rounded = (boneCount + 7) / 8 * 8;
    if (rounded != m_BoneCount && m_Method)
    {
        // The current method is kept as long as it can hold the new count, even if a fresh choice
        // would pick another one.
        if (!m_Method->CanHandle(rounded))
        {
            delete m_Method;
            m_Method = nullptr;
        }
        // The program depends on the rounded count, and a missing vertex array is what makes
        // PrepareProgramAndVertexArray look the program up again.
        if (m_VertexArray)
            GLES_CHK(glDeleteVertexArrays(1, &m_VertexArray));
        m_VertexArray = 0;
    }
    m_BoneCount = rounded;
    // Tried in order: uniform array, then uniform buffer, then texture. With an array limit of 82,
    // 80 bones go into the array and 88 move on to the next test.
    if (!m_Method)
    {
        const GLESCapabilities& gles = GetGraphicsCaps().gles;
        if (rounded < UniformArrayLimit())
            m_Method = new UniformTFMethod();
        else if (gles.allowUniformBufferSkinning && gles.maxUniformBlockSize / 48 >= rounded)
            m_Method = new UniformBufferTFMethod();
        else
            m_Method = new TextureTFMethod();
    }
    float* rows = m_Method->Lock(rounded * 12);
    // Clears the padding bones, such as 19 to 23 when 19 are rounded to 24, and whatever the
    // mapped or reused memory held before.
    std::memset(rows, 0, size_t(rounded) * 12 * sizeof(float));
    for (int b = 0; b < std::min(boneCount, rounded); ++b)
    {
        const float* m = bones[b].GetPtr();
        float* out = rows + size_t(b) * 12;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                out[row * 4 + column] = m[column * 4 + row];
    }
    m_Method->Unlock();
    // Has to come last, since it reads the method and the rounded count set above.
    PrepareProgramAndVertexArray();
}

// Finds or builds the program for this layout, then records the source buffer's layout in a vertex
// array. An existing vertex array means both are ready. When compiling or linking fails, m_Program
// stays null and there is no vertex array, so SkinMesh doesn't queue the mesh and the next bone
// update tries again.
void TransformFeedbackSkinningInfo::PrepareProgramAndVertexArray()
{
    if (m_VertexArray)
        return;
    // Each part has its own bits: channels below 16, bones per vertex in 16 to 18, the method kind
    // in 19 to 24, the bone count from 25 up. A value too large for its field would run into the
    // next one and could match another program's key.
    const uint64_t key = uint64_t(m_ChannelMap) + (uint64_t(m_BonesPerVertex) << 16) +
                         (uint64_t(m_Method->GetKind()) << 19) + (uint64_t(m_BoneCount) << 25);
    auto found = g_Programs.find(key);
    m_Program = nullptr;
    if (found != g_Programs.end())
        m_Program = &found->second;
    else
    {
        if (!g_FragmentShader)
        {
            GLES_CHK(g_FragmentShader = glCreateShader(GL_FRAGMENT_SHADER));
            if (!Compile(g_FragmentShader, kFragmentShader))
            {
                PrintConsole("ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s",
                             ShaderLog(g_FragmentShader, false).c_str());
                GLES_CHK(glDeleteShader(g_FragmentShader));
                g_FragmentShader = 0;
                return;
            }
        }
        // Stays local until the link succeeds, so a failed program doesn't enter the map; each
        // failing path deletes what it has made.
        ProgramRecord record;
        GLES_CHK(record.vertexShader = glCreateShader(GL_VERTEX_SHADER));
        if (!Compile(record.vertexShader,
                     MakeTransformFeedbackVertexShader(m_ChannelMap, m_BonesPerVertex, m_Method->GetKind(),
                                                       m_BoneCount)))
        {
            PrintConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s",
                         ShaderLog(record.vertexShader, false).c_str());
            GLES_CHK(glDeleteShader(record.vertexShader));
            return;
        }
        GLES_CHK(record.program = glCreateProgram());
        GLES_CHK(glAttachShader(record.program, record.vertexShader));
        GLES_CHK(glAttachShader(record.program, g_FragmentShader));
        std::vector<const char*> varyings;
        if (m_ChannelMap & kChannelPosition)
            varyings.push_back("out_pos");
        if (m_ChannelMap & kChannelNormal)
            varyings.push_back("out_normal");
        if (m_ChannelMap & kChannelTangent)
            varyings.push_back("out_tangent");
        // Must precede the link, which is when the varyings take effect. Interleaved capture packs
        // them in list order: position, normal and tangent make 12 + 12 + 16 = 40 bytes per output
        // vertex.
        GLES_CHK(glTransformFeedbackVaryings(record.program, GLsizei(varyings.size()), varyings.data(),
                                             GL_INTERLEAVED_ATTRIBS));
        GLES_CHK(glLinkProgram(record.program));
        GLint linked = GL_FALSE;
        GLES_CHK(glGetProgramiv(record.program, GL_LINK_STATUS, &linked));
        if (!linked)
        {
            PrintConsole("ERROR: Unable to link Transform Feedback shader! Error: \n%s",
                         ShaderLog(record.program, true).c_str());
            GLES_CHK(glDeleteProgram(record.program));
            GLES_CHK(glDeleteShader(record.vertexShader));
            return;
        }
        // Connects the bones to slot 0 once per program. The block binding names its program, but
        // glUniform1i writes to the program in use, so the texture case has to switch to it first.
        // The uniform array is filled at each draw and needs only its location.
        switch (m_Method->GetKind())
        {
        case TFMethod::kUniformBuffer:
            record.bonesLocation = GLint(glGetUniformBlockIndex(record.program, "MtxBlock"));
            GLES_CHK(glUniformBlockBinding(record.program, GLuint(record.bonesLocation), 0));
            break;
        case TFMethod::kTexture:
            record.bonesLocation = glGetUniformLocation(record.program, "bones");
            UseGLProgram(record.program);
            GLES_CHK(glUniform1i(record.bonesLocation, 0));
            break;
        default:
            record.bonesLocation = glGetUniformLocation(record.program, "bones");
            break;
        }
        record.vertexLocation = glGetAttribLocation(record.program, "in_vertex");
        record.normalLocation = glGetAttribLocation(record.program, "in_normal");
        record.tangentLocation = glGetAttribLocation(record.program, "in_tangent");
        record.boneIndicesLocation = glGetAttribLocation(record.program, "in_boneIndices");
        record.boneWeightsLocation = glGetAttribLocation(record.program, "in_boneWeights");
        // Takes an error the unchecked lookups may have left, so that it isn't put down to a later
        // call.
        glGetError();
        m_Program = &g_Programs.emplace(key, record).first->second;
    }

    GLES_CHK(glGenVertexArrays(1, &m_VertexArray));
    GLES_CHK(glBindVertexArray(m_VertexArray));
    // glVertexAttribPointer stores the buffer bound at that moment, so the source buffer must
    // already exist and be bound here.
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer));
    const GLsizei stride = GLsizei(GetSourceStride() * 4);
    auto floats = [&](GLint location, int components, size_t offset)
    {
        // An attribute the linked program doesn't use has location -1. It is skipped, while the
        // caller still moves the offset past its data.
        if (location < 0)
            return;
        GLES_CHK(glEnableVertexAttribArray(GLuint(location)));
        GLES_CHK(glVertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, stride,
                                       reinterpret_cast<const void*>(offset)));
    };
    size_t offset = 0;
    floats(m_Program->vertexLocation, 3, offset);
    offset += 12;
    if (m_ChannelMap & kChannelNormal)
    {
        floats(m_Program->normalLocation, 3, offset);
        offset += 12;
    }
    if (m_ChannelMap & kChannelTangent)
    {
        floats(m_Program->tangentLocation, 4, offset);
        offset += 16;
    }
    // Set afresh rather than carried on, because the mesh stride may cover more than the three
    // channels read above. For a 24-byte vertex with four bones the weights start at 24 and the
    // indices at 40.
    offset = size_t(m_Stride & ~3);
    if (m_BonesPerVertex > 1)
    {
        floats(m_Program->boneWeightsLocation, m_BonesPerVertex, offset);
        offset += size_t(m_BonesPerVertex) * 4;
    }
    if (m_Program->boneIndicesLocation >= 0)
    {
        GLES_CHK(glEnableVertexAttribArray(GLuint(m_Program->boneIndicesLocation)));
        // The integer variant is needed because the shader declares int inputs;
        // glVertexAttribPointer would supply floats.
        GLES_CHK(glVertexAttribIPointer(GLuint(m_Program->boneIndicesLocation), m_BonesPerVertex, GL_INT,
                                        stride, reinterpret_cast<const void*>(offset)));
    }
    GLES_CHK(glBindVertexArray(0));
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
}

// Queues the mesh if it has a program and vertex array, and returns the number of waiting jobs.
// With flush set it draws everything queued, other meshes included, even when this one was not
// ready, and returns 0.
int TransformFeedbackSkinningInfo::SkinMesh(bool flush)
{
    if (m_Program && m_VertexArray)
    {
        if (!m_TransformFeedback)
            GLES_CHK(glGenTransformFeedbacks(1, &m_TransformFeedback));
        if (g_Queue.insert(Job{m_Program, m_TransformFeedback, this}).second)
            ++g_PendingJobs;
    }
    if (!flush)
        return g_PendingJobs;
    RunQueue();
    return 0;
}

void TransformFeedbackSkinningInfo::RunQueue()
{
    if (g_Queue.empty())
        return;
    const bool flushFirst = GetGraphicsCaps().gles.flushBeforeTransformFeedback;
    GLES_CHK(glEnable(GL_RASTERIZER_DISCARD));
    for (const Job& job : g_Queue)
    {
        TransformFeedbackSkinningInfo& info = *job.info;
        const GLuint target = g_TargetGetter ? g_TargetGetter(info.m_DestVBO) : 0;
        // The method isn't bound for a skipped mesh, so a pooled bone buffer stays with it until
        // its next Lock or its destruction.
        if (!target)
            continue; // nowhere to write: the mesh keeps its last skinned vertices
        if (flushFirst)
            GLES_CHK(glFlush());
        // The indexed buffer binding belongs to the bound feedback object, so the object comes
        // first. The target is bound for every job because the getter is asked afresh each time.
        GLES_CHK(glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, job.transformFeedback));
        GLES_CHK(glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, target));
        // Must come before the method's Bind, since glUniform4fv writes to the program in use.
        UseGLProgram(job.program->program);
        info.m_Method->Bind(job.program->bonesLocation);
        GLES_CHK(glBindVertexArray(info.m_VertexArray));
        // The mode has to match the draw. Points yield one output per input vertex, so vertex n is
        // written to place n of the target.
        GLES_CHK(glBeginTransformFeedback(GL_POINTS));
        GLES_CHK(glDrawArrays(GL_POINTS, 0, info.m_VertexCount));
        GLES_CHK(glEndTransformFeedback());
        GLES_CHK(glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0));
        // Only after the draw: this is where the pooled buffer is given back or the next texture
        // is chosen.
        info.m_Method->Unbind();
        GLES_CHK(glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0));
    }
    // Skipped jobs are dropped as well; they come back only when SkinMesh queues them again.
    g_Queue.clear();
    g_PendingJobs = 0;
    // Discard left on would suppress all later rendering, so it is turned off along with the
    // bindings used here.
    GLES_CHK(glDisable(GL_RASTERIZER_DISCARD));
    GLES_CHK(glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0));
    GLES_CHK(glBindVertexArray(0));
    GLES_CHK(glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0));
}

// Deletes the shared GL objects, so it needs a live context; ForgetTransformFeedbackSkinning is
// the counterpart for a lost one.
void CleanupTransformFeedbackSkinning()
{
    for (auto& entry : g_Programs)
    {
        // GL may hand out a deleted name again, so the tracked current program must not keep it.
        if (GetCurrentGLProgram() == entry.second.program)
            InvalidateCurrentGLProgram();
        GLES_CHK(glDeleteProgram(entry.second.program));
        GLES_CHK(glDeleteShader(entry.second.vertexShader));
    }
    g_Programs.clear();
    if (g_FragmentShader)
        GLES_CHK(glDeleteShader(g_FragmentShader));
    g_FragmentShader = 0;
}

// Drops every GL name without deleting it: the names went with the context, and in a new one the
// same numbers may belong to other objects.
void TransformFeedbackSkinningInfo::ForgetContext()
{
    m_SourceBuffer = 0;
    m_SourceBufferSize = 0;
    m_VertexArray = 0;
    m_TransformFeedback = 0;
    m_Program = nullptr;
    // Has to precede the delete, or the method's destructor would delete or release objects of the
    // lost context.
    if (m_Method)
        m_Method->ForgetNames();
    delete m_Method;
    m_Method = nullptr;
    m_BoneCount = 0;
    // A mesh with no vertices is one never set up: its renderer sends the source data again.
    m_VertexCount = 0;
}

// Clears the shared state without GL deletes. The queue goes too, because its jobs point into the
// cleared program map, and ForgetContext then resets each mesh's own pointer into it.
void ForgetTransformFeedbackSkinning()
{
    for (const auto& entry : g_Programs)
        if (GetCurrentGLProgram() == entry.second.program)
            InvalidateCurrentGLProgram();
    g_Programs.clear();
    g_FragmentShader = 0;
    g_Queue.clear();
    g_PendingJobs = 0;
    for (TransformFeedbackSkinningInfo* info : g_Infos)
        info->ForgetContext();
}

size_t GetTransformFeedbackProgramCount()
{
    return g_Programs.size();
}
