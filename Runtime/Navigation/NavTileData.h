#pragma once
// The stored form of a navigation mesh: a tile set (a set header, then one entry per tile) and
// the tile blocks inside it. A loaded block is used in place: the structs below overlay its
// bytes (little-endian, as every target of the engine is), and the link area inside the block
// is written at run time. Every size here is part of the stored format.
#include <cstddef>
#include <cstdint>

#include "Runtime/Navigation/NavStatus.h"

constexpr uint32_t kNavSetMagic = 0x4D534554; // "TESM"
constexpr int32_t kNavSetVersion = 1;
constexpr uint32_t kNavTileMagic = 0x444E4156; // "VAND"
constexpr int32_t kNavTileVersion = 13;

constexpr int kNavMaxPolyVertices = 6;
constexpr uint16_t kNavBorderEdge = 0x8000;
constexpr uint32_t kNavNoLink = 0xFFFFFFFFu;
constexpr uint8_t kNavInsideTile = 0xFF;
constexpr uint32_t kNavTileHeightMesh = 1u;
constexpr uint8_t kNavPolyGround = 0;
constexpr uint8_t kNavPolyOffMesh = 1;
constexpr uint8_t kNavOffMeshBidirectional = 1;

// The grid of a tile set (bytes 12 to 39 of the set header).
struct TileGridParams
{
    float origin[3];
    float tileWidth;
    float tileDepth;
    int32_t maxTiles; // sizes the slot bits of references
    int32_t maxPolys; // sizes the polygon bits of references
};

struct NavMeshSetHeader
{
    uint32_t magic;
    int32_t version;
    int32_t tileCount;
    TileGridParams params;
};

struct NavTileHeader
{
    uint32_t magic;
    int32_t version;
    int32_t tileX;
    int32_t tileY;
    int32_t layer;
    uint32_t userValue;
    int32_t polygonCount; // ground polygons, then off-mesh link polygons
    int32_t vertexCount;
    int32_t linkCapacity;
    int32_t subMeshCount;
    int32_t detailPointCount;
    int32_t detailTriangleCount;
    int32_t boundsNodeCount; // 0: no bounds tree
    int32_t offMeshLinkCount;
    int32_t offMeshFirstPoly; // also the number of ground polygons
    uint32_t tileFlags;
    float agentHeight;
    float agentRadius;
    float maxClimb;
    float boundsMin[3];
    float boundsMax[3];
    float quantFactor;
};

struct NavPolygon
{
    uint32_t linkHead;
    uint16_t vertexIndices[kNavMaxPolyVertices];
    // Per edge: 0 wall, 1..0x7FFF neighbour index + 1, 0x8000 | side on the tile border.
    uint16_t neighbours[kNavMaxPolyVertices];
    uint32_t polyFlags;
    uint8_t vertexCount;
    uint8_t areaAndType;
    uint8_t padding[2];

    uint8_t GetArea() const { return areaAndType & 0x3F; }
    uint8_t GetType() const { return areaAndType >> 6; }
};

struct PolyLink
{
    NavPolyRef target;
    uint32_t nextLink;
    uint8_t edgeIndex;
    uint8_t borderSide;
    uint8_t portalMin;
    uint8_t portalMax;
};

struct DetailSubMesh
{
    uint32_t pointBase;
    uint32_t triangleBase;
    uint16_t pointCount;
    uint16_t triangleCount;
};

struct DetailTriangle
{
    uint16_t vertices[3];
    uint16_t edgeFlags;
};

struct BoundsTreeNode
{
    uint16_t quantMin[3];
    uint16_t quantMax[3];
    int32_t item; // >= 0 leaf polygon; < 0 inner node, -item nodes to skip
};

struct TileOffMeshLink
{
    float startPos[3];
    float endPos[3];
    float radius;
    float costOverride; // -1: none
    uint16_t polygonIndex;
    uint8_t linkFlags;
    uint8_t endSide; // 0xFF: the end lies in this tile
    uint32_t userValue;
};

static_assert(sizeof(TileGridParams) == 28 && sizeof(NavMeshSetHeader) == 40);
static_assert(sizeof(NavTileHeader) == 104 && sizeof(NavPolygon) == 36 && sizeof(PolyLink) == 12);
static_assert(sizeof(DetailSubMesh) == 12 && sizeof(DetailTriangle) == 8 && sizeof(BoundsTreeNode) == 16);
static_assert(sizeof(TileOffMeshLink) == 40);

// The opposite of a border side.
inline int NavOppositeSide(int side)
{
    return (side + 4) & 7;
}

// The byte size a header's counts give its block (64-bit: hostile counts cannot wrap); -1 when a
// count is negative.
int64_t NavTileBlockSize(const NavTileHeader& header);

// Checks a whole tile block before it is used in place: magic, version, every count against the
// block's size and every index against the array it names. kNavSuccess, or a failure with the
// wrong-magic, wrong-version or invalid-parameter detail. maxPolygons bounds the polygon count
// (the reference's polygon bits).
NavStatus NavValidateTileBlock(const uint8_t* data, size_t size, int64_t maxPolygons);

// Walks the entries of a tile set of `size` bytes: for each entry calls visit(index, tileRef,
// data, dataSize) and stops when visit returns false. Fails with the invalid-parameter detail
// (without visiting anything) when the set's header, entry count or entry sizes do not fit the
// bytes, with the wrong-magic or wrong-version detail when the header is not a tile set's.
template <class Visit>
NavStatus NavWalkTileSet(const uint8_t* set, size_t size, NavMeshSetHeader& header, Visit visit);

NavStatus NavReadTileSetHeader(const uint8_t* set, size_t size, NavMeshSetHeader& header);
// Offsets of every entry's tile data; false when an entry does not fit the set.
bool NavLocateTileSetEntry(const uint8_t* set, size_t size, size_t& offset, uint32_t& tileRef,
                           int32_t& dataSize);

template <class Visit>
NavStatus NavWalkTileSet(const uint8_t* set, size_t size, NavMeshSetHeader& header, Visit visit)
{
    NavStatus status = NavReadTileSetHeader(set, size, header);
    if (NavStatusFailed(status))
        return status;
    // First every entry is checked, so that a set cut short changes nothing.
    size_t offset = sizeof(NavMeshSetHeader);
    for (int32_t i = 0; i < header.tileCount; ++i)
    {
        uint32_t tileRef;
        int32_t dataSize;
        if (!NavLocateTileSetEntry(set, size, offset, tileRef, dataSize))
            return kNavFailure | kNavInvalidParam;
    }
    offset = sizeof(NavMeshSetHeader);
    for (int32_t i = 0; i < header.tileCount; ++i)
    {
        uint32_t tileRef;
        int32_t dataSize;
        NavLocateTileSetEntry(set, size, offset, tileRef, dataSize);
        if (!visit(i, tileRef, set + offset - size_t(dataSize), dataSize))
            break;
    }
    return kNavSuccess;
}
