#pragma once
// The crowd's neighbour index: swept boxes of agents and obstacles entered every frame into
// hashed cells, items taken from a fixed pool of 16-bit records so that nothing is allocated
// while the grid is used.
#include <cstdint>

class AgentHashGrid
{
  public:
    struct Item
    {
        uint16_t id;
        uint16_t next;
        int16_t cellX;
        int16_t cellZ;
    };

    AgentHashGrid() = default;
    ~AgentHashGrid() { release(); }
    AgentHashGrid(const AgentHashGrid&) = delete;
    AgentHashGrid& operator=(const AgentHashGrid&) = delete;

    bool initGrid(int32_t maxItems);
    void clearGrid(float cellWidth, float cellDepth);
    void addItem(uint16_t id, float minX, float minZ, float maxX, float maxZ);
    // Bit 0 of order walks x from the high end, bit 1 z.
    int32_t queryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* outIds, int32_t maxIds,
                       int order) const;

    int32_t poolSize() const { return m_PoolSize; }
    int32_t poolUsed() const { return m_PoolHead; }
    int32_t bucketCount() const { return m_BucketCount; }

  private:
    void release();
    void resetBounds();
    // Cell coordinates are 16-bit: out-of-range boxes are held to that range; false when not finite.
    bool cellRange(float minX, float minZ, float maxX, float maxZ, int32_t* out) const;
    uint32_t bucketOf(int32_t x, int32_t z) const;

    float m_InvCellWidth = 1.0f;
    float m_InvCellDepth = 1.0f;
    Item* m_Pool = nullptr;
    int32_t m_PoolHead = 0;
    int32_t m_PoolSize = 0;
    uint16_t* m_Buckets = nullptr;
    int32_t m_BucketCount = 0;
    int32_t m_BoundsMinX = 0xFFFF, m_BoundsMinZ = 0xFFFF, m_BoundsMaxX = -0xFFFF, m_BoundsMaxZ = -0xFFFF;
};

AgentHashGrid* createGrid();
void destroyGrid(AgentHashGrid* grid);
