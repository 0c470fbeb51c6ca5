/*
 * Skins vertices with one templated loop, instantiated for each pairing of influence record and
 * vertex layout. Per vertex, BlendBones builds the matrix and the loop transforms the attributes
 * the layout holds. Callers pick an instance from the SkinVertices table; no state is kept between
 * calls.
 */
#include "Runtime/Core/Memory/SkinningKernels.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Core/Math/Simd4f.h"

namespace
{
constexpr size_t kLayoutFloats[kSkinVertexLayoutCount] = {3, 6, 10};

// Overload resolution prefers this to the template below, which could not compile for
// BoneInfluence1 because that record has no weights.
Simd4fColumns BlendBones(const Matrix4x4f* bones, const BoneInfluence1& influence)
{
    return LoadColumns(bones[influence.boneIndex].m_Data);
}

template <class Influence> Simd4fColumns BlendBones(const Matrix4x4f* bones, const Influence& influence)
{
    constexpr int kCount = sizeof(influence.weight) / sizeof(float);
    Simd4fColumns blend = LoadColumns(bones[influence.boneIndex[0]].m_Data);
    const float w0 = influence.weight[0];
    blend = {blend.c0 * w0, blend.c1 * w0, blend.c2 * w0, blend.c3 * w0};
    for (int k = 1; k < kCount; ++k)
    {
        const Simd4fColumns m = LoadColumns(bones[influence.boneIndex[k]].m_Data);
        const float w = influence.weight[k];
        blend = {blend.c0 + m.c0 * w, blend.c1 + m.c1 * w, blend.c2 + m.c2 * w, blend.c3 + m.c3 * w};
    }
    return blend;
}

template <class Influence, int kLayout>
void SkinVerticesT(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd,
                   const void* influences, void* output)
{
    constexpr size_t kFloats = kLayoutFloats[kLayout];
    const float* source = static_cast<const float*>(sourceBegin);
    const size_t bytes = static_cast<const char*>(sourceEnd) - static_cast<const char*>(sourceBegin);
    // A reversed range gives zero vertices; its negative difference would otherwise wrap to a huge
    // unsigned count. The division drops a partial vertex: 100 bytes of 24-byte vertices give 4.
    const size_t count = static_cast<const char*>(sourceEnd) > static_cast<const char*>(sourceBegin)
                             ? bytes / (kFloats * sizeof(float))
                             : 0;
    const Influence* influence = static_cast<const Influence*>(influences);
    float* out = static_cast<float*>(output);

    for (size_t i = 0; i < count; ++i, source += kFloats, out += kFloats, ++influence)
    {
        // Near the end these addresses lie past the arrays, which is harmless because a prefetch
        // is a hint and does not fault.
        __builtin_prefetch(source + 8 * kFloats);
        __builtin_prefetch(influence + 8);

        Influence record;
        std::memcpy(&record, influence, sizeof(record));
        const Simd4fColumns m = BlendBones(bones, record);

        float v[kFloats];
        // The local copy keeps the normal and tangent inputs unaffected by the stores to out
        // below.
        std::memcpy(v, source, sizeof(v));
        StoreSimd3f(out, TransformPoint(m, v[0], v[1], v[2]));
        if constexpr (kLayout >= kSkinPositionNormal)
            StoreSimd3f(out + 3, TransformDirection(m, v[3], v[4], v[5]));
        if constexpr (kLayout == kSkinPositionNormalTangent)
        {
            Simd4f tangent = TransformDirection(m, v[6], v[7], v[8]);
            // Overwrites whatever the transform left in the fourth lane, before all four are
            // stored.
            tangent[3] = v[9];
            StoreSimd4f(out + 6, tangent);
        }
    }
}
} // namespace

// Rows must stay in SkinBoneVariant order and columns in SkinVertexLayout order, since the enum
// values are the indices.
SkinVerticesFunction const SkinVertices[kSkinBoneVariantCount][kSkinVertexLayoutCount] = {
    {SkinVerticesT<BoneInfluence1, kSkinPosition>, SkinVerticesT<BoneInfluence1, kSkinPositionNormal>,
     SkinVerticesT<BoneInfluence1, kSkinPositionNormalTangent>},
    {SkinVerticesT<BoneInfluence2, kSkinPosition>, SkinVerticesT<BoneInfluence2, kSkinPositionNormal>,
     SkinVerticesT<BoneInfluence2, kSkinPositionNormalTangent>},
    {SkinVerticesT<BoneInfluence4, kSkinPosition>, SkinVerticesT<BoneInfluence4, kSkinPositionNormal>,
     SkinVerticesT<BoneInfluence4, kSkinPositionNormalTangent>},
};
