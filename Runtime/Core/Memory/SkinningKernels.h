#pragma once
// CPU skinning with 1, 2 or 4 bone influences per vertex. Each vertex's skin matrix is the
// weighted sum of its bones' matrices (weights used as given, not normalised); positions
// transform with w = 1, normals and tangents with w = 0, the tangent's fourth component (its
// handedness) is copied. Nothing is renormalised.
//
// Bone indices must be valid for the bone array: the kernels do not check them.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

// Influence records, one per vertex, contiguous.
struct BoneInfluence1
{
    int32_t boneIndex;
};
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};
struct BoneInfluence4
{
    float weight[4];
    int32_t boneIndex[4];
};
static_assert(sizeof(BoneInfluence1) == 4 && sizeof(BoneInfluence2) == 16 && sizeof(BoneInfluence4) == 32);

// Tightly packed vertex layouts, for the source and the output alike.
enum SkinVertexLayout
{
    kSkinPosition = 0,              // 3 floats, 12 bytes
    kSkinPositionNormal = 1,        // 6 floats, 24 bytes
    kSkinPositionNormalTangent = 2, // 10 floats, 40 bytes
    kSkinVertexLayoutCount = 3
};

enum SkinBoneVariant
{
    kSkinOneBone = 0,
    kSkinTwoBones = 1,
    kSkinFourBones = 2,
    kSkinBoneVariantCount = 3
};

// Skins the vertices from sourceBegin up to sourceEnd (a trailing partial vertex is ignored)
// into output, in the same layout.
typedef void (*SkinVerticesFunction)(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd,
                                     const void* influences, void* output);

// Indexed [SkinBoneVariant][SkinVertexLayout].
extern SkinVerticesFunction const SkinVertices[kSkinBoneVariantCount][kSkinVertexLayoutCount];
