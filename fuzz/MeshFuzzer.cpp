// Fuzz target of the mesh reader: the bytes are a mesh's binary form, read with the class's own
// transfer (raw arrays, or the packed form when the mesh says it is compressed), then used the
// ways the engine uses a loaded mesh: bounds, triangles of every submesh, normals, skinning views,
// the upload descriptions, the batchers' vertex and index copies of every submesh, a transformed
// copy, and written back. A mesh whose channel sizes,
// counts or offsets disagree with its data is refused; whatever the bytes: never a crash, an
// overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemGeometry, kCreateObjectDefault));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    ReadObjectFromBuffer(*mesh, bytes, kReadWriteFromSerializedFile);
    mesh->AwakeAfterLoad(0);
    mesh->RecalculateBounds();
    dynamic_array<int32_t> triangles(kMemTempAlloc);
    mesh->GetTriangles(triangles);
    for (int i = 0; i < mesh->GetSubMeshCount(); ++i)
        mesh->GetIndices(triangles, i);
    mesh->RecalculateNormals();
    mesh->GetPrimitiveCount();
    mesh->GetBoneInfluences(2);
    mesh->GetBoneInfluences(1);
    mesh->GetMaxBoneIndex();
    mesh->GetCachedBoneBounds();
    VertexBufferData vertices;
    mesh->FillVertexUploadDesc(vertices, 0x3F);
    IndexBufferData indices;
    mesh->FillIndexUploadDesc(indices);
    // The batchers copy each submesh's vertex range and its indices rebased to that range.
    int vertexBytes = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        vertexBytes += GetDynamicChannelSize(c);
    const uint32_t allChannels = (1u << kShaderChannelCount) - 1;
    for (int i = 0; i < mesh->GetSubMeshCount(); ++i)
    {
        const SubMesh& sub = mesh->GetSubMesh(i);
        // As the dynamic batcher: small submeshes only.
        if (sub.vertexCount <= 300)
        {
            std::vector<uint8_t> batchVertices(size_t(sub.vertexCount) * size_t(vertexBytes) + 1);
            FillBatchVertices(batchVertices.data(), Matrix4x4f(), mesh->GetVertexData(), int(sub.firstVertex),
                              int(sub.vertexCount), allChannels);
        }
        const uint16_t* source = mesh->GetSubMeshIndices(i);
        if (!source || sub.indexCount == 0)
            continue;
        std::vector<uint16_t> batchIndices(size_t(sub.indexCount) + 3);
        CopyBatchIndices(batchIndices.data(), source, -int(sub.firstVertex), int(sub.indexCount),
                         sub.topology == kMeshTopologyTriangleStrip);
    }
    Mesh* copy = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemGeometry, kCreateObjectDefault));
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2, -1, 0.5f));
    copy->CopyWithTransform(*mesh, matrix);
    WriteObjectToBuffer(*mesh, bytes, kReadWriteFromSerializedFile);
    Object::Delete(copy);
    Object::Delete(mesh);
    return 0;
}
