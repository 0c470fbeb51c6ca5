#pragma once
// Immediate drawing of a mesh's submeshes through its vertex buffer, optionally under a world
// matrix with the current camera's view. The render pipeline's mesh reaches this code through
// DrawableMesh, and its current camera through the getter it installs. Main thread.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class ChannelAssigns;
class VBO;

// The first five values of a mesh's submesh record, as the vertex buffer draws them.
struct DrawableSubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// What immediate drawing needs of a mesh: its submeshes and its shared vertex buffer.
class DrawableMesh
{
  public:
    virtual ~DrawableMesh() = default;
    virtual int GetSubMeshCount() const = 0;
    // index is within [0, GetSubMeshCount()).
    virtual DrawableSubMesh GetSubMesh(int index) const = 0;
    // The vertex buffer that holds the given source channels (a ChannelAssigns source map); null
    // when the mesh has none for them.
    virtual VBO* GetSharedVBO(uint32_t sourceChannels) = 0;
};

// The render pipeline's current camera: true with its world-to-camera matrix, false when no
// camera is rendering. Null (the default) is "no camera".
typedef bool (*CurrentCameraViewGetter)(Matrix4x4f& worldToCamera);
void SetCurrentCameraViewGetter(CurrentCameraViewGetter getter);

namespace DrawUtil
{
// subMeshIndex is limited to the last submesh (0 for a mesh without submeshes).
void DrawVBOSubMesh(VBO& vbo, const DrawableMesh& mesh, const ChannelAssigns& channels, int subMeshIndex);
void DrawMesh(const ChannelAssigns& channels, DrawableMesh& mesh, int subMeshIndex);
// Under the matrix (transform type 1), with the current camera's view; subMeshIndex -1 draws
// every submesh in order. The device's view and world matrices are restored afterwards.
void DrawMeshWithMatrix(const ChannelAssigns& channels, DrawableMesh& mesh, const Matrix4x4f& matrix,
                        int subMeshIndex);
// Under the rotation and position (no scale, transform type 0).
void DrawMeshAtPosition(const ChannelAssigns& channels, DrawableMesh& mesh, const Vector3f& position,
                        const Quaternionf& rotation, int subMeshIndex);
} // namespace DrawUtil
