/*
 * Draws submeshes of a mesh through its vertex buffer, either under the device's present matrices
 * or under a world matrix given for the one call. The matrix variants meet in DrawUnderMatrix,
 * which saves the view and world matrices, draws through DrawMesh and puts them back.
 */
#include "Runtime/Rendering/DrawUtil.h"

#include <algorithm>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

namespace
{
CurrentCameraViewGetter g_CurrentCameraView = nullptr;

void DrawUnderMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, TransformType type,
                     int subMeshIndex)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
    {
        ErrorString("DrawUtil: no graphics device");
        return;
    }
    // Both matrices are kept as copies, because the calls below overwrite the device's own.
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    Matrix4x4f worldToCamera;
    // Without a getter, or when it answers false, the view already on the device stays in use.
    if (g_CurrentCameraView && g_CurrentCameraView(worldToCamera))
        device->SetViewMatrix(worldToCamera);
    device->SetWorldMatrixAndType(matrix, type);
    // Here -1 stands for all submeshes and is expanded before the index reaches DrawMesh, which
    // would clamp it to 0 and draw just the first.
    if (subMeshIndex == -1)
    {
        for (int i = 0, count = mesh.GetSubMeshCount(); i < count; ++i)
            DrawUtil::DrawMesh(channels, mesh, i);
    }
    else
        DrawUtil::DrawMesh(channels, mesh, subMeshIndex);
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}
} // namespace

void SetCurrentCameraViewGetter(CurrentCameraViewGetter getter)
{
    g_CurrentCameraView = getter;
}

namespace DrawUtil
{
void DrawVBOSubMesh(VBO& vbo, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex)
{
    const int count = mesh.GetSubMeshCount();
    if (count <= 0)
        return; // nothing to draw: a mesh without submeshes has no record to read
    // An index out of range draws the nearest submesh: in a mesh of three, 7 draws submesh 2.
    const int index = std::clamp(subMeshIndex, 0, count - 1);
    const SubMesh& sub = mesh.GetSubMesh(index);
    vbo.Draw(channels, sub.firstByte, sub.indexCount, sub.topology, sub.firstVertex, sub.vertexCount);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex)
{
    // The mesh is asked for a buffer that suits the channels' source map; when it has none to
    // give, nothing is drawn.
    if (VBO* vbo = mesh.AcquireVBO(channels.GetSourceMap()))
        DrawVBOSubMesh(*vbo, mesh, channels, subMeshIndex);
}

void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix,
                        int subMeshIndex)
{
    DrawUnderMatrix(channels, mesh, matrix, 1, subMeshIndex);
}

void DrawMeshAtPosition(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position,
                        const Quaternionf& rotation, int subMeshIndex)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawUnderMatrix(channels, mesh, matrix, 0, subMeshIndex);
}
} // namespace DrawUtil
