#pragma once
// GPU skinning on OpenGL ES 3.0: a small vertex shader blends each source vertex's bone
// matrices and transform feedback writes the skinned positions, normals and tangents straight
// into the mesh's destination buffer, with rasterisation off. Bone matrices reach the shader
// through a uniform array, a uniform buffer or a floating-point texture, by bone count and the
// device's limits. Programs are shared by every mesh with the same channels, bones per vertex,
// method and bone count; a frame's jobs run together, ordered by program.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"

class VBO;

// What a skinned mesh's GPU skinning keeps between frames.
class GPUSkinningInfo
{
  public:
    virtual ~GPUSkinningInfo() = default;
    virtual int GetVertexCount() const { return m_VertexCount; }
    virtual uint32_t GetChannelMap() const { return m_ChannelMap; }
    virtual int GetStride() const { return m_Stride; }
    virtual VBO* GetDestVBO() const { return m_DestVBO; }
    virtual int GetBonesPerVertex() const { return m_BonesPerVertex; }
    virtual void SetVertexCount(int count) { m_VertexCount = count; }
    // Bit 0 position, bit 1 normal, bit 5 tangent.
    virtual void SetChannelMap(uint32_t channels) { m_ChannelMap = channels; }
    virtual void SetStride(int stride) { m_Stride = stride; }
    virtual void SetDestVBO(VBO* vbo) { m_DestVBO = vbo; }
    virtual void SetBonesPerVertex(int bones) { m_BonesPerVertex = bones; }
    // `vertices`: vertex count mesh vertices of the stride; `influences`: one BoneInfluence1, 2
    // or 4 record per vertex.
    virtual void UpdateSourceData(const void* vertices, const void* influences, bool changed) = 0;
    virtual void UpdateSourceBones(int boneCount, const Matrix4x4f* bones) = 0;
    // Queues this mesh; with `flush` runs every queued job. Answers the jobs still pending.
    virtual int SkinMesh(bool flush) = 0;

  protected:
    int m_VertexCount = 0;
    uint32_t m_ChannelMap = 0;
    int m_Stride = 0;
    VBO* m_DestVBO = nullptr;
    int m_BonesPerVertex = 4;
};

// How bone matrices reach the skinning shader.
class TFMethod
{
  public:
    enum Kind
    {
        kUniformArray = 0,
        kUniformBuffer = 1,
        kTexture = 2,
    };
    explicit TFMethod(Kind kind) : m_Kind(kind) {}
    virtual ~TFMethod() = default;
    virtual float* Lock(int floatCount) = 0;
    virtual void Unlock() = 0;
    virtual void Bind(GLint bonesLocation) = 0;
    virtual void Unbind() = 0;
    virtual bool CanHandle(int boneCount) const = 0;
    // The context that held the method's buffer or textures is gone: drop their names unfreed.
    virtual void ForgetNames() {}
    Kind GetKind() const { return m_Kind; }

  private:
    Kind m_Kind;
};

// The GL buffer a destination vertex buffer receives skinned vertices in (by default the 3.0
// vertex buffers' own; null restores that); 0 when it has none.
typedef GLuint (*SkinningTargetBufferGetter)(VBO* vbo);
void SetSkinningTargetBufferGetter(SkinningTargetBufferGetter getter);

class TransformFeedbackSkinningInfo : public GPUSkinningInfo
{
  public:
    TransformFeedbackSkinningInfo();
    ~TransformFeedbackSkinningInfo() override;
    void UpdateSourceData(const void* vertices, const void* influences, bool changed) override;
    void UpdateSourceBones(int boneCount, const Matrix4x4f* bones) override;
    int SkinMesh(bool flush) override;

    int GetBoneCount() const { return m_BoneCount; }
    const TFMethod* GetMethod() const { return m_Method; }
    // The linked program in use; 0 when its shaders failed to build.
    GLuint GetProgram() const;
    // Floats per source vertex.
    int GetSourceStride() const;

    struct ProgramRecord
    {
        GLuint program = 0;
        GLuint vertexShader = 0;
        GLint bonesLocation = -1;
        GLint vertexLocation = -1, normalLocation = -1, tangentLocation = -1;
        GLint boneIndicesLocation = -1, boneWeightsLocation = -1;
    };

    // Drops every GL name this mesh holds without deleting it and forgets its set-up, so that
    // its owner hands it the source data again.
    void ForgetContext();

  private:
    void PrepareProgramAndVertexArray();
    static void RunQueue();

    GLuint m_SourceBuffer = 0;
    int m_SourceBufferSize = 0;
    TFMethod* m_Method = nullptr;
    int m_BoneCount = 0;
    GLuint m_VertexArray = 0;
    GLuint m_TransformFeedback = 0;
    const ProgramRecord* m_Program = nullptr;
};

// The vertex shader text for a key (exposed for the tests that compare it).
std::string MakeTransformFeedbackVertexShader(uint32_t channelMap, int bonesPerVertex, int methodKind,
                                              int boneCount);
// Deletes every shared skinning program and the shared fragment shader (device shutdown).
void CleanupTransformFeedbackSkinning();
// After a lost context: the shared programs and every mesh's buffers, vertex arrays and
// feedback objects are forgotten unfreed (their names may already belong to new objects); each
// mesh builds them again when it is next skinned.
void ForgetTransformFeedbackSkinning();
size_t GetTransformFeedbackProgramCount();
