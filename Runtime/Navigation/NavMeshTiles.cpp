/*
 * Keeps a nav mesh in a fixed array of tile slots and links the tiles' polygons into one graph. A
 * tile arrives as one block that is validated, read in place, given a free slot, hashed by its
 * cell and linked within itself and with its neighbours. Erasing undoes this and changes the
 * slot's generation, so old references stop resolving. The grid must be initialised before a tile
 * can go in. Box queries choose cells, gather polygons in batches and pass them to a callback;
 * snapping off-mesh link ends reuses the per-tile part of that path.
 */
#include "Runtime/Navigation/NavMeshTiles.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/NavGeometry.h"

namespace
{
constexpr NavStatus kInvalid = kNavFailure | kNavInvalidParam;

// Rounds up to a power of two: 0 and 1 give 1, 5 gives 8. The second loop condition stops at the
// top bit, because one more shift would turn p into 0 and the loop would not end.
uint32_t NextPow2(uint32_t v)
{
    if (v <= 1)
        return 1;
    uint32_t p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

// Rounds up: the result is the smallest r whose power of two reaches v, so 8 gives 3 and 5 gives 3
// as well. The limit of 31 keeps the shift within the width of the type.
int32_t Log2(uint32_t v)
{
    int32_t r = 0;
    while ((1u << r) < v && r < 31)
        ++r;
    return r;
}

// A float as a quantised bounds-tree coordinate; out-of-range and NaN values stay in range.
uint16_t QuantToU16(float v)
{
    // The negated test also catches NaN, for which a comparison is false. Converting NaN or an
    // out-of-range float to an integer is undefined, so both ends are handled before the cast.
    if (!(v > 0.0f))
        return 0;
    if (v >= 65535.0f)
        return 65535;
    return uint16_t(v);
}

// Packs a fraction along an edge into a byte, with 0 for the edge's first vertex and 255 for its
// second. The cast truncates, so 0.5 becomes 127. NaN and negative fractions become 0.
uint8_t PortalByte(float t)
{
    if (!(t >= 0.0f))
        return 0;
    if (t > 1.0f)
        return 255;
    return uint8_t(t * 255.0f);
}

// Boxes that merely touch count as overlapping, since a separating axis needs a strict gap.
bool OverlapQuantBounds(const uint16_t* amin, const uint16_t* amax, const uint16_t* bmin,
                        const uint16_t* bmax)
{
    return !(amin[0] > bmax[0] || amax[0] < bmin[0] || amin[1] > bmax[1] || amax[1] < bmin[1] ||
             amin[2] > bmax[2] || amax[2] < bmin[2]);
}

bool OverlapBounds(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    return !(amin[0] > bmax[0] || amax[0] < bmin[0] || amin[1] > bmax[1] || amax[1] < bmin[1] ||
             amin[2] > bmax[2] || amax[2] < bmin[2]);
}

// An edge on a border side projected to (position along the border, height).
void SlabEndPoints(const float* va, const float* vb, float* bmin, float* bmax, int side)
{
    // Sides 0 and 4 face along x, so their border edges run along z; the other straight sides run
    // along x. The end with the smaller position goes to bmin whatever the edge's direction, which
    // the interval tests in OverlapSlabs rely on.
    const int along = (side == 0 || side == 4) ? 2 : 0;
    if (va[along] < vb[along])
    {
        bmin[0] = va[along], bmin[1] = va[1];
        bmax[0] = vb[along], bmax[1] = vb[1];
    }
    else
    {
        bmin[0] = vb[along], bmin[1] = vb[1];
        bmax[0] = va[along], bmax[1] = va[1];
    }
}

// The coordinate across the border, which is the one SlabEndPoints drops. Two edges can join only
// when these nearly agree.
float SlabCoord(const float* va, int side)
{
    return (side == 0 || side == 4) ? va[0] : va[2];
}

bool OverlapSlabs(const float* amin, const float* amax, const float* bmin, const float* bmax, float px,
                  float py)
{
    // Both slabs are shortened by px at each end, so edges that share just an end point don't
    // connect. With slabs 0 to 1 and 1 to 2 and px 0.01, minx is 1.01 and maxx is 0.99, and the
    // pair is rejected.
    const float minx = std::max(amin[0] + px, bmin[0] + px);
    const float maxx = std::min(amax[0] - px, bmax[0] - px);
    if (!(minx <= maxx))
        return false;
    // Each edge is treated as a line of height over position, and the height gap is taken at both
    // ends of the shared range. Gaps of opposite sign mean that the edges cross, which connects
    // them however steep they are.
    const float ad = (amax[1] - amin[1]) / (amax[0] - amin[0]);
    const float ak = amin[1] - ad * amin[0];
    const float bd = (bmax[1] - bmin[1]) / (bmax[0] - bmin[0]);
    const float bk = bmin[1] - bd * bmin[0];
    const float dmin = (bd * minx + bk) - (ad * minx + ak);
    const float dmax = (bd * maxx + bk) - (ad * maxx + ak);
    if (dmin * dmax < 0)
        return true;
    // Without a crossing, a gap of at most twice py at either end is enough. Both sides are
    // squared, which avoids taking absolute values.
    const float thr = (py * 2) * (py * 2);
    return dmin * dmin <= thr || dmax * dmax <= thr;
}

// Moves a cell to its neighbour on the given side: 0 is +x, 2 is +y, 4 is -x and 6 is -y, with the
// corners on the odd numbers. Opposite sides are four apart.
void CellOfSide(int side, int32_t& x, int32_t& y)
{
    static const int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    // Wrapping: a tile at the edge of the integer range has no neighbour past it worth a fault.
    x = int32_t(uint32_t(x) + uint32_t(dx[side]));
    y = int32_t(uint32_t(y) + uint32_t(dy[side]));
}

// Keeps the closest point over all the batches of one query. A reference of 0 at the end means
// that nothing was found, and m_Point is then still the zero it started with.
class NearestQuery : public dtQueryCallback
{
  public:
    NearestQuery(const dtNavMesh& mesh, const float* center) : m_Mesh(mesh), m_Center(center) {}
    void process(const dtMeshTile* tile, const NavPolyRef* refs, NavPolygon* const* polygons,
                 int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            float point[3];
            m_Mesh.nearestPointOnTilePoly(tile, uint32_t(polygons[i] - tile->polygons), m_Center, point);
            const float d = NavVecDistSqr(m_Center, point);
            // The strict comparison keeps the first polygon reported on a tie. It also drops
            // polygons for which nearestPointOnTilePoly left FLT_MAX in the point, because their
            // squared distance overflows to infinity.
            if (d < m_Distance)
            {
                m_Distance = d;
                m_Ref = refs[i];
                NavVecCopy(m_Point, point);
            }
        }
    }

    const dtNavMesh& m_Mesh;
    NavPolyRef m_Ref = 0;
    float m_Distance = FLT_MAX;
    const float* m_Center;
    float m_Point[3] = {0, 0, 0};
};
} // namespace

dtNavMesh* createNavMesh()
{
    void* memory = VANTU_MALLOC(kMemNavigation, sizeof(dtNavMesh));
    return memory ? new (memory) dtNavMesh() : nullptr;
}

void destroyNavMesh(dtNavMesh* mesh)
{
    if (!mesh)
        return;
    // The object was built by placement new in memory from VANTU_MALLOC, so it is destroyed by an
    // explicit destructor call and its memory returned separately; a plain delete would not match.
    mesh->~dtNavMesh();
    VANTU_FREE(kMemNavigation, mesh);
}

dtNavMesh::dtNavMesh() = default;

dtNavMesh::~dtNavMesh()
{
    // The tables of each slot are released before the array that holds their pointers.
    if (m_RuntimeLinks)
    {
        for (int32_t i = 0; i < m_SlotCount; ++i)
        {
            TileRuntimeLinks& table = m_RuntimeLinks[i];
            VANTU_FREE(kMemNavigation, table.heads);
            VANTU_FREE(kMemNavigation, table.linkPool.items);
            VANTU_FREE(kMemNavigation, table.recordPool.items);
        }
        VANTU_FREE(kMemNavigation, m_RuntimeLinks);
    }
    if (m_Tiles)
    {
        // Blocks inserted without kNavTileOwnsData still belong to whoever supplied them and are
        // left alone here.
        for (int32_t i = 0; i < m_SlotCount; ++i)
            if ((m_Tiles[i].slotFlags & kNavTileOwnsData) && m_Tiles[i].data)
                VANTU_FREE(kMemNavigation, m_Tiles[i].data);
        VANTU_FREE(kMemNavigation, m_Tiles);
    }
    VANTU_FREE(kMemNavigation, m_Lookup);
}

// The number of bits needed to index count items: 1000 rounds up to 1024 and gives 10, while a
// single item needs 0 bits.
int32_t NavReferenceBits(int32_t count)
{
    return Log2(NextPow2(uint32_t(count)));
}

NavStatus dtNavMesh::initTileGrid(const TileGridParams& params, int32_t slotCount)
{
    // A grid can be initialised once: a second call finds m_Tiles set and is refused. The sizes
    // must be finite and positive because cellRange divides by them.
    if (m_Tiles || slotCount < 1 || params.maxTiles < 1 || params.maxPolys < 1 ||
        !std::isfinite(params.tileWidth) || !std::isfinite(params.tileDepth) || !(params.tileWidth > 0.0f) ||
        !(params.tileDepth > 0.0f) || !std::isfinite(params.origin[0]) || !std::isfinite(params.origin[1]) ||
        !std::isfinite(params.origin[2]))
        return kInvalid;
    const int32_t slotBits = NavReferenceBits(params.maxTiles);
    const int32_t polyBits = NavReferenceBits(params.maxPolys);
    // The generation gets the bits the two indices leave over. With 64 tiles and 4096 polygons the
    // indices take 6 and 12 bits, leaving 14. The cap of 31 matters when both indices need 0 bits,
    // where a mask built by shifting 1 by 32 would be undefined.
    const int32_t generationBits = std::min(31, 32 - slotBits - polyBits);
    // Slots beyond the slot bits would share references with the first ones.
    if (slotBits + polyBits > kNavMaxReferenceIndexBits || int64_t(slotCount) > (int64_t(1) << slotBits))
        return kInvalid;
    NavVecCopy(m_Origin, params.origin);
    m_TileWidth = params.tileWidth;
    m_TileDepth = params.tileDepth;
    m_SlotCount = slotCount;
    // About one bucket for four slots, rounded to a power of two so that lookupBucket can mask
    // instead of divide. Ten slots give 2 buckets, and fewer than four still give 1.
    m_LookupSize = int32_t(NextPow2(uint32_t(slotCount / 4)));
    m_LookupMask = m_LookupSize - 1;
    m_RuntimeLinks = static_cast<TileRuntimeLinks*>(
        VANTU_MALLOC(kMemNavigation, sizeof(TileRuntimeLinks) * size_t(slotCount)));
    m_Tiles = static_cast<dtMeshTile*>(VANTU_MALLOC(kMemNavigation, sizeof(dtMeshTile) * size_t(slotCount)));
    m_Lookup =
        static_cast<dtMeshTile**>(VANTU_MALLOC(kMemNavigation, sizeof(dtMeshTile*) * size_t(m_LookupSize)));
    if (!m_RuntimeLinks || !m_Tiles || !m_Lookup)
    {
        // Whatever was allocated is given back and the pointers cleared, so the mesh counts as
        // uninitialised again and a later call can retry.
        VANTU_FREE(kMemNavigation, m_RuntimeLinks);
        VANTU_FREE(kMemNavigation, m_Tiles);
        VANTU_FREE(kMemNavigation, m_Lookup);
        m_RuntimeLinks = nullptr;
        m_Tiles = nullptr;
        m_Lookup = nullptr;
        m_SlotCount = 0;
        return kNavFailure | kNavOutOfMemory;
    }
    for (int32_t i = 0; i < slotCount; ++i)
        new (&m_RuntimeLinks[i]) TileRuntimeLinks();
    // Zeroed tiles have a null tileHeader, which is how the rest of the code recognises an empty
    // slot.
    memset(m_Tiles, 0, sizeof(dtMeshTile) * size_t(slotCount));
    memset(m_Lookup, 0, sizeof(dtMeshTile*) * size_t(m_LookupSize));
    m_NextFree = nullptr;
    // Going from the last slot to the first leaves slot 0 at the head of the free list, so tiles
    // without a wanted reference fill the slots in ascending order. Generations start at 1 because
    // generation 0 with slot 0 and polygon 0 would encode as the null reference.
    for (int32_t i = slotCount - 1; i >= 0; --i)
    {
        m_Tiles[i].generation = 1;
        m_Tiles[i].nextSlot = m_NextFree;
        m_NextFree = &m_Tiles[i];
    }
    m_SlotBits = slotBits;
    m_PolyIndexBits = polyBits;
    m_GenerationBits = generationBits;
    return kNavSuccess;
}

NavStatus dtNavMesh::initFromSetData(const uint8_t* set, size_t size)
{
    NavMeshSetHeader header;
    NavStatus status = NavReadTileSetHeader(set, size, header);
    if (NavStatusFailed(status))
        return status;
    // An empty set succeeds without creating a grid, so insertTile keeps refusing tiles until one
    // is initialised.
    if (header.tileCount == 0)
    {
        m_TileCount = 0;
        return kNavSuccess;
    }
    // Every entry must fit before the grid is made and a tile inserted.
    status =
        NavWalkTileSet(set, size, header, [](int32_t, uint32_t, const uint8_t*, int32_t) { return true; });
    if (NavStatusFailed(status))
        return status;
    status = initTileGrid(header.params, header.tileCount);
    if (NavStatusFailed(status))
        return status;
    NavStatus result = kNavSuccess;
    NavWalkTileSet(set, size, header,
                   [&](int32_t, uint32_t tileRef, const uint8_t* data, int32_t dataSize)
                   {
                       // An entry without a reference or without data stands for an empty slot and
                       // is passed over; it does not stop the walk.
                       if (tileRef == 0 || dataSize == 0)
                           return true;
                       uint8_t* copy = static_cast<uint8_t*>(VANTU_MALLOC(kMemNavigation, size_t(dataSize)));
                       if (!copy)
                       {
                           result = kNavFailure | kNavOutOfMemory;
                           return false;
                       }
                       memcpy(copy, data, size_t(dataSize));
                       // The saved reference is passed on, so each tile returns to its former slot
                       // and generation and polygon references stored elsewhere still resolve. The
                       // copy belongs to the tile after a successful insert; after a failed one it
                       // is still ours to free. Tiles inserted before a failure stay in the mesh.
                       const NavStatus inserted =
                           insertTile(copy, dataSize, kNavTileOwnsData, tileRef, nullptr);
                       if (NavStatusFailed(inserted))
                       {
                           VANTU_FREE(kMemNavigation, copy);
                           result = inserted;
                           return false;
                       }
                       return true;
                   });
    return result;
}

NavStatus dtNavMesh::reloadTileFromSet(const uint8_t* set, size_t size, int32_t slot)
{
    NavMeshSetHeader header;
    NavStatus status = NavReadTileSetHeader(set, size, header);
    if (NavStatusFailed(status))
        return status;
    if (slot < 0 || slot >= header.tileCount || slot >= m_SlotCount)
        return kNavFailure;
    // The whole set is walked before the erase, so a malformed set is refused while the old tile
    // is still in place.
    status =
        NavWalkTileSet(set, size, header, [](int32_t, uint32_t, const uint8_t*, int32_t) { return true; });
    if (NavStatusFailed(status))
        return status;
    // The slot's current generation is used, so a loaded tile is always matched. For an empty slot
    // eraseTile returns a failure, which is ignored.
    eraseTile(encodeRef(m_Tiles[slot].generation, uint32_t(slot), 0), nullptr, nullptr);
    NavStatus result = kNavFailure;
    NavWalkTileSet(set, size, header,
                   [&](int32_t index, uint32_t tileRef, const uint8_t* data, int32_t dataSize)
                   {
                       // Entries come in slot order, so the walk passes over those before the
                       // wanted one and stops right after handling it. If that entry is empty, the
                       // result stays a failure and the slot stays erased.
                       if (index < slot)
                           return true;
                       if (tileRef == 0 || dataSize == 0)
                           return false;
                       uint8_t* copy = static_cast<uint8_t*>(VANTU_MALLOC(kMemNavigation, size_t(dataSize)));
                       if (!copy)
                       {
                           result = kNavFailure | kNavOutOfMemory;
                           return false;
                       }
                       memcpy(copy, data, size_t(dataSize));
                       // No reference is wanted here. After an erase the slot is at the head of
                       // the free list, so the tile goes back into the same slot with the new
                       // generation, and references to the old tile don't resolve to the new one.
                       result = insertTile(copy, dataSize, kNavTileOwnsData, 0, nullptr);
                       if (NavStatusFailed(result))
                           VANTU_FREE(kMemNavigation, copy);
                       return false;
                   });
    return result;
}

uint32_t dtNavMesh::lookupBucket(int32_t x, int32_t y) const
{
    // Unsigned arithmetic lets negative cells wrap without overflow. Different cells can share a
    // bucket, so users of a chain still compare the coordinates.
    const uint32_t h = uint32_t(x) * 0x8DA6B343u + uint32_t(y) * 0xD8163841u;
    return h & uint32_t(m_LookupMask);
}

void dtNavMesh::decodeRef(NavPolyRef ref, uint32_t& generation, uint32_t& slot, uint32_t& poly) const
{
    // The generation lies above the slot and polygon bits. A shift by 32 is undefined, hence the
    // separate full mask.
    const uint32_t genMask = (m_GenerationBits >= 32) ? 0xFFFFFFFFu : ((1u << m_GenerationBits) - 1);
    generation = (ref >> (m_PolyIndexBits + m_SlotBits)) & genMask;
    slot = slotIndexOfRef(ref);
    poly = polyIndexOfRef(ref);
}

NavPolyRef dtNavMesh::tileRefOf(const dtMeshTile* tile) const
{
    if (!tile || !m_Tiles)
        return 0;
    return encodeRef(tile->generation, uint32_t(slotIndexOf(tile)), 0);
}

// nextSlot chains a loaded tile in its bucket and an empty one in the free list, so a slot must be
// in one of the two lists at a time. The layer distinguishes tiles stacked in the same cell.
dtMeshTile* dtNavMesh::tileInCell(int32_t x, int32_t y, int32_t layer) const
{
    if (!m_Lookup)
        return nullptr;
    for (dtMeshTile* tile = m_Lookup[lookupBucket(x, y)]; tile; tile = tile->nextSlot)
        if (tile->tileHeader && tile->tileHeader->tileX == x && tile->tileHeader->tileY == y &&
            tile->tileHeader->layer == layer)
            return tile;
    return nullptr;
}

int dtNavMesh::tilesInCell(int32_t x, int32_t y, dtMeshTile** out, int max) const
{
    if (!m_Lookup)
        return 0;
    int n = 0;
    // At most max tiles are written and counted; the tiles in a cell come in reverse order of
    // insertion, since insertTile pushes at the front of the bucket.
    for (dtMeshTile* tile = m_Lookup[lookupBucket(x, y)]; tile; tile = tile->nextSlot)
        if (tile->tileHeader && tile->tileHeader->tileX == x && tile->tileHeader->tileY == y && n < max)
            out[n++] = tile;
    return n;
}

int dtNavMesh::tilesBeside(int32_t x, int32_t y, int side, dtMeshTile** out, int max) const
{
    CellOfSide(side, x, y);
    return tilesInCell(x, y, out, max);
}

const dtMeshTile* dtNavMesh::slotOfRef(NavPolyRef ref) const
{
    if (!ref || !m_Tiles)
        return nullptr;
    uint32_t generation, slot, poly;
    decodeRef(ref, generation, slot, poly);
    // A generation that differs means that the slot was erased or refilled after the reference was
    // made. An empty slot can still match here, so callers must test tileHeader themselves.
    if (slot >= uint32_t(m_SlotCount) || m_Tiles[slot].generation != generation)
        return nullptr;
    return &m_Tiles[slot];
}

// The outputs are written only on success. A null reference gives a plain failure, while a stale
// or out-of-range one also carries the invalid-parameter bit. Run-time off-mesh links use indices
// from polygonCount upwards, so they are refused here too.
NavStatus dtNavMesh::resolveRef(NavPolyRef ref, const dtMeshTile*& outTile, const NavPolygon*& outPoly) const
{
    if (!ref)
        return kNavFailure;
    const dtMeshTile* tile = slotOfRef(ref);
    if (!tile || !tile->tileHeader || polyIndexOfRef(ref) >= uint32_t(tile->tileHeader->polygonCount))
        return kInvalid;
    outTile = tile;
    outPoly = &tile->polygons[polyIndexOfRef(ref)];
    return kNavSuccess;
}

// Skips the generation and range checks, so the reference must already be known to name a polygon
// of a loaded tile.
void dtNavMesh::resolveRefUnchecked(NavPolyRef ref, const dtMeshTile*& outTile,
                                    const NavPolygon*& outPoly) const
{
    outTile = &m_Tiles[slotIndexOfRef(ref)];
    outPoly = &outTile->polygons[polyIndexOfRef(ref)];
}

bool dtNavMesh::refIsLive(NavPolyRef ref) const
{
    const dtMeshTile* tile;
    const NavPolygon* poly;
    return NavStatusSucceeded(resolveRef(ref, tile, poly));
}

const float* dtNavMesh::detailVertex(const dtMeshTile* tile, const NavPolygon& poly, const DetailSubMesh& sub,
                                     uint16_t index)
{
    // Indices below the vertex count name the polygon's own corners, and later ones continue into
    // the tile's detail points. With 4 corners and a pointBase of 10, index 5 reads detail point
    // 11.
    if (index < poly.vertexCount)
        return &tile->vertices[poly.vertexIndices[index] * 3];
    return &tile->detailPoints[(sub.pointBase + (index - poly.vertexCount)) * 3];
}

// Every failure returns before the tile takes over the block and before a list is changed, so a
// failed insert leaves the mesh as it was and the data with the caller.
NavStatus dtNavMesh::insertTile(uint8_t* data, int32_t size, uint32_t slotFlags, NavPolyRef wantedRef,
                                NavPolyRef* outRef)
{
    if (!m_Tiles)
        return kInvalid;
    // The block is used in place as floats and 32-bit integers, so it must be aligned to four
    // bytes.
    if (!data || size < 0 || (reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return kInvalid;
    // The third argument is the number of polygons that the reference's index bits can tell apart;
    // a larger tile would have references that run into the slot bits.
    const NavStatus valid = NavValidateTileBlock(data, size_t(size), int64_t(1) << m_PolyIndexBits);
    if (NavStatusFailed(valid))
        return valid;
    NavTileHeader* header = reinterpret_cast<NavTileHeader*>(data);
    // A cell holds one tile for each layer, so a replacement needs the old tile erased first.
    if (tileInCell(header->tileX, header->tileY, header->layer))
        return kNavFailure;

    dtMeshTile* tile = nullptr;
    uint32_t wantedGeneration = 0;
    if (wantedRef)
    {
        uint32_t slot, poly;
        decodeRef(wantedRef, wantedGeneration, slot, poly);
        // Generation 0 would give polygon 0 of slot 0 the reference 0, which names nothing.
        if (wantedGeneration == 0)
            return kInvalid;
        if (slot >= uint32_t(m_SlotCount))
            return kNavFailure | kNavOutOfMemory;
        // The free list is searched rather than the slot taken directly, which proves that the
        // slot is empty. A slot in use is reported in the same way as a full mesh.
        for (dtMeshTile* free = m_NextFree; free; free = free->nextSlot)
            if (free == &m_Tiles[slot])
                tile = free;
        if (!tile)
            return kNavFailure | kNavOutOfMemory;
    }
    else
    {
        tile = m_NextFree;
        if (!tile)
            return kNavFailure | kNavOutOfMemory;
    }
    TileRuntimeLinks& table = m_RuntimeLinks[slotIndexOf(tile)];
    uint32_t* heads = nullptr;
    if (header->polygonCount > 0)
    {
        // Allocated before the lists are touched, so that running out of memory needs nothing
        // undone.
        heads = static_cast<uint32_t*>(
            VANTU_MALLOC(kMemNavigation, sizeof(uint32_t) * size_t(header->polygonCount)));
        if (!heads)
            return kNavFailure | kNavOutOfMemory;
    }

    // Unlink from the free list.
    if (m_NextFree == tile)
        m_NextFree = tile->nextSlot;
    else
        for (dtMeshTile* free = m_NextFree; free; free = free->nextSlot)
            if (free->nextSlot == tile)
            {
                free->nextSlot = tile->nextSlot;
                break;
            }
    if (wantedRef)
        tile->generation = wantedGeneration;
    // The slot must already be off the free list, because this step overwrites nextSlot with the
    // bucket chain.
    const uint32_t bucket = lookupBucket(header->tileX, header->tileY);
    tile->nextSlot = m_Lookup[bucket];
    m_Lookup[bucket] = tile;

    // The arrays follow the header without gaps, in this order, and each step is the count times
    // the element's size in bytes. The order and sizes must match what NavValidateTileBlock
    // accepted.
    uint8_t* p = data + sizeof(NavTileHeader);
    tile->vertices = reinterpret_cast<float*>(p);
    p += size_t(header->vertexCount) * 12;
    tile->polygons = reinterpret_cast<NavPolygon*>(p);
    p += size_t(header->polygonCount) * 36;
    tile->linkArray = reinterpret_cast<PolyLink*>(p);
    p += size_t(header->linkCapacity) * 12;
    tile->subMeshes = reinterpret_cast<DetailSubMesh*>(p);
    p += size_t(header->subMeshCount) * 12;
    tile->detailPoints = reinterpret_cast<float*>(p);
    p += size_t(header->detailPointCount) * 12;
    tile->detailTriangles = reinterpret_cast<DetailTriangle*>(p);
    p += size_t(header->detailTriangleCount) * 8;
    // A null tree is the signal for collectPolysInTile to test the polygons one by one.
    tile->boundsTree = header->boundsNodeCount ? reinterpret_cast<BoundsTreeNode*>(p) : nullptr;
    p += size_t(header->boundsNodeCount) * 16;
    tile->offMeshRecords = reinterpret_cast<TileOffMeshLink*>(p);

    // The free links are chained in array order, so any link state stored in the block is
    // discarded and the links are built anew below.
    tile->freeLinkHead = header->linkCapacity > 0 ? 0 : kNavNoLink;
    for (int32_t i = 0; i < header->linkCapacity; ++i)
        tile->linkArray[i].nextLink = (i + 1 < header->linkCapacity) ? uint32_t(i + 1) : kNavNoLink;
    tile->tileHeader = header;
    tile->data = data;
    tile->dataSize = size;
    tile->slotFlags = slotFlags;

    // This call must come first, since it resets the link head of all polygons, including the
    // off-mesh ones that the next call links.
    connectIntLinks(tile);
    connectIntOffMeshLinks(tile);

    dtMeshTile* others[32];
    // The new tile is already in its bucket, so it finds itself here and is skipped. The others
    // are tiles on other layers of the cell.
    int n = tilesInCell(header->tileX, header->tileY, others, 32);
    for (int i = 0; i < n; ++i)
    {
        if (others[i] == tile)
            continue;
        // Links run one way and live in the tile they start from, so each pair of tiles is
        // connected in both directions.
        connectExtLinks(tile, others[i], kNavAnySide);
        connectExtLinks(others[i], tile, kNavAnySide);
        connectExtOffMeshLinks(tile, others[i], kNavAnySide);
        connectExtOffMeshLinks(others[i], tile, kNavAnySide);
    }
    for (int side = 0; side < 8; ++side)
    {
        n = tilesBeside(header->tileX, header->tileY, side, others, 32);
        for (int i = 0; i < n; ++i)
        {
            if (others[i] == tile)
                continue;
            connectExtLinks(tile, others[i], side);
            // The neighbour sees the new tile on the opposite side: a tile on side 0 meets it
            // across its own side 4.
            connectExtLinks(others[i], tile, NavOppositeSide(side));
            connectExtOffMeshLinks(tile, others[i], side);
            connectExtOffMeshLinks(others[i], tile, NavOppositeSide(side));
        }
    }
    if (outRef)
        *outRef = tileRefOf(tile);

    // The slot may still hold a table from before, which is released before the new heads replace
    // it.
    VANTU_FREE(kMemNavigation, table.heads);
    table.heads = heads;
    resetRuntimeTable(table, header->polygonCount, true);
    ++m_TileCount;
    return kNavSuccess;
}

NavStatus dtNavMesh::eraseTile(NavPolyRef ref, uint8_t** outData, int32_t* outSize)
{
    if (!ref || !m_Tiles)
        return kInvalid;
    uint32_t generation, slot, poly;
    decodeRef(ref, generation, slot, poly);
    // The header test refuses an empty slot whose generation happens to match, which could
    // otherwise be erased twice and enter the free list twice.
    if (slot >= uint32_t(m_SlotCount) || m_Tiles[slot].generation != generation || !m_Tiles[slot].tileHeader)
        return kInvalid;
    dtMeshTile* tile = &m_Tiles[slot];
    const NavTileHeader* header = tile->tileHeader;

    dtMeshTile* others[32];
    // Run-time links of the neighbours that point this way go first, while the tile and its header
    // are still in place.
    for (int side = 0; side < 8; ++side)
    {
        const int n = tilesBeside(header->tileX, header->tileY, side, others, 32);
        for (int i = 0; i < n; ++i)
            removeRuntimeLinksTowards(others[i], NavOppositeSide(side));
    }
    TileRuntimeLinks& table = m_RuntimeLinks[slot];
    VANTU_FREE(kMemNavigation, table.heads);
    table.heads = nullptr;
    table.polygonCount = 0;
    table.activeHead = -1;

    const uint32_t bucket = lookupBucket(header->tileX, header->tileY);
    dtMeshTile* previous = nullptr;
    // The tile has to leave its bucket before its memory is cleared, because the clearing wipes
    // the nextSlot that carries the rest of the chain.
    for (dtMeshTile* t = m_Lookup[bucket]; t; previous = t, t = t->nextSlot)
        if (t == tile)
        {
            (previous ? previous->nextSlot : m_Lookup[bucket]) = tile->nextSlot;
            break;
        }

    int n = tilesInCell(header->tileX, header->tileY, others, 32);
    // The tile's own links disappear with its block, but links stored in other tiles would remain,
    // so they are removed from each tile in the cell and around it.
    for (int i = 0; i < n; ++i)
        if (others[i] != tile)
            unconnectLinks(others[i], tile);
    for (int side = 0; side < 8; ++side)
    {
        n = tilesBeside(header->tileX, header->tileY, side, others, 32);
        for (int i = 0; i < n; ++i)
            if (others[i] != tile)
                unconnectLinks(others[i], tile);
    }

    // An owned block is freed and the outputs report nothing; otherwise pointer and size go back
    // to the caller. The header lies inside the block and must not be read after this point.
    if (tile->slotFlags & kNavTileOwnsData)
    {
        VANTU_FREE(kMemNavigation, tile->data);
        if (outData)
            *outData = nullptr;
        if (outSize)
            *outSize = 0;
    }
    else
    {
        if (outData)
            *outData = tile->data;
        if (outSize)
            *outSize = tile->dataSize;
    }
    // The generation has to survive the clearing. With 14 bits, 16383 plus 1 masks to 0 and is
    // raised to 1, so 0 stays reserved and old references to the slot differ from the next tile's
    // until the count comes round again.
    const uint32_t keepGeneration = tile->generation;
    memset(tile, 0, sizeof(*tile));
    const uint32_t mask = (m_GenerationBits >= 32) ? 0xFFFFFFFFu : ((1u << m_GenerationBits) - 1);
    tile->generation = (keepGeneration + 1) & mask;
    if (tile->generation == 0)
        tile->generation = 1;
    tile->freeLinkHead = kNavNoLink;
    tile->nextSlot = m_NextFree;
    m_NextFree = tile;
    --m_TileCount;
    return kNavSuccess;
}

// Takes the head of the free list, or returns kNavNoLink when the tile has used up its link
// capacity. The link's nextLink still points into the free list until addLink sets it.
uint32_t dtNavMesh::allocLink(dtMeshTile* tile)
{
    const uint32_t link = tile->freeLinkHead;
    if (link != kNavNoLink)
        tile->freeLinkHead = tile->linkArray[link].nextLink;
    return link;
}

void dtNavMesh::addLink(dtMeshTile* tile, uint32_t polyIndex, NavPolyRef target, uint8_t edge, uint8_t side,
                        uint8_t portalMin, uint8_t portalMax)
{
    const uint32_t index = allocLink(tile);
    if (index == kNavNoLink)
        return; // no room: the link is not made
    PolyLink& link = tile->linkArray[index];
    NavPolygon& poly = tile->polygons[polyIndex];
    link.target = target;
    link.edgeIndex = edge;
    link.borderSide = side;
    link.portalMin = portalMin;
    link.portalMax = portalMax;
    // New links go to the front, so a polygon's list runs from the last link added to the first.
    link.nextLink = poly.linkHead;
    poly.linkHead = index;
}

void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const NavTileHeader* header = tile->tileHeader;
    const NavPolyRef base = polyRefBase(tile);
    for (int32_t i = 0; i < header->polygonCount; ++i)
        tile->polygons[i].linkHead = kNavNoLink;
    // Off-mesh polygons start at offMeshFirstPoly and have no shared edges, so just the ground
    // polygons are linked here, although the loop above resets all heads.
    for (int32_t i = 0; i < header->offMeshFirstPoly; ++i)
    {
        const NavPolygon& poly = tile->polygons[i];
        // The edges are taken from last to first because addLink pushes at the front; the finished
        // list then runs in ascending edge order.
        for (int j = poly.vertexCount - 1; j >= 0; --j)
        {
            const uint16_t code = poly.neighbours[j];
            // Neighbour codes are one-based, so 0 means a wall and 5 means polygon 4 of this tile.
            // Codes with the border bit lead to other tiles and are left to connectExtLinks.
            if (code == 0 || (code & kNavBorderEdge))
                continue;
            addLink(tile, uint32_t(i), base | uint32_t(code - 1), uint8_t(j), kNavInsideTile, 0, 0);
        }
    }
}

void dtNavMesh::connectIntOffMeshLinks(dtMeshTile* tile)
{
    const NavTileHeader* header = tile->tileHeader;
    const NavPolyRef base = polyRefBase(tile);
    for (int32_t i = 0; i < header->offMeshLinkCount; ++i)
    {
        const TileOffMeshLink& con = tile->offMeshRecords[i];
        NavPolygon& linkPoly = tile->polygons[con.polygonIndex];
        const float extents[3] = {con.radius, header->maxClimb, con.radius};
        for (int end = 0; end < 2; ++end)
        {
            // An end that lies towards another tile is connected by connectExtOffMeshLinks once
            // both tiles are present.
            if (end == 1 && con.endSide != kNavInsideTile)
                continue;
            const float* pos = end == 0 ? con.startPos : con.endPos;
            float nearest[3];
            const NavPolyRef ref = findNearestPolyInTile(tile, pos, extents, nearest);
            // The search area is a box, so a hit can be farther away than the radius. With radius
            // 1, a point off by 0.9 on both x and z has a squared distance of 1.62 and is refused.
            // The negated test also refuses NaN.
            if (!ref || !(NavVecDist2DSqr(nearest, pos) <= con.radius * con.radius))
                continue;
            // The link's vertex in the tile data is moved to the ground point found, and
            // offMeshEndPoints later returns this snapped position.
            NavVecCopy(&tile->vertices[linkPoly.vertexIndices[end] * 3], nearest);
            // The edge index records which end of the link this is, 0 for the start and 1 for the
            // end; offMeshEndPoints uses it to find the direction of travel.
            addLink(tile, con.polygonIndex, ref, uint8_t(end), kNavInsideTile, 0, 0);
            // The link from the ground onto the off-mesh polygon is what lets a path enter it. The
            // start always gets one, the end only when the link works both ways. An edge index of
            // 0xFF marks that no real edge is involved.
            if (end == 0 || (con.linkFlags & kNavOffMeshBidirectional))
                addLink(tile, polyIndexOfRef(ref), base | con.polygonIndex, 0xFF, kNavInsideTile, 0, 0);
        }
    }
}

// Finds the polygons of tile whose border edges on the given side meet the edge from va to vb.
// Each hit gives a reference and the overlap as a pair of world positions along the border,
// smaller first. Hits beyond max are dropped.
int dtNavMesh::findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side,
                                   NavPolyRef* refs, float* intervals, int max) const
{
    if (side & 1)
        return 0; // corner sides carry no shared edges
    float amin[2], amax[2];
    SlabEndPoints(va, vb, amin, amax, side);
    const float apos = SlabCoord(va, side);
    const uint16_t code = kNavBorderEdge | uint16_t(side);
    const NavPolyRef base = polyRefBase(tile);
    const NavTileHeader* header = tile->tileHeader;
    int n = 0;
    for (int32_t i = 0; i < header->offMeshFirstPoly; ++i)
    {
        const NavPolygon& poly = tile->polygons[i];
        for (int j = 0; j < poly.vertexCount; ++j)
        {
            if (poly.neighbours[j] != code)
                continue;
            const float* vc = &tile->vertices[poly.vertexIndices[j] * 3];
            const float* vd = &tile->vertices[poly.vertexIndices[(j + 1) % poly.vertexCount] * 3];
            const float bpos = SlabCoord(vc, side);
            // The two edges must lie on the same border plane to within 0.01 units, which allows
            // for rounding between tiles built separately.
            if (!(std::fabs(apos - bpos) <= 0.01f))
                continue;
            float bmin[2], bmax[2];
            SlabEndPoints(vc, vd, bmin, bmax, side);
            if (!OverlapSlabs(amin, amax, bmin, bmax, 0.01f, header->maxClimb))
                continue;
            if (n < max)
            {
                intervals[n * 2] = std::max(amin[0], bmin[0]);
                intervals[n * 2 + 1] = std::min(amax[0], bmax[0]);
                refs[n] = base | uint32_t(i);
                ++n;
            }
            // One matching edge is enough, so a polygon is reported at most once for each query
            // edge.
            break;
        }
    }
    return n;
}

void dtNavMesh::connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    const NavTileHeader* header = tile->tileHeader;
    for (int32_t i = 0; i < header->offMeshFirstPoly; ++i)
    {
        const NavPolygon& poly = tile->polygons[i];
        for (int j = 0; j < poly.vertexCount; ++j)
        {
            const uint16_t code = poly.neighbours[j];
            if (!(code & kNavBorderEdge))
                continue;
            // The low byte of a border code is the side the edge faces. With kNavAnySide every
            // border edge is tried, as is needed between layers of one cell.
            const int dir = code & 0xFF;
            if (side != kNavAnySide && dir != side)
                continue;
            const float* va = &tile->vertices[poly.vertexIndices[j] * 3];
            const float* vb = &tile->vertices[poly.vertexIndices[(j + 1) % poly.vertexCount] * 3];
            NavPolyRef refs[4];
            float intervals[8];
            const int n = findConnectingPolys(va, vb, target, NavOppositeSide(dir), refs, intervals, 4);
            for (int k = 0; k < n; ++k)
            {
                uint8_t portalMin = 0, portalMax = 255;
                if (dir == 0 || dir == 4 || dir == 2 || dir == 6)
                {
                    const int along = (dir == 0 || dir == 4) ? 2 : 0;
                    // The overlap becomes fractions of this edge, measured from va. An edge that
                    // runs downwards gives them in reverse, hence the swap: from 10 to 0 with an
                    // overlap of 2.5 to 5, t0 is 0.75 and t1 is 0.5, stored as 127 and 191.
                    float t0 = (intervals[k * 2] - va[along]) / (vb[along] - va[along]);
                    float t1 = (intervals[k * 2 + 1] - va[along]) / (vb[along] - va[along]);
                    if (t0 > t1)
                        std::swap(t0, t1);
                    portalMin = PortalByte(t0);
                    portalMax = PortalByte(t1);
                }
                addLink(tile, uint32_t(i), refs[k], uint8_t(j), uint8_t(dir), portalMin, portalMax);
            }
        }
    }
}

void dtNavMesh::connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    // The off-mesh links of `target` whose end lies towards `tile`, snapped onto `tile`.
    const uint8_t wanted = side == kNavAnySide ? kNavInsideTile : uint8_t(NavOppositeSide(side));
    const uint8_t linkSide = side == kNavAnySide ? kNavInsideTile : uint8_t(NavOppositeSide(side));
    const uint8_t backSide = side == kNavAnySide ? kNavInsideTile : uint8_t(side);
    const NavTileHeader* targetHeader = target->tileHeader;
    const NavPolyRef targetBase = polyRefBase(target);
    for (int32_t i = 0; i < targetHeader->offMeshLinkCount; ++i)
    {
        const TileOffMeshLink& con = target->offMeshRecords[i];
        if (con.endSide != wanted)
            continue;
        const float extents[3] = {con.radius, targetHeader->maxClimb, con.radius};
        float nearest[3];
        const NavPolyRef ref = findNearestPolyInTile(tile, con.endPos, extents, nearest);
        if (!ref || !(NavVecDist2DSqr(nearest, con.endPos) <= con.radius * con.radius))
            continue;
        NavPolygon& linkPoly = target->polygons[con.polygonIndex];
        // Vertex 1 is the link's end. The polygon and its forward link belong to target, so the
        // vertex is moved and the link stored there, while the way back is stored in tile.
        NavVecCopy(&target->vertices[linkPoly.vertexIndices[1] * 3], nearest);
        addLink(target, con.polygonIndex, ref, 1, linkSide, 0, 0);
        if (con.linkFlags & kNavOffMeshBidirectional)
            addLink(tile, polyIndexOfRef(ref), targetBase | con.polygonIndex, 0xFF, backSide, 0, 0);
    }
}

void dtNavMesh::unconnectLinks(dtMeshTile* tile, dtMeshTile* target)
{
    // Every link of `tile` into `target`'s slot: border and layer links as well as off-mesh
    // links snapped across, so that none is left naming a polygon that is gone.
    const uint32_t targetSlot = uint32_t(slotIndexOf(target));
    for (int32_t i = 0; i < tile->tileHeader->polygonCount; ++i)
    {
        NavPolygon& poly = tile->polygons[i];
        uint32_t previous = kNavNoLink;
        uint32_t j = poly.linkHead;
        while (j != kNavNoLink)
        {
            PolyLink& link = tile->linkArray[j];
            // The successor is read first, because returning the link to the free list overwrites
            // its nextLink.
            const uint32_t next = link.nextLink;
            if (slotIndexOfRef(link.target) == targetSlot && link.target != 0)
            {
                if (previous == kNavNoLink)
                    poly.linkHead = next;
                else
                    tile->linkArray[previous].nextLink = next;
                link.nextLink = tile->freeLinkHead;
                tile->freeLinkHead = j;
            }
            else
                previous = j;
            // After a removal, previous stays where it was, so several neighbouring links can be
            // taken out in a row.
            j = next;
        }
    }
}

// Reports the polygons whose bounds overlap the box, in batches of up to 32, so the callback can
// run several times for one tile, or not at all. The test uses bounds alone, so a callback that
// needs exact distance has to measure it.
void dtNavMesh::collectPolysInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                   dtQueryCallback& callback) const
{
    const NavTileHeader* header = tile->tileHeader;
    float qmin[3], qmax[3];
    NavVecSub(qmin, center, extents);
    NavVecAdd(qmax, center, extents);
    NavPolyRef refs[32];
    NavPolygon* polys[32];
    int n = 0;
    const NavPolyRef base = polyRefBase(tile);
    auto report = [&](int32_t index)
    {
        if (n == 32)
        {
            callback.process(tile, refs, polys, n);
            n = 0;
        }
        refs[n] = base | uint32_t(index);
        polys[n] = &tile->polygons[index];
        ++n;
    };
    if (tile->boundsTree)
    {
        const float* tbmin = header->boundsMin;
        const float* tbmax = header->boundsMax;
        const float qfac = header->quantFactor;
        uint16_t bmin[3], bmax[3];
        for (int a = 0; a < 3; ++a)
        {
            // The box is clamped to the tile's bounds before quantising. A box entirely outside
            // collapses onto the nearest face and can still report polygons that touch it.
            const float lo = std::clamp(qmin[a], tbmin[a], tbmax[a]) - tbmin[a];
            const float hi = std::clamp(qmax[a], tbmin[a], tbmax[a]) - tbmin[a];
            // Rounding only widens the box: the minimum goes down to an even number and the
            // maximum up to an odd one. A scaled value of 7.6 gives 6 as a minimum and, through
            // 8.6 and 8, 9 as a maximum.
            bmin[a] = uint16_t(QuantToU16(qfac * lo) & 0xFFFE);
            bmax[a] = uint16_t(QuantToU16(qfac * hi + 1) | 1);
        }
        int32_t i = 0;
        while (i < header->boundsNodeCount)
        {
            const BoundsTreeNode& node = tile->boundsTree[i];
            const bool overlap = OverlapQuantBounds(bmin, bmax, node.quantMin, node.quantMax);
            // A leaf stores its polygon index, while an inner node stores its subtree's size as a
            // negative number. Without overlap the walk jumps past the subtree: node 3 with item
            // -5 continues at node 8. Otherwise it moves to the next node, so no stack is needed.
            const bool leaf = node.item >= 0;
            if (leaf && overlap)
                report(node.item);
            if (overlap || leaf)
                ++i;
            else
                i += -node.item;
        }
    }
    else
    {
        // Without a tree, the bounds of each ground polygon are built from its vertices and
        // compared in world units; off-mesh polygons are not reported on this path.
        for (int32_t i = 0; i < header->offMeshFirstPoly; ++i)
        {
            const NavPolygon& poly = tile->polygons[i];
            float bmin[3], bmax[3];
            NavVecCopy(bmin, &tile->vertices[poly.vertexIndices[0] * 3]);
            NavVecCopy(bmax, bmin);
            for (int j = 1; j < poly.vertexCount; ++j)
            {
                const float* v = &tile->vertices[poly.vertexIndices[j] * 3];
                for (int a = 0; a < 3; ++a)
                {
                    bmin[a] = std::min(bmin[a], v[a]);
                    bmax[a] = std::max(bmax[a], v[a]);
                }
            }
            if (OverlapBounds(qmin, qmax, bmin, bmax))
                report(i);
        }
    }
    if (n > 0)
        callback.process(tile, refs, polys, n);
}

// Writes the smallest and largest x and then y of the cells under the box, limited to the cells
// where tiles are loaded. It returns false when there is nothing to visit: no tiles, a non-finite
// input or a box beside the loaded area.
bool dtNavMesh::cellRange(const float* center, const float* extents, int32_t range[4]) const
{
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(center[a]) || !std::isfinite(extents[a]))
            return false;
    if (m_TileCount <= 0 || !m_Tiles)
        return false;
    int32_t loaded[4] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (int32_t i = 0; i < m_SlotCount; ++i)
        if (const NavTileHeader* h = m_Tiles[i].tileHeader)
        {
            loaded[0] = std::min(loaded[0], h->tileX);
            loaded[1] = std::max(loaded[1], h->tileX);
            loaded[2] = std::min(loaded[2], h->tileY);
            loaded[3] = std::max(loaded[3], h->tileY);
        }
    // Worked out in double and clamped before the cast, because a distant position could give a
    // cell that doesn't fit in 32 bits. With tiles 10 wide and the origin at 0, a centre of 12 and
    // an extent of 5 cover 7 to 17, which is cells 0 and 1.
    const double x0 = std::floor((double(center[0]) - extents[0] - m_Origin[0]) / m_TileWidth);
    const double x1 = std::floor((double(center[0]) + extents[0] - m_Origin[0]) / m_TileWidth);
    const double z0 = std::floor((double(center[2]) - extents[2] - m_Origin[2]) / m_TileDepth);
    const double z1 = std::floor((double(center[2]) + extents[2] - m_Origin[2]) / m_TileDepth);
    auto clampCell = [](double v, int32_t lo, int32_t hi)
    { return v < double(lo) ? lo : (v > double(hi) ? hi : int32_t(v)); };
    // This must be tested before clamping, which would otherwise pull a box from outside onto the
    // outermost cells.
    if (x1 < double(loaded[0]) || x0 > double(loaded[1]) || z1 < double(loaded[2]) || z0 > double(loaded[3]))
        return false;
    range[0] = clampCell(x0, loaded[0], loaded[1]);
    range[1] = clampCell(x1, loaded[0], loaded[1]);
    range[2] = clampCell(z0, loaded[2], loaded[3]);
    range[3] = clampCell(z1, loaded[2], loaded[3]);
    return range[0] <= range[1] && range[2] <= range[3];
}

NavStatus dtNavMesh::collectPolys(const float* center, const float* extents, dtQueryCallback& callback) const
{
    int32_t range[4];
    // A box that covers no loaded cell is a success without callbacks, not an error.
    if (!cellRange(center, extents, range))
        return kNavSuccess;
    const int64_t cells = (int64_t(range[1]) - range[0] + 1) * (int64_t(range[3]) - range[2] + 1);
    dtMeshTile* tiles[32];
    // Walking the cells costs one lookup each, so it is used while their number stays in
    // proportion to the slots: 100 slots allow up to 464 cells.
    if (cells <= int64_t(m_SlotCount) * 4 + 64)
    {
        // The counters are 64 bits wide, so a range that ends at the largest 32-bit cell still
        // terminates.
        for (int64_t z = range[2]; z <= range[3]; ++z)
            for (int64_t x = range[0]; x <= range[1]; ++x)
            {
                const int n = tilesInCell(int32_t(x), int32_t(z), tiles, 32);
                for (int i = 0; i < n; ++i)
                    collectPolysInTile(tiles[i], center, extents, callback);
            }
        return kNavSuccess;
    }
    // Sparse tiles over a wide range: visit the loaded tiles of the range in row and column
    // order instead of every empty cell between them.
    int64_t lastKey = INT64_MIN;
    // Each pass scans the slots for the smallest key above the last one. This gives sorted order
    // without storage, and tiles on different layers of a cell share one key, so the cell is
    // visited once.
    for (;;)
    {
        int64_t bestKey = INT64_MAX;
        for (int32_t i = 0; i < m_SlotCount; ++i)
            if (const NavTileHeader* h = m_Tiles[i].tileHeader)
            {
                if (h->tileX < range[0] || h->tileX > range[1] || h->tileY < range[2] || h->tileY > range[3])
                    continue;
                // The row fills the upper half and the column, shifted to be non-negative, the
                // lower half. Column -1 becomes 2147483647 and column 0 becomes 2147483648, so
                // negative columns sort first.
                const int64_t key = (int64_t(h->tileY) << 32) + (int64_t(h->tileX) - INT32_MIN);
                if (key > lastKey && key < bestKey)
                    bestKey = key;
            }
        if (bestKey == INT64_MAX)
            break;
        const int32_t y = int32_t(bestKey >> 32);
        const int32_t x = int32_t((bestKey & 0xFFFFFFFFll) + INT32_MIN);
        const int n = tilesInCell(x, y, tiles, 32);
        for (int i = 0; i < n; ++i)
            collectPolysInTile(tiles[i], center, extents, callback);
        lastKey = bestKey;
    }
    return kNavSuccess;
}

NavPolyRef dtNavMesh::findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                            float* outNearest) const
{
    NearestQuery query(*this, center);
    collectPolysInTile(tile, center, extents, query);
    // When nothing is found the point is all zeros, which could be a real position, so callers
    // must check the returned reference first.
    if (outNearest)
        NavVecCopy(outNearest, query.m_Point);
    return query.m_Ref;
}

void dtNavMesh::nearestPointOnTilePoly(const dtMeshTile* tile, uint32_t polyIndex, const float* pos,
                                       float* out) const
{
    const NavPolygon& poly = tile->polygons[polyIndex];
    // The output stays at FLT_MAX when no triangle is considered, and NearestQuery then passes the
    // polygon over.
    NavVecSet(out, FLT_MAX, FLT_MAX, FLT_MAX);
    float best = FLT_MAX;
    auto consider = [&](const float* a, const float* b, const float* c)
    {
        float point[3];
        closestPointOnTriangle(point, pos, a, b, c);
        const float d = NavVecDistSqr(pos, point);
        if (d < best)
        {
            best = d;
            NavVecCopy(out, point);
        }
    };
    // Height-mesh tiles skip the detail triangles and split the polygon into a fan around vertex
    // 0, so 5 corners give 3 triangles.
    if (tile->tileHeader->tileFlags & kNavTileHeightMesh)
    {
        const float* v0 = &tile->vertices[poly.vertexIndices[0] * 3];
        for (int i = 1; i + 1 < poly.vertexCount; ++i)
            consider(v0, &tile->vertices[poly.vertexIndices[i] * 3],
                     &tile->vertices[poly.vertexIndices[i + 1] * 3]);
        return;
    }
    // Ground polygons have the sub-mesh of the same index. Off-mesh polygons have none, and the
    // return keeps their index from being used in that array.
    if (polyIndex >= uint32_t(tile->tileHeader->offMeshFirstPoly))
        return;
    const DetailSubMesh& sub = tile->subMeshes[polyIndex];
    for (uint32_t t = 0; t < sub.triangleCount; ++t)
    {
        const DetailTriangle& tri = tile->detailTriangles[sub.triangleBase + t];
        consider(detailVertex(tile, poly, sub, tri.vertices[0]),
                 detailVertex(tile, poly, sub, tri.vertices[1]),
                 detailVertex(tile, poly, sub, tri.vertices[2]));
    }
}

// Gives the link's two ends in the order of travel, judged by the polygon the path comes from.
// Indices at or above polygonCount are run-time links with their own records; the rest are links
// stored in the tile.
NavStatus dtNavMesh::offMeshEndPoints(NavPolyRef prevRef, NavPolyRef linkRef, float* outStart,
                                      float* outEnd) const
{
    const dtMeshTile* tile = slotOfRef(linkRef);
    if (!tile || !tile->tileHeader)
        return kNavFailure;
    if (polyIndexOfRef(linkRef) >= uint32_t(tile->tileHeader->polygonCount))
    {
        const RuntimeOffMeshLink* record = findRuntimeOffMeshLink(linkRef);
        if (!record)
            return kNavFailure;
        for (uint32_t l = runtimeFirstLink(tile, linkRef); l != kNavNoLink; l = runtimeNextLink(tile, l))
        {
            const PolyLink& link = runtimeLinkAt(tile, l);
            if (link.target != prevRef)
                continue;
            // Edge index 0 means that prevRef touches the link's start, so the order stands; 1
            // means that it touches the end, so the two are exchanged. A prevRef that isn't linked
            // at all is a failure.
            if (link.edgeIndex == 0)
            {
                NavVecCopy(outStart, record->snappedStart);
                NavVecCopy(outEnd, record->snappedEnd);
                return kNavSuccess;
            }
            if (link.edgeIndex == 1)
            {
                NavVecCopy(outStart, record->snappedEnd);
                NavVecCopy(outEnd, record->snappedStart);
                return kNavSuccess;
            }
            return kNavFailure;
        }
        return kNavFailure;
    }
    const NavPolygon& poly = tile->polygons[polyIndexOfRef(linkRef)];
    if (poly.GetType() != kNavPolyOffMesh)
        return kNavFailure;
    int first = 0, second = 1;
    for (uint32_t l = poly.linkHead; l != kNavNoLink; l = tile->linkArray[l].nextLink)
        if (tile->linkArray[l].edgeIndex == 0)
        {
            // The start's link decides: if it leads to a polygon other than prevRef, the path is
            // taken to come from the end. Unlike the run-time case, prevRef isn't checked against
            // the end, and without a start link the stored order is kept.
            if (tile->linkArray[l].target != prevRef)
                std::swap(first, second);
            break;
        }
    NavVecCopy(outStart, &tile->vertices[poly.vertexIndices[first] * 3]);
    NavVecCopy(outEnd, &tile->vertices[poly.vertexIndices[second] * 3]);
    return kNavSuccess;
}

void dtNavMesh::advanceChangeStamp()
{
    // The stamp wraps from its largest value to 1, so an advance does not produce 0.
    m_ChangeStamp = m_ChangeStamp == 0xFFFFFFFFu ? 1 : m_ChangeStamp + 1;
}
