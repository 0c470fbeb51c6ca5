/*
 * Checks the kernels in the SkinVertices table, indexed by bone count and vertex layout, against a
 * plain scalar reference and against results worked out by hand. MakeInput builds packed bones,
 * vertices and influence records; the same input then goes through a kernel and through
 * ReferenceSkin, and the outputs are compared float by float. Both sides depend on one byte layout
 * of the influence record, so a change to it has to reach MakeInput, ReferenceSkin and the
 * BoneInfluence structs together. The other tests pin down weights, directions, the tangent's w
 * and ranges too short to hold a vertex.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Memory/SkinningKernels.h"
#include "KernelTestData.h"

namespace
{
// Indexed by the variant constants, so the entries have to stay in the order of those constants.
const int kBonesPerVariant[kSkinBoneVariantCount] = {1, 2, 4};
// Floats per packed vertex: 3 for a position, 3 more for a normal, then 4 for a tangent whose last
// float is the handedness.
const int kFloatsPerLayout[kSkinVertexLayoutCount] = {3, 6, 10};

struct SkinInput
{
    std::vector<Matrix4x4f> bones;
    std::vector<float> vertices;
    // Raw bytes, because the record size depends on the variant: 4 bytes for one bone, 16 for two,
    // 32 for four.
    std::vector<uint8_t> influences;
};

SkinInput MakeInput(int variant, int layout, int vertexCount, TestRandom& random)
{
    SkinInput input;
    for (int i = 0; i < 6; ++i)
        input.bones.push_back(random.Matrix());
    input.vertices = random.Floats(size_t(vertexCount) * kFloatsPerLayout[layout], 3.0f);
    for (int v = 0; v < vertexCount; ++v)
    {
        const int bones = kBonesPerVariant[variant];
        std::vector<uint8_t> record(bones == 1 ? 4 : 8 * bones);
        for (int k = 0; k < bones; ++k)
        {
            // Stepping by 2 modulo the six matrices gives vertex 5 with four bones the indices 5,
            // 1, 3, 5. One record can thus name a matrix twice, and both weights have to count.
            const int32_t index = (v + 2 * k) % 6;
            // The weights are not made to sum to 1: for two bones the fixed parts give 0.1 + 0.3 =
            // 0.4. A kernel that normalised them, or derived the last from the others, would miss
            // the reference.
            const float weight = 0.1f + 0.2f * float(k) + random.Next(0.05f);
            if (bones == 1)
                std::memcpy(record.data(), &index, 4);
            else
            {
                std::memcpy(record.data() + 4 * k, &weight, 4);
                // All weights come first, then all indices: with two bones the weights lie at
                // bytes 0 and 4, the indices at 8 and 12.
                std::memcpy(record.data() + 4 * bones + 4 * k, &index, 4);
            }
        }
        input.influences.insert(input.influences.end(), record.begin(), record.end());
    }
    return input;
}

// Blend, then transform: the formulas written out per element.
std::vector<float> ReferenceSkin(const SkinInput& input, int variant, int layout)
{
    const int bones = kBonesPerVariant[variant];
    const int floats = kFloatsPerLayout[layout];
    const size_t count = input.vertices.size() / floats;
    const size_t recordSize = bones == 1 ? 4 : 8 * bones;
    std::vector<float> out(input.vertices.size());
    for (size_t v = 0; v < count; ++v)
    {
        const uint8_t* record = input.influences.data() + v * recordSize;
        Matrix4x4f blend;
        for (int e = 0; e < 16; ++e)
            blend[e] = 0.0f;
        for (int k = 0; k < bones; ++k)
        {
            int32_t index;
            // A one-bone record stores no weight, so its matrix counts in full.
            float weight = 1.0f;
            std::memcpy(&index, record + (bones == 1 ? 0 : 4 * bones + 4 * k), 4);
            if (bones > 1)
                std::memcpy(&weight, record + 4 * k, 4);
            for (int e = 0; e < 16; ++e)
                blend[e] += input.bones[index][e] * weight;
        }
        const float* in = input.vertices.data() + v * floats;
        float* o = out.data() + v * floats;
        ReferencePoint(blend, in, o);
        // The comparison relies on the tangent layout being numbered after the normal layout, so
        // that it takes this branch too.
        if (layout >= kSkinPositionNormal)
            ReferenceDirection(blend, in + 3, o + 3);
        if (layout == kSkinPositionNormalTangent)
        {
            ReferenceDirection(blend, in + 6, o + 6);
            // Handedness is copied rather than blended, so weights that do not sum to 1 leave it
            // unchanged.
            o[9] = in[9];
        }
    }
    return out;
}
} // namespace

TEST(SkinningKernels, EveryVariantMatchesTheReference)
{
    TestRandom random(11);
    for (int variant = 0; variant < kSkinBoneVariantCount; ++variant)
        for (int layout = 0; layout < kSkinVertexLayoutCount; ++layout)
        {
            const SkinInput input = MakeInput(variant, layout, 37, random);
            // Exactly the packed size: writing past it is caught by the address sanitizer.
            std::vector<float> out(input.vertices.size());
            SkinVertices[variant][layout](input.bones.data(), input.vertices.data(),
                                          input.vertices.data() + input.vertices.size(),
                                          input.influences.data(), out.data());
            const std::vector<float> expected = ReferenceSkin(input, variant, layout);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR(out[i], expected[i], 1e-4f)
                    << "variant " << variant << " layout " << layout << " at " << i;
            if (layout == kSkinPositionNormalTangent)
            {
                // Floats 9, 19, 29 and so on are the w components. They are copies, so they must
                // match exactly, without the tolerance used above.
                for (size_t i = 9; i < out.size(); i += 10)
                    ASSERT_EQ(out[i], input.vertices[i]); // handedness passes through
            }
        }
}

TEST(SkinningKernels, TwoBonesHalfAndHalf)
{
    Matrix4x4f bones[2];
    bones[0].SetTranslate(Vector3f(1, 0, 0));
    bones[1].SetTranslate(Vector3f(3, 0, 0));
    const BoneInfluence2 influences[1] = {{{0.5f, 0.5f}, {0, 1}}};
    const float source[6] = {0, 0, 0, 0, 1, 0};
    float out[6];
    SkinVertices[kSkinTwoBones][kSkinPositionNormal](bones, source, source + 6, influences, out);
    // 0.5 * 1 + 0.5 * 3 = 2.
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[4], 1.0f);
    // The translation must not reach the normal: transformed as a point, its x would come out as
    // 2.
    EXPECT_FLOAT_EQ(out[3], 0.0f);
}

TEST(SkinningKernels, WeightsAreNotNormalised)
{
    Matrix4x4f bones[4];
    for (int i = 0; i < 4; ++i)
        bones[i].SetTranslate(Vector3f(0, 0, 0));
    // These weights and their sum are exact in binary, so 4 * 0.75 and 8 * 0.75 carry no rounding
    // error.
    const BoneInfluence4 influences[1] = {{{0.25f, 0.25f, 0.125f, 0.125f}, {0, 1, 2, 3}}};
    const float source[10] = {4, 8, 0, 0, 0, 2, 1, 0, 0, -1};
    float out[10];
    SkinVertices[kSkinFourBones][kSkinPositionNormalTangent](bones, source, source + 10, influences, out);
    // The weights sum to 0.75: everything shrinks to three quarters, w excepted.
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    EXPECT_FLOAT_EQ(out[1], 6.0f);
    EXPECT_FLOAT_EQ(out[5], 1.5f);
    EXPECT_FLOAT_EQ(out[6], 0.75f);
    EXPECT_EQ(out[9], -1.0f);
}

TEST(SkinningKernels, OneBoneAndEmptyRange)
{
    Matrix4x4f bones[2];
    bones[1].SetScale(Vector3f(2, 3, 4));
    const BoneInfluence1 influences[2] = {{1}, {0}};
    const float source[6] = {1, 1, 1, 5, 6, 7};
    float out[6] = {};
    SkinVertices[kSkinOneBone][kSkinPosition](bones, source, source + 6, influences, out);
    // Vertex 0 uses bone 1 and is scaled to 2, 3, 4. Vertex 1 uses bone 0, which is left as
    // constructed, and is expected back unchanged, so a default matrix has to act as the identity.
    EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{2, 3, 4, 5, 6, 7}));
    float untouched = 9.0f;
    SkinVertices[kSkinOneBone][kSkinPosition](bones, source, source, influences, &untouched);
    // Two floats are less than one three-float vertex. A loop that stopped on pointer equality
    // would step over the end here and write to the single float.
    SkinVertices[kSkinOneBone][kSkinPosition](bones, source, source + 2, influences,
                                              &untouched); // partial vertex
    EXPECT_EQ(untouched, 9.0f);
}
