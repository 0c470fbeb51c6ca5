#pragma once
// dtNavMesh: the loaded tiles of a scene's navigation mesh. Every polygon is named by a
// NavPolyRef (generation, slot, polygon index); polygons are linked inside their tile, across
// tile borders and between layers of one cell; the off-mesh links stored in the tiles are
// snapped onto the polygons they join, and a second layer of off-mesh links is added and
// removed at run time (NavRuntimeLinks.cpp). Tile blocks are used in place, so every block is
// checked whole before it is inserted. All memory is under the navigation label.
#include <cstddef>
#include <cstdint>

#include "Runtime/Navigation/NavStatus.h"
#include "Runtime/Navigation/NavTileData.h"

struct dtMeshTile
{
    uint32_t generation;
    uint32_t freeLinkHead;
    NavTileHeader* tileHeader;
    NavPolygon* polygons;
    float* vertices;
    PolyLink* linkArray;
    DetailSubMesh* subMeshes;
    float* detailPoints;
    DetailTriangle* detailTriangles;
    BoundsTreeNode* boundsTree; // null: no bounds tree
    TileOffMeshLink* offMeshRecords;
    uint8_t* data;
    int32_t dataSize;
    uint32_t slotFlags; // kNavTileOwnsData: the slot frees the block
    dtMeshTile* nextSlot;
};

constexpr uint32_t kNavTileOwnsData = 1u;
// Side "any" of the border-linking steps: every border edge.
constexpr int kNavAnySide = -1;

struct RuntimeOffMeshLink
{
    float startPos[3];
    float endPos[3];
    float radius;
    float costOverride;
    uint8_t linkFlags;
    uint8_t endSide;
    uint32_t userValue;
    int32_t linkHead;
    float snappedStart[3];
    float snappedEnd[3];
    uint32_t polyFlags;
    uint8_t area;
    int32_t nextRecord;
};

struct RuntimeLinkPool
{
    int32_t freeHead = -1;
    int32_t capacity = 0;
    PolyLink* items = nullptr;
};

struct RuntimeRecordPool
{
    int32_t freeHead = -1;
    int32_t capacity = 0;
    RuntimeOffMeshLink* items = nullptr;
};

struct TileRuntimeLinks
{
    int32_t polygonCount = 0;
    uint32_t* heads = nullptr;
    RuntimeLinkPool linkPool;
    RuntimeRecordPool recordPool;
    int32_t activeHead = -1;
};

// Receives the polygons of a box query in batches of at most 32.
class dtQueryCallback
{
  public:
    virtual ~dtQueryCallback() = default;
    virtual void process(const dtMeshTile* tile, const NavPolyRef* refs, NavPolygon* const* polygons,
                         int count) = 0;
};

// The bits of a polygon reference that number count slots or polygons (the power of two at or
// above count); together they leave at least 10 bits of the 32 to the tile generation.
int32_t NavReferenceBits(int32_t count);
constexpr int32_t kNavMaxReferenceIndexBits = 22;

class dtNavMesh
{
  public:
    dtNavMesh();
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    NavStatus initTileGrid(const TileGridParams& params, int32_t slotCount);
    // The tile set of `size` bytes; anything that does not fit fails before a tile is inserted.
    NavStatus initFromSetData(const uint8_t* set, size_t size);
    NavStatus reloadTileFromSet(const uint8_t* set, size_t size, int32_t slot);
    NavStatus insertTile(uint8_t* data, int32_t size, uint32_t slotFlags, NavPolyRef wantedRef,
                         NavPolyRef* outRef);
    NavStatus eraseTile(NavPolyRef ref, uint8_t** outData, int32_t* outSize);

    // References.
    NavPolyRef encodeRef(uint32_t generation, uint32_t slot, uint32_t poly) const
    {
        return (generation << (m_PolyIndexBits + m_SlotBits)) | (slot << m_PolyIndexBits) | poly;
    }
    void decodeRef(NavPolyRef ref, uint32_t& generation, uint32_t& slot, uint32_t& poly) const;
    uint32_t polyIndexOfRef(NavPolyRef ref) const { return ref & ((1u << m_PolyIndexBits) - 1); }
    uint32_t slotIndexOfRef(NavPolyRef ref) const
    {
        return (ref >> m_PolyIndexBits) & ((1u << m_SlotBits) - 1);
    }
    NavPolyRef tileRefOf(const dtMeshTile* tile) const;
    NavPolyRef polyRefBase(const dtMeshTile* tile) const { return tileRefOf(tile); }
    const dtMeshTile* slotAtIndex(int32_t i) const { return &m_Tiles[i]; }
    dtMeshTile* slotAtIndex(int32_t i) { return &m_Tiles[i]; }
    int32_t slotIndexOf(const dtMeshTile* tile) const { return int32_t(tile - m_Tiles); }

    dtMeshTile* tileInCell(int32_t x, int32_t y, int32_t layer) const;
    int tilesInCell(int32_t x, int32_t y, dtMeshTile** out, int max) const;
    int tilesBeside(int32_t x, int32_t y, int side, dtMeshTile** out, int max) const;
    const dtMeshTile* slotOfRef(NavPolyRef ref) const;
    NavStatus resolveRef(NavPolyRef ref, const dtMeshTile*& outTile, const NavPolygon*& outPoly) const;
    void resolveRefUnchecked(NavPolyRef ref, const dtMeshTile*& outTile, const NavPolygon*& outPoly) const;
    bool refIsLive(NavPolyRef ref) const;

    // Spatial primitives.
    void collectPolysInTile(const dtMeshTile* tile, const float* center, const float* extents,
                            dtQueryCallback& callback) const;
    NavStatus collectPolys(const float* center, const float* extents, dtQueryCallback& callback) const;
    NavPolyRef findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                     float* outNearest) const;
    void nearestPointOnTilePoly(const dtMeshTile* tile, uint32_t polyIndex, const float* pos,
                                float* out) const;
    NavStatus offMeshEndPoints(NavPolyRef prevRef, NavPolyRef linkRef, float* outStart, float* outEnd) const;

    // Run-time off-mesh links and the settings of off-mesh links.
    NavPolyRef addRuntimeOffMeshLink(const float* start, const float* end, uint32_t userValue,
                                     bool bidirectional, uint8_t area);
    void removeRuntimeOffMeshLink(NavPolyRef ref);
    void resetRuntimeLinkTables();
    const RuntimeOffMeshLink* findRuntimeOffMeshLink(NavPolyRef ref) const;
    // The first run-time link of a polygon or of a run-time off-mesh link (an index into the
    // link pool of the slot that holds it, kNavNoLink none), and the next one.
    uint32_t runtimeFirstLink(const dtMeshTile* tile, NavPolyRef ref) const;
    uint32_t runtimeNextLink(const dtMeshTile* tile, uint32_t link) const;
    const PolyLink& runtimeLinkAt(const dtMeshTile* tile, uint32_t link) const
    {
        return m_RuntimeLinks[slotIndexOf(tile)].linkPool.items[link];
    }
    bool hasRuntimeLinkFrom(NavPolyRef fromRef, NavPolyRef toRef) const;
    NavStatus setOffMeshUserValue(NavPolyRef ref, uint32_t value);
    NavStatus getOffMeshUserValue(NavPolyRef ref, uint32_t& out) const;
    NavStatus setOffMeshActivated(NavPolyRef ref, bool on);
    NavStatus setOffMeshCostOverride(NavPolyRef ref, float cost);
    int32_t staticOffMeshIndexOf(NavPolyRef ref) const;
    NavPolyRef polyRefOfStaticOffMesh(int32_t slot, int32_t index) const;
    const TileOffMeshLink* storedOffMeshLink(NavPolyRef ref) const;

    // The detail triangle's vertex `index` of ground polygon `poly`.
    static const float* detailVertex(const dtMeshTile* tile, const NavPolygon& poly, const DetailSubMesh& sub,
                                     uint16_t index);

    const float* origin() const { return m_Origin; }
    float tileWidth() const { return m_TileWidth; }
    float tileDepth() const { return m_TileDepth; }
    int32_t slotCount() const { return m_SlotCount; }
    int32_t lookupSize() const { return m_LookupSize; }
    int32_t tileCount() const { return m_TileCount; }
    int32_t generationBits() const { return m_GenerationBits; }
    int32_t slotBits() const { return m_SlotBits; }
    int32_t polyIndexBits() const { return m_PolyIndexBits; }
    uint32_t changeStamp() const { return m_ChangeStamp; }
    const TileRuntimeLinks& runtimeLinksOfSlot(int32_t slot) const { return m_RuntimeLinks[slot]; }

  private:
    void advanceChangeStamp();
    void connectIntLinks(dtMeshTile* tile);
    void connectIntOffMeshLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    int findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side,
                            NavPolyRef* refs, float* intervals, int max) const;
    void unconnectLinks(dtMeshTile* tile, dtMeshTile* target);
    uint32_t allocLink(dtMeshTile* tile);
    void addLink(dtMeshTile* tile, uint32_t polyIndex, NavPolyRef target, uint8_t edge, uint8_t side,
                 uint8_t portalMin, uint8_t portalMax);
    uint32_t lookupBucket(int32_t x, int32_t y) const;
    bool cellRange(const float* center, const float* extents, int32_t range[4]) const;
    void resetRuntimeTable(TileRuntimeLinks& table, int32_t polygonCount, bool newHeads);
    void removeRuntimeLinksTowards(dtMeshTile* tile, int side);
    int32_t takeRuntimeLink(TileRuntimeLinks& table);
    int32_t takeRuntimeRecord(TileRuntimeLinks& table);
    void releaseRuntimeRecordLinks(int32_t slot, RuntimeOffMeshLink& record, NavPolyRef ref);

    TileRuntimeLinks* m_RuntimeLinks = nullptr;
    float m_Origin[3] = {0, 0, 0};
    float m_TileWidth = 0;
    float m_TileDepth = 0;
    int32_t m_SlotCount = 0;
    int32_t m_LookupSize = 0;
    int32_t m_LookupMask = 0;
    int32_t m_TileCount = 0;
    dtMeshTile** m_Lookup = nullptr;
    dtMeshTile* m_NextFree = nullptr;
    dtMeshTile* m_Tiles = nullptr;
    int32_t m_GenerationBits = 0;
    int32_t m_SlotBits = 0;
    int32_t m_PolyIndexBits = 0;
    uint32_t m_ChangeStamp = 1;
};

dtNavMesh* createNavMesh();
void destroyNavMesh(dtNavMesh* mesh);
