// The CPU deformation against a reference computed here: 1, 2 and 4 bone influences over the
// packed layouts the vector kernels take and over layouts only the general kernels take, blend
// shape frames and their weights, and blend shapes followed by skinning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/SkinningKernels.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/SkinJob.h"

namespace
{
// One vertex more than there are bones, so the bone indices of Influence4 wrap around and vertex 4
// uses the same bones as vertex 0.
constexpr int kVertices = 5;
constexpr int kBones = 4;

// Stride and offsets are in bytes. The code that works on floats divides them by 4.
struct Layout
{
    const char* name;
    int stride;
    int normalOffset; // -1: none
    int tangentOffset; // -1: none
};

// A position and a normal take 12 bytes each and a tangent 16, so the third layout packs 12 + 12 +
// 16 = 40. The last one puts its normal at byte 16, which leaves floats 3 and 7 as padding.
const Layout kLayouts[] = {
    {"position", 12, -1, -1},
    {"position+normal", 24, 12, -1},
    {"position+normal+tangent", 40, 12, 24},
    {"position+tangent", 28, -1, 12},            // general kernels: tangents without normals
    {"padded position+normal", 32, 16, -1},      // general kernels: not packed
};

// The bones differ in rotation, translation and scale, so a mixed-up bone index changes the
// result. Bone 3, for example, moves by (3, 1.5, -3) and scales by (1.3, 1, 0.7).
std::vector<Matrix4x4f> MakeBones()
{
    std::vector<Matrix4x4f> bones(kBones);
    for (int b = 0; b < kBones; ++b)
    {
        const Quaternionf rotation = EulerToQuaternion(Vector3f(0.3f * float(b), 0.4f * float(b + 1), 0.2f));
        bones[size_t(b)].SetTRS(Vector3f(float(b), 0.5f * float(b), -float(b)), rotation,
                                Vector3f(1 + 0.1f * float(b), 1, 1 - 0.1f * float(b)));
    }
    return bones;
}

std::vector<float> MakeVertices(const Layout& layout)
{
    const int floats = layout.stride / 4;
    // Padding keeps this -7, while the output buffer starts at 99, so copied padding can be told
    // from untouched padding.
    std::vector<float> data(size_t(kVertices * floats), -7.0f);
    for (int v = 0; v < kVertices; ++v)
    {
        float* p = &data[size_t(v * floats)];
        // Vertex 2, for example, lies at (1, -1, 0.5).
        p[0] = float(v) * 0.5f, p[1] = 1 - float(v), p[2] = 0.25f * float(v);
        if (layout.normalOffset >= 0)
        {
            float* n = p + layout.normalOffset / 4;
            n[0] = 0, n[1] = 0.6f, n[2] = 0.8f;
        }
        if (layout.tangentOffset >= 0)
        {
            float* t = p + layout.tangentOffset / 4;
            // The sign in w alternates from vertex to vertex, so the test notices if it is not
            // carried over unchanged.
            t[0] = 1, t[1] = 0, t[2] = 0, t[3] = v % 2 ? -1.0f : 1.0f;
        }
    }
    return data;
}

// Influences of vertex v for bones per vertex 4: every bone with a different weight.
BoneInfluence4 Influence4(int v)
{
    BoneInfluence4 in;
    // The weights sum to 1 and differ, so swapped influences are noticed.
    const float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (int k = 0; k < 4; ++k)
    {
        in.weight[k] = w[k];
        // Vertex 3 uses bones 3, 0, 1 and 2, in falling order of weight.
        in.boneIndex[k] = (v + k) % kBones;
    }
    return in;
}

// The reference: the weighted sum of the bone matrices transforms the vertex.
void Reference(const std::vector<Matrix4x4f>& bones, int bonesPerVertex, int v, const float* in, float* out,
               const Layout& layout)
{
    // Summed in double so that rounding in the reference stays well below the tolerance of the
    // comparison.
    double m[16] = {};
    const BoneInfluence4 all = Influence4(v);
    // Two influences use the first two weights scaled to sum to 1 again: 0.4 / 0.7 is about 0.571
    // and 0.3 / 0.7 about 0.429. A single influence counts in full, whatever its weight.
    const float w2 = all.weight[0] + all.weight[1];
    for (int k = 0; k < bonesPerVertex; ++k)
    {
        const float weight = bonesPerVertex == 1 ? 1.0f : bonesPerVertex == 2 ? all.weight[k] / w2 : all.weight[k];
        for (int e = 0; e < 16; ++e)
            m[e] += double(weight) * bones[size_t(all.boneIndex[k])].m_Data[e];
    }
    // The matrices are stored by column, with the translation in elements 12 to 14. Passing w as 1
    // moves a point; passing 0 leaves the translation out for directions. The result is not
    // normalised again, so scaled bones change the length of normals and tangents.
    auto apply = [&](const float* a, float* b, double w)
    {
        for (int r = 0; r < 3; ++r)
            b[r] = float(m[r] * a[0] + m[4 + r] * a[1] + m[8 + r] * a[2] + m[12 + r] * w);
    };
    // Copying the whole vertex first carries over what the transforms below leave alone, above all
    // the w of the tangent.
    std::memcpy(out, in, size_t(layout.stride));
    apply(in, out, 1.0);
    if (layout.normalOffset >= 0)
        apply(in + layout.normalOffset / 4, out + layout.normalOffset / 4, 0.0);
    if (layout.tangentOffset >= 0)
        apply(in + layout.tangentOffset / 4, out + layout.tangentOffset / 4, 0.0);
}

TEST(SkinJobTests, BonesDeformEveryLayoutAsTheReferenceDoes)
{
    const std::vector<Matrix4x4f> bones = MakeBones();
    std::vector<BoneInfluence1> one(kVertices);
    std::vector<BoneInfluence2> two(kVertices);
    std::vector<BoneInfluence4> four(kVertices);
    for (int v = 0; v < kVertices; ++v)
    {
        four[size_t(v)] = Influence4(v);
        // A single influence stores a bone index and no weight.
        one[size_t(v)].boneIndex = four[size_t(v)].boneIndex[0];
        // The same scaling as in Reference; the two must agree for the comparison to hold.
        const float s = four[size_t(v)].weight[0] + four[size_t(v)].weight[1];
        two[size_t(v)] = {{four[size_t(v)].weight[0] / s, four[size_t(v)].weight[1] / s},
                          {four[size_t(v)].boneIndex[0], four[size_t(v)].boneIndex[1]}};
    }
    // Indexed by the number of bones per vertex. The entries for 0 and 3 are null because the loop
    // below does not use them.
    const void* influences[5] = {nullptr, one.data(), two.data(), nullptr, four.data()};
    for (const Layout& layout : kLayouts)
        for (int bonesPerVertex : {1, 2, 4})
        {
            SCOPED_TRACE(testing::Message() << layout.name << ", " << bonesPerVertex << " bones");
            const std::vector<float> source = MakeVertices(layout);
            std::vector<float> output(source.size(), 99.0f);
            SkinMeshInfo info;
            info.bonesPerVertex = bonesPerVertex;
            info.compactSkin = influences[bonesPerVertex];
            info.boneCount = kBones;
            info.inVertices = source.data();
            info.outVertices = output.data();
            info.inStride = info.outStride = layout.stride;
            // Normals and tangents are switched on by these flags. An offset of -1 is turned into
            // 0 below and means nothing while its flag is off.
            info.skinNormals = layout.normalOffset >= 0;
            info.skinTangents = layout.tangentOffset >= 0;
            info.normalOffset = std::max(layout.normalOffset, 0);
            info.tangentOffset = std::max(layout.tangentOffset, 0);
            info.vertexCount = kVertices;
            // The bone count is set before the buffers are allocated, and the pose is copied in
            // afterwards because cachedPose belongs to those buffers.
            ASSERT_TRUE(info.AllocateBuffers());
            std::memcpy(info.cachedPose, bones.data(), sizeof(Matrix4x4f) * kBones);
            DeformSkinnedMesh(info);
            // The results are in the vector output, not in the freed buffers, so they can still be
            // compared below.
            info.FreeBuffers();

            const int floats = layout.stride / 4;
            for (int v = 0; v < kVertices; ++v)
            {
                std::vector<float> expected(static_cast<size_t>(floats));
                Reference(bones, bonesPerVertex, v, &source[size_t(v * floats)], expected.data(), layout);
                const float* got = &output[size_t(v * floats)];
                for (int f = 0; f < floats; ++f)
                {
                    // Three floats of the position, three of the normal and four of the tangent,
                    // whose w must arrive too. In the 32-byte layout this selects floats 0 to 2
                    // and 4 to 6.
                    const bool written = f < 3 || (layout.normalOffset >= 0 && f >= layout.normalOffset / 4 &&
                                                   f < layout.normalOffset / 4 + 3) ||
                                         (layout.tangentOffset >= 0 && f >= layout.tangentOffset / 4 &&
                                          f < layout.tangentOffset / 4 + 4);
                    if (written)
                        EXPECT_NEAR(got[f], expected[size_t(f)], 1e-4f) << "vertex " << v << " float " << f;
                    else if (layout.stride == 32) // padding the general kernels leave alone
                        EXPECT_EQ(got[f], 99.0f) << "vertex " << v << " float " << f;
                }
            }
        }
}

TEST(SkinJobTests, TwoEqualWeightsLandHalfwayAndOtherInfluenceCountsDeformNothing)
{
    std::vector<Matrix4x4f> bones(2);
    bones[0].SetTranslate(Vector3f(2, 0, 0));
    bones[1].SetTranslate(Vector3f(0, 4, 0));
    const float source[3] = {1, 1, 1};
    // Declared outside the loop on purpose: the pass with 3 influences must find the result of the
    // pass with 2 still in place.
    float output[3] = {0, 0, 0};
    const BoneInfluence2 influence = {{0.5f, 0.5f}, {0, 1}};
    // The order matters. With 2 the point (1, 1, 1) moves by half of (2, 0, 0) and half of (0, 4,
    // 0), to (2, 3, 1). With 3 nothing is written, not even a copy of the source, so the same
    // values are expected again.
    for (int bonesPerVertex : {2, 3})
    {
        SkinMeshInfo info;
        info.bonesPerVertex = bonesPerVertex;
        info.compactSkin = &influence;
        info.boneCount = 2;
        info.inVertices = source;
        info.outVertices = output;
        info.inStride = info.outStride = 12;
        info.vertexCount = 1;
        ASSERT_TRUE(info.AllocateBuffers());
        std::memcpy(info.cachedPose, bones.data(), sizeof(Matrix4x4f) * 2);
        DeformSkinnedMesh(info);
        info.FreeBuffers();
        EXPECT_EQ(output[0], 2.0f) << bonesPerVertex;
        EXPECT_EQ(output[1], 3.0f) << bonesPerVertex;
        EXPECT_EQ(output[2], 1.0f) << bonesPerVertex;
    }
}

// One vertex (position, normal, tangent) and one channel whose frames move it along x, y, z.
struct ShapeCase
{
    const char* name;
    // One entry per frame: the channel weight at which that frame applies in full.
    std::vector<float> fullWeights;
    float weight;
    Vector3f expectedPosition;
};

// Builds one channel with a frame for each full weight. Frame 0 moves the vertex by 1 along x,
// frame 1 along y and frame 2 along z, so the resulting position shows directly how much of each
// frame was applied.
BlendShapeData MakeShapes(const std::vector<float>& fullWeights)
{
    BlendShapeData shapes;
    for (size_t f = 0; f < fullWeights.size(); ++f)
    {
        BlendShapeVertex vertex;
        vertex.vertex = Vector3f(f == 0 ? 1.0f : 0.0f, f == 1 ? 1.0f : 0.0f, f == 2 ? 1.0f : 0.0f);
        // These deltas are the same in all frames, so the normal's z and the tangent's y add up
        // the shares of the frames.
        vertex.normal = Vector3f(0, 0, 1);
        vertex.tangent = Vector3f(0, 1, 0);
        vertex.index = 0;
        shapes.vertices.push_back(vertex);
        MeshBlendShape shape;
        // Frame f owns exactly entry f of the shared vertex list.
        shape.firstVertex = uint32_t(f);
        shape.vertexCount = 1;
        shape.hasNormals = shape.hasTangents = true;
        shapes.shapes.push_back(shape);
        shapes.fullWeights.push_back(fullWeights[f]);
    }
    MeshBlendShapeChannel channel;
    channel.name = "smile";
    channel.frameIndex = 0;
    channel.frameCount = int32_t(fullWeights.size());
    shapes.channels.push_back(channel);
    return shapes;
}

TEST(SkinJobTests, BlendShapeFramesApplyByTheirFullWeights)
{
    // Between two frames the weight is interpolated: 75 between 50 and 100 gives half of each.
    // Below the first frame it is scaled from zero, so 25 of 50 gives 0.5. Past the last frame
    // that frame applies in full, so 45 after 30 gives z = 1. A single frame is limited the same
    // way: 150 of 100 counts as 1.
    const ShapeCase cases[] = {
        {"two frames bracket the weight", {50, 100}, 75, {0.5f, 0.5f, 0}},
        {"below the first frame", {50, 100}, 25, {0.5f, 0, 0}},
        {"one frame, limited to 1", {100}, 150, {1, 0, 0}},
        {"one frame, part way", {100}, 40, {0.4f, 0, 0}},
        {"past the last of three frames", {10, 20, 30}, 45, {0, 0, 1}},
        {"between the second and third", {10, 20, 30}, 25, {0, 0.5f, 0.5f}},
        {"a weight too small to count", {100}, 0.00005f, {0, 0, 0}},
    };
    for (const ShapeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const BlendShapeData shapes = MakeShapes(c.fullWeights);
        // Ten floats make the 40-byte vertex: position at 0, normal at 3, tangent at 6 with its w,
        // here 1, at 9.
        float vertex[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        ApplyBlendShapes(shapes, &c.weight, 1, reinterpret_cast<uint8_t*>(vertex), 1, 40, true, 12, true, 24);
        EXPECT_NEAR(vertex[0], c.expectedPosition.x, 1e-5f);
        EXPECT_NEAR(vertex[1], c.expectedPosition.y, 1e-5f);
        EXPECT_NEAR(vertex[2], c.expectedPosition.z, 1e-5f);
        // Since each frame moves one axis by 1, the sum of the coordinates is the total share
        // applied, which the normal and tangent deltas must show as well.
        const float moved = c.expectedPosition.x + c.expectedPosition.y + c.expectedPosition.z;
        EXPECT_NEAR(vertex[5], moved, 1e-5f) << "normal z";
        EXPECT_NEAR(vertex[7], moved, 1e-5f) << "tangent y";
        EXPECT_EQ(vertex[9], 1.0f) << "tangent w";
    }
}

TEST(SkinJobTests, BlendShapeNormalsAndTangentsFollowWhatTheJobAndTheFrameHave)
{
    BlendShapeData shapes = MakeShapes({100});
    const float weight = 100;
    // Tangents need normals in the job: without them only the position moves.
    float vertex[10] = {};
    // The job claims tangents but no normals, so floats 5 and 7 must stay 0 although the frame has
    // deltas for both.
    ApplyBlendShapes(shapes, &weight, 1, reinterpret_cast<uint8_t*>(vertex), 1, 40, false, 12, true, 24);
    EXPECT_EQ(vertex[0], 1.0f);
    EXPECT_EQ(vertex[5], 0.0f);
    EXPECT_EQ(vertex[7], 0.0f);
    // A frame without tangents leaves them.
    shapes.shapes[0].hasTangents = false;
    float other[10] = {};
    ApplyBlendShapes(shapes, &weight, 1, reinterpret_cast<uint8_t*>(other), 1, 40, true, 12, true, 24);
    EXPECT_EQ(other[5], 1.0f);
    EXPECT_EQ(other[7], 0.0f);
    // A shape vertex aimed past the vertices and a channel whose frames lie outside the shape
    // list touch nothing.
    shapes.vertices[0].index = 1;
    // The second channel is a copy whose first frame is moved to index 3, while the list holds one
    // shape.
    shapes.channels.push_back(shapes.channels[0]);
    shapes.channels[1].frameIndex = 3;
    // Both channels run at full weight, so nothing moves because of the ranges and not because of
    // a small weight.
    const float weights[2] = {100, 100};
    float untouched[10] = {};
    ApplyBlendShapes(shapes, weights, 2, reinterpret_cast<uint8_t*>(untouched), 1, 40, true, 12, true, 24);
    for (float value : untouched)
        EXPECT_EQ(value, 0.0f);
}

TEST(SkinJobTests, BlendShapesApplyBeforeTheBonesAndAloneCopyThrough)
{
    const BlendShapeData shapes = MakeShapes({100});
    Matrix4x4f bone;
    bone.SetScale(Vector3f(2, 2, 2));
    const BoneInfluence1 influence = {0};
    const float source[3] = {1, 0, 0};
    for (bool bones : {true, false})
    {
        float output[3] = {};
        SkinMeshInfo info;
        info.bonesPerVertex = 1;
        info.compactSkin = &influence;
        // With a count of 0 the bones are out of play, although an influence array is still set.
        info.boneCount = bones ? 1 : 0;
        info.blendshapeCount = 1;
        info.blendshapes = &shapes;
        info.inVertices = source;
        info.outVertices = output;
        info.inStride = info.outStride = 12;
        info.vertexCount = 1;
        ASSERT_TRUE(info.AllocateBuffers());
        if (bones)
            *info.cachedPose = bone;
        // The weights live in the allocated buffers, so they can be set no earlier than this. 50
        // of a full weight of 100 applies half the shape.
        info.blendshapeWeights[0] = 50;
        // The order of the two stages shows in the result: bones first would give 1 * 2 + 0.5 =
        // 2.5 instead of 3.
        DeformSkinnedMesh(info);
        info.FreeBuffers();
        // (1 + 0.5) then doubled by the bone.
        EXPECT_FLOAT_EQ(output[0], bones ? 3.0f : 1.5f);
    }
    // Neither bones nor blend shapes: the source is copied.
    float output[3] = {};
    // No buffers are allocated for this job, since it has neither a pose nor weights to hold.
    SkinMeshInfo info;
    info.inVertices = source;
    info.outVertices = output;
    info.inStride = info.outStride = 12;
    info.vertexCount = 1;
    DeformSkinnedMesh(info);
    EXPECT_EQ(output[0], 1.0f);
}
} // namespace
