#include "Runtime/Core/Utilities/CollisionPlaneCache.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr uint64_t kCellSeed = 0xDEADBEEF186726FEull;

// floor(value), saturated to the int32 range; false for NaN.
bool FloorToCell(float value, int32_t& cell)
{
    if (std::isnan(value))
        return false;
    const double floored = std::floor(double(value));
    if (floored >= 2147483647.0)
        cell = INT32_MAX;
    else if (floored <= -2147483648.0)
        cell = INT32_MIN;
    else
        cell = int32_t(floored);
    return true;
}

uint64_t LoadLittleEndian64(const unsigned char* p)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

void StoreLittleEndian32(unsigned char* p, int32_t value)
{
    const uint32_t bits = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char)(bits >> (8 * i));
}
} // namespace

uint64_t MurmurHash64A(const void* bytes, int length, uint64_t seed)
{
    constexpr uint64_t m = 0xc6a4a7935bd1e995ull;
    constexpr int r = 47;
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    const size_t size = length > 0 ? size_t(length) : 0;

    uint64_t h = seed ^ (uint64_t(size) * m);
    const size_t blocks = size / 8;
    for (size_t i = 0; i < blocks; ++i)
    {
        uint64_t k = LoadLittleEndian64(data + 8 * i);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    const unsigned char* tail = data + 8 * blocks;
    const size_t rest = size & 7;
    if (rest != 0)
    {
        for (size_t i = rest; i-- > 0;)
            h ^= uint64_t(tail[i]) << (8 * i);
        h *= m;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

uint64_t CollisionPlaneCache::HashCell(int32_t x, int32_t y, int32_t z)
{
    unsigned char cell[12];
    StoreLittleEndian32(cell, x);
    StoreLittleEndian32(cell + 4, y);
    StoreLittleEndian32(cell + 8, z);
    return MurmurHash64A(cell, sizeof(cell), kCellSeed);
}

int CollisionPlaneCache::DirectionFace(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

bool CollisionPlaneCache::ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize,
                                     uint64_t& key)
{
    int32_t x, y, z;
    if (!FloorToCell(position.x / cellSize, x) || !FloorToCell(position.y / (4.0f * cellSize), y) ||
        !FloorToCell(position.z / cellSize, z))
        return false;
    key = HashCell(x, y, z) ^ uint64_t(DirectionFace(direction));
    return true;
}

uint64_t CollisionPlaneCache::EmptyKey()
{
    return HashCell(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF);
}
uint64_t CollisionPlaneCache::DeletedKey()
{
    return HashCell(0, 0, 0);
}

CollisionPlaneCache::CollisionPlaneCache()
{
    m_Table.set_empty_key(EmptyKey());
    m_Table.set_deleted_key(DeletedKey());
}

std::optional<CollisionPlaneCache::Record>* CollisionPlaneCache::FindReservedSlot(uint64_t key)
{
    if (key == m_Table.empty_key())
        return &m_EmptyKeyRecord;
    if (key == m_Table.deleted_key())
        return &m_DeletedKeyRecord;
    return nullptr;
}

const std::optional<CollisionPlaneCache::Record>* CollisionPlaneCache::FindReservedSlot(uint64_t key) const
{
    return const_cast<CollisionPlaneCache*>(this)->FindReservedSlot(key);
}

bool CollisionPlaneCache::Insert(const Vector3f& position, const Vector3f& direction, const float plane[4],
                                 int32_t value0, int32_t value1, float cellSize)
{
    uint64_t key;
    if (!ComputeKey(position, direction, cellSize, key))
        return false;

    Record record;
    std::memcpy(record.plane, plane, sizeof(record.plane));
    record.values[0] = value0;
    record.values[1] = value1;

    if (std::optional<Record>* reserved = FindReservedSlot(key))
    {
        *reserved = record;
        return true;
    }
    m_Table.resize(m_Table.size() + 1);
    const auto inserted = m_Table.insert(Table::value_type(key, record));
    if (!inserted.second)
        inserted.first->second = record;
    return true;
}

bool CollisionPlaneCache::Lookup(const Vector3f& position, const Vector3f& direction, float cellSize,
                                 float plane[4], int32_t& value0, int32_t& value1) const
{
    uint64_t key;
    if (!ComputeKey(position, direction, cellSize, key))
        return false;

    const Record* record = nullptr;
    if (const std::optional<Record>* reserved = FindReservedSlot(key))
        record = reserved->has_value() ? &**reserved : nullptr;
    else
    {
        const Table::const_iterator found = m_Table.find(key);
        record = found != m_Table.end() ? &found->second : nullptr;
    }
    if (!record)
        return false;
    std::memcpy(plane, record->plane, sizeof(record->plane));
    value0 = record->values[0];
    value1 = record->values[1];
    return true;
}

size_t CollisionPlaneCache::GetRecordCount() const
{
    return m_Table.size() + (m_EmptyKeyRecord ? 1 : 0) + (m_DeletedKeyRecord ? 1 : 0);
}
