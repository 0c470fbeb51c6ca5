#pragma once
// Cache of collision planes for the particle collision module: a query close to an earlier
// one (same coarse cell of space, same facing) reuses the stored plane instead of casting
// against the world again. A cache belongs to one collision module and is used from one
// thread at a time.
#include <cstddef>
#include <cstdint>
#include <optional>

#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Math/Vector3.h"

// The published 64-bit MurmurHash2 (MurmurHash64A) over little-endian 8-byte blocks.
uint64_t MurmurHash64A(const void* bytes, int length, uint64_t seed);

class CollisionPlaneCache
{
  public:
    struct Record
    {
        float plane[4];
        int32_t values[2];
    };

    CollisionPlaneCache();

    // Stores the plane and the two values under the key of (position, direction, cellSize),
    // replacing a record with the same key. False, with nothing stored, when the key cannot
    // be formed (a NaN cell coordinate).
    bool Insert(const Vector3f& position, const Vector3f& direction, const float plane[4], int32_t value0,
                int32_t value1, float cellSize);
    // Fills the outputs from the record with the key; false (outputs untouched) when there is
    // none.
    bool Lookup(const Vector3f& position, const Vector3f& direction, float cellSize, float plane[4],
                int32_t& value0, int32_t& value1) const;

    size_t GetRecordCount() const;

    // The key: a hash of the cell (cells are four times as tall as wide) with the dominant
    // signed axis of the direction (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z) mixed into the low
    // word. Cell coordinates beyond the 32-bit range saturate. False for a NaN coordinate.
    static bool ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize,
                           uint64_t& key);
    static uint64_t HashCell(int32_t x, int32_t y, int32_t z);
    static int DirectionFace(const Vector3f& direction);

    // The table's reserved keys.
    static uint64_t EmptyKey();
    static uint64_t DeletedKey();

  private:
    struct KeyHash
    {
        size_t operator()(uint64_t key) const { return size_t(key ^ (key >> 32)); }
    };
    typedef google::dense_hash_map<uint64_t, Record, KeyHash> Table;

    // The table cannot hold its two reserved keys, yet real keys take them (the cell (0, 0, 0)
    // facing +x has the deleted key): such records live beside the table.
    std::optional<Record>* FindReservedSlot(uint64_t key);
    const std::optional<Record>* FindReservedSlot(uint64_t key) const;

    Table m_Table;
    std::optional<Record> m_EmptyKeyRecord;
    std::optional<Record> m_DeletedKeyRecord;
};
