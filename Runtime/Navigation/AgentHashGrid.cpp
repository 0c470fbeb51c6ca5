#include "Runtime/Navigation/AgentHashGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr uint16_t kEnd = 0xFFFF;

// The cell is clamped to the 16-bit range an item stores it in: beyond it the conversion of the
// float is undefined and a stored cell would wrap onto a far-away one (a wrong result: an item
// found in, or missing from, cells it does not cover).
int32_t CellOf(float value, float inverse)
{
    const float cell = std::floor(value * inverse);
    return int32_t(std::clamp(cell, -32768.0f, 32767.0f));
}
} // namespace

AgentHashGrid* createGrid()
{
    void* memory = VANTU_MALLOC(kMemNavigation, sizeof(AgentHashGrid));
    return memory ? new (memory) AgentHashGrid() : nullptr;
}

void destroyGrid(AgentHashGrid* grid)
{
    if (!grid)
        return;
    grid->~AgentHashGrid();
    VANTU_FREE(kMemNavigation, grid);
}

void AgentHashGrid::release()
{
    if (m_Pool)
        VANTU_FREE(kMemNavigation, m_Pool);
    if (m_Buckets)
        VANTU_FREE(kMemNavigation, m_Buckets);
    m_Pool = nullptr;
    m_Buckets = nullptr;
    m_PoolSize = m_BucketCount = m_PoolHead = 0;
}

void AgentHashGrid::resetBounds()
{
    m_BoundsMinX = m_BoundsMinZ = 0xFFFF;
    m_BoundsMaxX = m_BoundsMaxZ = -0xFFFF;
}

bool AgentHashGrid::initGrid(int32_t maxItems)
{
    release();
    m_PoolSize = std::clamp(maxItems, 0, 0xFFFF);
    m_BucketCount = 1;
    while (m_BucketCount < m_PoolSize)
        m_BucketCount <<= 1;
    m_Pool = static_cast<Item*>(VANTU_MALLOC(kMemNavigation, sizeof(Item) * size_t(std::max(1, m_PoolSize))));
    m_Buckets =
        static_cast<uint16_t*>(VANTU_MALLOC(kMemNavigation, sizeof(uint16_t) * size_t(m_BucketCount)));
    if (!m_Pool || !m_Buckets)
    {
        release();
        return false;
    }
    std::fill(m_Buckets, m_Buckets + m_BucketCount, kEnd);
    m_PoolHead = 0;
    resetBounds();
    m_InvCellWidth = m_InvCellDepth = 1.0f;
    return true;
}

void AgentHashGrid::clearGrid(float cellWidth, float cellDepth)
{
    if (m_Buckets)
        std::fill(m_Buckets, m_Buckets + m_BucketCount, kEnd);
    m_PoolHead = 0;
    resetBounds();
    m_InvCellWidth = 1.0f / cellWidth;
    m_InvCellDepth = 1.0f / cellDepth;
}

uint32_t AgentHashGrid::bucketOf(int32_t x, int32_t z) const
{
    const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(z) * 19349663u);
    return h & uint32_t(m_BucketCount - 1);
}

bool AgentHashGrid::cellRange(float minX, float minZ, float maxX, float maxZ, int32_t* out) const
{
    // A box with a non-finite scaled corner is neither stored nor searched: a NaN passes the
    // clamp and its conversion to a cell is undefined, and an infinite box would walk 65536
    // cells a side.
    if (!std::isfinite(minX * m_InvCellWidth) || !std::isfinite(maxX * m_InvCellWidth) ||
        !std::isfinite(minZ * m_InvCellDepth) || !std::isfinite(maxZ * m_InvCellDepth))
        return false;
    out[0] = CellOf(minX, m_InvCellWidth);
    out[1] = CellOf(minZ, m_InvCellDepth);
    out[2] = CellOf(maxX, m_InvCellWidth);
    out[3] = CellOf(maxZ, m_InvCellDepth);
    return true;
}

void AgentHashGrid::addItem(uint16_t id, float minX, float minZ, float maxX, float maxZ)
{
    int32_t r[4];
    if (!m_Pool || !cellRange(minX, minZ, maxX, maxZ, r))
        return;
    m_BoundsMinX = std::min(m_BoundsMinX, r[0]);
    m_BoundsMinZ = std::min(m_BoundsMinZ, r[1]);
    m_BoundsMaxX = std::max(m_BoundsMaxX, r[2]);
    m_BoundsMaxZ = std::max(m_BoundsMaxZ, r[3]);
    for (int32_t z = r[1]; z <= r[3]; ++z)
        for (int32_t x = r[0]; x <= r[2]; ++x)
        {
            if (m_PoolHead >= m_PoolSize)
                return;
            const int32_t index = m_PoolHead++;
            Item& item = m_Pool[index];
            const uint32_t bucket = bucketOf(x, z);
            item.id = id;
            item.cellX = int16_t(x);
            item.cellZ = int16_t(z);
            item.next = m_Buckets[bucket];
            m_Buckets[bucket] = uint16_t(index);
        }
}

int32_t AgentHashGrid::queryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* outIds,
                                  int32_t maxIds, int order) const
{
    int32_t r[4];
    if (!m_Pool || maxIds <= 0 || !cellRange(minX, minZ, maxX, maxZ, r))
        return 0;
    const int32_t x0 = std::max(r[0], m_BoundsMinX), z0 = std::max(r[1], m_BoundsMinZ);
    const int32_t x1 = std::min(r[2], m_BoundsMaxX), z1 = std::min(r[3], m_BoundsMaxZ);
    if (x0 > x1 || z0 > z1)
        return 0;
    int32_t count = 0;
    if (x0 == x1 && z0 == z1)
    {
        for (uint16_t i = m_Buckets[bucketOf(x0, z0)]; i != kEnd && count < maxIds; i = m_Pool[i].next)
            if (m_Pool[i].cellX == x0 && m_Pool[i].cellZ == z0)
                outIds[count++] = m_Pool[i].id;
        return count;
    }
    const int32_t width = x1 - x0 + 1, depth = z1 - z0 + 1;
    for (int32_t row = 0; row < depth; ++row)
    {
        const int32_t z = (order & 2) ? z1 - row : z0 + row;
        for (int32_t column = 0; column < width; ++column)
        {
            const int32_t x = (order & 1) ? x1 - column : x0 + column;
            for (uint16_t i = m_Buckets[bucketOf(x, z)]; i != kEnd; i = m_Pool[i].next)
            {
                const Item& item = m_Pool[i];
                if (item.cellX != x || item.cellZ != z)
                    continue;
                bool seen = false;
                for (int32_t k = 0; k < count && !seen; ++k)
                    seen = outIds[k] == item.id;
                if (seen)
                    continue;
                outIds[count++] = item.id;
                if (count >= maxIds)
                    return count;
            }
        }
    }
    return count;
}
