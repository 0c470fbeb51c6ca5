/*
 * Deforms a mesh's vertices on the CPU, blend shapes first and bones second. DeformSkinnedMesh
 * adds the shape deltas to a temporary copy of the source, then passes that copy, or the source
 * itself, to a vector kernel when the vertex layout is packed and to a general loop when it is
 * not. Bone matrices and shape weights share one buffer made by AllocateBuffers.
 * InstallSkinningServices publishes the job together with the functions that copy, redirect and
 * release a request. RecalculateNormalsCore stands apart and rebuilds normals from triangles.
 */
#include "Runtime/Rendering/SkinJob.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/SkinningKernels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

namespace
{
constexpr float kMinBlendWeight = 1e-4f;

void AddScaled(uint8_t* at, const Vector3f& delta, float weight)
{
    float v[3];
    std::memcpy(v, at, sizeof(v));
    v[0] += weight * delta.x;
    v[1] += weight * delta.y;
    v[2] += weight * delta.z;
    std::memcpy(at, v, sizeof(v));
}

void ApplyFrame(const BlendShapeData& shapes, int frame, float weight, uint8_t* vertices, int vertexCount,
                int stride, bool normals, int normalOffset, bool tangents, int tangentOffset)
{
    if (weight <= kMinBlendWeight || frame < 0 || size_t(frame) >= shapes.shapes.size())
        return;
    weight = std::min(weight, 1.0f);
    const MeshBlendShape& shape = shapes.shapes[size_t(frame)];
    const size_t first = shape.firstVertex, count = shape.vertexCount;
    // Written as a subtraction so that first plus count cannot wrap. With 100 stored vertices,
    // first 90 and count 20, the 20 exceeds the 10 that remain and the frame is skipped.
    if (first > shapes.vertices.size() || count > shapes.vertices.size() - first)
        return;
    const bool doNormals = normals && shape.hasNormals;
    const bool doTangents = normals && tangents && shape.hasNormals && shape.hasTangents;
    for (size_t i = first; i < first + count; ++i)
    {
        const BlendShapeVertex& v = shapes.vertices[i];
        if (v.index >= uint32_t(vertexCount))
            continue;
        uint8_t* vertex = vertices + size_t(v.index) * size_t(stride);
        AddScaled(vertex, v.vertex, weight);
        if (doNormals)
            AddScaled(vertex + normalOffset, v.normal, weight);
        if (doTangents)
            AddScaled(vertex + tangentOffset, v.tangent, weight);
    }
}

// The general kernels: any stride and channel offsets, 1, 2 or 4 bones.
void BlendMatrix(const Matrix4x4f* bones, const void* influences, int bonesPerVertex, int vertex, float out[16])
{
    if (bonesPerVertex == 1)
    {
        const int32_t bone = static_cast<const BoneInfluence1*>(influences)[vertex].boneIndex;
        std::memcpy(out, bones[bone].m_Data, sizeof(float) * 16);
        return;
    }
    const float* weights;
    const int32_t* indices;
    if (bonesPerVertex == 2)
    {
        const BoneInfluence2& in = static_cast<const BoneInfluence2*>(influences)[vertex];
        weights = in.weight;
        indices = in.boneIndex;
    }
    else
    {
        const BoneInfluence4& in = static_cast<const BoneInfluence4*>(influences)[vertex];
        weights = in.weight;
        indices = in.boneIndex;
    }
    for (int e = 0; e < 16; ++e)
        out[e] = 0;
    // The weights are used as stored, without dividing by their sum, so they must add up to 1 for
    // the result to keep its scale.
    for (int k = 0; k < bonesPerVertex; ++k)
        for (int e = 0; e < 16; ++e)
            out[e] += weights[k] * bones[indices[k]].m_Data[e];
}

// Matrices are stored by column, with the translation in elements 12 to 14. A w of 1 adds it, for
// positions; a w of 0 leaves it out, for directions. With an identity matrix whose m[12] is 5, the
// point (1, 0, 0) becomes (6, 0, 0) but the direction stays (1, 0, 0).
void TransformPoint(const float m[16], const float in[3], float out[3], float w)
{
    const float x = in[0], y = in[1], z = in[2];
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r] * w;
}

void SkinGeneral(const SkinMeshInfo& info, const uint8_t* source)
{
    uint8_t* dst = static_cast<uint8_t*>(info.outVertices);
    const bool normals = info.skinNormals, tangents = info.skinTangents;
    for (int v = 0; v < info.vertexCount; ++v)
    {
        float m[16];
        BlendMatrix(info.cachedPose, info.compactSkin, info.bonesPerVertex, v, m);
        const uint8_t* in = source + size_t(v) * size_t(info.inStride);
        uint8_t* out = dst + size_t(v) * size_t(info.outStride);
        float a[4], b[3];
        std::memcpy(a, in, 12);
        TransformPoint(m, a, b, 1.0f);
        std::memcpy(out, b, 12);
        if (normals)
        {
            std::memcpy(a, in + info.normalOffset, 12);
            TransformPoint(m, a, b, 0.0f);
            std::memcpy(out + info.normalOffset, b, 12);
        }
        if (tangents)
        {
            std::memcpy(a, in + info.tangentOffset, 16);
            TransformPoint(m, a, b, 0.0f);
            std::memcpy(out + info.tangentOffset, b, 12);
            // The fourth float of a tangent is not part of the direction, so it is carried over
            // unchanged.
            std::memcpy(out + info.tangentOffset + 12, &a[3], 4);
        }
    }
}

// The packed layout the vector kernels take, or -1.
int VectorLayout(const SkinMeshInfo& info)
{
    // The kernels receive no strides or offsets, so the layout must match exactly: 12 bytes of
    // position, 24 with a normal, 40 with a normal and a four-float tangent. A 40-byte vertex with
    // skinTangents off goes to SkinGeneral.
    if (info.inStride != info.outStride)
        return -1;
    if (!info.skinNormals && !info.skinTangents && info.inStride == 12)
        return kSkinPosition;
    if (info.skinNormals && !info.skinTangents && info.inStride == 24 && info.normalOffset == 12)
        return kSkinPositionNormal;
    if (info.skinNormals && info.skinTangents && info.inStride == 40 && info.normalOffset == 12 &&
        info.tangentOffset == 24)
        return kSkinPositionNormalTangent;
    return -1;
}

void Touch(const void* data, size_t bytes)
{
    const char* p = static_cast<const char*>(data);
    for (size_t at = 0; at < bytes; at += 32)
        __builtin_prefetch(p + at);
}

void SkinVerticesOf(const SkinMeshInfo& info, const uint8_t* source)
{
    int variant;
    switch (info.bonesPerVertex)
    {
    case 1:
        variant = kSkinOneBone;
        break;
    case 2:
        variant = kSkinTwoBones;
        break;
    case 4:
        variant = kSkinFourBones;
        break;
    default:
        return; // no other influence count deforms anything
    }
    const int layout = VectorLayout(info);
    if (layout < 0)
    {
        SkinGeneral(info, source);
        return;
    }
    Touch(info.cachedPose, std::min<size_t>(size_t(info.boneCount) * sizeof(Matrix4x4f), 4096));
    const size_t bytes = size_t(info.vertexCount) * size_t(info.inStride);
    Touch(source, std::min<size_t>(bytes, 512));
    SkinVertices[variant][layout](info.cachedPose, source, source + bytes, info.compactSkin, info.outVertices);
}

// The copy is built with placement new in skinning memory, so ReleaseCopy must run the destructor
// by hand and free it under the same label. Gives null when the allocation fails.
SkinMeshInfo* CopyInfo(const SkinMeshInfo& info)
{
    void* memory = VANTU_MALLOC(kMemSkinning, sizeof(SkinMeshInfo));
    return memory ? new (memory) SkinMeshInfo(info) : nullptr;
}

void SetOutput(SkinMeshInfo* info, void* vertices)
{
    // Without a mapped buffer the request keeps its own destination (the CPU vertex array).
    if (vertices)
        info->outVertices = vertices;
}

void ReleaseCopy(SkinMeshInfo* info)
{
    if (!info)
        return;
    info->FreeBuffers();
    info->~SkinMeshInfo();
    VANTU_FREE(kMemSkinning, info);
}

// Frees the buffer but cannot clear the pointers in the const request, so its cachedPose and
// blendshapeWeights must not be used afterwards.
void ReleaseSource(const SkinMeshInfo& info)
{
    if (info.allocatedBuffer)
        VANTU_FREE(kMemSkinning, info.allocatedBuffer);
}
} // namespace

// One block holds both arrays, matrices first so that they get the 64-byte alignment. Ten bones
// and three channels take 640 + 12 = 652 bytes, with the weights at offset 640. Negative counts
// are taken as 0. A new block overwrites allocatedBuffer, so FreeBuffers has to run before
// allocating again.
bool SkinMeshInfo::AllocateBuffers()
{
    const size_t poses = size_t(std::max(boneCount, 0)) * sizeof(Matrix4x4f);
    const size_t size = poses + size_t(std::max(blendshapeCount, 0)) * sizeof(float);
    if (size == 0)
        return true;
    allocatedBuffer = VANTU_MALLOC_ALIGNED(kMemSkinning, size, 64);
    if (!allocatedBuffer)
        return false;
    cachedPose = boneCount > 0 ? static_cast<Matrix4x4f*>(allocatedBuffer) : nullptr;
    blendshapeWeights =
        blendshapeCount > 0 ? reinterpret_cast<float*>(static_cast<uint8_t*>(allocatedBuffer) + poses) : nullptr;
    return true;
}

void SkinMeshInfo::FreeBuffers()
{
    if (allocatedBuffer)
        VANTU_FREE(kMemSkinning, allocatedBuffer);
    allocatedBuffer = nullptr;
    cachedPose = nullptr;
    blendshapeWeights = nullptr;
}

void ApplyBlendShapes(const BlendShapeData& shapes, const float* weights, int channelCount, uint8_t* vertices,
                      int vertexCount, int stride, bool normals, int normalOffset, bool tangents,
                      int tangentOffset)
{
    const int channels = std::min(channelCount, int(shapes.channels.size()));
    for (int c = 0; c < channels; ++c)
    {
        const float w = weights[c];
        if (w <= kMinBlendWeight)
            continue;
        const MeshBlendShapeChannel& channel = shapes.channels[size_t(c)];
        const int first = channel.frameIndex, n = channel.frameCount;
        if (n <= 0 || first < 0 || size_t(first) + size_t(n) > shapes.fullWeights.size())
            continue;
        const float* full = shapes.fullWeights.data() + first;
        auto apply = [&](int frame, float weight)
        {
            ApplyFrame(shapes, first + frame, weight, vertices, vertexCount, stride, normals, normalOffset,
                       tangents, tangentOffset);
        };
        // With one frame, or below the first frame's full weight, that frame is scaled: 25 against
        // a full weight of 50 applies half. ApplyFrame caps the factor at 1, so 150 against a
        // single 100 applies the frame once.
        if (n == 1 || w < full[0])
        {
            apply(0, full[0] != 0 ? w / full[0] : 1.0f);
            continue;
        }
        // Past the last frame's full weight no pair brackets the weight: the last frame applies
        // fully.
        if (w > full[n - 1])
        {
            apply(n - 1, 1.0f);
            continue;
        }
        // Finds the pair of frames around w, which relies on full weights in ascending order. With
        // 20, 60 and 100 and w = 80, k stops at 1, t is (80 - 60) / 40 = 0.5, and frames 1 and 2
        // each apply half.
        int k = 0;
        while (k + 1 < n - 1 && full[k + 1] < w)
            ++k;
        const float span = full[k + 1] - full[k];
        const float t = span != 0 ? (w - full[k]) / span : 1.0f;
        apply(k, 1.0f - t);
        apply(k + 1, t);
    }
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (!info.inVertices || !info.outVertices || info.vertexCount <= 0)
        return;
    const uint8_t* source = static_cast<const uint8_t*>(info.inVertices);
    const size_t bytes = size_t(info.vertexCount) * size_t(info.inStride);
    const bool bones = info.boneCount > 0 && info.cachedPose && info.compactSkin;
    const bool shapes = info.blendshapeCount > 0 && info.blendshapes && info.blendshapeWeights;
    if (!bones && !shapes)
    {
        // The byte count comes from inStride, so a plain copy needs an output with the same layout
        // as the input.
        std::memcpy(info.outVertices, source, bytes);
        return;
    }
    uint8_t* blended = nullptr;
    if (shapes)
    {
        // The deltas are added in place, so they go into a copy and the source stays unchanged for
        // the next run. If the copy cannot be allocated, the output is left unwritten.
        blended = static_cast<uint8_t*>(VANTU_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
        if (!blended)
            return;
        std::memcpy(blended, source, bytes);
        ApplyBlendShapes(*info.blendshapes, info.blendshapeWeights, info.blendshapeCount, blended, info.vertexCount,
                         info.inStride, info.skinNormals, info.normalOffset, info.skinTangents,
                         info.tangentOffset);
        source = blended;
    }
    // Bones come second because the deltas belong to the undeformed vertices, which the matrices
    // then transform.
    if (bones)
        SkinVerticesOf(info, source);
    else
        std::memcpy(info.outVertices, source, bytes);
    if (blended)
        VANTU_FREE(kMemTempAlloc, blended);
}

int32_t DeformSkinnedMeshJob(void* userData)
{
    DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(userData));
    return 0;
}

void InstallSkinningServices()
{
    SkinningServices services;
    services.copy = &CopyInfo;
    services.setOutput = &SetOutput;
    services.release = &ReleaseCopy;
    services.releaseSource = &ReleaseSource;
    services.job = &DeformSkinnedMeshJob;
    SetSkinningServices(services);
}

void RecalculateNormalsCore(const Vector3f* positions, uint32_t vertexCount, const int32_t* triangles,
                            uint32_t triangleCount, uint8_t* normals, int normalStride)
{
    std::vector<Vector3f> sums(vertexCount, Vector3f(0, 0, 0));
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        // A negative index turns into a huge unsigned number and so fails the range test below: -1
        // becomes 4294967295.
        const uint32_t a = uint32_t(triangles[3 * t]), b = uint32_t(triangles[3 * t + 1]),
                       c = uint32_t(triangles[3 * t + 2]);
        // Indices are checked where they are set, but a mesh read from content may still
        // name a vertex it does not have (a write out of bounds avoided).
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        // The cross product is left unnormalized: its length is twice the triangle's area, so
        // larger faces weigh more. Right-angled legs of 1 and 1 give length 1, legs of 2 and 2
        // give 4.
        const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        sums[a] += face;
        sums[b] += face;
        sums[c] += face;
    }
    for (uint32_t v = 0; v < vertexCount; ++v, normals += normalStride)
    {
        const float length = Magnitude(sums[v]);
        // A vertex without triangles, or whose faces cancel out, gets a zero normal instead of a
        // division by zero.
        const Vector3f n = length > 0 ? sums[v] / length : Vector3f(0, 0, 0);
        std::memcpy(normals, &n, sizeof(n));
    }
}
