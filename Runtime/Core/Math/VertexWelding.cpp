#include "Runtime/Core/Math/VertexWelding.h"

#include <bit>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
constexpr size_t kMaxWeldVertices = 65536;

uint32_t NextPowerOfTwo(uint32_t n)
{
    return n <= 1 ? 1u : std::bit_ceil(n);
}

uint32_t PositionBucket(const Vector3f& p, uint32_t tableSize)
{
    const uint32_t x = std::bit_cast<uint32_t>(p.x);
    const uint32_t y = std::bit_cast<uint32_t>(p.y);
    const uint32_t z = std::bit_cast<uint32_t>(p.z);
    uint32_t h = (x + 11u * y - 17u * z) & 0x7FFFFFFFu;
    h ^= (h >> 12) ^ (h >> 22);
    return h & (tableSize - 1);
}

bool SamePosition(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool CheckWeldInput(const dynamic_array<Vector3f>& vertices, const dynamic_array<uint16_t>& indices)
{
    if (vertices.size() > kMaxWeldVertices)
    {
        ErrorString("WeldVertices: more than 65536 vertices cannot be welded with 16-bit indices");
        return false;
    }
    for (uint16_t index : indices)
        if (index >= vertices.size())
        {
            ErrorString("WeldVertices: a triangle index is past the end of the vertex array");
            return false;
        }
    return true;
}
} // namespace

bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap)
{
    if (!CheckWeldInput(vertices, indices))
    {
        remap.clear();
        return false;
    }

    const uint32_t n = uint32_t(vertices.size());
    const uint32_t tableSize = NextPowerOfTwo(n);
    // Bucket heads, then one chain link per kept vertex; -1 ends a chain.
    int32_t* table = static_cast<int32_t*>(
        MemoryAllocate((tableSize + n) * sizeof(int32_t), alignof(int32_t), kMemTempAlloc,
                       kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (!table || !remap.resize(n))
    {
        ErrorString("WeldVertices: out of memory");
        if (table)
            MemoryFree(table, kMemTempAlloc);
        remap.clear();
        return false;
    }
    int32_t* heads = table;
    int32_t* chain = table + tableSize;
    for (uint32_t i = 0; i < tableSize; ++i)
        heads[i] = -1;

    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector3f p = vertices[i];
        const uint32_t bucket = PositionBucket(p, tableSize);
        int32_t match = heads[bucket];
        while (match != -1 && !SamePosition(vertices[match], p))
            match = chain[match];

        if (match != -1)
        {
            remap[i] = uint16_t(match);
            continue;
        }
        remap[i] = uint16_t(kept);
        vertices[kept] = p; // kept never exceeds i, so compaction in place is safe
        chain[kept] = heads[bucket];
        heads[bucket] = int32_t(kept);
        ++kept;
    }
    MemoryFree(table, kMemTempAlloc);

    if (kept == n)
        return false;
    vertices.resize(kept);
    for (uint16_t& index : indices)
        index = remap[index];
    return true;
}
