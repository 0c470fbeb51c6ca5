/*
 * Answers point queries on a nav mesh and runs an A* path search that can be spread over several
 * calls. A search goes through beginPathSearch, which seeds the start node, continuePathSearch,
 * repeated while it reports progress, and one of the two finish methods, which writes the path.
 * These share the node pool, the open heap and m_SearchStatus, so a query object holds one search
 * at a time. A reference may name a stored polygon or a run-time off-mesh link, which has no
 * polygon; resolveAny accepts both, while methods that call resolveRef directly must treat the
 * second kind separately.
 */
#include "Runtime/Navigation/NavMeshQuery.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/NavGeometry.h"

namespace
{
constexpr NavStatus kInvalid = kNavFailure | kNavInvalidParam;
// Holds the estimate a little under the straight distance, 9.99 for 10 units. Area costs below 1
// can still make the real cost smaller than the estimate, and the path found need not be the
// cheapest then.
constexpr float kHeuristicScale = 0.999f;

// The buffer must hold three floats for each of the polygon's vertices; nothing here checks its
// size.
void PolygonVertices(const dtMeshTile* tile, const NavPolygon* poly, float* verts)
{
    for (int i = 0; i < poly->vertexCount; ++i)
        NavVecCopy(&verts[i * 3], &tile->vertices[poly->vertexIndices[i] * 3]);
}

// The ground polygon case of the closest point: the point itself when it lies inside in x-z,
// else the nearest point of the nearest edge; then its height on the polygon, or on the first
// fan triangle holding it on a height-mesh tile.
void ClosestPointOnGround(const dtNavMeshQuery& query, NavPolyRef ref, const dtMeshTile* tile,
                          const NavPolygon* poly, const float* pos, float* out)
{
    // Inside the polygon this returns the position with its own height, which the steps below
    // replace. If none of them finds a height, the one set here stays.
    query.closestPointOnPolyBoundary(ref, pos, out);
    float h;
    if (NavStatusSucceeded(query.polygonHeight(ref, out, &h)))
    {
        out[1] = h;
        return;
    }
    // Without a height query polygonHeight fails on these tiles, so the polygon's own corners
    // serve. Five vertices give the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    if (tile->tileHeader->tileFlags & kNavTileHeightMesh)
    {
        const float* v0 = &tile->vertices[poly->vertexIndices[0] * 3];
        for (int i = 2; i < poly->vertexCount; ++i)
            if (heightOnTriangle(out, v0, &tile->vertices[poly->vertexIndices[i - 1] * 3],
                                 &tile->vertices[poly->vertexIndices[i] * 3], h))
            {
                out[1] = h;
                return;
            }
    }
}

// Keeps the best candidate over all the batches it is handed. It holds references to the query and
// filter and a pointer to the centre, so these must outlive it. A reference of 0 at the end means
// no polygon passed the filter.
class NearestQuery : public dtQueryCallback
{
  public:
    NearestQuery(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center)
        : m_Query(query), m_Filter(filter), m_Center(center)
    {
    }
    void process(const dtMeshTile* tile, const NavPolyRef* refs, NavPolygon* const* polygons,
                 int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            if ((polygons[i]->polyFlags & m_Filter.includeMask) == 0)
                continue;
            float point[3];
            ClosestPointOnGround(m_Query, refs[i], tile, polygons[i], m_Center, point);
            const float d = NavVecDistSqr(m_Center, point);
            // The distance counts height, so with the centre at height 0 a floor at 0.5 (0.25)
            // beats one at 3 (9) directly above. On a tie the first polygon seen stays.
            if (d < m_Distance)
            {
                m_Distance = d;
                m_Ref = refs[i];
                NavVecCopy(m_Point, point);
            }
        }
    }

    const dtNavMeshQuery& m_Query;
    const dtQueryFilter& m_Filter;
    NavPolyRef m_Ref = 0;
    float m_Distance = FLT_MAX;
    const float* m_Center;
    float m_Point[3] = {0, 0, 0};
};
} // namespace

dtNavMeshQuery* createNavMeshQuery(const dtNavMesh* mesh, int32_t maxNodes)
{
    // Node indices are 16 bits wide with 0xFFFF as "no node": a larger pool would hand out
    // indices that wrap onto other nodes.
    if (maxNodes > kNavMaxNodes)
        return nullptr;
    void* memory = VANTU_MALLOC(kMemNavigation, sizeof(dtNavMeshQuery));
    if (!memory)
        return nullptr;
    // Built in memory from the engine's allocator, so it must go through destroyNavMeshQuery and
    // not through delete.
    dtNavMeshQuery* query = new (memory) dtNavMeshQuery();
    if (!query->init(mesh, maxNodes))
    {
        // init may have stopped half way, so the destructor must cope with pools that were never
        // set up.
        destroyNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

void destroyNavMeshQuery(dtNavMeshQuery* query)
{
    if (!query)
        return;
    query->~dtNavMeshQuery();
    VANTU_FREE(kMemNavigation, query);
}

// With maxNodes of 0 or less only the small pool is made: point queries work, but beginPathSearch
// refuses to start.
bool dtNavMeshQuery::init(const dtNavMesh* mesh, int32_t maxNodes)
{
    m_NavMesh = mesh;
    if (!m_TinyNodePool.init(64, 32))
        return false;
    if (maxNodes > 0)
    {
        // The smallest power of two not below maxNodes / 4, taken without rounding the quarter.
        uint32_t hash = 1;
        // For 1000 nodes the loop stops at 256, as 256 * 4 is 1024. For 5 nodes it stops at 2,
        // where a quarter rounded down would have given 1.
        while (hash * 4 < uint32_t(maxNodes))
            hash <<= 1;
        if (!m_NodePool.init(maxNodes, int32_t(hash)) || !m_OpenHeap.init(maxNodes))
            return false;
        // Set only once both the pool and the heap exist, since beginPathSearch takes it as proof
        // of both.
        m_HasMainPool = true;
    }
    return true;
}

// On success a null polygon means a run-time link, and callers tell the two kinds apart by that
// alone. The polygon is cleared again after a failed resolve so that nothing left in it can
// mislead them.
bool dtNavMeshQuery::resolveAny(NavPolyRef ref, const dtMeshTile*& tile, const NavPolygon*& poly) const
{
    poly = nullptr;
    if (NavStatusSucceeded(m_NavMesh->resolveRef(ref, tile, poly)))
        return true;
    poly = nullptr;
    tile = m_NavMesh->slotOfRef(ref);
    return tile && tile->tileHeader && m_NavMesh->findRuntimeOffMeshLink(ref);
}

// A stored polygon is tested by its flags, a run-time link by the bit of its area: area 3 needs
// mask bit 8. A link whose linkHead is -1 is refused whatever its area.
bool dtNavMeshQuery::passesFilter(NavPolyRef ref, const dtQueryFilter& filter) const
{
    const dtMeshTile* tile;
    const NavPolygon* poly;
    if (NavStatusSucceeded(m_NavMesh->resolveRef(ref, tile, poly)))
        return (filter.includeMask & poly->polyFlags) != 0;
    if (!m_NavMesh->slotOfRef(ref))
        return false;
    const RuntimeOffMeshLink* record = m_NavMesh->findRuntimeOffMeshLink(ref);
    // An area above 31 has no bit in the mask (and a shift that far is undefined): it passes
    // no filter, as its flags are 0.
    return record && record->area < 32 && (filter.includeMask & (1u << record->area)) != 0 &&
           record->linkHead != -1;
}

// An override replaces the area's cost and does not multiply it; exactly -1 means there is none.
// FLT_MAX is the answer for a reference that resolves to nothing.
float dtNavMeshQuery::costPerUnit(const dtQueryFilter& filter, NavPolyRef ref) const
{
    const dtMeshTile* tile;
    const NavPolygon* poly;
    if (NavStatusSucceeded(m_NavMesh->resolveRef(ref, tile, poly)))
    {
        if (poly->GetType() == kNavPolyOffMesh)
            if (const TileOffMeshLink* link = m_NavMesh->storedOffMeshLink(ref))
                if (link->costOverride != -1.0f)
                    return link->costOverride;
        // A stored area has 6 bits but only 0..31 name a cost, and loaded tiles are not held to
        // that range: the mask keeps an area of 32..63 from damaged content from reading past
        // the 32 costs (such a polygon costs what the area of its low 5 bits costs).
        return filter.areaCost[poly->GetArea() & 31];
    }
    if (!m_NavMesh->slotOfRef(ref))
        return FLT_MAX;
    if (const RuntimeOffMeshLink* record = m_NavMesh->findRuntimeOffMeshLink(ref))
    {
        if (record->costOverride != -1.0f)
            return record->costOverride;
        // A run-time link's area is an 8-bit value from its creator; one above 31 names no cost
        // (and never passes a filter), so it costs as much as a reference that resolves to
        // nothing rather than reading past the 32 costs.
        return record->area < 32 ? filter.areaCost[record->area] : FLT_MAX;
    }
    return FLT_MAX;
}

// Succeeds even when nothing was found; the reference is then 0 and the point (0, 0, 0). Callers
// must test the reference, not the status.
NavStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents,
                                          const dtQueryFilter& filter, NavPolyRef* outRef,
                                          float* outPoint) const
{
    NearestQuery query(*this, filter, center);
    m_NavMesh->collectPolys(center, extents, query);
    if (outRef)
        *outRef = query.m_Ref;
    if (outPoint)
        NavVecCopy(outPoint, query.m_Point);
    return kNavSuccess;
}

NavStatus dtNavMeshQuery::closestPointOnPolyBoundary(NavPolyRef ref, const float* pos, float* out) const
{
    const dtMeshTile* tile;
    const NavPolygon* poly;
    if (NavStatusFailed(m_NavMesh->resolveRef(ref, tile, poly)))
        return kInvalid;
    float verts[kNavMaxPolyVertices * 3], edgeDist[kNavMaxPolyVertices], edgeT[kNavMaxPolyVertices];
    const int n = poly->vertexCount;
    PolygonVertices(tile, poly, verts);
    // Also fills the distance to each edge and the place along it, which the search for the
    // nearest edge needs after a false result.
    if (pointInPolygonWithEdgeDistances2D(pos, verts, n, edgeDist, edgeT))
    {
        NavVecCopy(out, pos);
        return kNavSuccess;
    }
    int nearest = 0;
    for (int i = 1; i < n; ++i)
        if (edgeDist[i] < edgeDist[nearest])
            nearest = i;
    // The remainder joins the last vertex back to the first. For the x-z square (0, 0), (4, 0),
    // (4, 4), (0, 4) and the point (6, 1), edge 1 is nearest with a parameter of 0.25, giving (4,
    // 1).
    NavVecLerp(out, &verts[nearest * 3], &verts[((nearest + 1) % n) * 3], edgeT[nearest]);
    return kNavSuccess;
}

// Fails for a run-time link, which resolveRef does not resolve; heuristicTo relies on that failure
// to go on to the link's record.
NavStatus dtNavMeshQuery::closestPointOnPolygon(NavPolyRef ref, const float* pos, float* out) const
{
    const dtMeshTile* tile;
    const NavPolygon* poly;
    if (NavStatusFailed(m_NavMesh->resolveRef(ref, tile, poly)))
        return kInvalid;
    if (poly->GetType() == kNavPolyOffMesh)
    {
        const float* v0 = &tile->vertices[poly->vertexIndices[0] * 3];
        const float* v1 = &tile->vertices[poly->vertexIndices[1] * 3];
        // An off-mesh connection offers only its two ends, never a point between them. At equal
        // distance the second end is taken.
        NavVecCopy(out, NavVecDistSqr(pos, v0) < NavVecDistSqr(pos, v1) ? v0 : v1);
        return kNavSuccess;
    }
    ClosestPointOnGround(*this, ref, tile, poly, pos, out);
    return kNavSuccess;
}

// The height comes from one of three sources: the ends of an off-mesh connection, the height query
// if one is set, or the detail triangles. The output may be null when only the status matters, and
// it is written on success alone.
NavStatus dtNavMeshQuery::polygonHeight(NavPolyRef ref, const float* pos, float* outHeight) const
{
    const dtMeshTile* tile;
    const NavPolygon* poly;
    if (NavStatusFailed(m_NavMesh->resolveRef(ref, tile, poly)))
        return kInvalid;
    if (poly->GetType() == kNavPolyOffMesh)
    {
        const float* a = &tile->vertices[poly->vertexIndices[0] * 3];
        const float* b = &tile->vertices[poly->vertexIndices[1] * 3];
        const float d0 = NavVecDist(pos, a), d1 = NavVecDist(pos, b);
        // Weighted by the distances to the ends: heights 0 and 10 with the point 1 from the first
        // and 3 from the second give 2.5.
        if (outHeight)
            // Both ends at the point: its height is the first end's (no 0 / 0).
            *outHeight = (d0 + d1) > 0.0f ? a[1] + (b[1] - a[1]) * d0 / (d0 + d1) : a[1];
        return kNavSuccess;
    }
    float height;
    if (heightQuery)
    {
        // This answer is final: when it fails, the detail triangles are not tried.
        const NavStatus status = heightQuery->getHeight(tile, poly, pos, &height);
        if (NavStatusSucceeded(status) && outHeight)
            *outHeight = height;
        return status;
    }
    if (tile->tileHeader->tileFlags & kNavTileHeightMesh)
        return kNavFailure;
    // The polygon and its detail sub-mesh share an index, so the pointer must lie inside this
    // tile's polygon array.
    const uint32_t index = uint32_t(poly - tile->polygons);
    const DetailSubMesh& sub = tile->subMeshes[index];
    if (sub.triangleCount == 0)
        return kInvalid;
    for (uint32_t t = 0; t < sub.triangleCount; ++t)
    {
        const DetailTriangle& tri = tile->detailTriangles[sub.triangleBase + t];
        // The first triangle that holds the point wins. A point outside every triangle ends in
        // failure, so callers bring it onto the polygon first, as ClosestPointOnGround does.
        if (heightOnTriangle(pos, dtNavMesh::detailVertex(tile, *poly, sub, tri.vertices[0]),
                             dtNavMesh::detailVertex(tile, *poly, sub, tri.vertices[1]),
                             dtNavMesh::detailVertex(tile, *poly, sub, tri.vertices[2]), height))
        {
            if (outHeight)
                *outHeight = height;
            return kNavSuccess;
        }
    }
    return kInvalid;
}

// Finds the segment through which one passes between two linked neighbours. At an off-mesh
// connection both output points are the same, a portal of zero length. The types are written
// before the link is looked up, so they can be set even when the call fails.
NavStatus dtNavMeshQuery::portalPoints(NavPolyRef from, NavPolyRef to, float* outLeft, float* outRight,
                                       uint8_t* outFromType, uint8_t* outToType) const
{
    const dtMeshTile *fromTile, *toTile;
    const NavPolygon *fromPoly, *toPoly;
    if (!resolveAny(from, fromTile, fromPoly) || !resolveAny(to, toTile, toPoly))
        return kInvalid;
    if (outFromType)
        *outFromType = fromPoly ? fromPoly->GetType() : kNavPolyOffMesh;
    if (outToType)
        *outToType = toPoly ? toPoly->GetType() : kNavPolyOffMesh;
    if (fromPoly && toPoly)
    {
        const PolyLink* link = nullptr;
        for (uint32_t l = fromPoly->linkHead; l != kNavNoLink; l = fromTile->linkArray[l].nextLink)
            if (fromTile->linkArray[l].target == to)
            {
                link = &fromTile->linkArray[l];
                break;
            }
        if (!link)
            return kInvalid;
        if (fromPoly->GetType() == kNavPolyOffMesh)
        {
            const float* v = &fromTile->vertices[fromPoly->vertexIndices[link->edgeIndex & 1] * 3];
            NavVecCopy(outLeft, v);
            NavVecCopy(outRight, v);
            return kNavSuccess;
        }
        if (toPoly->GetType() == kNavPolyOffMesh)
        {
            // The end used is recorded on the connection's own link back to the ground polygon, so
            // that list is searched too. Without a link back there is no portal.
            for (uint32_t l = toPoly->linkHead; l != kNavNoLink; l = toTile->linkArray[l].nextLink)
                if (toTile->linkArray[l].target == from)
                {
                    const float* v =
                        &toTile->vertices[toPoly->vertexIndices[toTile->linkArray[l].edgeIndex & 1] * 3];
                    NavVecCopy(outLeft, v);
                    NavVecCopy(outRight, v);
                    return kNavSuccess;
                }
            return kInvalid;
        }
        const int e = link->edgeIndex % fromPoly->vertexCount;
        const float* a = &fromTile->vertices[fromPoly->vertexIndices[e] * 3];
        const float* b = &fromTile->vertices[fromPoly->vertexIndices[(e + 1) % fromPoly->vertexCount] * 3];
        // The two bytes mark the open part of a border edge in steps of 1/255. On an edge 10 units
        // long, 64 and 128 give points about 2.51 and 5.02 from its first vertex.
        if (link->borderSide == kNavInsideTile || (link->portalMin == 0 && link->portalMax == 255))
        {
            NavVecCopy(outLeft, a);
            NavVecCopy(outRight, b);
        }
        else
        {
            NavVecLerp(outLeft, a, b, std::fmax(link->portalMin * (1.0f / 255.0f), 0.0f));
            NavVecLerp(outRight, a, b, std::fmin(link->portalMax * (1.0f / 255.0f), 1.0f));
        }
        return kNavSuccess;
    }
    // One side is a run-time off-mesh link.
    const PolyLink* link = nullptr;
    // The run-time links are walked from the "from" side, whether that is the ground polygon or
    // the off-mesh link itself.
    for (uint32_t l = m_NavMesh->runtimeFirstLink(fromTile, from); l != kNavNoLink;
         l = m_NavMesh->runtimeNextLink(fromTile, l))
        if (m_NavMesh->runtimeLinkAt(fromTile, l).target == to)
        {
            link = &m_NavMesh->runtimeLinkAt(fromTile, l);
            break;
        }
    if (!link)
        return kNavFailure;
    // A polygon on the "from" side means that "to" must be the run-time link.
    const RuntimeOffMeshLink* record =
        fromPoly ? m_NavMesh->findRuntimeOffMeshLink(to) : m_NavMesh->findRuntimeOffMeshLink(from);
    if (!record)
        return kNavFailure;
    const float* v = link->edgeIndex == 0 ? record->startPos : record->endPos;
    NavVecCopy(outLeft, v);
    NavVecCopy(outRight, v);
    return kNavSuccess;
}

// A status of 0 stands for "no search", which both finish methods refuse. The node pool and heap
// are left alone here; beginPathSearch empties them.
void dtNavMeshQuery::clearSearch()
{
    m_SearchStatus = 0;
    m_NearestEndNode = nullptr;
    m_NearestEndHeuristic = 0;
    m_StartRef = m_EndRef = 0;
    NavVecSet(m_StartPos, 0, 0, 0);
    NavVecSet(m_EndPos, 0, 0, 0);
}

float dtNavMeshQuery::heuristicTo(NavPolyRef ref, const float* endPos) const
{
    float point[3];
    // The distance is to the closest point of the polygon, not its centre, so a large polygon does
    // not look farther than it is.
    if (NavStatusSucceeded(closestPointOnPolygon(ref, endPos, point)))
        return NavVecDist(endPos, point) * kHeuristicScale;
    if (!m_NavMesh->slotOfRef(ref))
        return 0.0f;
    // A run-time link counts by its nearer end. When nothing resolves the estimate is 0, which
    // gives the search no guidance.
    if (const RuntimeOffMeshLink* record = m_NavMesh->findRuntimeOffMeshLink(ref))
        return std::fmin(NavVecDist(endPos, record->startPos), NavVecDist(endPos, record->endPos));
    return 0.0f;
}

// The start must be a stored polygon, while the end only has to be live. Every call drops the
// previous search, even one that is then rejected.
NavStatus dtNavMeshQuery::beginPathSearch(NavPolyRef startRef, NavPolyRef endRef, const float* startPos,
                                          const float* endPos, const dtQueryFilter& filter)
{
    clearSearch();
    m_StartRef = startRef;
    m_EndRef = endRef;
    NavVecCopy(m_StartPos, startPos);
    NavVecCopy(m_EndPos, endPos);
    // Copied, so the caller's filter need not live until the later calls.
    m_Filter = filter;
    // Stands until all checks have passed, so after a rejected start the continue and finish calls
    // fail too.
    m_SearchStatus = kNavFailure;
    const dtMeshTile* tile;
    const NavPolygon* poly;
    if (!m_HasMainPool || !startRef || !endRef || !m_NavMesh->refIsLive(endRef) ||
        NavStatusFailed(m_NavMesh->resolveRef(startRef, tile, poly)))
        return kInvalid;
    if ((poly->polyFlags & filter.includeMask) == 0)
        return kNavFailure;
    // No node is needed here; the finish methods recognise equal references and write the start
    // themselves.
    if (startRef == endRef)
    {
        m_SearchStatus = kNavSuccess;
        return kNavSuccess;
    }
    // Pool and heap are emptied together, because the heap holds pointers to the pool's nodes.
    m_NodePool.clear();
    m_OpenHeap.clear();
    const float h = heuristicTo(startRef, endPos);
    SearchNode* start = m_NodePool.obtainNode(startRef);
    NavVecCopy(start->pos, startPos);
    start->cost = 0;
    start->total = h;
    start->parentAndState = kNavNodeOpen;
    m_OpenHeap.push(start);
    m_NearestEndNode = start;
    m_NearestEndHeuristic = h;
    m_SearchStatus = kNavInProgress;
    return m_SearchStatus;
}

// Expands at most maxIterations nodes and keeps its state in the members, so the next call goes on
// from there. outDone receives the number of nodes taken from the heap.
NavStatus dtNavMeshQuery::continuePathSearch(int32_t maxIterations, int32_t* outDone)
{
    int32_t iterations = 0;
    if (outDone)
        *outDone = 0;
    if (!NavStatusInProgress(m_SearchStatus))
        return m_SearchStatus;
    // Tiles may have changed since the last call, so both ends are checked again.
    if (!m_NavMesh->refIsLive(m_StartRef) || !m_NavMesh->refIsLive(m_EndRef))
    {
        m_SearchStatus = kNavFailure;
        return m_SearchStatus;
    }
    const NavStatus details = m_SearchStatus & kNavDetailMask;
    while (iterations < maxIterations && !m_OpenHeap.empty())
    {
        SearchNode* best = m_OpenHeap.pop();
        best->parentAndState = (best->parentAndState & ~kNavNodeOpen) | kNavNodeClosed;
        ++iterations;
        const NavPolyRef bestRef = best->ref;
        // The end counts as reached when it leaves the heap, not when it is first seen: until then
        // a cheaper way to it may still turn up.
        if (bestRef == m_EndRef)
        {
            m_NearestEndNode = best;
            m_SearchStatus = kNavSuccess | (m_SearchStatus & kNavDetailMask);
            if (outDone)
                *outDone = iterations;
            return m_SearchStatus;
        }
        const dtMeshTile* bestTile;
        const NavPolygon* bestPoly;
        if (!resolveAny(bestRef, bestTile, bestPoly))
        {
            m_SearchStatus = kNavFailure;
            if (outDone)
                *outDone = iterations;
            return m_SearchStatus;
        }
        NavPolyRef parentRef = 0;
        if (const SearchNode* parent = m_NodePool.nodeOfIndex(best->parent()))
        {
            parentRef = parent->ref;
            const dtMeshTile* parentTile;
            const NavPolygon* parentPoly;
            if (!resolveAny(parentRef, parentTile, parentPoly))
            {
                m_SearchStatus = kNavFailure;
                if (outDone)
                    *outDone = iterations;
                return m_SearchStatus;
            }
        }
        auto expand = [&](NavPolyRef neighbour)
        {
            // The parent is skipped because going straight back cannot shorten the path.
            if (neighbour == 0 || neighbour == parentRef || !passesFilter(neighbour, m_Filter))
                return;
            SearchNode* node = m_NodePool.obtainNode(neighbour);
            // With the pool full this neighbour is dropped but the search goes on. The detail bit
            // is carried into the final status to tell that the result may have suffered.
            if (!node)
            {
                m_SearchStatus |= kNavOutOfNodes;
                return;
            }
            // A node's position is fixed at its first visit; a cheaper way found later changes its
            // cost and parent but not the place.
            if (!node->isOpen() && !node->isClosed())
            {
                float left[3], right[3];
                if (NavStatusFailed(portalPoints(bestRef, neighbour, left, right, nullptr, nullptr)))
                    return;
                float edge[3];
                NavVecSub(edge, right, left);
                const float lengthSqr = NavVecDot(edge, edge);
                // Off-mesh portals have zero length and would cause a division by zero, so
                // segments of about 0.01 or less use their left point.
                if (lengthSqr > 1e-4f)
                {
                    float toParent[3];
                    NavVecSub(toParent, best->pos, left);
                    float t = NavVecDot(toParent, edge) / lengthSqr;
                    // The nearest point of the portal is held away from its corners. For a portal
                    // from x = 0 to x = 4 and a node at x = 10, the parameter 2.5 becomes 0.95 and
                    // the crossing lies at x = 3.8.
                    t = t < 0.05f ? 0.05f : (t > 0.95f ? 0.95f : t);
                    if (!(t >= 0.05f))
                        t = 0.05f; // NaN
                    NavVecMad(node->pos, left, edge, t);
                }
                else
                    NavVecCopy(node->pos, left);
            }
            // The way to the crossing runs through the current polygon and is paid at its rate:
            // cost 5, distance 3 and rate 2 give 11.
            float cost = best->cost + NavVecDist(node->pos, best->pos) * costPerUnit(m_Filter, bestRef);
            float heuristic;
            if (neighbour == m_EndRef)
            {
                // The last leg inside the end polygon is added here, so its total is the whole
                // path's cost with nothing left to estimate.
                cost += NavVecDist(m_EndPos, node->pos) * costPerUnit(m_Filter, neighbour);
                heuristic = 0;
            }
            else
                heuristic = heuristicTo(neighbour, m_EndPos);
            // Remembers the node that came closest to the end, which finishPathSearch uses when
            // the end was not reached.
            if (heuristic < m_NearestEndHeuristic)
            {
                m_NearestEndHeuristic = heuristic;
                m_NearestEndNode = node;
            }
            const float total = cost + heuristic;
            // Only a strictly smaller total may replace a known one. A closed node that passes is
            // opened again below.
            if ((node->isOpen() || node->isClosed()) && total >= node->total)
                return;
            const bool wasOpen = node->isOpen();
            node->setParent(m_NodePool.indexOfNode(best));
            node->parentAndState &= ~kNavNodeClosed;
            node->ref = neighbour;
            node->cost = cost;
            node->total = total;
            // An open node is already in the heap, so it is moved to fit its new total; pushing it
            // would enter it twice.
            if (wasOpen)
                m_OpenHeap.reposition(node);
            else
            {
                node->parentAndState |= kNavNodeOpen;
                m_OpenHeap.push(node);
            }
        };
        // Both kinds of links are followed from a ground polygon. A run-time link has no polygon,
        // so this list is its only one.
        for (uint32_t l = m_NavMesh->runtimeFirstLink(bestTile, bestRef); l != kNavNoLink;
             l = m_NavMesh->runtimeNextLink(bestTile, l))
            expand(m_NavMesh->runtimeLinkAt(bestTile, l).target);
        if (bestPoly)
            for (uint32_t l = bestPoly->linkHead; l != kNavNoLink; l = bestTile->linkArray[l].nextLink)
                expand(bestTile->linkArray[l].target);
    }
    // Nothing is left to expand, so the end cannot be reached in this search. It still counts as
    // success: finishPathSearch returns the way to the nearest node and marks it as partial.
    if (m_OpenHeap.empty())
        m_SearchStatus = kNavSuccess | (m_SearchStatus & kNavDetailMask);
    (void)details;
    if (outDone)
        *outDone = iterations;
    return m_SearchStatus;
}

namespace
{
// Reverses the parent chain ending at `last` and writes it from its start: room is tested
// before every write.
NavStatus WriteChain(SearchNodePool& pool, SearchNode* last, NavPolyRef* outPath, int32_t& count,
                     int32_t maxPath)
{
    SearchNode* previous = nullptr;
    SearchNode* node = last;
    while (node)
    {
        // Read before the parent is overwritten, or the rest of the chain would be lost. The
        // reversal happens in the nodes themselves, so the parents no longer lead back to the
        // start afterwards.
        SearchNode* next = pool.nodeOfIndex(node->parent());
        node->setParent(pool.indexOfNode(previous));
        previous = node;
        node = next;
    }
    NavStatus details = 0;
    count = 0;
    for (node = previous; node; node = pool.nodeOfIndex(node->parent()))
    {
        if (count >= maxPath)
        {
            details |= kNavBufferTooSmall;
            break;
        }
        outPath[count++] = node->ref;
        if (count >= maxPath)
        {
            details |= kNavBufferTooSmall;
            break;
        }
    }
    return details;
}
} // namespace

// May be called while the search is still in progress, and then gives the way to the nearest node
// so far. It ends the search, so a second call fails until a new one begins.
NavStatus dtNavMeshQuery::finishPathSearch(NavPolyRef* outPath, int32_t* outCount, int32_t maxPath)
{
    int32_t count = 0;
    *outCount = 0;
    if (NavStatusFailed(m_SearchStatus) || m_SearchStatus == 0)
    {
        clearSearch();
        return kNavFailure;
    }
    NavStatus details = m_SearchStatus & kNavDetailMask;
    if (m_StartRef == m_EndRef)
    {
        // The path is the start alone. With no room for it the output is cut, and the bit says
        // so: plain success with nothing written would pass for a complete, empty path.
        if (maxPath > 0)
            outPath[count++] = m_StartRef;
        else
            details |= kNavBufferTooSmall;
    }
    else
    {
        if (!m_NearestEndNode)
        {
            clearSearch();
            return kNavFailure;
        }
        // Tells the caller that the path stops short of the end that was asked for.
        if (m_NearestEndNode->ref != m_EndRef)
            details |= kNavPartialResult;
        details |= WriteChain(m_NodePool, m_NearestEndNode, outPath, count, maxPath);
    }
    clearSearch();
    *outCount = count;
    return kNavSuccess | details;
}

// Ends the search along a path the caller already has, writing the way from the start to the
// farthest polygon of that path with a node in the pool, not to the node nearest the end.
NavStatus dtNavMeshQuery::finishPartialPathSearch(const NavPolyRef* existing, int32_t existingCount,
                                                  NavPolyRef* outPath, int32_t* outCount, int32_t maxPath)
{
    int32_t count = 0;
    *outCount = 0;
    if (existingCount <= 0)
        return kNavFailure;
    if (NavStatusFailed(m_SearchStatus) || m_SearchStatus == 0)
    {
        clearSearch();
        return kNavFailure;
    }
    NavStatus details = m_SearchStatus & kNavDetailMask;
    if (m_StartRef == m_EndRef)
    {
        // As in finishPathSearch: the start alone, cut (with the bit) only when nothing fits.
        if (maxPath > 0)
            outPath[count++] = m_StartRef;
        else
            details |= kNavBufferTooSmall;
    }
    else
    {
        SearchNode* last = nullptr;
        // Runs from the back, so the first hit is the farthest one. With an existing path A, B, C,
        // D and nodes only for A and B, the result leads to B.
        for (int32_t i = existingCount - 1; i >= 0 && !last; --i)
            last = m_NodePool.lookupNode(existing[i]);
        if (!last)
            return kNavFailure;
        details |= WriteChain(m_NodePool, last, outPath, count, maxPath);
    }
    clearSearch();
    *outCount = count;
    return kNavSuccess | details;
}
