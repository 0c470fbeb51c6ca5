// The operations of dtNavMeshQuery that work along the mesh surface: straight paths, sliding,
// the two ray casts, the polygons around a point and the walls of a polygon.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Navigation/NavGeometry.h"
#include "Runtime/Navigation/NavMeshQuery.h"

namespace
{
// Carries both the failure bit and a detail bit, so NavStatusFailed sees it, and a caller can tell
// it from a plain kNavFailure by masking with kNavDetailMask.
constexpr NavStatus kInvalid = kNavFailure | kNavInvalidParam;
// Bounds the work lists of slideAlongSurface and gatherLocalPolygons. Their read index only moves
// forward and slots are not reused, so this is the total number of polygons one call can expand,
// start included, not the number waiting at one time.
constexpr int kStackSize = 48;

// Gathers the indexed vertices into one run of x, y, z triples, the form the 2D geometry helpers
// take. The buffer must hold vertexCount * 3 floats; the callers size it with kNavMaxPolyVertices.
void PolygonVertices(const dtMeshTile* tile, const NavPolygon* poly, float* verts)
{
    for (int i = 0; i < poly->vertexCount; ++i)
        NavVecCopy(&verts[i * 3], &tile->vertices[poly->vertexIndices[i] * 3]);
}

// Every polygon of the loaded tiles: a walk over the surface takes no more steps than that.
int64_t PolygonBudget(const dtNavMesh& mesh)
{
    // Starts at 1 because the casts decrement before they test. With 3 polygons loaded the budget
    // is 4, so three crossings pass and the fourth is refused.
    int64_t total = 1;
    for (int32_t i = 0; i < mesh.slotCount(); ++i)
        if (const NavTileHeader* h = mesh.slotAtIndex(i)->tileHeader)
            total += h->polygonCount;
    // Slots without a tile header add nothing. The sum is 64 bits wide, so adding up the tiles'
    // polygon counts does not overflow.
    return total;
}

// Appends corners to the caller's arrays and folds the buffer limit and the end of the path into
// one status. flags and refs may be null; points must have room for maxPoints triples. count is
// read directly by pullStraightPath, which also writes the final point past it.
struct StraightPathWriter
{
    float* points;
    uint8_t* flags;
    NavPolyRef* refs;
    int32_t count = 0;
    int32_t maxPoints;

    // kNavInProgress while the path goes on; otherwise the call's result.
    NavStatus append(const float* pos, uint8_t flag, NavPolyRef ref)
    {
        // A corner at the position of the last point replaces that point's flag and reference
        // instead of adding a zero-length step. This comes before the capacity test because it
        // needs no new slot.
        if (count > 0 && NavVecEqual(&points[(count - 1) * 3], pos))
        {
            if (flags)
                flags[count - 1] = flag;
            if (refs)
                refs[count - 1] = ref;
            return kNavInProgress;
        }
        if (count >= maxPoints)
            return kNavSuccess | kNavBufferTooSmall;
        NavVecCopy(&points[count * 3], pos);
        if (flags)
            flags[count] = flag;
        if (refs)
            refs[count] = ref;
        ++count;
        // Filling the last slot already ends the call. With maxPoints 1, only the start point is
        // written and kNavBufferTooSmall comes back at once. This test precedes the one for
        // kNavStraightEnd, so an end corner landing in the last slot reports the full buffer too.
        if (count >= maxPoints)
            return kNavSuccess | kNavBufferTooSmall;
        if (flag == kNavStraightEnd)
            return kNavSuccess;
        return kNavInProgress;
    }
};
} // namespace

// Pulls a string through the polygon corridor with the funnel method. From an apex it keeps the
// tightest left and right portal corners seen so far; when one side crosses the other, the crossed
// corner becomes a path point and the new apex, and the walk resumes after the portal that
// supplied it. Points go out through StraightPathWriter, and outCount is set on the early returns
// as well, so the caller can use what was written.
NavStatus dtNavMeshQuery::pullStraightPath(const float* startPos, const float* endPos, const NavPolyRef* path,
                                           int32_t pathCount, float* outPoints, uint8_t* outFlags,
                                           NavPolyRef* outRefs, int32_t* outCount, int32_t maxPoints) const
{
    *outCount = 0;
    if (!path || pathCount <= 0 || path[0] == 0)
        return kInvalid;
    StraightPathWriter writer{outPoints, outFlags, outRefs, 0, maxPoints};
    NavStatus status = writer.append(startPos, kNavStraightStart, path[0]);
    if (status != kNavInProgress)
    {
        *outCount = writer.count;
        return status;
    }
    // A corridor of one polygon has no portals: the result is just the start and end points.
    if (pathCount > 1)
    {
        // The funnel starts collapsed on the start point. The index of a side is the portal its
        // corner came from, and its reference and type belong to the polygon entered through that
        // portal.
        float apex[3], portalLeft[3], portalRight[3];
        NavVecCopy(apex, startPos);
        NavVecCopy(portalLeft, apex);
        NavVecCopy(portalRight, apex);
        int32_t apexIndex = 0, leftIndex = 0, rightIndex = 0;
        uint8_t leftType = kNavPolyGround, rightType = kNavPolyGround;
        NavPolyRef leftRef = path[0], rightRef = path[0];
        // Each restart of the funnel moves its apex on; portals whose corners are not numbers
        // (damaged tiles) can leave it in place, restarting at the same corridor entry for
        // ever, so the restarts are bounded by what a sound corridor can need.
        int32_t restarts = 0;
        const int32_t maxRestarts = pathCount + maxPoints + 1;
        // The loop runs one step past the last portal. In that step the end point serves as a
        // portal of zero width, which forces out any corner still lying between the apex and the
        // end.
        for (int32_t i = 0; i < pathCount; ++i)
        {
            float left[3], right[3];
            uint8_t toType = kNavPolyGround;
            if (i + 1 < pathCount)
            {
                uint8_t fromType;
                // Where two consecutive polygons no longer share a portal, the path is cut short:
                // the end point is moved to the boundary of the last reachable polygon and the
                // result is marked kNavPartialResult. Only if that polygon cannot be used either
                // does the call fail.
                if (NavStatusFailed(portalPoints(path[i], path[i + 1], left, right, &fromType, &toType)))
                {
                    float closest[3];
                    if (NavStatusFailed(closestPointOnPolyBoundary(path[i], endPos, closest)))
                        return kInvalid;
                    status = writer.append(closest, 0, path[i]);
                    *outCount = writer.count;
                    return kNavSuccess | kNavPartialResult |
                           (writer.count >= maxPoints ? kNavBufferTooSmall : 0);
                }
                if (i == 0)
                {
                    float t;
                    // A start point practically on the first portal, within about 0.001 units
                    // since the distance is squared, would give a funnel without usable direction,
                    // so that portal is passed over. A restart resumes past index 0, so this test
                    // is not repeated.
                    if (distPointSegmentSqr2D(apex, left, right, t) < 1.0000001e-6f)
                        continue;
                }
            }
            else
            {
                NavVecCopy(left, endPos);
                NavVecCopy(right, endPos);
            }
            // The new right corner counts only if it does not widen the funnel; otherwise the old
            // right corner stays.
            if (NavTriArea2D(apex, portalRight, right) <= 0.0f)
            {
                // When the right side still sits on the apex there is nothing to cross, so the new
                // corner is taken as it is. Otherwise it narrows the funnel only while it stays on
                // its own side of the left corner.
                if (NavVecEqual(apex, portalRight) || NavTriArea2D(apex, portalLeft, right) > 0.0f)
                {
                    NavVecCopy(portalRight, right);
                    // Reference 0 marks the end point's step, where no further polygon is entered.
                    // The flag choice below relies on it to recognise the end.
                    rightRef = (i + 1 < pathCount) ? path[i + 1] : 0;
                    rightType = toType;
                    rightIndex = i;
                }
                else
                {
                    // The right side has crossed the left, so the string bends around the left
                    // corner, which becomes the next path point.
                    NavVecCopy(apex, portalLeft);
                    apexIndex = leftIndex;
                    // A corner whose side came from the end step is the end itself. One that leads
                    // into an off-mesh polygon is flagged so that the caller knows the link begins
                    // there.
                    const uint8_t flag = leftRef == 0
                                             ? kNavStraightEnd
                                             : (leftType == kNavPolyOffMesh ? kNavStraightOffMesh : 0);
                    status = writer.append(apex, flag, leftRef);
                    if (status != kNavInProgress)
                    {
                        *outCount = writer.count;
                        return status;
                    }
                    NavVecCopy(portalLeft, apex);
                    NavVecCopy(portalRight, apex);
                    leftIndex = rightIndex = apexIndex;
                    if (++restarts > maxRestarts)
                    {
                        *outCount = writer.count;
                        return kInvalid;
                    }
                    // The loop increment follows, so the walk goes on with the portal after the
                    // one that gave the corner. If the left corner came from portal 2 and the
                    // crossing showed at portal 5, portals 3 to 5 are looked at again from the new
                    // apex.
                    i = apexIndex;
                    continue;
                }
            }
            // Mirror image of the right side, with the signs of the area tests reversed. Both
            // sides must change together, or paths would bend differently to the left and to the
            // right.
            if (NavTriArea2D(apex, portalLeft, left) >= 0.0f)
            {
                if (NavVecEqual(apex, portalLeft) || NavTriArea2D(apex, portalRight, left) < 0.0f)
                {
                    NavVecCopy(portalLeft, left);
                    leftRef = (i + 1 < pathCount) ? path[i + 1] : 0;
                    leftType = toType;
                    leftIndex = i;
                }
                else
                {
                    NavVecCopy(apex, portalRight);
                    apexIndex = rightIndex;
                    const uint8_t flag = rightRef == 0
                                             ? kNavStraightEnd
                                             : (rightType == kNavPolyOffMesh ? kNavStraightOffMesh : 0);
                    status = writer.append(apex, flag, rightRef);
                    if (status != kNavInProgress)
                    {
                        *outCount = writer.count;
                        return status;
                    }
                    NavVecCopy(portalLeft, apex);
                    NavVecCopy(portalRight, apex);
                    leftIndex = rightIndex = apexIndex;
                    if (++restarts > maxRestarts)
                    {
                        *outCount = writer.count;
                        return kInvalid;
                    }
                    i = apexIndex;
                    continue;
                }
            }
        }
    }
    // The end point: it takes the place of a last point it equals.
    if (writer.count > 0 && NavVecEqual(&outPoints[(writer.count - 1) * 3], endPos))
    {
        NavVecCopy(&outPoints[(writer.count - 1) * 3], endPos);
        if (outFlags)
            outFlags[writer.count - 1] = kNavStraightEnd;
        // The end point enters no polygon, so its reference is 0, as it is for an end corner found
        // by the funnel.
        if (outRefs)
            outRefs[writer.count - 1] = 0;
    }
    else if (writer.count < maxPoints)
    {
        NavVecCopy(&outPoints[writer.count * 3], endPos);
        if (outFlags)
            outFlags[writer.count] = kNavStraightEnd;
        if (outRefs)
            outRefs[writer.count] = 0;
        ++writer.count;
    }
    else
    {
        *outCount = writer.count;
        return kNavSuccess | kNavBufferTooSmall;
    }
    *outCount = writer.count;
    // A buffer that is exactly full is reported as too small even though the end point is in it. A
    // straight line with maxPoints 2 gets both its points and still carries the detail, so callers
    // need a spare slot to avoid it.
    return kNavSuccess | (writer.count >= maxPoints ? kNavBufferTooSmall : 0);
}

// Moves from start towards end without leaving the polygons the filter admits. A breadth-first
// search spreads out from the start polygon; it stops at a polygon containing the end, or else
// keeps the nearest edge point found. Parent indices in m_TinyNodePool then give the polygons
// passed. The pool is cleared here and in gatherLocalPolygons, so nodes do not outlive the call.
NavStatus dtNavMeshQuery::slideAlongSurface(NavPolyRef startRef, const float* startPos, const float* endPos,
                                            const dtQueryFilter& filter, float* outPos,
                                            NavPolyRef* outVisited, int32_t* outVisitedCount,
                                            int32_t maxVisited)
{
    *outVisitedCount = 0;
    const dtMeshTile* tile;
    const NavPolygon* poly;
    if (NavStatusFailed(m_NavMesh->resolveRef(startRef, tile, poly)))
        return kInvalid;
    // A start polygon the filter rejects gives a plain failure without kNavInvalidParam, since the
    // reference itself resolved. outPos is not written on either failure.
    if ((poly->polyFlags & filter.includeMask) == 0)
        return kNavFailure;
    m_TinyNodePool.clear();
    SearchNode* start = m_TinyNodePool.obtainNode(startRef);
    start->cost = 0;
    start->total = 0;
    // Assigning the whole word also clears the parent. The start therefore has no parent, and that
    // is what ends the walk back from the best node.
    start->parentAndState = kNavNodeClosed;
    SearchNode* stack[kStackSize];
    int front = 0, size = 0;
    stack[size++] = start;

    float bestPos[3];
    NavVecCopy(bestPos, startPos);
    float bestDist = FLT_MAX;
    SearchNode* bestNode = nullptr;
    float searchPos[3];
    // Edges are crossed only if they touch a circle around the middle of the move, which keeps the
    // search local. For a move from x 0 to x 4 the centre is x 2 and the radius 2.001; the small
    // surplus keeps edges that run right through either end point.
    NavVecLerp(searchPos, startPos, endPos, 0.5f);
    const float searchRadius = NavVecDist(startPos, endPos) / 2.0f + 0.001f;
    const float searchRadSqr = searchRadius * searchRadius;

    float verts[kNavMaxPolyVertices * 3];
    while (front < size)
    {
        SearchNode* current = stack[front++];
        const dtMeshTile* curTile;
        const NavPolygon* curPoly;
        if (NavStatusFailed(m_NavMesh->resolveRef(current->ref, curTile, curPoly)))
            continue;
        const int n = curPoly->vertexCount;
        PolygonVertices(curTile, curPoly, verts);
        // The end lies within this polygon seen from above, so nothing can be nearer. The end
        // position is copied as given, its height included, and is not fitted to the surface.
        if (pointInConvexPolygon2D(endPos, verts, n))
        {
            bestNode = current;
            NavVecCopy(bestPos, endPos);
            break;
        }
        const NavPolyRef base = m_NavMesh->tileRefOf(curTile);
        // Edge j runs from vertex j to vertex i, with i the next one around. A triangle is visited
        // as edges 2, 0, 1. Neighbour codes and link edge indices are matched against j, not i.
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            // A border edge can touch several polygons of the tile beyond, hence a list. Admitted
            // neighbours after the eighth are left out.
            NavPolyRef neighbours[8];
            int count = 0;
            const uint16_t code = curPoly->neighbours[j];
            if (code & kNavBorderEdge)
            {
                for (uint32_t l = curPoly->linkHead; l != kNavNoLink && count < 8;
                     l = curTile->linkArray[l].nextLink)
                {
                    const PolyLink& link = curTile->linkArray[l];
                    if (link.edgeIndex != j || link.target == 0)
                        continue;
                    const dtMeshTile* targetTile;
                    const NavPolygon* targetPoly;
                    if (NavStatusSucceeded(m_NavMesh->resolveRef(link.target, targetTile, targetPoly)) &&
                        (targetPoly->polyFlags & filter.includeMask))
                        neighbours[count++] = link.target;
                }
            }
            else if (code)
            {
                // Inside a tile the code is the neighbour's index plus one, so that 0 can mean a
                // wall: code 5 is polygon 4. Combining the index with the tile's base reference
                // gives the full polygon reference.
                const uint32_t index = uint32_t(code - 1);
                if (curTile->polygons[index].polyFlags & filter.includeMask)
                    neighbours[count++] = base | index;
            }
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float t;
            const float d = distPointSegmentSqr2D(endPos, vj, vi, t);
            // Passable edges are measured too, not just walls. If the search stops for lack of
            // nodes or list space, the result is still the nearest edge point among the polygons
            // it visited.
            if (d < bestDist)
            {
                NavVecLerp(bestPos, vj, vi, t);
                bestDist = d;
                bestNode = current;
            }
            for (int k = 0; k < count; ++k)
            {
                SearchNode* node = m_TinyNodePool.obtainNode(neighbours[k]);
                // A null node, when the pool has none to give, is passed over in the same way as a
                // polygon already listed.
                if (!node || node->isClosed())
                    continue;
                float tt;
                if (distPointSegmentSqr2D(searchPos, vj, vi, tt) > searchRadSqr)
                    continue;
                if (size < kStackSize)
                {
                    // Closing the node as it is listed, not as it is expanded, keeps a polygon
                    // from entering the list twice. The assignment overwrites the whole word, so
                    // the parent has to be set after it.
                    node->parentAndState = kNavNodeClosed;
                    node->setParent(m_TinyNodePool.indexOfNode(current));
                    stack[size++] = node;
                }
            }
        }
    }
    NavStatus details = 0;
    int32_t visited = 0;
    if (bestNode)
    {
        // Parents lead from the best polygon back to the start, but the caller wants the order of
        // travel. The links are turned round in place: C to B to A becomes A to B to C, and the
        // second loop reads them forward.
        SearchNode* previous = nullptr;
        SearchNode* node = bestNode;
        while (node)
        {
            SearchNode* next = m_TinyNodePool.nodeOfIndex(node->parent());
            node->setParent(m_TinyNodePool.indexOfNode(previous));
            previous = node;
            node = next;
        }
        for (node = previous; node; node = m_TinyNodePool.nodeOfIndex(node->parent()))
        {
            if (visited >= maxVisited)
            {
                // When the array is too short the part nearest the start is kept, while outPos
                // still belongs to the full route.
                details |= kNavBufferTooSmall;
                break;
            }
            outVisited[visited++] = node->ref;
        }
    }
    NavVecCopy(outPos, bestPos);
    *outVisitedCount = visited;
    return kNavSuccess | details;
}

// Follows a segment from polygon to polygon by clipping it against each one and crossing the edge
// where it leaves. outT becomes FLT_MAX if the end is reached, otherwise the fraction of the
// segment travelled. Only ground polygons the filter admits are entered; the start polygon itself
// is not checked against the filter.
NavStatus dtNavMeshQuery::castRayOnMesh(NavPolyRef startRef, const float* startPos, const float* endPos,
                                        const dtQueryFilter& filter, float* outT, float* outHitPos,
                                        float* outHitNormal, NavPolyRef* outPath, int32_t* outPathCount,
                                        int32_t maxPath) const
{
    *outT = 0;
    if (outHitNormal)
        NavVecSet(outHitNormal, 0, 0, 0);
    if (outPathCount)
        *outPathCount = 0;
    if (!m_NavMesh->refIsLive(startRef))
        return kInvalid;
    if (outHitPos)
        NavVecCopy(outHitPos, startPos);
    NavStatus details = 0;
    int32_t count = 0;
    float t = 0;
    NavPolyRef current = startRef;
    float verts[kNavMaxPolyVertices * 3];
    int64_t budget = PolygonBudget(*m_NavMesh);
    while (current)
    {
        const dtMeshTile* tile;
        const NavPolygon* poly;
        if (NavStatusFailed(m_NavMesh->resolveRef(current, tile, poly)))
            break;
        const int n = poly->vertexCount;
        PolygonVertices(tile, poly, verts);
        float tmin, tmax;
        int segMin, segMax;
        // Only a clip that found the exit edge and then no crossing stops the cast; a clip that
        // fails before any exit edge counts as a segment ending in this polygon.
        if (!clipSegmentByPolygon2D(startPos, endPos, verts, n, tmin, tmax, segMin, segMax) && segMax != -1)
            break;
        // The fraction never goes back, even if rounding puts the exit of the next polygon
        // slightly before the last one.
        t = std::max(t, tmax);
        // Once the path array is full the cast goes on, so the hit results stay complete while
        // only the path is cut. A null outPath also takes the second branch and sets the detail.
        if (outPath && count < maxPath)
            outPath[count++] = current;
        else
            details |= kNavBufferTooSmall;
        if (segMax == -1)
        {
            t = FLT_MAX;
            if (outHitPos)
                NavVecCopy(outHitPos, endPos);
            break;
        }
        NavPolyRef next = 0;
        const float* va = &verts[segMax * 3];
        const float* vb = &verts[((segMax + 1) % n) * 3];
        // Degenerate geometry (a ray along an edge or through a shared vertex) is not sure to
        // progress: after as many steps as there are polygons the cast ends as at a wall.
        if (--budget > 0)
            for (uint32_t l = poly->linkHead; l != kNavNoLink && !next; l = tile->linkArray[l].nextLink)
            {
                const PolyLink& link = tile->linkArray[l];
                if (link.edgeIndex != segMax)
                    continue;
                const dtMeshTile* targetTile;
                const NavPolygon* targetPoly;
                if (NavStatusFailed(m_NavMesh->resolveRef(link.target, targetTile, targetPoly)) ||
                    targetPoly->GetType() != kNavPolyGround || !(targetPoly->polyFlags & filter.includeMask))
                    continue;
                // Links inside a tile and portals covering the whole edge, 0 to 255, need no
                // position test.
                if (link.borderSide == kNavInsideTile || (link.portalMin == 0 && link.portalMax == 255))
                {
                    next = link.target;
                    break;
                }
                // A partial portal is measured along the axis its tile border runs on: z for sides
                // 0 and 4, x for sides 2 and 6. Links on other sides are passed over.
                const int axis = (link.borderSide == 0 || link.borderSide == 4)   ? 2
                                 : (link.borderSide == 2 || link.borderSide == 6) ? 0
                                                                                  : -1;
                if (axis < 0)
                    continue;
                // Portal limits are in 1/255 of the edge. On an edge from z 10 to z 20, limits 51
                // and 102 give 12 to 14, and the ray passes only if it leaves the polygon within
                // that stretch. The edge may run towards smaller values, hence the swap.
                float lo = va[axis] + (vb[axis] - va[axis]) * (link.portalMin / 255.0f);
                float hi = va[axis] + (vb[axis] - va[axis]) * (link.portalMax / 255.0f);
                if (lo > hi)
                    std::swap(lo, hi);
                const float at = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
                if (at >= lo && at <= hi)
                    next = link.target;
            }
        if (!next)
        {
            // No passable link at the exit makes this edge a wall. The normal is the edge turned a
            // quarter in the xz plane: an edge along +x gives (0, 0, -1). An edge of no length
            // leaves the normal at zero.
            const float e[3] = {vb[0] - va[0], vb[1] - va[1], vb[2] - va[2]};
            const float len = std::sqrt(e[0] * e[0] + e[2] * e[2]);
            if (outHitNormal && len > 0.0f)
                NavVecSet(outHitNormal, e[2] / len, 0, -e[0] / len);
            if (outHitPos)
            {
                float hit[3];
                for (int a = 0; a < 3; ++a)
                    hit[a] = startPos[a] + (endPos[a] - startPos[a]) * t;
                // The ray's own height is a straight line between its ends and need not lie on the
                // mesh, so the height is taken from the wall edge at the hit. A zero-length edge
                // uses the height of its first vertex.
                const float lenSqr = e[0] * e[0] + e[2] * e[2];
                const float u =
                    lenSqr > 0.0f ? ((hit[0] - va[0]) * e[0] + (hit[2] - va[2]) * e[2]) / lenSqr : 0.0f;
                hit[1] = va[1] + (vb[1] - va[1]) * u;
                NavVecCopy(outHitPos, hit);
            }
            break;
        }
        current = next;
    }
    *outT = t;
    if (outPathCount)
        *outPathCount = count;
    return kNavSuccess | details;
}

// Walks the surface like castRayOnMesh but works out the exit edges itself in the xz plane and
// adds up travel cost by area. outMask tells how it ended: the polygon's flags when the end is
// reached or the filter blocks, 0 at a wall. For a start reference that is not live, only outT and
// outMask are written.
NavStatus dtNavMeshQuery::castRayWithCost(NavPolyRef startRef, const float* startPos, const float* endPos,
                                          const dtQueryFilter& filter, float* outT, float* outHitNormal,
                                          uint32_t* outMask, float* outCost, float* outHeight) const
{
    *outT = 0;
    *outMask = 0;
    if (!m_NavMesh->refIsLive(startRef))
        return kInvalid;
    const float dir[2] = {endPos[0] - startPos[0], endPos[2] - startPos[2]};
    const float lenSqr = dir[0] * dir[0] + dir[1] * dir[1];
    const float len = std::sqrt(lenSqr);
    float tEnter = 0, cost = 0, t = 0;
    uint32_t mask = 0;
    float edge[3] = {0, 0, 0};
    NavPolyRef current = startRef, last = startRef;
    int64_t budget = PolygonBudget(*m_NavMesh);
    for (;;)
    {
        const dtMeshTile* tile;
        const NavPolygon* poly;
        if (NavStatusFailed(m_NavMesh->resolveRef(current, tile, poly)))
        {
            t = tEnter;
            break;
        }
        // Set only after the reference resolved, so the height query at the end gets the last
        // polygon that could be read.
        last = current;
        if (!(poly->polyFlags & filter.includeMask))
        {
            // A polygon the filter rejects stops the ray where it was entered. FLT_MAX as the cost
            // sets this apart from an ordinary wall, whose cost up to the hit is kept.
            cost = FLT_MAX;
            t = tEnter;
            mask = poly->polyFlags;
            break;
        }
        // Without an exit edge before the end, this value stands and the ray finishes in this
        // polygon. That also covers a ray of no length: its cross products are all zero, so no
        // edge qualifies and the division by lenSqr is not reached.
        float tExit = 1.0f;
        NavPolyRef next = 0;
        const int n = poly->vertexCount;
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            const float* pj = &tile->vertices[poly->vertexIndices[j] * 3];
            const float* pi = &tile->vertices[poly->vertexIndices[i] * 3];
            const float vj[2] = {pj[0] - startPos[0], pj[2] - startPos[2]};
            const float vi[2] = {pi[0] - startPos[0], pi[2] - startPos[2]};
            // The cross products tell on which side of the ray the two vertices lie. Only edges
            // going from the positive to the negative side are exits; entry edges run the other
            // way. One side must clear 1e-4, which drops edges parallel to the ray and keeps cj -
            // ci above zero for the division.
            const float cj = dir[0] * vj[1] - dir[1] * vj[0];
            const float ci = dir[0] * vi[1] - dir[1] * vi[0];
            if (!((cj > 1e-4f && ci <= 0.0f) || (cj >= 0.0f && ci < -1e-4f)))
                continue;
            const float dj = dir[0] * vj[0] + dir[1] * vj[1];
            const float di = dir[0] * vi[0] + dir[1] * vi[1];
            // Fraction of the ray at which the edge crosses it. For a ray of 10 units along x and
            // an edge at x 4 from z 1 to z -1, cj is 10, ci is -10 and both dot products are 40,
            // so the result is 800 / 2000 = 0.4.
            const float tc = (cj * di - ci * dj) / ((cj - ci) * lenSqr);
            // The earliest exit wins. When two edges tie, as at a shared corner, the later one
            // replaces an edge without a neighbour, so the ray can go on through an opening
            // instead of stopping at the wall beside it.
            if (tc < tExit || (tc == tExit && next == 0))
            {
                tExit = tc;
                next = 0;
                for (uint32_t l = poly->linkHead; l != kNavNoLink; l = tile->linkArray[l].nextLink)
                    if (tile->linkArray[l].edgeIndex == j)
                    {
                        next = tile->linkArray[l].target;
                        break;
                    }
                NavVecSet(edge, pi[0] - pj[0], pi[1] - pj[1], pi[2] - pj[2]);
            }
        }
        // A stored area has 6 bits but only 0..31 name a cost: the mask keeps an area of 32..63
        // from damaged content from reading past the 32 costs.
        cost += (tExit - tEnter) * len * filter.areaCost[poly->GetArea() & 31];
        if (tExit > 0.9999f)
        {
            // Set to exactly 1 so that the equality test for the normal below recognises a ray
            // that reached its end.
            t = 1.0f;
            mask = poly->polyFlags;
            break;
        }
        tEnter = std::max(0.0f, tExit);
        // Degenerate geometry is not sure to progress: the walk is bounded like a wall.
        if (!next || --budget <= 0)
        {
            t = tEnter;
            mask = 0;
            break;
        }
        current = next;
    }
    *outT = t;
    *outMask = mask;
    if (outHitNormal)
    {
        const float l = std::sqrt(edge[0] * edge[0] + edge[2] * edge[2]);
        if (t == 1.0f || !(l > 0.0f))
            NavVecSet(outHitNormal, 0, 0, 0);
        else
            NavVecSet(outHitNormal, edge[2] / l, 0, -edge[0] / l);
    }
    if (outCost)
        *outCost = cost;
    if (outHeight)
    {
        float at[3], h;
        NavVecLerp(at, startPos, endPos, t);
        // If the height cannot be found, outHeight keeps the caller's value, so it should be
        // initialised before the call.
        if (NavStatusSucceeded(polygonHeight(last, at, &h)))
            *outHeight = h;
    }
    return kNavSuccess;
}

// Collects the polygons around a point in breadth-first order, going through portals within the
// radius. Candidates that overlap an already gathered polygon seen from above are dropped, so
// another floor does not get mixed in. The start comes first with parent 0; other parents are the
// references they were reached from.
NavStatus dtNavMeshQuery::gatherLocalPolygons(NavPolyRef startRef, const float* center, float radius,
                                              const dtQueryFilter& filter, NavPolyRef* outRefs,
                                              NavPolyRef* outParents, int32_t* outCount, int32_t maxResult)
{
    *outCount = 0;
    if (!m_NavMesh->refIsLive(startRef))
        return kInvalid;
    m_TinyNodePool.clear();
    SearchNode* start = m_TinyNodePool.obtainNode(startRef);
    start->parentAndState = kNavNodeClosed;
    start->ref = startRef;
    NavStatus details = 0;
    int32_t count = 0;
    if (maxResult > 0)
    {
        outRefs[count] = startRef;
        if (outParents)
            outParents[count] = 0;
        ++count;
    }
    else
        details |= kNavBufferTooSmall;
    SearchNode* stack[kStackSize];
    int front = 0, size = 0;
    stack[size++] = start;
    const float radiusSqr = radius * radius;
    float verts[kNavMaxPolyVertices * 3], others[kNavMaxPolyVertices * 3];
    while (front < size)
    {
        SearchNode* current = stack[front++];
        const dtMeshTile* curTile;
        const NavPolygon* curPoly;
        if (NavStatusFailed(m_NavMesh->resolveRef(current->ref, curTile, curPoly)))
            continue;
        for (uint32_t l = curPoly->linkHead; l != kNavNoLink; l = curTile->linkArray[l].nextLink)
        {
            const NavPolyRef neighbour = curTile->linkArray[l].target;
            if (!neighbour)
                continue;
            SearchNode* node = m_TinyNodePool.obtainNode(neighbour);
            if (!node || node->isClosed())
                continue;
            const dtMeshTile* nTile;
            const NavPolygon* nPoly;
            if (NavStatusFailed(m_NavMesh->resolveRef(neighbour, nTile, nPoly)) ||
                nPoly->GetType() != kNavPolyGround || !(nPoly->polyFlags & filter.includeMask))
                continue;
            float left[3], right[3];
            if (NavStatusFailed(portalPoints(current->ref, neighbour, left, right, nullptr, nullptr)))
                continue;
            float t;
            // The portal must come within the radius, not the polygon's centre. The node is not
            // closed yet, so the polygon can still be reached through another, nearer portal.
            if (distPointSegmentSqr2D(center, left, right, t) > radiusSqr)
                continue;
            // Closed before the overlap test, so a polygon dropped for overlap is not tried again
            // from another side.
            node->parentAndState |= kNavNodeClosed;
            node->setParent(m_TinyNodePool.indexOfNode(current));
            PolygonVertices(nTile, nPoly, verts);
            bool overlap = false;
            for (int32_t k = 0; k < count && !overlap; ++k)
            {
                bool connected = false;
                // Gathered polygons linked to the current one are exempt from the overlap test:
                // they lie around the same polygon and may touch the candidate along an edge or at
                // a corner.
                for (uint32_t c = curPoly->linkHead; c != kNavNoLink; c = curTile->linkArray[c].nextLink)
                    if (curTile->linkArray[c].target == outRefs[k])
                    {
                        connected = true;
                        break;
                    }
                if (connected)
                    continue;
                const dtMeshTile* pastTile;
                const NavPolygon* pastPoly;
                if (NavStatusFailed(m_NavMesh->resolveRef(outRefs[k], pastTile, pastPoly)))
                    continue;
                PolygonVertices(pastTile, pastPoly, others);
                if (convexPolygonsOverlap2D(verts, nPoly->vertexCount, others, pastPoly->vertexCount))
                    overlap = true;
            }
            if (overlap)
                continue;
            // A polygon that no longer fits in the result is still expanded below. With the work
            // list full it is the other way round: the polygon is reported but not searched
            // beyond.
            if (count < maxResult)
            {
                outRefs[count] = neighbour;
                if (outParents)
                    outParents[count] = current->ref;
                ++count;
            }
            else
                details |= kNavBufferTooSmall;
            if (size < kStackSize)
                stack[size++] = node;
        }
    }
    *outCount = count;
    return kNavSuccess | details;
}

namespace
{
// A stretch of a border edge in 1/255 of its length and the polygon behind it, 0 for the end
// markers. The limits are signed 16-bit because the markers reach from -1 to 256, outside what a
// byte holds.
struct SegmentInterval
{
    NavPolyRef ref;
    int16_t tmin, tmax;
};

// Keeps the intervals ordered along the edge by moving later ones up. Adding 100 to 150 between 0
// to 50 and 200 to 255 places it at index 1. When the array is full the new interval is dropped.
void InsertInterval(SegmentInterval* ints, int& n, int max, int16_t tmin, int16_t tmax, NavPolyRef ref)
{
    if (n + 1 > max)
        return;
    int idx = 0;
    while (idx < n && ints[idx].tmin < tmax)
        ++idx;
    for (int k = n; k > idx; --k)
        ints[k] = ints[k - 1];
    ints[idx] = {ref, tmin, tmax};
    ++n;
}
} // namespace

// Lists the polygon's edges as segments of six floats, two points each. Without outRefs only the
// walls are returned; with it, passable stretches come too, with the polygon behind them. Border
// edges are split by their portals, while inner edges are stored whole.
NavStatus dtNavMeshQuery::wallSegmentsOfPolygon(NavPolyRef ref, const dtQueryFilter& filter,
                                                float* outSegments, NavPolyRef* outRefs, int32_t* outCount,
                                                int32_t maxSegments) const
{
    *outCount = 0;
    const dtMeshTile* tile;
    const NavPolygon* poly;
    if (NavStatusFailed(m_NavMesh->resolveRef(ref, tile, poly)))
        return kInvalid;
    NavStatus details = 0;
    int32_t count = 0;
    auto store = [&](const float* vj, const float* vi, float t0, float t1, NavPolyRef segmentRef)
    {
        // A full buffer sets the detail but does not stop the loops; the segments already stored
        // stay valid.
        if (count >= maxSegments)
        {
            details |= kNavBufferTooSmall;
            return;
        }
        float* seg = &outSegments[count * 6];
        NavVecLerp(seg, vj, vi, t0);
        NavVecLerp(seg + 3, vj, vi, t1);
        if (outRefs)
            outRefs[count] = segmentRef;
        ++count;
    };
    const NavPolyRef base = m_NavMesh->tileRefOf(tile);
    const int n = poly->vertexCount;
    constexpr int kMaxIntervals = 16;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const float* vj = &tile->vertices[poly->vertexIndices[j] * 3];
        const float* vi = &tile->vertices[poly->vertexIndices[i] * 3];
        const uint16_t code = poly->neighbours[j];
        if (code & kNavBorderEdge)
        {
            SegmentInterval ints[kMaxIntervals];
            int nints = 0;
            for (uint32_t l = poly->linkHead; l != kNavNoLink; l = tile->linkArray[l].nextLink)
            {
                const PolyLink& link = tile->linkArray[l];
                if (link.edgeIndex != j || !link.target)
                    continue;
                const dtMeshTile* targetTile;
                const NavPolygon* targetPoly;
                if (NavStatusSucceeded(m_NavMesh->resolveRef(link.target, targetTile, targetPoly)) &&
                    (targetPoly->polyFlags & filter.includeMask))
                    InsertInterval(ints, nints, kMaxIntervals, link.portalMin, link.portalMax, link.target);
            }
            // Markers just outside both ends make the gaps before the first and after the last
            // portal come out as walls. A single portal 51 to 102 leaves walls 0 to 51 and 102 to
            // 255, or fractions 0 to 0.2 and 0.4 to 1. With no portal the whole edge is one wall.
            InsertInterval(ints, nints, kMaxIntervals, -1, 0, 0);
            InsertInterval(ints, nints, kMaxIntervals, 255, 256, 0);
            for (int k = 1; k < nints; ++k)
            {
                if (outRefs && ints[k].ref)
                    store(vj, vi, ints[k].tmin / 255.0f, ints[k].tmax / 255.0f, ints[k].ref);
                const int16_t imin = ints[k - 1].tmax, imax = ints[k].tmin;
                // Portals that meet exactly have no wall between them, so no empty segment is
                // stored.
                if (imin != imax)
                    store(vj, vi, imin / 255.0f, imax / 255.0f, 0);
            }
            continue;
        }
        NavPolyRef neighbour = 0;
        if (code)
            neighbour = base | uint32_t(code - 1);
        if (!outRefs)
        {
            if (neighbour && (tile->polygons[code - 1].polyFlags & filter.includeMask))
                continue;
        }
        store(vj, vi, 0.0f, 1.0f, neighbour);
    }
    *outCount = count;
    return kNavSuccess | details;
}
