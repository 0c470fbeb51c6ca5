// The 3.0 device beside the 2.0 one, and skinning by transform feedback compared with the CPU
// skinning kernels. Cases that need a 3.0 context skip on a 2.0 one.
#include <cmath>
#include <cstring>

#include "GfxDevice/GLES/ProgramDeviceFixture.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/SkinningKernels.h"
#include "Runtime/GfxDevice/GLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES30/TransformFeedbackSkinningInfo.h"

namespace
{
// The one GL buffer the skinning tests write into. SetUp makes it and TearDown sets it back to
// zero, so zero means there is nothing to delete.
GLuint g_Target = 0;
// Ignores its argument. That is why the tests can set a made-up VBO pointer such as 0x1 as the
// destination and still get the raw buffer they read back.
GLuint TestTarget(VBO*)
{
    return g_Target;
}
} // namespace

// Runs on both context versions: the live version decides what is expected. On 2.0 the skinning
// info must be null, on 3.0 it must exist.
TEST_F(ProgramDeviceTest, TheContextVersionPicksTheDevice)
{
    const bool es3 = GetGLESContextMajorVersion() >= 3;
    EXPECT_EQ(m_Device->GetRenderer(), es3 ? kGfxRendererOpenGLES30 : kGfxRendererOpenGLES20);
    EXPECT_EQ(GetGraphicsCaps().gles.gpuSkinningSupported, es3);
    EXPECT_EQ(GetGraphicsCaps().gles.hasUniformBuffers, es3);
    GPUSkinningInfo* info = m_Device->CreateGPUSkinningInfo();
    EXPECT_EQ(info != nullptr, es3);
    if (info)
    {
        // Defaults of a fresh info: four bones per vertex and no vertices until SetVertexCount is
        // called.
        EXPECT_EQ(info->GetBonesPerVertex(), 4);
        EXPECT_EQ(info->GetVertexCount(), 0);
    }
    // On a 2.0 context this passes null, so the call has to accept it.
    m_Device->DeleteGPUSkinningInfo(info);
}

// Adds a raw destination buffer and the getter that leads the skinning code to it. TearDown undoes
// both, then drops the shared programs.
class TransformFeedbackSkinningTest : public ProgramDeviceTest
{
  protected:
    void SetUp() override
    {
        ProgramDeviceTest::SetUp();
        // The skip returns from SetUp before the buffer and getter exist. GoogleTest still runs
        // TearDown, which therefore checks g_Target before deleting it.
        if (!IsES3())
            GTEST_SKIP() << "transform feedback needs an OpenGL ES 3.0 context";
        glGenBuffers(1, &g_Target);
        SetSkinningTargetBufferGetter(TestTarget);
    }
    void TearDown() override
    {
        // Taken out before the buffer goes, so the getter never hands out a deleted name.
        SetSkinningTargetBufferGetter(nullptr);
        if (g_Target)
            glDeleteBuffers(1, &g_Target);
        g_Target = 0;
        // The quad test expects exactly three programs. That can only hold after other tests if
        // the programs they made are dropped here.
        CleanupTransformFeedbackSkinning();
        ProgramDeviceTest::TearDown();
    }

    // Skins `vertices` (position + normal) on the GPU; answers what transform feedback wrote.
    std::vector<float> SkinOnGPU(const std::vector<float>& vertices, const void* influences,
                                 int bonesPerVertex, const std::vector<Matrix4x4f>& bones)
    {
        // Six floats a vertex, three of position and three of normal: 24 floats make 4 vertices.
        const int count = int(vertices.size() / 6);
        glBindBuffer(GL_ARRAY_BUFFER, g_Target);
        // Transform feedback writes into existing storage and cannot grow it, so the full output
        // size is allocated first: 24 floats give 96 bytes.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * 4), nullptr, GL_DYNAMIC_COPY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GPUSkinningInfo* info = m_Device->CreateGPUSkinningInfo();
        // The layout is set before the upload because UpdateSkinSourceData gets bare pointers:
        // count, stride and bones per vertex are what tell it how much to read.
        info->SetVertexCount(count);
        info->SetChannelMap(1 | 2);
        // In bytes: six floats of four bytes, matching the position and normal channels set above.
        info->SetStride(24);
        info->SetBonesPerVertex(bonesPerVertex);
        // Only has to be non-null; TestTarget answers g_Target whatever the pointer is.
        info->SetDestVBO(reinterpret_cast<VBO*>(0x1));
        m_Device->UpdateSkinSourceData(info, vertices.data(), influences, true);
        m_Device->UpdateSkinBonePoses(info, int(bones.size()), bones.data());
        // True marks the last mesh of a run, so the work is issued now instead of staying queued.
        m_Device->SkinOnGPU(info, true);
        // Starts as zeros, so a failed map shows up as wrong values in the caller's comparison and
        // not as random memory.
        std::vector<float> out(vertices.size());
        glBindBuffer(GL_ARRAY_BUFFER, g_Target);
        // Mapped without the unsynchronized bit, so GL makes the read see the finished skinning
        // output; no fence is needed here.
        const void* mapped =
            glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(out.size() * 4), GL_MAP_READ_BIT);
        if (mapped)
            std::memcpy(out.data(), mapped, out.size() * 4);
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        m_Device->DeleteGPUSkinningInfo(info);
        return out;
    }
};

// Runs the same quad through the CPU kernel and the GPU for one, two and four bones per vertex,
// and compares all 24 floats.
TEST_F(TransformFeedbackSkinningTest, SkinnedQuadMatchesTheCPUKernels)
{
    // A quad of four vertices, normals along z.
    const std::vector<float> quad = {-1, -1, 0, 0, 0, 1, 1,  -1, 0, 0, 0, 1,
                                     1,  1,  0, 0, 0, 1, -1, 1,  0, 0, 0, 1};
    std::vector<Matrix4x4f> bones(3);
    // The three bones differ in kind: one moves, one scales, one turns and moves. A mixed-up index
    // or weight therefore changes the result.
    bones[0].SetTranslate(Vector3f(0.5f, 0, 0));
    // Doubling also doubles the normals, which is what makes the renormalising step below
    // necessary.
    bones[1].SetScale(Vector3f(2, 2, 2));
    // A quaternion holds the half angle, so 0.4 here turns by 0.8 radians about z.
    bones[2].SetTRS(Vector3f(0, 1, 2), Quaternionf(0, 0, std::sin(0.4f), std::cos(0.4f)), Vector3f(1, 1, 1));

    const BoneInfluence1 one[4] = {{0}, {1}, {2}, {1}};
    // Weights come first, then bone indices. The first vertex (-1, -1, 0) goes to (-0.5, -1, 0) by
    // bone 0 and to (-2, -2, 0) by bone 1; half of each gives (-1.25, -1.5, 0).
    const BoneInfluence2 two[4] = {
        {{0.5f, 0.5f}, {0, 1}}, {{1, 0}, {2, 0}}, {{0.25f, 0.75f}, {1, 2}}, {{0, 1}, {0, 2}}};
    // Bones may repeat within a vertex and weights need not be sorted: the first row names bone 0
    // twice, so that bone counts for 0.5 in all.
    const BoneInfluence4 four[4] = {{{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 0}},
                                    {{1, 0, 0, 0}, {1, 0, 0, 0}},
                                    {{0.5f, 0.2f, 0.2f, 0.1f}, {2, 1, 0, 2}},
                                    {{0.1f, 0.2f, 0.3f, 0.4f}, {0, 0, 1, 2}}};
    // The influence types differ per case, hence the void pointer. bonesPerVertex tells the GPU
    // path how to read it and variant tells the CPU path, so the two must agree in a row.
    const struct
    {
        int bonesPerVertex;
        const void* influences;
        SkinBoneVariant variant;
    } cases[] = {{1, one, kSkinOneBone}, {2, two, kSkinTwoBones}, {4, four, kSkinFourBones}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bonesPerVertex);
        std::vector<float> expected(quad.size());
        // The kernel takes the begin and the end of the source and writes the same interleaved
        // layout, so both results can be compared float by float.
        SkinVertices[c.variant][kSkinPositionNormal](bones.data(), quad.data(), quad.data() + quad.size(),
                                                     c.influences, expected.data());
        // The GPU renormalises normals; the kernels keep the length, so compare directions.
        for (size_t v = 0; v < 4; ++v)
        {
            // Skips v whole vertices and the three position floats: vertex 2 has its normal at
            // float 15.
            float* n = expected.data() + v * 6 + 3;
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int k = 0; k < 3; ++k)
                n[k] /= length;
        }
        const std::vector<float> skinned = SkinOnGPU(quad, c.influences, c.bonesPerVertex, bones);
        for (size_t i = 0; i < quad.size(); ++i)
            EXPECT_NEAR(skinned[i], expected[i], 1e-4f) << "float " << i;
    }
    // One program per bones-per-vertex count, shared by later meshes of the same key.
    EXPECT_EQ(GetTransformFeedbackProgramCount(), 3u);
}

// Checks how the bone count and the capability record together choose where the bone matrices are
// kept, and that each choice really skins.
TEST_F(TransformFeedbackSkinningTest, BoneCountsPickTheirMethod)
{
    GLESCapabilities& gles = GetGraphicsCaps().gles;
    // Fixed limits replace the driver's own, so the expected methods do not depend on the machine.
    gles.maxVertexUniformComponents = 1024;
    gles.allowUniformBufferSkinning = true;
    gles.maxUniformBlockSize = 16384;
    // 10 bones round up to 16, while 80 and 88 are multiples of eight and stay. Under these limits
    // 80 still go into a uniform array; 88 go into a uniform buffer, or into a texture when
    // buffers are not allowed.
    const struct
    {
        int bones;
        bool allowBuffer;
        int rounded;
        TFMethod::Kind kind;
    } cases[] = {
        {10, true, 16, TFMethod::kUniformArray},
        {80, true, 80, TFMethod::kUniformArray},
        {88, true, 88, TFMethod::kUniformBuffer},
        {88, false, 88, TFMethod::kTexture},
    };
    const std::vector<float> vertex = {0, 0, 0, 0, 0, 1};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bones);
        gles.allowUniformBufferSkinning = c.allowBuffer;
        std::vector<Matrix4x4f> bones(size_t(c.bones));
        TransformFeedbackSkinningInfo info;
        info.SetVertexCount(1);
        info.SetChannelMap(1 | 2);
        info.SetStride(24);
        info.SetBonesPerVertex(1);
        // The vertex follows the last bone, for example index 87 of 88, so a palette cut short
        // would be noticed.
        const BoneInfluence1 influence = {c.bones - 1};
        info.UpdateSourceData(vertex.data(), &influence, true);
        // The checks that follow depend on this upload: it settles the rounded count, the method
        // and the program. The bone that moves the vertex is set later.
        info.UpdateSourceBones(c.bones, bones.data());
        EXPECT_EQ(info.GetBoneCount(), c.rounded);
        ASSERT_NE(info.GetMethod(), nullptr);
        EXPECT_EQ(info.GetMethod()->GetKind(), c.kind);
        EXPECT_NE(info.GetProgram(), 0u);
        // Counted in four-byte words and not in bytes: six floats plus one bone index.
        EXPECT_EQ(info.GetSourceStride(), 6 + 1);
        // The shader must declare the rounded count, not the mesh's own: 10 bones give a constant
        // of 16.
        const std::string text = MakeTransformFeedbackVertexShader(1 | 2, 1, c.kind, c.rounded);
        EXPECT_NE(text.find("const int max_bone_count = " + std::to_string(c.rounded) + ";\n"),
                  std::string::npos);
        // Each method skins: the last bone moves the vertex.
        bones.back().SetTranslate(Vector3f(0, 0.5f, 0));
        info.UpdateSourceBones(c.bones, bones.data());
        glBindBuffer(GL_ARRAY_BUFFER, g_Target);
        glBufferData(GL_ARRAY_BUFFER, 24, nullptr, GL_DYNAMIC_COPY);
        info.SetDestVBO(reinterpret_cast<VBO*>(0x1));
        info.SkinMesh(true);
        float out[6] = {};
        glBindBuffer(GL_ARRAY_BUFFER, g_Target);
        const void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, 24, GL_MAP_READ_BIT);
        if (mapped)
            std::memcpy(out, mapped, 24);
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Element 1 is the y of the position: 0 moved up by 0.5.
        EXPECT_NEAR(out[1], 0.5f, 1e-5f);
    }
}

// Uniform-buffer bones come from the data-buffer pool: each update takes a buffer and the draw
// gives it back, so a buffer the GPU may still read is not rewritten by the next frame's bones.
TEST_F(TransformFeedbackSkinningTest, UniformBufferBonesGoThroughTheDataBufferPool)
{
    GLESCapabilities& gles = GetGraphicsCaps().gles;
    gles.maxVertexUniformComponents = 1024;
    gles.allowUniformBufferSkinning = true;
    gles.maxUniformBlockSize = 16384;
    DataBufferPoolGLES30& pool = GetDataBufferPoolGLES30();
    pool.AdvanceFrame(); // what earlier draws left waiting is free after two frames
    pool.AdvanceFrame();
    // Counts below are relative to this, so buffers left by other tests do not matter.
    const size_t pending = pool.GetPendingCount();
    const std::vector<float> vertex = {0, 0, 0, 0, 0, 1};
    // 88 bones under these limits is the case that selects the uniform buffer.
    std::vector<Matrix4x4f> bones(88);
    TransformFeedbackSkinningInfo info;
    info.SetVertexCount(1);
    info.SetChannelMap(1 | 2);
    info.SetStride(24);
    info.SetBonesPerVertex(1);
    info.SetDestVBO(reinterpret_cast<VBO*>(0x1));
    const BoneInfluence1 influence = {87};
    info.UpdateSourceData(vertex.data(), &influence, true);
    glBindBuffer(GL_ARRAY_BUFFER, g_Target);
    glBufferData(GL_ARRAY_BUFFER, 24, nullptr, GL_DYNAMIC_COPY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Two updates and draws within one frame. The heights differ, so the second read cannot pass
    // on the first draw's bones.
    for (float y : {0.25f, 0.5f})
    {
        SCOPED_TRACE(y);
        bones.back().SetTranslate(Vector3f(0, y, 0));
        info.UpdateSourceBones(88, bones.data());
        // Fatal, because the pool counts below mean nothing under another method.
        ASSERT_EQ(info.GetMethod()->GetKind(), TFMethod::kUniformBuffer);
        info.SkinMesh(true);
        float out[6] = {};
        glBindBuffer(GL_ARRAY_BUFFER, g_Target);
        if (const void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, 24, GL_MAP_READ_BIT))
            std::memcpy(out, mapped, 24);
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_NEAR(out[1], y, 1e-5f);
    }
    // Both drawn this frame: both wait in the pool until the GPU is done with them.
    EXPECT_EQ(pool.GetPendingCount(), pending + 2);
    // A buffer waits for two frame advances before it moves from pending to free.
    pool.AdvanceFrame();
    pool.AdvanceFrame();
    EXPECT_EQ(pool.GetPendingCount(), pending);
    // At least two and not exactly two: the pool may already hold free buffers from earlier draws.
    EXPECT_GE(pool.GetFreeCount(kDynamicUniform), 2u);
}

// A mesh skinned with false only joins the queue; the next call with true runs the whole queue.
TEST_F(TransformFeedbackSkinningTest, QueuedMeshesRunTogetherOnTheLastFlush)
{
    const std::vector<float> vertex = {1, 0, 0, 0, 0, 1};
    std::vector<Matrix4x4f> bones(1);
    bones[0].SetTranslate(Vector3f(0, 0, 3));
    const BoneInfluence1 influence = {0};
    // Both infos have equal input and the same target, so the final content is the same whichever
    // is drawn last.
    TransformFeedbackSkinningInfo a, b;
    for (TransformFeedbackSkinningInfo* info : {&a, &b})
    {
        info->SetVertexCount(1);
        info->SetChannelMap(1 | 2);
        info->SetStride(24);
        info->SetBonesPerVertex(1);
        info->SetDestVBO(reinterpret_cast<VBO*>(0x1));
        info->UpdateSourceData(vertex.data(), &influence, false);
        info->UpdateSourceBones(1, bones.data());
    }
    EXPECT_EQ(a.GetProgram(), b.GetProgram()); // same key, one program
    glBindBuffer(GL_ARRAY_BUFFER, g_Target);
    glBufferData(GL_ARRAY_BUFFER, 24, nullptr, GL_DYNAMIC_COPY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The answer is the number of meshes still queued: one after this call, none once the next has
    // flushed both.
    EXPECT_EQ(a.SkinMesh(false), 1);
    EXPECT_EQ(b.SkinMesh(true), 0);
    float out[6] = {};
    glBindBuffer(GL_ARRAY_BUFFER, g_Target);
    const void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, 24, GL_MAP_READ_BIT);
    if (mapped)
        std::memcpy(out, mapped, 24);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_NEAR(out[2], 3.0f, 1e-5f);
    // Discard is on while skinning, as no pixels are wanted. Left on, it would silently drop later
    // ordinary draws.
    EXPECT_FALSE(glIsEnabled(GL_RASTERIZER_DISCARD));
}
