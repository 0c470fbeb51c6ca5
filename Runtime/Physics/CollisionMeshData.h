#pragma once
// Collision geometry from render meshes: the positions and triangles of a mesh (welded by
// position), cooked by the kit into its stored form through MemoryStream, and kit meshes made
// from cooked bytes. A failed build never yields a kit mesh: every failure is logged and gives
// null.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Physics/KitConversions.h"

class Mesh;

// A growable byte stream: reads stop at the capacity (a read past it copies nothing and gives
// zero), writes grow the buffer. Over borrowed memory it reads in place and owns nothing until
// a write outgrows it.
class MemoryStream
{
  public:
    // With data the stream reads it without owning it; without, it allocates `size` bytes.
    MemoryStream(const uint8_t* data, uint32_t size);
    ~MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDword();
    float ReadFloat();
    double ReadDouble();
    void ReadBuffer(void* buffer, uint32_t size);
    void StoreByte(uint8_t value) { StoreBuffer(&value, 1); }
    void StoreWord(uint16_t value) { StoreBuffer(&value, 2); }
    void StoreDword(uint32_t value) { StoreBuffer(&value, 4); }
    void StoreFloat(float value) { StoreBuffer(&value, 4); }
    void StoreDouble(double value) { StoreBuffer(&value, 8); }
    void StoreBuffer(const void* buffer, uint32_t size);

    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetWritePosition() const { return m_WritePosition; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    uint32_t GetCapacity() const { return m_Capacity; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }

  private:
    bool m_OwnsBuffer;
    uint32_t m_ReadPosition = 0;
    uint32_t m_WritePosition = 0;
    uint32_t m_Capacity;
    uint8_t* m_Buffer;
};

// Positions, 16-bit triangle indices (three per triangle) and the input-vertex-to-welded remap.
bool GetCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                          dynamic_array<uint16_t>& remap);
// flags: non-zero transforms the vertices by the matrix; bit value 4 flips the winding.
bool CookCollisionMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, uint32_t flags,
                       MemoryStream& stream);
// Owned by the caller: delete it (or hand it to the physics module's stream release).
MemoryStream* CookCollisionMeshToStream(Mesh& mesh, bool convex);
Kit::Mesh* CreateCookedCollisionMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, uint32_t flags);
// A kit mesh from cooked bytes read from outside: null (logged) unless they are well formed.
Kit::Mesh* CreateCollisionMeshFromStream(bool convex, const MemoryStream& stream);
