/*
 * Checks stored navigation data before any of it is used in place. The tile half sizes a block
 * from its header counts, then tests each polygon, detail triangle, tree node and off-mesh link
 * against the array it indexes. The set half reads the set header and steps from entry to entry
 * through a caller-held offset. Nothing is kept between calls, and a refusal comes back as a
 * status or false.
 */
#include "Runtime/Navigation/NavTileData.h"

#include <cstring>

int64_t NavTileBlockSize(const NavTileHeader& h)
{
    const int32_t counts[] = {h.vertexCount,     h.polygonCount,     h.linkCapacity,
                              h.subMeshCount,    h.detailPointCount, h.detailTriangleCount,
                              h.boundsNodeCount, h.offMeshLinkCount};
    // Paired by position with counts, in the order the arrays lie in the block. 4 vertices and 1
    // polygon with all else 0 give 104 + 48 + 36 = 188 bytes.
    const int64_t sizes[] = {12, 36, 12, 12, 12, 8, 16, 40};
    int64_t total = int64_t(sizeof(NavTileHeader));
    for (int i = 0; i < 8; ++i)
    {
        if (counts[i] < 0)
            return -1;
        total += int64_t(counts[i]) * sizes[i];
    }
    return total;
}

namespace
{
constexpr NavStatus kInvalid = kNavFailure | kNavInvalidParam;

bool DetailIndexFits(uint16_t index, const NavPolygon& poly, const DetailSubMesh& sub)
{
    // Low indices name the polygon's own corners, the rest the sub-mesh's extra points: 4 corners
    // and 2 points accept 0 to 5.
    return index < poly.vertexCount || uint32_t(index - poly.vertexCount) < sub.pointCount;
}

bool NeighbourCodeFits(uint16_t code, int32_t polygonCount)
{
    if (code == 0)
        return true;
    // 0x8003 is border side 3; 0x8008 is refused, since sides run from 0 to 7.
    if (code & kNavBorderEdge)
        return (code & 0x7FFF) <= 7;
    return int32_t(code - 1) < polygonCount;
}
} // namespace

NavStatus NavValidateTileBlock(const uint8_t* data, size_t size, int64_t maxPolygons)
{
    if (!data || size < sizeof(NavTileHeader))
        return kInvalid;
    NavTileHeader h;
    memcpy(&h, data, sizeof(h));
    if (h.magic != kNavTileMagic)
        return kNavFailure | kNavWrongMagic;
    if (h.version != kNavTileVersion)
        return kNavFailure | kNavWrongVersion;
    // A block may be longer than its counts need, but not shorter. The array pointers below rely
    // on this test.
    const int64_t needed = NavTileBlockSize(h);
    if (needed < 0 || uint64_t(needed) > size)
        return kInvalid;
    // Ground and off-mesh polygons must add up exactly, and each ground polygon needs a sub-mesh
    // because subs is indexed by polygon number below.
    if (h.polygonCount > maxPolygons || h.offMeshFirstPoly < 0 ||
        int64_t(h.offMeshFirstPoly) + h.offMeshLinkCount != h.polygonCount ||
        h.subMeshCount < h.offMeshFirstPoly)
        return kInvalid;
    const uint8_t* p = data + sizeof(NavTileHeader) + size_t(h.vertexCount) * 12;
    const NavPolygon* polys = reinterpret_cast<const NavPolygon*>(p);
    p += size_t(h.polygonCount) * 36 + size_t(h.linkCapacity) * 12;
    const DetailSubMesh* subs = reinterpret_cast<const DetailSubMesh*>(p);
    p += size_t(h.subMeshCount) * 12 + size_t(h.detailPointCount) * 12;
    const DetailTriangle* tris = reinterpret_cast<const DetailTriangle*>(p);
    p += size_t(h.detailTriangleCount) * 8;
    const BoundsTreeNode* nodes = reinterpret_cast<const BoundsTreeNode*>(p);
    p += size_t(h.boundsNodeCount) * 16;
    const TileOffMeshLink* links = reinterpret_cast<const TileOffMeshLink*>(p);

    for (int32_t i = 0; i < h.polygonCount; ++i)
    {
        const NavPolygon& poly = polys[i];
        const bool ground = i < h.offMeshFirstPoly;
        if (poly.GetType() != (ground ? kNavPolyGround : kNavPolyOffMesh))
            return kInvalid;
        // This also bounds the loop below to the six slots of vertexIndices and neighbours.
        if (ground ? (poly.vertexCount < 3 || poly.vertexCount > kNavMaxPolyVertices) : poly.vertexCount != 2)
            return kInvalid;
        for (int v = 0; v < poly.vertexCount; ++v)
        {
            if (poly.vertexIndices[v] >= h.vertexCount)
                return kInvalid;
            if (ground && !NeighbourCodeFits(poly.neighbours[v], h.polygonCount))
                return kInvalid;
        }
        if (!ground)
            continue;
        const DetailSubMesh& sub = subs[i];
        // Summed in 64 bits, so a base near 0xFFFFFFFF cannot wrap round to a small, accepted end.
        if (uint64_t(sub.pointBase) + sub.pointCount > uint64_t(h.detailPointCount) ||
            uint64_t(sub.triangleBase) + sub.triangleCount > uint64_t(h.detailTriangleCount))
            return kInvalid;
        for (uint32_t t = 0; t < sub.triangleCount; ++t)
        {
            const DetailTriangle& tri = tris[sub.triangleBase + t];
            for (uint16_t index : tri.vertices)
                if (!DetailIndexFits(index, poly, sub))
                    return kInvalid;
        }
    }
    for (int32_t i = 0; i < h.boundsNodeCount; ++i)
    {
        const int32_t item = nodes[i].item;
        // A leaf must name a ground polygon. An inner node's skip may land at most one past the
        // last node: node 3 with item -4 needs at least 7 nodes. INT32_MIN is refused because its
        // negation does not fit an int32_t.
        if (item >= 0 ? item >= h.offMeshFirstPoly
                      : (item == INT32_MIN || int64_t(i) - item > h.boundsNodeCount))
            return kInvalid;
    }
    for (int32_t i = 0; i < h.offMeshLinkCount; ++i)
    {
        const TileOffMeshLink& link = links[i];
        if (link.polygonIndex < h.offMeshFirstPoly || link.polygonIndex >= h.polygonCount)
            return kInvalid;
        if (link.endSide != kNavInsideTile && link.endSide > 7)
            return kInvalid;
    }
    return kNavSuccess;
}

NavStatus NavReadTileSetHeader(const uint8_t* set, size_t size, NavMeshSetHeader& header)
{
    if (!set || size < sizeof(NavMeshSetHeader))
        return kInvalid;
    // The header is filled before the checks that follow, so a caller can still report its version
    // or count after a failure.
    memcpy(&header, set, sizeof(header));
    if (header.magic != kNavSetMagic)
        return kNavFailure | kNavWrongMagic;
    if (header.version != kNavSetVersion)
        return kNavFailure | kNavWrongVersion;
    // Every entry takes at least 8 bytes, for its reference and its data size.
    if (header.tileCount < 0 || uint64_t(header.tileCount) * 8 > size - sizeof(NavMeshSetHeader))
        return kInvalid;
    return kNavSuccess;
}

bool NavLocateTileSetEntry(const uint8_t* set, size_t size, size_t& offset, uint32_t& tileRef,
                           int32_t& dataSize)
{
    if (offset > size || size - offset < 8)
        return false;
    memcpy(&tileRef, set + offset, 4);
    memcpy(&dataSize, set + offset + 4, 4);
    offset += 8;
    if (dataSize < 0 || size_t(dataSize) > size - offset)
        return false;
    // The offset ends past the data, so the data starts at offset - dataSize: from 40 with 100
    // bytes of data it moves to 148, and the data is at 48.
    offset += size_t(dataSize);
    return true;
}
