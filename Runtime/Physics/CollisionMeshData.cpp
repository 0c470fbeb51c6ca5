/*
 * Gathers a render mesh's positions and triangles, welds them, has the kit cook them into a
 * MemoryStream, and turns cooked bytes into a kit mesh. CreateCookedCollisionMesh runs that whole
 * path in one call, while CookCollisionMeshToStream stops at the bytes, which
 * CreateCollisionMeshFromStream can take later. The kit's cooking calls write through
 * WriteToStream, which appends to the stream the caller passed in. A stream keeps separate read
 * and write positions over one buffer.
 */
#include "Runtime/Physics/CollisionMeshData.h"

#include <cstring>

#include "Runtime/Core/Math/VertexWelding.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

// Ownership follows from whether data is null. With a null pointer and size 0 nothing is
// allocated, and the first StoreBuffer call makes the buffer.
MemoryStream::MemoryStream(const uint8_t* data, uint32_t size)
    : m_OwnsBuffer(data == nullptr), m_Capacity(size)
{
    if (data)
        m_Buffer = const_cast<uint8_t*>(data);
    else
    {
        m_Buffer = size ? static_cast<uint8_t*>(VANTU_MALLOC(kMemPhysics, size)) : nullptr;
        // Capacity 0 marks a missing buffer, so later reads stop at the bounds check instead of
        // touching a null pointer.
        if (!m_Buffer)
            m_Capacity = 0;
    }
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer)
        VANTU_FREE(kMemPhysics, m_Buffer);
}

void MemoryStream::ReadBuffer(void* buffer, uint32_t size)
{
    // The sum is taken in 64 bits because a 32-bit one could wrap: 0xFFFFFFF0 + 0x20 would become
    // 0x10 and pass. A refused read leaves the position where it was, and the typed readers then
    // return their initial 0.
    if (uint64_t(m_ReadPosition) + size > m_Capacity)
        return;
    memcpy(buffer, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += size;
}

uint8_t MemoryStream::ReadByte()
{
    uint8_t value = 0;
    ReadBuffer(&value, 1);
    return value;
}
uint16_t MemoryStream::ReadWord()
{
    uint16_t value = 0;
    ReadBuffer(&value, 2);
    return value;
}
uint32_t MemoryStream::ReadDword()
{
    uint32_t value = 0;
    ReadBuffer(&value, 4);
    return value;
}
float MemoryStream::ReadFloat()
{
    float value = 0;
    ReadBuffer(&value, 4);
    return value;
}
double MemoryStream::ReadDouble()
{
    double value = 0;
    ReadBuffer(&value, 8);
    return value;
}

void MemoryStream::StoreBuffer(const void* buffer, uint32_t size)
{
    if (size == 0)
        return;
    // A write that would exactly fill the buffer grows it too. Small writes add 4096 bytes and
    // larger ones twice their size: from capacity 0, storing 10 bytes gives 4096, and storing 5000
    // more gives 4096 + 10000 = 14096.
    if (uint64_t(m_WritePosition) + size >= m_Capacity)
    {
        uint64_t grown = uint64_t(m_Capacity) + (size <= 4096 ? 4096 : 2 * uint64_t(size));
        if (grown > 0xFFFFFFFFu)
        {
            ErrorString("A collision mesh stream cannot grow beyond 4 GB.");
            return;
        }
        uint8_t* next = static_cast<uint8_t*>(VANTU_MALLOC(kMemPhysics, size_t(grown)));
        if (!next)
        {
            ErrorString("Out of memory growing a collision mesh stream.");
            return;
        }
        // Only the written bytes are carried over, and they must be copied before the old buffer
        // is freed. Borrowed memory is left to its owner; from here on the stream owns what it
        // uses.
        if (m_WritePosition)
            memcpy(next, m_Buffer, m_WritePosition);
        if (m_OwnsBuffer && m_Buffer)
            VANTU_FREE(kMemPhysics, m_Buffer);
        m_Buffer = next;
        m_Capacity = uint32_t(grown);
        m_OwnsBuffer = true;
    }
    memcpy(m_Buffer + m_WritePosition, buffer, size);
    m_WritePosition += size;
}

bool GetCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                          dynamic_array<uint16_t>& remap)
{
    const uint32_t count = mesh.GetVertexCount();
    if (count == 0)
        return false;
    if (!mesh.GetIsReadable())
    {
        ErrorStringObject(
            "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible",
            mesh.GetInstanceID());
        return false;
    }
    // From here on a failure can leave the output arrays partly filled, so callers must ignore
    // them when the result is false.
    vertices.resize(count);
    mesh.CopyVertices(vertices.data());
    indices.clear();
    dynamic_array<int32_t> triangles(kMemTempAlloc);
    for (int submesh = 0; submesh < mesh.GetSubMeshCount(); ++submesh)
    {
        const int32_t topology = mesh.GetSubMesh(submesh).topology;
        if (topology != kMeshTopologyTriangles && topology != kMeshTopologyTriangleStrip)
        {
            ErrorStringObject("Failed to extract collision data: non-triangle mesh.", mesh.GetInstanceID());
            return false;
        }
        // Strips come back as triangle lists, degenerate triangles dropped.
        triangles.clear();
        mesh.GetSubMeshTriangles(triangles, submesh);
        for (int32_t index : triangles)
        {
            if (index < 0 || uint32_t(index) >= count)
            {
                ErrorStringObject("Failed to extract collision data: an index lies outside the vertices.",
                                  mesh.GetInstanceID());
                return false;
            }
            indices.push_back(uint16_t(index));
        }
    }
    // Welding waits until every submesh has been added, because all their indices refer to the one
    // shared vertex array.
    WeldVertices(vertices, indices, remap);
    return true;
}

namespace
{
void WriteToStream(const void* bytes, size_t size, void* user)
{
    static_cast<MemoryStream*>(user)->StoreBuffer(bytes, uint32_t(size));
}
} // namespace

bool CookCollisionMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, uint32_t flags,
                       MemoryStream& stream)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    if (!GetCollisionMeshData(mesh, vertices, indices, remap))
        return false;
    // Any non-zero flag applies the matrix, so flags 4 both transforms the vertices and flips the
    // winding.
    if (flags != 0)
        for (Vector3f& vertex : vertices)
            vertex = matrix.MultiplyPoint3(vertex);
    // A single triangle is cooked as two.
    if (indices.size() == 3)
        for (int i = 0; i < 3; ++i)
            indices.push_back(indices[size_t(i)]);
    const float* points = reinterpret_cast<const float*>(vertices.data());
    // The convex path hands over positions only; the triangles and the winding flag play no part
    // in it.
    if (convex)
        return Kit::CookConvexMesh(points, uint32_t(vertices.size()), &WriteToStream, &stream);
    // Three indices make one triangle. A lone triangle 0 1 2 has become 0 1 2 0 1 2 by now, so the
    // count passed is 6 / 3 = 2.
    return Kit::CookTriangleMesh(points, uint32_t(vertices.size()), indices.data(),
                                 uint32_t(indices.size() / 3), (flags & 4) != 0, &WriteToStream, &stream);
}

MemoryStream* CookCollisionMeshToStream(Mesh& mesh, bool convex)
{
    MemoryStream* stream = new MemoryStream(nullptr, 0);
    // With flags 0 the matrix is not applied; the identity only fills the parameter.
    Matrix4x4f identity;
    identity.SetIdentity();
    CookCollisionMesh(mesh, convex, identity, 0, *stream);
    return stream;
}

Kit::Mesh* CreateCollisionMeshFromStream(bool convex, const MemoryStream& stream)
{
    // The length is the write position, not the capacity, so the unused tail of a grown buffer is
    // not taken for mesh data.
    Kit::Mesh* kitMesh = Kit::CreateMeshFromCooked(stream.GetData(), stream.GetWritePosition(), convex);
    if (!kitMesh)
        ErrorString("The collision mesh data is damaged: no collision mesh was made from it.");
    return kitMesh;
}

Kit::Mesh* CreateCookedCollisionMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, uint32_t flags)
{
    MemoryStream stream(nullptr, 0);
    if (!CookCollisionMesh(mesh, convex, matrix, flags, stream))
    {
        ErrorStringObject("The collision mesh could not be built from this mesh.", mesh.GetInstanceID());
        return nullptr;
    }
    return CreateCollisionMeshFromStream(convex, stream);
}
