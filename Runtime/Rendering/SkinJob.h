#pragma once
// The CPU deformation of a skinned mesh: blend shapes add weighted offsets to a copy of the
// source vertices, then the vertices are skinned by 1, 2 or 4 bone matrices each. A request
// (`SkinMeshInfo`) is filled by the skinned mesh renderer on the main thread and handed to the
// graphics device, which copies it and runs `DeformSkinnedMesh` on a worker thread; a job
// touches only its own record, its source and destination streams and a scratch buffer.
//
// The deformation trusts what the renderer checked (bone indices below the bone count), but it
// never writes outside the destination: blend shape vertices aimed past the vertex count and
// frames outside the mesh's shape list are skipped.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

struct BlendShapeData;
class GPUSkinningInfo;

// One skin request; zero-filled before use.
struct SkinMeshInfo
{
    int32_t bonesPerVertex = 0; // 1, 2 or 4
    // BoneInfluence1, 2 or 4 records, one per vertex (SkinningKernels.h).
    const void* compactSkin = nullptr;
    int32_t boneCount = 0;
    const void* inVertices = nullptr;
    // Null: the device's mapped vertex buffer.
    void* outVertices = nullptr;
    int32_t inStride = 0;
    int32_t outStride = 0;
    int32_t normalOffset = 0;
    int32_t tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    int32_t vertexCount = 0;
    // One 64-byte aligned block: the pose matrices, then the blend shape weights.
    void* allocatedBuffer = nullptr;
    Matrix4x4f* cachedPose = nullptr;
    float* blendshapeWeights = nullptr;
    int32_t blendshapeCount = 0;
    const BlendShapeData* blendshapes = nullptr;
    bool onGPU = false;
    GPUSkinningInfo* gpuSkinningInfo = nullptr;

    // boneCount x 64 + blendshapeCount x 4 bytes; nothing when that is 0. Sets the pointers.
    bool AllocateBuffers();
    void FreeBuffers();
};

// The deformation's own name for the record: the skinning update names it SkinMeshInfo, with
// the same fields, and the one record answers to both.
using SkinJob = SkinMeshInfo;

// Every normal becomes the normalised sum of the unnormalised face normals of its triangles
// (larger faces weigh more; a zero sum stays zero). The triangles' indices come with their
// count, three a triangle; a triangle naming a vertex past vertexCount is skipped. The float
// normals are written `normalStride` bytes apart.
void RecalculateNormalsCore(const Vector3f* positions, uint32_t vertexCount, const int32_t* triangles,
                            uint32_t triangleCount, uint8_t* normals, int normalStride);

// Runs the whole deformation of one request.
void DeformSkinnedMesh(SkinMeshInfo& info);
// The worker entry point: `userData` is a SkinMeshInfo. Answers 0.
int32_t DeformSkinnedMeshJob(void* userData);

// Adds the blend shapes of the active channels to `vertices` (a copy of the source stream,
// `stride` bytes a vertex, normals and tangents at the offsets when `normals`/`tangents`).
void ApplyBlendShapes(const BlendShapeData& shapes, const float* weights, int channelCount, uint8_t* vertices,
                      int vertexCount, int stride, bool normals, int normalOffset, bool tangents,
                      int tangentOffset);

// Gives the graphics device the record copy and the job above.
void InstallSkinningServices();
