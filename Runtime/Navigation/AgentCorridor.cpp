/*
 * Keeps an agent's path over a navigation mesh as a list of polygons, collects the walls around
 * it, and spreads path searches over several updates. The list runs from the position's polygon to
 * the target's: a move slides one end along the surface and merges the visited polygons in, and
 * shortcuts replace the beginning. In the queue, requestPath hands out a handle, updateQueue
 * searches within an iteration budget on one shared query, and takeResult gives the path away and
 * frees the slot. Mesh stamps show whether the mesh has changed since.
 */
#include "Runtime/Navigation/AgentCorridor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/NavGeometry.h"

namespace
{
constexpr int kMaxVisited = 16;

// Finds, scanning x from its end (or start), the first element that occurs in v; gives both
// indices (the lowest index in v).
bool FindCommon(const NavPolyRef* x, int32_t count, const NavPolyRef* v, int32_t visitedCount, bool fromEnd,
                int32_t& outX, int32_t& outV)
{
    for (int32_t n = 0; n < count; ++n)
    {
        const int32_t i = fromEnd ? count - 1 - n : n;
        for (int32_t j = 0; j < visitedCount; ++j)
            if (x[i] == v[j])
            {
                outX = i;
                outV = j;
                return true;
            }
    }
    return false;
}
} // namespace

// For a start that has moved: the path up to the last polygon that was also visited is replaced by
// the visited ones, newest first. Path A B C D with visited A B has common 1, found 1, head 1 and
// tail 2, giving B C D. With visited A X it has common 0, found 0, head 2 and tail 3, giving X A B
// C D.
int32_t mergeMovedStart(NavPolyRef* path, int32_t count, int32_t max, const NavPolyRef* visited,
                        int32_t visitedCount)
{
    int32_t common, found;
    // Without a shared polygon the two lists can't be joined, and the path stays as it is.
    if (!FindCommon(path, count, visited, visitedCount, true, common, found))
        return count;
    const int32_t head = std::min(visitedCount - found, max);
    const int32_t tail = std::max(0, std::min(count - common - 1, max - head));
    // The rest moves before the head is written, since a longer head would overwrite polygons that
    // are still needed. The ranges can overlap, hence memmove.
    if (tail > 0)
        std::memmove(path + head, path + common + 1, sizeof(NavPolyRef) * size_t(tail));
    for (int32_t i = 0; i < head; ++i)
        path[i] = visited[visitedCount - 1 - i];
    return head + tail;
}

// The counterpart for the target: keeps the path up to its first polygon that was visited and
// appends what was visited after that. Path A B C with visited C D gives A B C D; with visited C
// B, B is found first and the path ends there as A B.
int32_t mergeMovedEnd(NavPolyRef* path, int32_t count, int32_t max, const NavPolyRef* visited,
                      int32_t visitedCount)
{
    int32_t common, found;
    if (!FindCommon(path, count, visited, visitedCount, false, common, found))
        return count;
    const int32_t head = std::min(common + 1, max);
    const int32_t tail = std::max(0, std::min(visitedCount - found - 1, max - head));
    std::memcpy(path + head, visited + found + 1, sizeof(NavPolyRef) * size_t(tail));
    return head + tail;
}

// Here visited runs forward from the path's start and is copied in its own order. Path A B C D
// with visited A X C has common 2, found 2, head 2 and tail 2, giving A X C D. The shared polygon
// itself comes from the path.
int32_t mergeShortcutStart(NavPolyRef* path, int32_t count, int32_t max, const NavPolyRef* visited,
                           int32_t visitedCount)
{
    int32_t common, found;
    if (!FindCommon(path, count, visited, visitedCount, true, common, found) || found == 0)
        return count;
    const int32_t head = std::min(found, max);
    const int32_t tail = std::max(0, std::min(count - common, max - head));
    if (tail > 0)
        std::memmove(path + head, path + common, sizeof(NavPolyRef) * size_t(tail));
    std::memcpy(path, visited, sizeof(NavPolyRef) * size_t(head));
    return head + tail;
}

bool AgentCorridor::initCorridor(const dtNavMesh* mesh, int32_t maxPathCount)
{
    // The old buffer goes first, so a corridor can be set up again. A failure after this leaves an
    // empty corridor with maxPath 0.
    releaseCorridor();
    if (maxPathCount <= 0)
        return false;
    path = static_cast<NavPolyRef*>(VANTU_MALLOC(kMemNavigation, sizeof(NavPolyRef) * size_t(maxPathCount)));
    if (!path)
        return false;
    navMesh = mesh;
    maxPath = maxPathCount;
    pathCount = 0;
    corridorFlags = kValid;
    meshStamp = mesh ? mesh->changeStamp() : 0;
    return true;
}

void AgentCorridor::releaseCorridor()
{
    if (path)
        VANTU_FREE(kMemNavigation, path);
    path = nullptr;
    pathCount = 0;
    maxPath = 0;
}

void AgentCorridor::resetCorridor(NavPolyRef ref, const float* pos)
{
    NavVecCopy(position, pos);
    NavVecCopy(target, pos);
    if (maxPath > 0)
    {
        path[0] = ref;
        pathCount = 1;
    }
    corridorFlags = kValid;
    meshStamp = navMesh ? navMesh->changeStamp() : 0;
}

void AgentCorridor::snapToTarget()
{
    NavVecCopy(position, target);
    if (pathCount > 1)
    {
        path[0] = path[pathCount - 1];
        pathCount = 1;
    }
}

void AgentCorridor::setCorridorPath(const float* newTarget, const NavPolyRef* newPath, int32_t count,
                                    bool partial, const dtNavMeshQuery& query)
{
    NavVecCopy(target, newTarget);
    // A path longer than the buffer loses its far end. A negative count becomes 0, which also
    // clears kValid below.
    count = std::max(0, std::min(count, maxPath));
    // memmove lets newPath lie within the corridor's own buffer; the same address needs no copy.
    if (newPath != path && count > 0)
        std::memmove(path, newPath, sizeof(NavPolyRef) * size_t(count));
    pathCount = count;
    corridorFlags = uint8_t((count > 0 ? kValid : 0) | (partial ? kPartial : 0));
    float height;
    if (count > 0 && NavStatusSucceeded(query.polygonHeight(path[count - 1], target, &height)))
        target[1] = height;
}

void AgentCorridor::moveCorridorPosition(const float* newPos, dtNavMeshQuery& query,
                                         const dtQueryFilter& filter)
{
    // A change of height alone is no move, since the height is taken from the mesh below.
    if (newPos[0] == position[0] && newPos[2] == position[2])
        return;
    if (pathCount <= 0)
    {
        corridorFlags &= uint8_t(~kValid);
        return;
    }
    float result[3];
    NavPolyRef visited[kMaxVisited];
    int32_t visitedCount = 0;
    const NavStatus status = query.slideAlongSurface(path[0], position, newPos, filter, result, visited,
                                                     &visitedCount, kMaxVisited);
    if (NavStatusFailed(status))
    {
        corridorFlags &= uint8_t(~kValid);
        return;
    }
    // The merge comes before the height query, which needs path[0] to be the polygon the new
    // position lies on.
    pathCount = mergeMovedStart(path, pathCount, maxPath, visited, visitedCount);
    float height;
    if (pathCount > 0 && NavStatusSucceeded(query.polygonHeight(path[0], result, &height)))
        result[1] = height;
    else
        result[1] = position[1];
    NavVecCopy(position, result);
}

// The same steps at the other end: the slide starts from the last polygon and the merge appends.
// Unlike moveCorridorPosition, it also runs for an unchanged target.
void AgentCorridor::moveCorridorTarget(const float* newTarget, dtNavMeshQuery& query,
                                       const dtQueryFilter& filter)
{
    if (pathCount <= 0)
    {
        corridorFlags &= uint8_t(~kValid);
        return;
    }
    float result[3];
    NavPolyRef visited[kMaxVisited];
    int32_t visitedCount = 0;
    const NavStatus status = query.slideAlongSurface(path[pathCount - 1], target, newTarget, filter, result,
                                                     visited, &visitedCount, kMaxVisited);
    if (NavStatusFailed(status))
    {
        corridorFlags &= uint8_t(~kValid);
        return;
    }
    pathCount = mergeMovedEnd(path, pathCount, maxPath, visited, visitedCount);
    float height;
    if (pathCount > 0 && NavStatusSucceeded(query.polygonHeight(path[pathCount - 1], result, &height)))
        result[1] = height;
    else
        result[1] = target[1];
    NavVecCopy(target, result);
}

NavStatus AgentCorridor::findCornerPoints(const dtNavMeshQuery& query, float* outVerts, uint8_t* outFlags,
                                          NavPolyRef* outRefs, int32_t* outCount, int32_t maxCorners) const
{
    *outCount = 0;
    if (pathCount <= 0 || maxCorners <= 0)
        return kNavSuccess;
    int32_t count = 0;
    const NavStatus status = query.pullStraightPath(position, target, path, pathCount, outVerts, outFlags,
                                                    outRefs, &count, maxCorners);
    if (NavStatusFailed(status) || count <= 0)
        return kNavSuccess;
    // Corners under the agent's feet are passed already, unless they start a link.
    int32_t first = 0;
    // 1e-4 is a squared distance, so corners within 0.01 units in the plane are passed over.
    while (first < count && !(outFlags[first] & kNavStraightOffMesh) &&
           NavVecDist2DSqr(&outVerts[first * 3], position) <= 1e-4f)
        ++first;
    // Moves the kept corners to the front of the arrays. With first 1 and count 3, corners 1 and 2
    // go to places 0 and 1.
    int32_t n = 0;
    for (int32_t i = first; i < count; ++i)
    {
        if (n != i)
        {
            NavVecCopy(&outVerts[n * 3], &outVerts[i * 3]);
            outFlags[n] = outFlags[i];
            outRefs[n] = outRefs[i];
        }
        ++n;
        if (outFlags[n - 1] & kNavStraightOffMesh)
            break;
    }
    *outCount = n;
    return kNavSuccess | (status & kNavPartialResult);
}

void AgentCorridor::shortcutByRay(const float* goal, const dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    if (pathCount <= 0)
        return;
    constexpr int kMaxCrossed = 32;
    NavPolyRef crossed[kMaxCrossed];
    int32_t crossedCount = 0;
    float t = 0;
    const NavStatus status = query.castRayOnMesh(path[0], position, goal, filter, &t, nullptr, nullptr,
                                                 crossed, &crossedCount, kMaxCrossed);
    if (NavStatusFailed(status))
        return;
    // The crossed polygons become the new beginning just when the ray got past 99 percent of the
    // way to the goal. A single crossed polygon gives no others to merge.
    if (crossedCount > 1 && t > 0.99f)
        pathCount = mergeShortcutStart(path, pathCount, maxPath, crossed, crossedCount);
}

bool AgentCorridor::shortcutBySearch(dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    if (pathCount <= 2)
        return false;
    constexpr int kMaxResults = 8;
    NavPolyRef results[kMaxResults];
    int32_t resultCount = 0;
    // A query holds one search at a time, so a search already in progress on this one is lost.
    NavStatus status = query.beginPathSearch(path[0], path[pathCount - 1], position, target, filter);
    if (NavStatusFailed(status))
        return false;
    int32_t done = 0;
    // The few iterations need not reach the target: finishPartialPathSearch is given the old path
    // to work from, and the merge joins the result to it at a shared polygon.
    query.continuePathSearch(8, &done);
    status = query.finishPartialPathSearch(path, pathCount, results, &resultCount, kMaxResults);
    if (NavStatusFailed(status) || resultCount <= 0)
        return false;
    pathCount = mergeShortcutStart(path, pathCount, maxPath, results, resultCount);
    // True means that a search result was found, not that the path changed: the merge may have
    // returned it as it was.
    return true;
}

bool AgentCorridor::passOffMeshLink(NavPolyRef linkRef, float* outStart, float* outEnd, const dtNavMesh& mesh)
{
    int32_t at = -1;
    for (int32_t i = 0; i < pathCount; ++i)
        if (path[i] == linkRef)
        {
            at = i;
            break;
        }
    if (at < 0 || at == pathCount - 1)
        return false;
    NavPolyRef previous = 0;
    if (at > 0)
    {
        previous = path[at - 1];
        // Drops everything up to and including the link: P L Q R with link L has at 1 and rest 2,
        // and becomes Q R. The polygon before the link is read first, because the move overwrites
        // it.
        const int32_t rest = pathCount - at - 1;
        std::memmove(path, path + at + 1, sizeof(NavPolyRef) * size_t(rest));
        pathCount = rest;
    }
    if (NavStatusFailed(mesh.offMeshEndPoints(previous, linkRef, outStart, outEnd)))
        return false;
    NavVecCopy(position, outEnd);
    return true;
}

bool AgentCorridor::needsRecheck() const
{
    return meshStamp == 0 || !navMesh || meshStamp != navMesh->changeStamp();
}

// With force the stamp becomes 0, which needsRecheck answers with true whatever the mesh's own
// stamp is.
void AgentCorridor::markStamp(bool force)
{
    meshStamp = force || !navMesh ? 0 : navMesh->changeStamp();
}

void LocalWallSet::resetWalls()
{
    NavVecSet(center, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    segmentCount = 0;
}

// Keeps the segments sorted by distance, nearest first. A full set refuses a wall that is no
// nearer than its last one.
void LocalWallSet::insertWall(float distSqr, const float* points)
{
    int32_t at;
    if (segmentCount == 0)
        at = 0;
    else if (distSqr >= segments[segmentCount - 1].distSqr)
    {
        if (segmentCount >= kMaxSegments)
            return;
        at = segmentCount;
    }
    else
    {
        at = 0;
        while (at < segmentCount && segments[at].distSqr < distSqr)
            ++at;
        // In a full set the last segment is left out of the move and overwritten, which drops the
        // farthest. Were there room for 8, all taken, a wall for place 3 would move 7 - 3 = 4
        // segments.
        const int32_t moved = std::min(segmentCount, kMaxSegments - 1) - at;
        if (moved > 0)
            std::memmove(&segments[at + 1], &segments[at], sizeof(Segment) * size_t(moved));
    }
    std::memcpy(segments[at].points, points, sizeof(float) * 6);
    segments[at].distSqr = distSqr;
    segmentCount = std::min(segmentCount + 1, int32_t(kMaxSegments));
}

void LocalWallSet::refreshWalls(NavPolyRef ref, const float* pos, float range, dtNavMeshQuery& query,
                                const dtQueryFilter& filter)
{
    if (!ref)
    {
        resetWalls();
        return;
    }
    NavVecCopy(center, pos);
    constexpr int kMaxPolys = 16, kMaxPolySegments = 18;
    NavPolyRef polys[kMaxPolys];
    int32_t polyCount = 0;
    query.gatherLocalPolygons(ref, pos, range, filter, polys, nullptr, &polyCount, kMaxPolys);
    segmentCount = 0;
    float segs[kMaxPolySegments * 6];
    NavPolyRef segRefs[kMaxPolySegments];
    for (int32_t p = 0; p < polyCount; ++p)
    {
        int32_t count = 0;
        query.wallSegmentsOfPolygon(polys[p], filter, segs, segRefs, &count, kMaxPolySegments);
        for (int32_t s = 0; s < count; ++s)
        {
            // An edge with a neighbour that the filter lets through is a passage and is left out;
            // one whose neighbour the filter refuses counts as a wall.
            if (segRefs[s] && query.passesFilter(segRefs[s], filter))
                continue;
            float t;
            const float distSqr = distPointSegmentSqr2D(pos, &segs[s * 6], &segs[s * 6 + 3], t);
            if (distSqr <= range * range)
                insertWall(distSqr, &segs[s * 6]);
        }
    }
}

namespace
{
PathSearchSnapshot* NewSnapshot(int32_t nodeCount)
{
    void* memory = VANTU_MALLOC(kMemNavigation, sizeof(PathSearchSnapshot));
    if (!memory)
        return nullptr;
    PathSearchSnapshot* snapshot = new (memory) PathSearchSnapshot();
    if (nodeCount > 0)
    {
        snapshot->parentIndices =
            static_cast<int32_t*>(VANTU_MALLOC(kMemNavigation, sizeof(int32_t) * size_t(nodeCount)));
        snapshot->nodePositions =
            static_cast<float*>(VANTU_MALLOC(kMemNavigation, sizeof(float) * 3 * size_t(nodeCount)));
        if (!snapshot->parentIndices || !snapshot->nodePositions)
        {
            PathSearchSnapshotHolder holder{snapshot};
            releaseSnapshot(holder);
            return nullptr;
        }
    }
    snapshot->nodeCount = nodeCount;
    return snapshot;
}
} // namespace

void releaseSnapshot(PathSearchSnapshotHolder& holder)
{
    if (!holder.snapshot)
        return;
    VANTU_FREE(kMemNavigation, holder.snapshot->parentIndices);
    VANTU_FREE(kMemNavigation, holder.snapshot->nodePositions);
    holder.snapshot->~PathSearchSnapshot();
    VANTU_FREE(kMemNavigation, holder.snapshot);
    holder.snapshot = nullptr;
}

void setSnapshotAgent(PathSearchSnapshotHolder& holder, int32_t index)
{
    if (holder.snapshot)
        holder.snapshot->agentIndex = index;
}

void captureSnapshot(PathSearchSnapshotHolder& holder, NavPolyRef startRef, NavPolyRef endRef,
                     const float* startPos, const float* endPos, const dtNavMeshQuery& query)
{
    // Read before the release, which destroys the snapshot that holds it, so that a new capture
    // stays with the same agent.
    const int32_t agentIndex = holder.snapshot ? holder.snapshot->agentIndex : -1;
    releaseSnapshot(holder);
    const SearchNodePool& pool = query.nodePool();
    const int32_t poolCount = pool.maxNodes() > 0 ? pool.nodeCount() : 0;
    PathSearchSnapshot* snapshot = NewSnapshot(poolCount);
    if (!snapshot)
        return;
    snapshot->agentIndex = agentIndex;
    snapshot->startRef = startRef;
    snapshot->endRef = endRef;
    NavVecCopy(snapshot->startPos, startPos);
    NavVecCopy(snapshot->endPos, endPos);
    if (poolCount > 0)
    {
        // Pool node index to its place in the snapshot, then the parents through it.
        int32_t* place =
            static_cast<int32_t*>(VANTU_MALLOC(kMemTempAlloc, sizeof(int32_t) * size_t(poolCount)));
        uint16_t* order =
            static_cast<uint16_t*>(VANTU_MALLOC(kMemTempAlloc, sizeof(uint16_t) * size_t(poolCount)));
        if (!place || !order)
        {
            VANTU_FREE(kMemTempAlloc, place);
            VANTU_FREE(kMemTempAlloc, order);
            snapshot->nodeCount = 0;
            holder.snapshot = snapshot;
            return;
        }
        for (int32_t i = 0; i < poolCount; ++i)
            place[i] = -1;
        int32_t n = 0;
        // Walks the pool by hash bucket, so the order in the snapshot can differ from the pool's
        // and the parents need translating.
        for (int32_t bucket = 0; bucket < pool.hashSize(); ++bucket)
            for (uint16_t i = pool.bucketHead(bucket); i != kNavNullIndex && n < poolCount;
                 i = pool.nextInBucket(i))
            {
                place[i] = n;
                order[n++] = i;
            }
        for (int32_t k = 0; k < n; ++k)
        {
            const SearchNode& node = pool.nodeAt(order[k]);
            NavVecCopy(snapshot->nodePositions + size_t(k) * 3, node.pos);
            const uint32_t parent = node.parent();
            // parent() counts from 1, and 0 means none. Say pool node 1 is met first and node 0
            // second: place[1] is 0 and place[0] is 1, so a parent() of 1 on node 1 stores 1, the
            // place of node 0. A parent not met in the buckets gives -1.
            snapshot->parentIndices[k] = parent && parent <= uint32_t(poolCount) ? place[parent - 1] : -1;
        }
        snapshot->nodeCount = n;
        VANTU_FREE(kMemTempAlloc, place);
        VANTU_FREE(kMemTempAlloc, order);
    }
    holder.snapshot = snapshot;
}

void copySnapshot(PathSearchSnapshotHolder& target, const PathSearchSnapshotHolder& source)
{
    // Also covers copying a holder to itself, where the release would destroy the source.
    if (target.snapshot == source.snapshot)
        return;
    releaseSnapshot(target);
    const PathSearchSnapshot* from = source.snapshot;
    if (!from)
        return;
    // The target gets arrays of its own, so either holder can be released alone. The agent index
    // is not copied; setSnapshotAgent sets it.
    PathSearchSnapshot* copy = NewSnapshot(from->nodeCount);
    if (!copy)
        return;
    copy->startRef = from->startRef;
    copy->endRef = from->endRef;
    NavVecCopy(copy->startPos, from->startPos);
    NavVecCopy(copy->endPos, from->endPos);
    if (from->nodeCount > 0)
    {
        std::memcpy(copy->parentIndices, from->parentIndices, sizeof(int32_t) * size_t(from->nodeCount));
        std::memcpy(copy->nodePositions, from->nodePositions, sizeof(float) * 3 * size_t(from->nodeCount));
    }
    target.snapshot = copy;
}

bool PathRequestQueue::initQueue(const dtNavMesh* mesh, int32_t maxPathSize, int32_t maxSearchNodes)
{
    releaseQueue();
    m_SearchQuery = createNavMeshQuery(mesh, maxSearchNodes);
    if (!m_SearchQuery || maxPathSize <= 0)
    {
        releaseQueue();
        return false;
    }
    for (Slot& slot : m_Slots)
    {
        slot = Slot();
        slot.path =
            static_cast<NavPolyRef*>(VANTU_MALLOC(kMemNavigation, sizeof(NavPolyRef) * size_t(maxPathSize)));
        if (!slot.path)
        {
            releaseQueue();
            return false;
        }
    }
    m_Mesh = mesh;
    m_MaxPathSize = maxPathSize;
    // Handle 0 marks a free slot, so numbering starts at 1.
    m_NextHandle = 1;
    m_QueueHead = 0;
    return true;
}

void PathRequestQueue::releaseQueue()
{
    for (Slot& slot : m_Slots)
    {
        if (slot.path)
            VANTU_FREE(kMemNavigation, slot.path);
        releaseSnapshot(slot.snapshot);
        slot = Slot();
    }
    if (m_SearchQuery)
        destroyNavMeshQuery(m_SearchQuery);
    m_SearchQuery = nullptr;
    m_Mesh = nullptr;
    m_MaxPathSize = 0;
}

uint32_t PathRequestQueue::requestPath(NavPolyRef startRef, NavPolyRef endRef, const float* startPos,
                                       const float* endPos, const dtQueryFilter& filter, bool captureSnapshot)
{
    if (!m_SearchQuery)
        return 0;
    for (Slot& slot : m_Slots)
    {
        if (slot.handle)
            continue;
        slot.handle = m_NextHandle++;
        // The count wraps from 4294967295 to 0, which would mark a used slot as free, so 0 is
        // passed over.
        if (m_NextHandle == 0)
            m_NextHandle = 1;
        NavVecCopy(slot.startPos, startPos);
        NavVecCopy(slot.endPos, endPos);
        slot.startRef = startRef;
        slot.endRef = endRef;
        slot.status = 0;
        slot.pathCount = 0;
        slot.keepAlive = 0;
        slot.filter = filter;
        slot.captureSnapshot = captureSnapshot ? 1 : 0;
        // A result that was dropped, or taken without its snapshot, leaves the snapshot in the
        // slot until here.
        releaseSnapshot(slot.snapshot);
        return slot.handle;
    }
    return 0;
}

void PathRequestQueue::updateQueue(int32_t maxIterations)
{
    if (!m_SearchQuery)
        return;
    int32_t budget = maxIterations;
    for (int visit = 0; visit < kSlotCount; ++visit)
    {
        // The head just counts up; the mask turns it into a slot index and needs kSlotCount to be
        // a power of two.
        Slot& slot = m_Slots[m_QueueHead & (kSlotCount - 1)];
        if (!slot.handle)
        {
            ++m_QueueHead;
            continue;
        }
        if (slot.status != 0 && !NavStatusInProgress(slot.status))
        {
            // A result nobody takes is dropped after two more updates.
            if (++slot.keepAlive > 2)
            {
                // Reached on the third visit after the search ended: keepAlive 1 and 2 keep the
                // result, 3 frees the handle, and findSlot no longer finds it.
                slot.handle = 0;
                slot.status = 0;
            }
            ++m_QueueHead;
            continue;
        }
        if (slot.status == 0)
        {
            slot.status = m_SearchQuery->beginPathSearch(slot.startRef, slot.endRef, slot.startPos,
                                                         slot.endPos, slot.filter);
            // Taken as the search starts, so that a mesh change during the search shows up as a
            // different stamp.
            slot.meshStamp = m_Mesh ? m_Mesh->changeStamp() : 0;
        }
        if (NavStatusInProgress(slot.status))
        {
            int32_t done = 0;
            // The requests share the budget: with 100 iterations and a search that uses 30, the
            // next one has 70.
            slot.status = m_SearchQuery->continuePathSearch(budget, &done);
            budget -= done;
        }
        if (NavStatusSucceeded(slot.status))
        {
            // A search that has just succeeded is finished in the same visit, while the query's
            // nodes still belong to it. The snapshot is taken from those nodes, so it has to come
            // before the next search starts.
            slot.status = m_SearchQuery->finishPathSearch(slot.path, &slot.pathCount, m_MaxPathSize);
            if (slot.captureSnapshot)
                ::captureSnapshot(slot.snapshot, slot.startRef, slot.endRef, slot.startPos, slot.endPos,
                                  *m_SearchQuery);
        }
        // Leaves the head where it is, so that the next update goes on with the search the query
        // is holding instead of starting another over it.
        if (budget <= 0)
            return;
        ++m_QueueHead;
    }
}

PathRequestQueue::Slot* PathRequestQueue::findSlot(uint32_t handle)
{
    if (!handle)
        return nullptr;
    for (Slot& slot : m_Slots)
        if (slot.handle == handle)
            return &slot;
    return nullptr;
}

const PathRequestQueue::Slot* PathRequestQueue::findSlot(uint32_t handle) const
{
    return const_cast<PathRequestQueue*>(this)->findSlot(handle);
}

NavStatus PathRequestQueue::requestStatus(uint32_t handle) const
{
    const Slot* slot = findSlot(handle);
    return slot ? slot->status : kNavFailure;
}

NavStatus PathRequestQueue::takeResult(uint32_t handle, NavPolyRef* outPath, int32_t* outCount,
                                       uint32_t* outStamp, PathSearchSnapshotHolder* outSnapshot,
                                       int32_t maxPath)
{
    *outCount = 0;
    Slot* slot = findSlot(handle);
    if (!slot)
        return kNavFailure;
    // Frees the slot whatever its status, so taking a request that is still in progress abandons
    // it. Wait until requestStatus reports an end.
    slot->handle = 0;
    const int32_t n = std::max(0, std::min(slot->pathCount, maxPath));
    std::memcpy(outPath, slot->path, sizeof(NavPolyRef) * size_t(n));
    *outCount = n;
    if (outStamp)
        *outStamp = slot->meshStamp;
    if (outSnapshot)
    {
        releaseSnapshot(*outSnapshot);
        outSnapshot->snapshot = slot->snapshot.snapshot;
        // The snapshot has changed owner; clearing the slot's pointer keeps a later release from
        // freeing it a second time.
        slot->snapshot.snapshot = nullptr;
    }
    const NavStatus status = slot->status;
    slot->status = 0;
    return status;
}

void PathRequestQueue::invalidateRequestStamp(uint32_t handle)
{
    Slot* slot = findSlot(handle);
    // needsRecheck treats a stamp of 0 as out of date. A request that is still waiting is left
    // alone, since it takes its stamp when its search begins.
    if (slot && NavStatusInProgress(slot->status))
        slot->meshStamp = 0;
}
