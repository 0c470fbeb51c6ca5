// One mesh made from another: a transformed copy, and an owner's private instance.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

void Mesh::CopyWithTransform(const Mesh& source, const Matrix4x4f& matrix)
{
    const uint32_t n = source.GetVertexCount();
    const uint32_t channels = source.GetAvailableChannels();
    ResizeVerticesDefault(n, channels);
    // Every channel is first copied into this mesh's own layout, converted where a compressed
    // source keeps it as Half or Byte (the copy is laid out at full precision, and the plain
    // channel reads answer zeros for those: a compressed mesh under a stretched scale would lose
    // its coordinates and normals); the directions are then transformed in place.
    VertexData::CopyChannels(n, channels, source.m_VertexData, m_VertexData);
    Matrix3x3f normalMatrix;
    normalMatrix.FromMatrix4x4(matrix);
    normalMatrix.InvertTranspose();
    auto direction = [&](const Vector3f& v)
    {
        const Vector3f t = normalMatrix.MultiplyVector3(v);
        const float length = Magnitude(t);
        return length > 0.00001f ? t / length : Vector3f(0, 0, 0);
    };
    std::vector<Vector3f> v3(n);
    if (channels & (1u << kVertexChannelPosition))
    {
        CopyVertices(v3.data());
        for (Vector3f& p : v3)
            p = matrix.MultiplyPoint3(p);
        int stride = 0;
        uint8_t* p = m_VertexData.GetChannelBegin(kVertexChannelPosition, stride);
        for (uint32_t i = 0; p && i < n; ++i)
            memcpy(p + size_t(i) * stride, &v3[i], 12);
    }
    if (channels & (1u << kVertexChannelNormal))
    {
        CopyNormals(v3.data());
        int stride = 0;
        uint8_t* p = m_VertexData.GetChannelBegin(kVertexChannelNormal, stride);
        for (uint32_t i = 0; p && i < n; ++i)
        {
            const Vector3f t = direction(v3[i]);
            memcpy(p + size_t(i) * stride, &t, 12);
        }
    }
    if (channels & (1u << kVertexChannelTangent))
    {
        std::vector<Vector4f> tangents(n);
        CopyTangents(tangents.data());
        int stride = 0;
        uint8_t* p = m_VertexData.GetChannelBegin(kVertexChannelTangent, stride);
        for (uint32_t i = 0; p && i < n; ++i)
        {
            const Vector3f t = direction(Vector3f(tangents[i].x, tangents[i].y, tangents[i].z));
            const Vector4f out(t.x, t.y, t.z, tangents[i].w);
            memcpy(p + size_t(i) * stride, &out, 16);
        }
    }
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(channels, true);
    DropSkinningCaches();
}

Mesh* Mesh::InstantiateForOwner(Mesh* mesh, Object& owner)
{
    if (mesh && mesh->m_Owner == &owner)
        return mesh;
    if (!IsSimulationRunning())
        ErrorStringObject(
            "Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
            "Please use MeshFilter.sharedMesh instead.",
            owner.GetInstanceID());
    // A mesh with data is copied, whether or not it was drawn yet; only a missing or empty mesh
    // is taken over. "Data" is as for the colour channel added before an upload: vertices on the
    // CPU (or, for a mesh that freed them, on the device).
    if (mesh && ((mesh->m_VertexData.GetData() && mesh->GetVertexCount() > 0) || mesh->m_VBO))
    {
        Mesh* instance =
            static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemGeometry, kCreateObjectDefault));
        if (!instance)
            return nullptr;
        // Recorded difference (the copy of a mesh whose vertices were freed after their upload is
        // left open): a mesh that is not readable may keep its vertices only on the graphics
        // device. Its serialized state then holds no vertices, nor the indices, bone weights and
        // blend shapes that refer to them (the content writer leaves them out rather than read
        // freed memory), so the instance takes everything else and starts without vertices; one
        // error says so, rather than leaving the script an empty mesh unexplained.
        if (!mesh->m_VertexData.GetData() && mesh->GetVertexCount() > 0)
        {
            const std::string message = std::string("Mesh '") + mesh->GetName() +
                                        "' keeps its vertices only on the graphics device (it is not "
                                        "readable), so its instance has no vertices.";
            ErrorStringObject(message.c_str(), mesh->GetInstanceID());
        }
        CopySerializedData(*mesh, *instance);
        const std::string name = std::string(mesh->GetName()) + " Instance";
        instance->SetName(name.c_str());
        instance->m_Owner = &owner;
        return instance;
    }
    Mesh* target = mesh;
    if (!target)
    {
        target = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemGeometry, kCreateObjectDefault));
        if (!target)
            return nullptr;
    }
    target->Reset();
    target->SetName(owner.GetName());
    target->m_Owner = &owner;
    target->AwakeAfterLoad(4);
    return target;
}
