// The run-time layer of off-mesh links of dtNavMesh and the settings of off-mesh links.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/NavGeometry.h"
#include "Runtime/Navigation/NavMeshTiles.h"

namespace
{
// Chains items from..to-1 into a free list that ends in -1; an empty range touches nothing, so a
// null pool of capacity 0 is accepted.
template <class Item, class Next> void ChainFree(Item* items, int32_t from, int32_t to, Next next)
{
    for (int32_t i = from; i < to; ++i)
        next(items[i]) = (i + 1 < to) ? i + 1 : -1;
}

// Grows a pool whose free list is empty: to 4 items, then to twice its size.
template <class Pool, class Next> bool GrowPool(Pool& pool, Next next)
{
    const int64_t grown = pool.capacity == 0 ? 4 : int64_t(pool.capacity) * 2;
    // Capacities run 4, 8, 16 and so on; 2^29 items is the largest step that passes, since 2^30 is
    // one above the bound.
    if (grown > 0x3FFFFFFF)
        return false;
    using Item = std::remove_pointer_t<decltype(pool.items)>;
    Item* items = static_cast<Item*>(VANTU_REALLOC(kMemNavigation, pool.items, sizeof(Item) * size_t(grown)));
    if (!items)
        return false;
    pool.items = items;
    // Only the new items are chained: growing from 4 to 8 links 4, 5, 6, 7 and puts freeHead at 4.
    // An old free list would be lost here, hence the need for an empty one. Growing may also move
    // the items, so references into the pool must not be held across it.
    ChainFree(items, pool.capacity, int32_t(grown), next);
    pool.freeHead = pool.capacity;
    pool.capacity = int32_t(grown);
    return true;
}

// Free lists end in -1 while nextLink is unsigned, so this views the same field as signed. The
// walk in releaseRuntimeRecordLinks stops on a negative value and therefore needs kNavNoLink to
// read as negative through this view.
int32_t& LinkNext(PolyLink& link)
{
    return reinterpret_cast<int32_t&>(link.nextLink);
}

int32_t& RecordNext(RuntimeOffMeshLink& record)
{
    return record.nextRecord;
}
} // namespace

// Empties the table but keeps the memory of both pools: every item rejoins its free list, so later
// additions reuse it before growing. If heads is set, it must have room for polygonCount entries.
void dtNavMesh::resetRuntimeTable(TileRuntimeLinks& table, int32_t polygonCount, bool newHeads)
{
    table.polygonCount = polygonCount;
    if (table.heads)
        for (int32_t i = 0; i < polygonCount; ++i)
            table.heads[i] = kNavNoLink;
    ChainFree(table.linkPool.items, 0, table.linkPool.capacity, LinkNext);
    table.linkPool.freeHead = table.linkPool.capacity > 0 ? 0 : -1;
    ChainFree(table.recordPool.items, 0, table.recordPool.capacity, RecordNext);
    table.recordPool.freeHead = table.recordPool.capacity > 0 ? 0 : -1;
    table.activeHead = -1;
}

// All slots are emptied in one pass because a two-way link across a border has an entry in the end
// tile's table that names a record in the start tile's table.
void dtNavMesh::resetRuntimeLinkTables()
{
    for (int32_t i = 0; i < m_SlotCount; ++i)
        resetRuntimeTable(m_RuntimeLinks[i], m_RuntimeLinks[i].polygonCount, false);
}

// Takes a link off the free list, growing the pool if needed, or returns -1. The link's nextLink
// still holds the free-list successor, so the caller must set it.
int32_t dtNavMesh::takeRuntimeLink(TileRuntimeLinks& table)
{
    if (table.linkPool.freeHead < 0 && !GrowPool(table.linkPool, LinkNext))
        return -1;
    const int32_t index = table.linkPool.freeHead;
    table.linkPool.freeHead = LinkNext(table.linkPool.items[index]);
    return index;
}

// Only looks at the first free record and leaves it on the free list. addRuntimeOffMeshLink
// unlinks it once nothing can fail any more, so its earlier returns have no record to give back.
int32_t dtNavMesh::takeRuntimeRecord(TileRuntimeLinks& table)
{
    if (table.recordPool.freeHead < 0 && !GrowPool(table.recordPool, RecordNext))
        return -1;
    return table.recordPool.freeHead;
}

// Unlinks the entries of this tile's polygon lists that carry the given border side and returns
// them to the pool. The lists that records keep to their own two polygons are not walked.
void dtNavMesh::removeRuntimeLinksTowards(dtMeshTile* tile, int side)
{
    TileRuntimeLinks& table = m_RuntimeLinks[slotIndexOf(tile)];
    if (!table.heads)
        return;
    for (int32_t p = 0; p < table.polygonCount; ++p)
    {
        uint32_t previous = kNavNoLink;
        uint32_t l = table.heads[p];
        while (l != kNavNoLink)
        {
            PolyLink& link = table.linkPool.items[l];
            // Read before the link is freed, since freeing reuses the same field for the free
            // list.
            const uint32_t next = link.nextLink;
            if (link.borderSide == uint8_t(side))
            {
                (previous == kNavNoLink ? table.heads[p] : table.linkPool.items[previous].nextLink) = next;
                LinkNext(link) = table.linkPool.freeHead;
                table.linkPool.freeHead = int32_t(l);
            }
            else
                previous = l;
            l = next;
        }
    }
}

// Snaps both ends to polygons, reserves a record and its links, and only then writes any of them,
// returning 0 on failure. The start must lie in a tile of layer 0, and the end in that same tile
// or in a layer 0 tile directly beside it. The record is stored in the start tile's slot, even
// when the end is in another tile.
NavPolyRef dtNavMesh::addRuntimeOffMeshLink(const float* start, const float* end, uint32_t userValue,
                                            bool bidirectional, uint8_t area)
{
    if (m_TileCount <= 0 || !m_Tiles)
        return 0;
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(start[a]) || !std::isfinite(end[a]))
            return 0;
    const double cx = std::floor((double(start[0]) - m_Origin[0]) / m_TileWidth);
    const double cz = std::floor((double(start[2]) - m_Origin[2]) / m_TileDepth);
    // Checked before the casts, because converting a double outside the int32_t range is
    // undefined. The negated form also turns away a NaN, which a 0 / 0 division would give.
    if (!(cx >= INT32_MIN && cx <= INT32_MAX && cz >= INT32_MIN && cz <= INT32_MAX))
        return 0;
    dtMeshTile* startTile = tileInCell(int32_t(cx), int32_t(cz), 0);
    if (!startTile)
        return 0;
    const NavTileHeader* header = startTile->tileHeader;
    const uint8_t side = sideOfBounds(end, header->boundsMin, header->boundsMax);
    dtMeshTile* endTile = startTile;
    if (side != kNavInsideTile)
    {
        dtMeshTile* beside[32];
        const int n = tilesBeside(header->tileX, header->tileY, side, beside, 32);
        endTile = nullptr;
        for (int i = 0; i < n && !endTile; ++i)
            if (beside[i]->tileHeader->layer == 0)
                endTile = beside[i];
        if (!endTile)
            return 0;
    }
    const float radius = header->agentRadius, climb = header->maxClimb;
    const float extents[3] = {radius, climb, radius};
    float snappedStart[3], snappedEnd[3];
    const NavPolyRef startPoly = findNearestPolyInTile(startTile, start, extents, snappedStart);
    const NavPolyRef endPoly = findNearestPolyInTile(endTile, end, extents, snappedEnd);
    if (!startPoly || !endPoly)
        return 0;
    // The search box is wider than the agent's circle at its corners. With radius 0.5, a snapped
    // point 0.4 away on both x and z is inside the box, but 0.32 exceeds 0.25 and the link is
    // refused. The negated comparisons reject NaN as well.
    if (!(NavVecDist2DSqr(snappedStart, start) <= radius * radius) ||
        !(std::fabs(snappedStart[1] - start[1]) <= climb) ||
        !(NavVecDist2DSqr(snappedEnd, end) <= radius * radius) ||
        !(std::fabs(snappedEnd[1] - end[1]) <= climb))
        return 0;

    const int32_t slot = slotIndexOf(startTile);
    TileRuntimeLinks& table = m_RuntimeLinks[slot];
    TileRuntimeLinks& endTable = m_RuntimeLinks[slotIndexOf(endTile)];
    const int32_t recordIndex = takeRuntimeRecord(table);
    if (recordIndex < 0)
        return 0;
    // The reference holds polygon count + record index in the polygon bits: beyond them it
    // would name a polygon of another slot.
    if (int64_t(table.polygonCount) + recordIndex >= (int64_t(1) << m_PolyIndexBits))
        return 0;
    // Room for the links first, so that a pool that cannot grow leaves everything as it was.
    int32_t links[4];
    // Links 0 and 1 belong to the record, 2 goes into the start polygon's list, and 3 into the end
    // polygon's list. Without link 3 the end polygon has no way into the record, which makes the
    // link one-way.
    const int needed = bidirectional ? 4 : 3;
    int taken = 0;
    for (; taken < needed; ++taken)
    {
        // Link 3 must come from the end tile's pool, since a list can only chain indices of its
        // own slot's pool. When both ends share a tile, the two references name the same table.
        TileRuntimeLinks& from = (taken == 3) ? endTable : table;
        links[taken] = takeRuntimeLink(from);
        if (links[taken] < 0)
            break;
    }
    if (taken < needed)
    {
        for (int i = 0; i < taken; ++i)
        {
            TileRuntimeLinks& from = (i == 3) ? endTable : table;
            LinkNext(from.linkPool.items[links[i]]) = from.linkPool.freeHead;
            from.linkPool.freeHead = links[i];
        }
        return 0;
    }
    // Both pools have finished growing by now, so references to their items stay valid for the
    // rest of the method.
    RuntimeOffMeshLink& record = table.recordPool.items[recordIndex];
    table.recordPool.freeHead = record.nextRecord;
    record.nextRecord = table.activeHead;
    table.activeHead = recordIndex;
    NavVecCopy(record.startPos, start);
    NavVecCopy(record.endPos, end);
    record.radius = radius;
    // A negative cost means no override, the same value setOffMeshCostOverride stores for a cost
    // it does not accept.
    record.costOverride = -1.0f;
    record.linkFlags = bidirectional ? kNavOffMeshBidirectional : 0;
    record.endSide = side;
    record.userValue = userValue;
    record.linkHead = -1;
    NavVecCopy(record.snappedStart, snappedStart);
    NavVecCopy(record.snappedEnd, snappedEnd);
    // The flags get the single bit of the area: area 5 gives 32. From 32 up the shift would be
    // undefined, so the flags are 0.
    record.polyFlags = area < 32 ? (1u << area) : 0;
    record.area = area;

    // Records are numbered after the tile's own polygons: with 100 polygons, record 3 gets polygon
    // index 103. findRuntimeOffMeshLink subtracts the count again, so polygonCount must not change
    // while such references are in use.
    const NavPolyRef ref = tileRefOf(startTile) | uint32_t(table.polygonCount + recordIndex);
    auto fill = [](PolyLink& link, NavPolyRef target, uint8_t edge, uint8_t borderSide)
    {
        link.target = target;
        link.edgeIndex = edge;
        link.borderSide = borderSide;
        link.portalMin = 0;
        link.portalMax = 0;
    };
    // The record's own links: to its start polygon (edge 0) and its end polygon (edge 1).
    PolyLink& toStart = table.linkPool.items[links[0]];
    fill(toStart, startPoly, 0, kNavInsideTile);
    PolyLink& toEnd = table.linkPool.items[links[1]];
    fill(toEnd, endPoly, 1, kNavInsideTile);
    toEnd.nextLink = kNavNoLink;
    toStart.nextLink = uint32_t(links[1]);
    record.linkHead = links[0];
    // The start polygon's run-time list leads into the record.
    PolyLink& fromStart = table.linkPool.items[links[2]];
    fill(fromStart, ref, 0, kNavInsideTile);
    const uint32_t startIndex = polyIndexOfRef(startPoly);
    fromStart.nextLink = table.heads[startIndex];
    table.heads[startIndex] = uint32_t(links[2]);
    if (bidirectional)
    {
        PolyLink& fromEnd = endTable.linkPool.items[links[3]];
        // The side is stored as seen from the end tile, so that removeRuntimeLinksTowards on that
        // tile can find this entry by the border it crosses.
        fill(fromEnd, ref, 1, side == kNavInsideTile ? kNavInsideTile : uint8_t(NavOppositeSide(side)));
        const uint32_t endIndex = polyIndexOfRef(endPoly);
        fromEnd.nextLink = endTable.heads[endIndex];
        endTable.heads[endIndex] = uint32_t(links[3]);
    }
    advanceChangeStamp();
    return ref;
}

// Follows the record's own links to the polygons it joins, removes their entries that lead to ref,
// then frees the own links. The record itself stays on the active list; the caller moves it.
void dtNavMesh::releaseRuntimeRecordLinks(int32_t slot, RuntimeOffMeshLink& record, NavPolyRef ref)
{
    TileRuntimeLinks& table = m_RuntimeLinks[slot];
    int32_t l = record.linkHead;
    while (l >= 0)
    {
        PolyLink& link = table.linkPool.items[l];
        const int32_t next = LinkNext(link);
        // The target polygon's run-time list, in the target's own slot, loses its links to ref.
        const dtMeshTile* targetTile = slotOfRef(link.target);
        // A target whose tile has gone has no list left to clean, but the record's own link is
        // still freed below.
        if (targetTile && targetTile->tileHeader)
        {
            TileRuntimeLinks& targetTable = m_RuntimeLinks[slotIndexOf(targetTile)];
            const uint32_t p = polyIndexOfRef(link.target);
            if (targetTable.heads && p < uint32_t(targetTable.polygonCount))
            {
                uint32_t previous = kNavNoLink;
                uint32_t t = targetTable.heads[p];
                while (t != kNavNoLink)
                {
                    PolyLink& candidate = targetTable.linkPool.items[t];
                    const uint32_t after = candidate.nextLink;
                    // The scan goes on after a match, because a two-way link with both ends on one
                    // polygon has two entries in that list. The first own link then removes both,
                    // and the second finds none.
                    if (candidate.target == ref)
                    {
                        (previous == kNavNoLink ? targetTable.heads[p]
                                                : targetTable.linkPool.items[previous].nextLink) = after;
                        LinkNext(candidate) = targetTable.linkPool.freeHead;
                        targetTable.linkPool.freeHead = int32_t(t);
                    }
                    else
                        previous = t;
                    t = after;
                }
            }
        }
        // Freed only after its target has been used. The free head is read afresh here because the
        // loop above may have pushed entries onto this same pool.
        LinkNext(link) = table.linkPool.freeHead;
        table.linkPool.freeHead = l;
        l = next;
    }
    record.linkHead = -1;
}

void dtNavMesh::removeRuntimeOffMeshLink(NavPolyRef ref)
{
    const dtMeshTile* tile = slotOfRef(ref);
    if (!tile)
        return;
    const int32_t slot = slotIndexOf(tile);
    TileRuntimeLinks& table = m_RuntimeLinks[slot];
    // Negative for one of the tile's own polygons, which the test below then ignores; the 64-bit
    // type keeps the subtraction from wrapping.
    const int64_t index = int64_t(polyIndexOfRef(ref)) - table.polygonCount;
    if (tile->tileHeader && index >= 0 && index < table.recordPool.capacity)
    {
        // Only a record on the active list is taken off it: a second removal changes nothing.
        int32_t previous = -1;
        for (int32_t r = table.activeHead; r >= 0; previous = r, r = table.recordPool.items[r].nextRecord)
        {
            if (r != int32_t(index))
                continue;
            RuntimeOffMeshLink& record = table.recordPool.items[r];
            releaseRuntimeRecordLinks(slot, record, ref);
            (previous < 0 ? table.activeHead : table.recordPool.items[previous].nextRecord) =
                record.nextRecord;
            // The active list has taken over nextRecord by now, so the field can be reused for the
            // free list.
            record.nextRecord = table.recordPool.freeHead;
            table.recordPool.freeHead = r;
            break;
        }
    }
    advanceChangeStamp();
}

// Splits the reference into slot and record index, and returns null for one of the tile's own
// polygons. Neither the generation nor the active list is consulted, so callers that may hold an
// old reference test slotOfRef first. The pointer lasts only until the slot's record pool grows.
const RuntimeOffMeshLink* dtNavMesh::findRuntimeOffMeshLink(NavPolyRef ref) const
{
    if (!m_Tiles)
        return nullptr;
    const uint32_t slot = slotIndexOfRef(ref);
    if (slot >= uint32_t(m_SlotCount) || !m_Tiles[slot].tileHeader)
        return nullptr;
    const TileRuntimeLinks& table = m_RuntimeLinks[slot];
    const uint32_t poly = polyIndexOfRef(ref);
    if (poly < uint32_t(table.polygonCount))
        return nullptr;
    const uint32_t index = poly - uint32_t(table.polygonCount);
    if (index >= uint32_t(table.recordPool.capacity))
        return nullptr;
    return &table.recordPool.items[index];
}

// Serves both directions of a search: a polygon yields the links into records, a record yields the
// links out to its polygons. The tile must be the one ref names, since the returned index counts
// in that slot's pool.
uint32_t dtNavMesh::runtimeFirstLink(const dtMeshTile* tile, NavPolyRef ref) const
{
    const TileRuntimeLinks& table = m_RuntimeLinks[slotIndexOf(tile)];
    const uint32_t poly = polyIndexOfRef(ref);
    if (poly < uint32_t(table.polygonCount))
        return table.heads ? table.heads[poly] : kNavNoLink;
    const RuntimeOffMeshLink* record = findRuntimeOffMeshLink(ref);
    return (record && record->linkHead >= 0) ? uint32_t(record->linkHead) : kNavNoLink;
}

uint32_t dtNavMesh::runtimeNextLink(const dtMeshTile* tile, uint32_t link) const
{
    return m_RuntimeLinks[slotIndexOf(tile)].linkPool.items[link].nextLink;
}

// Answers false only when toRef is a run-time record and fromRef is not, and no link joins them,
// as from the end polygon of a one-way link. For all other pairs of references the question does
// not apply and the answer is true.
bool dtNavMesh::hasRuntimeLinkFrom(NavPolyRef fromRef, NavPolyRef toRef) const
{
    if (!findRuntimeOffMeshLink(toRef) || findRuntimeOffMeshLink(fromRef))
        return true;
    const dtMeshTile* tile = slotOfRef(fromRef);
    if (!tile || !tile->tileHeader)
        return false;
    for (uint32_t l = runtimeFirstLink(tile, fromRef); l != kNavNoLink; l = runtimeNextLink(tile, l))
        if (runtimeLinkAt(tile, l).target == toRef)
            return true;
    return false;
}

// Off-mesh polygons and their records run in the same order from offMeshFirstPoly. With a first
// polygon of 200 and 3 links, polygon 201 gives record 1, while 203 gives index 3 and null.
const TileOffMeshLink* dtNavMesh::storedOffMeshLink(NavPolyRef ref) const
{
    const dtMeshTile* tile;
    const NavPolygon* poly;
    if (NavStatusFailed(resolveRef(ref, tile, poly)) || poly->GetType() != kNavPolyOffMesh)
        return nullptr;
    const int64_t index = int64_t(polyIndexOfRef(ref)) - tile->tileHeader->offMeshFirstPoly;
    if (index < 0 || index >= tile->tileHeader->offMeshLinkCount)
        return nullptr;
    return &tile->offMeshRecords[index];
}

// Writes into the record in the tile's data, so the value lasts no longer than that data. The
// change stamp is left alone.
NavStatus dtNavMesh::setOffMeshUserValue(NavPolyRef ref, uint32_t value)
{
    TileOffMeshLink* link = const_cast<TileOffMeshLink*>(storedOffMeshLink(ref));
    if (!link)
        return kNavFailure;
    link->userValue = value;
    return kNavSuccess;
}

NavStatus dtNavMesh::getOffMeshUserValue(NavPolyRef ref, uint32_t& out) const
{
    // The reference's generation is checked before the run-time lookup, which tests none: a
    // reference kept across an erase and reload of its tile would otherwise read the record
    // that another link has taken since (a wrong result).
    if (slotOfRef(ref))
        if (const RuntimeOffMeshLink* record = findRuntimeOffMeshLink(ref))
        {
            out = record->userValue;
            return kNavSuccess;
        }
    if (const TileOffMeshLink* link = storedOffMeshLink(ref))
    {
        out = link->userValue;
        return kNavSuccess;
    }
    return kNavFailure;
}

// Switching off clears the polygon's flags; switching on rebuilds them from its area rather than
// restoring earlier ones, so other flag bits are lost. Area 3 comes back as 8.
NavStatus dtNavMesh::setOffMeshActivated(NavPolyRef ref, bool on)
{
    if (!storedOffMeshLink(ref))
        return kNavFailure;
    const dtMeshTile* tile;
    const NavPolygon* poly;
    // The status can be ignored because storedOffMeshLink has just resolved the same reference, so
    // both pointers are set.
    resolveRef(ref, tile, poly);
    NavPolygon* polygon = const_cast<NavPolygon*>(poly);
    const uint8_t area = polygon->GetArea();
    polygon->polyFlags = on ? (area < 32 ? (1u << area) : 0) : 0;
    advanceChangeStamp();
    return kNavSuccess;
}

// Accepts run-time and stored links alike, trying the run-time record first. A cost of 0 counts as
// a real override, not as none.
NavStatus dtNavMesh::setOffMeshCostOverride(NavPolyRef ref, float cost)
{
    float* target = nullptr;
    // Generation checked before the run-time lookup, which tests none: a reference kept across
    // an erase and reload of its tile would otherwise overwrite the cost of the link that has
    // taken its record since (a wrong result).
    if (slotOfRef(ref))
        if (const RuntimeOffMeshLink* record = findRuntimeOffMeshLink(ref))
            target = const_cast<float*>(&record->costOverride);
    if (!target)
        if (const TileOffMeshLink* link = storedOffMeshLink(ref))
            target = const_cast<float*>(&link->costOverride);
    if (!target)
        return kNavFailure;
    // A cost that is negative or not a number is no override; a larger one than the bound
    // (infinity too) is held there, so that the cost of a crossing, this cost per unit times its
    // length, stays finite for any length a float position can span (2^24 units).
    constexpr float kMaxCostOverride = 1e30f;
    *target = cost >= 0.0f ? std::min(cost, kMaxCostOverride) : -1.0f;
    advanceChangeStamp();
    return kNavSuccess;
}

// The inverse of polyRefOfStaticOffMesh, with -1 for anything but a stored off-mesh link. The slot
// lookup needs no null test after that check.
int32_t dtNavMesh::staticOffMeshIndexOf(NavPolyRef ref) const
{
    if (!storedOffMeshLink(ref))
        return -1;
    const dtMeshTile* tile = slotOfRef(ref);
    return int32_t(polyIndexOfRef(ref)) - tile->tileHeader->offMeshFirstPoly;
}

// Builds the reference with the slot's current generation, so it names the tile loaded now. The
// slot range is tested before m_Tiles is indexed, and 0 stands for no reference.
NavPolyRef dtNavMesh::polyRefOfStaticOffMesh(int32_t slot, int32_t index) const
{
    if (slot < 0 || slot >= m_SlotCount || !m_Tiles[slot].tileHeader || index < 0 ||
        index >= m_Tiles[slot].tileHeader->offMeshLinkCount)
        return 0;
    return encodeRef(m_Tiles[slot].generation, uint32_t(slot),
                     uint32_t(index + m_Tiles[slot].tileHeader->offMeshFirstPoly));
}
