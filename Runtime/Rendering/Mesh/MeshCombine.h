#pragma once
// Several meshes (or one submesh of each) made into one: the target's data is replaced by the
// inputs' vertices, each moved by its record's transform when asked, and their triangles,
// one submesh per input or all in one.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

struct CombineInstance
{
    Mesh* mesh = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f transform;
    // Not settable from scripts.
    Vector4f lightmapTilingOffset = Vector4f(1, 1, 0, 0);
    int32_t lightmapIndex = 0;
};

// Refuses (logged) a target or an input that scripts may not read and a target that is also an
// input; null inputs and bad submesh indices are logged and left out.
void CombineMeshes(const dynamic_array<CombineInstance>& instances, Mesh& target, bool mergeSubMeshes,
                   bool useTransforms);
