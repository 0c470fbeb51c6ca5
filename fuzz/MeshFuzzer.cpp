// Fuzz target of the mesh reader: the bytes are a mesh's binary form, read with the class's own
// transfer (raw arrays, or the packed form when the mesh says it is compressed), then used the
// ways the engine uses a loaded mesh: bounds, triangles of every submesh, normals, skinning views,
// the upload descriptions, a transformed copy, and written back. A mesh whose channel sizes,
// counts or offsets disagree with its data is refused; whatever the bytes: never a crash, an
// overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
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
    Mesh* copy = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemGeometry, kCreateObjectDefault));
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2, -1, 0.5f));
    copy->CopyWithTransform(*mesh, matrix);
    WriteObjectToBuffer(*mesh, bytes, kReadWriteFromSerializedFile);
    Object::Delete(copy);
    Object::Delete(mesh);
    return 0;
}
