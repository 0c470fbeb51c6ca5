#pragma once
// Immediate drawing of a mesh's submeshes through its vertex buffer, optionally under a world
// matrix with the current camera's view. The render pipeline's current camera reaches this code
// through the getter it installs. Main thread.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class ChannelAssigns;
class Mesh;
class VBO;

// The render pipeline's current camera: true with its world-to-camera matrix, false when no
// camera is rendering. Null (the default) is "no camera".
typedef bool (*CurrentCameraViewGetter)(Matrix4x4f& worldToCamera);
void SetCurrentCameraViewGetter(CurrentCameraViewGetter getter);

namespace DrawUtil
{
// subMeshIndex is limited to the last submesh (0 for a mesh without submeshes).
void DrawVBOSubMesh(VBO& vbo, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex);
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex);
// Under the matrix (transform type 1), with the current camera's view; subMeshIndex -1 draws
// every submesh in order. The device's view and world matrices are restored afterwards.
void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix,
                        int subMeshIndex);
// Under the rotation and position (no scale, transform type 0).
void DrawMeshAtPosition(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position,
                        const Quaternionf& rotation, int subMeshIndex);
} // namespace DrawUtil
