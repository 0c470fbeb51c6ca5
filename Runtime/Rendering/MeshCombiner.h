#pragma once
// Mesh combining: one target mesh made of submeshes of source meshes, each with a matrix into
// the target's space. Vertices of the sources are concatenated channel by channel (a channel
// any source has is given defaults where another lacks it), triangles follow with their
// source's vertex offset, and the submeshes are merged into one or kept one per source.
// Errors stop before the target is touched; null sources and bad submesh indices are skipped
// with a warning. Main thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f transform;
    // Scale x, y and offset x, y of the second texture coordinate.
    float lightmapTilingOffset[4] = {1, 1, 0, 0};
    // Base vertex for an index pass told to use explicit offsets; the combining entry never is.
    int32_t vertexOffset = 0;
};

void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& target, bool mergeSubMeshes,
                   bool useMatrices);
