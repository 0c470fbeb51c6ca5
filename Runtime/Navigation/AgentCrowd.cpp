/*
 * Keeps the records of a crowd's agents and obstacles and runs the serial part of each update.
 * Slots come from growable arrays, and a handle is an index into them. Move requests only note a
 * wish; prepareUpdate turns them into searches on the path queue, delivers finished paths into the
 * corridors, shortens one old path and files everybody in the hash grid, after which update starts
 * the per-agent phases. A crowd needs initCrowd and then bindNavMesh before an agent can be added,
 * because adding one looks up its polygon.
 */
#include "Runtime/Navigation/AgentCrowd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/NavGeometry.h"

namespace
{
// Longest path in polygons. The queue and m_PathBuffer are both sized by it, so any result of the
// queue fits the buffer; the two must change together.
constexpr int kQueueMaxPath = 256;
constexpr int kQueueSearchNodes = 4096;
constexpr int kCrowdQueryNodes = 512;

// Resizes raw memory and constructs nothing, so the caller has to set up the elements past the old
// capacity. The pointer is replaced only on success, which leaves the old array in use after a
// failure. Elements may move, so references into the array must be fetched again after a call.
template <class T> bool GrowArray(T*& array, int32_t capacity)
{
    // At least one element is requested, because a reallocation to zero bytes may free the block
    // or return null.
    void* grown = VANTU_REALLOC(kMemNavigation, array, sizeof(T) * size_t(std::max(1, capacity)));
    if (!grown)
        return false;
    array = static_cast<T*>(grown);
    return true;
}

bool IsFinite3(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Frees the memory without running destructors, so whatever the elements own must be released
// before. The pointer is cleared, which makes a second call harmless.
template <class T> void FreeArray(T*& array)
{
    if (array)
        VANTU_FREE(kMemNavigation, array);
    array = nullptr;
}
} // namespace

AgentCrowd::AgentCrowd() {}

AgentCrowd::~AgentCrowd()
{
    releaseCrowd();
}

// Returns the crowd to its unbound, empty state. It also runs at the start of initCrowd and from
// the destructor, so it has to cope with a crowd that was never set up or only partly.
void AgentCrowd::releaseCrowd()
{
    // The corridors own their path arrays, so they go first, while the agent records and the old
    // capacity still exist.
    for (int32_t i = 0; i < m_AgentCapacity; ++i)
        m_Agents[i].corridor.releaseCorridor();
    FreeArray(m_Agents);
    FreeArray(m_Traversals);
    FreeArray(m_Filters);
    FreeArray(m_MoveRequests);
    FreeArray(m_ActiveAgents);
    FreeArray(m_SavedPositions);
    FreeArray(m_SavedVelocities);
    FreeArray(m_SavedDesiredVelocities);
    FreeArray(m_PathBuffer);
    FreeArray(m_OccupiedLinks);
    FreeArray(m_ActiveObstacles);
    FreeArray(m_ObstacleUsed);
    FreeArray(m_Obstacles);
    destroyGrid(m_Grid);
    m_Grid = nullptr;
    if (m_NavQuery)
        destroyNavMeshQuery(m_NavQuery);
    m_NavQuery = nullptr;
    for (dtNavMeshQuery*& query : m_JobQueries)
    {
        if (query)
            destroyNavMeshQuery(query);
        query = nullptr;
    }
    m_PathQueue.releaseQueue();
    for (PathSearchSnapshotHolder& holder : m_Snapshots)
        releaseSnapshot(holder);
    m_Snapshots.clear();
    m_AgentCapacity = m_ObstacleCapacity = m_ObstacleCount = 0;
    m_FreeAgentHead = -1;
    m_OccupiedCapacity = m_OccupiedCount = 0;
    m_ActiveAgentCount = m_ActiveObstacleCount = 0;
    m_MoveRequestCount = 0;
    m_NavMesh = nullptr;
}

// Can be called again on a crowd in use: everything is dropped first, including the mesh binding
// and all handles. A capacity of zero is accepted, as the arrays then grow on the first addAgent
// or addObstacle. After a false return, releaseCrowd or another initCrowd frees what was already
// allocated.
bool AgentCrowd::initCrowd(int32_t capacity, int32_t maxPathIterations)
{
    releaseCrowd();
    m_MaxPathIterations = maxPathIterations;
    for (AvoidanceSettings& settings : m_AvoidanceSettings)
        settings = AvoidanceSettings();
    if (!growAgents(std::max(0, capacity)) || !growObstacles(std::max(0, capacity)))
        return false;
    m_PathBuffer = static_cast<NavPolyRef*>(VANTU_MALLOC(kMemNavigation, sizeof(NavPolyRef) * kQueueMaxPath));
    return m_PathBuffer != nullptr;
}

// Enlarges all the per-agent arrays together. If one of them fails, m_AgentCapacity stays at the
// old value, so arrays that did grow are merely longer than recorded and the next attempt resizes
// them again.
bool AgentCrowd::growAgents(int32_t capacity)
{
    const int32_t old = m_AgentCapacity;
    if (capacity <= old)
        return true;
    if (!GrowArray(m_Agents, capacity) || !GrowArray(m_Traversals, capacity) ||
        !GrowArray(m_Filters, capacity) || !GrowArray(m_MoveRequests, capacity) ||
        !GrowArray(m_ActiveAgents, capacity) || !GrowArray(m_SavedPositions, capacity * 3) ||
        !GrowArray(m_SavedVelocities, capacity * 3) || !GrowArray(m_SavedDesiredVelocities, capacity * 3))
        return false;
    for (int32_t i = old; i < capacity; ++i)
    {
        // The grown memory holds no objects yet, so records and filters are constructed in place;
        // slots below the old capacity are left untouched.
        new (&m_Agents[i]) CrowdAgentRecord();
        m_Agents[i].walls.resetWalls();
        // While a slot is free, neighbourCount holds the index of the next free slot, and -1 ends
        // the chain. Growing from 4 to 8 with no slot free gives 4, 5, 6, 7, -1 with the head at
        // 4.
        m_Agents[i].neighbourCount = i + 1 < capacity ? i + 1 : m_FreeAgentHead;
        new (&m_Filters[i]) dtQueryFilter();
        std::memset(&m_Traversals[i], 0, sizeof(OffMeshTraversal));
    }
    // New slots are chained in index order in front of what was free.
    if (old < capacity)
        m_FreeAgentHead = old;
    m_AgentCapacity = capacity;
    rebuildGrid();
    return true;
}

bool AgentCrowd::growObstacles(int32_t capacity)
{
    const int32_t old = m_ObstacleCapacity;
    if (capacity <= old)
        return true;
    if (!GrowArray(m_Obstacles, capacity) || !GrowArray(m_ObstacleUsed, capacity) ||
        !GrowArray(m_ActiveObstacles, capacity))
        return false;
    for (int32_t i = old; i < capacity; ++i)
    {
        std::memset(&m_Obstacles[i], 0, sizeof(CrowdObstacleRecord));
        m_ObstacleUsed[i] = 0;
    }
    m_ObstacleCapacity = capacity;
    rebuildGrid();
    return true;
}

// Makes a grid for the current capacities and swaps it in only once it is set up; on failure
// m_Grid stays as it was. The new grid is empty until the next buildGrid.
void AgentCrowd::rebuildGrid()
{
    AgentHashGrid* grid = createGrid();
    // The factor four matches buildGrid, where no item's box is larger than one cell and so it
    // overlaps at most two cells along each axis. Ten agents and ten obstacles give 80.
    if (!grid || !grid->initGrid(4 * (m_AgentCapacity + m_ObstacleCapacity)))
    {
        destroyGrid(grid);
        return;
    }
    destroyGrid(m_Grid);
    m_Grid = grid;
}

// Replaces every query with one made for the given mesh. If it returns false after the old
// m_NavQuery was destroyed and no new one could be made, m_NavQuery is null, and the methods that
// test it refuse their work.
bool AgentCrowd::bindNavMesh(const dtNavMesh* mesh, float maxAgentRadius)
{
    m_NavMesh = mesh;
    if (!m_PathQueue.initQueue(mesh, kQueueMaxPath, kQueueSearchNodes))
        return false;
    if (m_NavQuery)
        destroyNavMeshQuery(m_NavQuery);
    m_NavQuery = createNavMeshQuery(mesh, kCrowdQueryNodes);
    if (!m_NavQuery)
        return false;
    for (dtNavMeshQuery*& query : m_JobQueries)
    {
        if (query)
            destroyNavMeshQuery(query);
        query = createNavMeshQuery(mesh, 0);
        if (!query)
            return false;
    }
    // Half extents of the box searched for an agent's polygon, sized by the largest agent. A
    // radius of 0.5 gives 1.0 sideways and 0.75 up and down.
    NavVecSet(m_QueryExtents, 2.0f * maxAgentRadius, 1.5f * maxAgentRadius, 2.0f * maxAgentRadius);
    return true;
}

// The pointer is written into the queries that exist now and is not kept by the crowd itself.
// Since bindNavMesh creates new queries, this has to be called after it. The caller keeps
// ownership of the height query.
void AgentCrowd::setHeightQuery(const dtHeightQuery* heightQuery)
{
    if (m_NavQuery)
        m_NavQuery->heightQuery = heightQuery;
    for (dtNavMeshQuery* query : m_JobQueries)
        if (query)
            query->heightQuery = heightQuery;
    if (m_PathQueue.searchQuery())
        m_PathQueue.searchQuery()->heightQuery = heightQuery;
}

void AgentCrowd::setAvoidanceSettings(int32_t index, const AvoidanceSettings& settings)
{
    if (index >= 0 && index < kAvoidanceQualityCount)
        m_AvoidanceSettings[index] = settings;
}

// Clamps the index where the setter ignores a bad one, because a reference must be returned in any
// case: -1 reads the first entry.
const AvoidanceSettings& AgentCrowd::avoidanceSettings(int32_t index) const
{
    return m_AvoidanceSettings[std::clamp(index, 0, kAvoidanceQualityCount - 1)];
}

// The test is written as a range that must hold, so a value that is not a number fails both
// comparisons and is refused along with negative and too large ones.
bool AgentCrowd::usableSettings(const CrowdAgentSettings& settings)
{
    auto within = [](float value, float bound) { return value >= 0.0f && value <= bound; };
    return within(settings.radius, kMaxSize) && within(settings.height, kMaxSize) &&
           within(settings.maxSpeed, kMaxSpeed) && within(settings.maxAcceleration, kMaxSpeed);
}

// Takes the head of the free list, growing the arrays to twice their size when the list is empty.
// outHandle stays -1 unless the agent was placed. The slot may have served another agent before,
// so the fields that would carry over are set again here.
bool AgentCrowd::addAgent(int32_t& outHandle, const float* position, const CrowdAgentSettings& settings)
{
    outHandle = -1;
    if (!m_NavQuery || !usableSettings(settings) || !IsFinite3(position))
        return false;
    if (m_FreeAgentHead < 0 && !growAgents(m_AgentCapacity ? m_AgentCapacity * 2 : 1))
        return false;
    const int32_t slot = m_FreeAgentHead;
    CrowdAgentRecord& agent = m_Agents[slot];
    // Read before neighbourCount gets its normal meaning again below, or the rest of the free list
    // would be lost.
    const int32_t nextFree = agent.neighbourCount;
    dtQueryFilter& filter = m_Filters[slot];
    // A fresh filter drops the area costs that a previous agent of this slot may have been given.
    filter = dtQueryFilter();
    filter.includeMask = settings.walkableMask;
    NavPolyRef ref = 0;
    float nearest[3];
    if (NavStatusFailed(m_NavQuery->findNearestPoly(position, m_QueryExtents, filter, &ref, nearest)) ||
        !ref || !agent.corridor.initCorridor(m_NavMesh, kCorridorMaxPath))
        return false; // the slot stays at the head of the free list
    m_FreeAgentHead = nextFree;
    outHandle = slot;
    agent.corridor.resetCorridor(ref, nearest);
    agent.walls.resetWalls();
    agent.settings = settings;
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    for (float* v : {agent.displacement, agent.desiredVelocity, agent.velocity, agent.newVelocity,
                     agent.measuredVelocity})
        NavVecSet(v, 0, 0, 0);
    NavVecCopy(agent.position, nearest);
    // A negative value means the distance is not known, which makes remainingDistance measure it
    // on demand.
    agent.remainingDistance = -1.0f;
    agent.topologyTimer = 0;
    agent.desiredSpeed = 0;
    agent.state = kCrowdAgentIdle;
    agent.active = 1;
    agent.stopped = 0;
    agent.braking = 0;
    agent.movePending = 0;
    return true;
}

// Resets the caller's handle to -1 in every case, so removing twice does nothing. A move request
// of the agent may stay in the list; processMoveRequests discards it because the agent is inactive
// or, if the slot was taken again, has no pending move.
void AgentCrowd::removeAgent(int32_t& handle)
{
    if (!validHandle(handle) || !m_Agents[handle].active)
    {
        handle = -1;
        return;
    }
    // Has to run while the agent still counts as one, as it gives the link back and writes the
    // agent's state and position.
    finishTraversal(handle);
    CrowdAgentRecord& agent = m_Agents[handle];
    agent.active = 0;
    agent.corridor.releaseCorridor();
    agent.neighbourCount = m_FreeAgentHead;
    m_FreeAgentHead = handle;
    handle = -1;
}

void AgentCrowd::updateAgentSettings(int32_t handle, const CrowdAgentSettings& settings)
{
    // Refused settings leave the agent moving with the ones it has.
    if (!validHandle(handle) || !usableSettings(settings))
        return;
    CrowdAgentRecord& agent = m_Agents[handle];
    agent.settings = settings;
    dtQueryFilter& filter = m_Filters[handle];
    if (filter.includeMask == settings.walkableMask)
        return;
    filter.includeMask = settings.walkableMask;
    // A changed mask can make the current path impassable or open a better one, so the corridor is
    // marked for a new check. An agent without corners whose corridor is complete and one polygon
    // long has no path to question.
    if (agent.cornerCount > 0 || agent.corridor.pathCount > 1 ||
        (agent.corridor.corridorFlags & AgentCorridor::kPartial))
        agent.corridor.markStamp(true);
    // A search already queued was started with a filter holding the old mask, so its stamp is
    // invalidated as well.
    if (MoveTargetRequest* request = requestOf(handle))
        if (request->queueHandle)
            m_PathQueue.invalidateRequestStamp(request->queueHandle);
}

void AgentCrowd::setAreaCosts(int32_t handle, const float* costs, int32_t count)
{
    if (!validHandle(handle))
        return;
    // The count is held to 0 to 32 entries: 40 copies the first 32, and -1 copies nothing. Costs
    // past the count keep their values.
    std::memcpy(m_Filters[handle].areaCost, costs, sizeof(float) * size_t(std::clamp(count, 0, 32)));
}

const dtQueryFilter* AgentCrowd::filterOf(int32_t handle) const
{
    return validHandle(handle) ? &m_Filters[handle] : nullptr;
}

const CrowdAgentRecord* AgentCrowd::agentOf(int32_t handle) const
{
    return validHandle(handle) ? &m_Agents[handle] : nullptr;
}

CrowdAgentRecord* AgentCrowd::agentOf(int32_t handle)
{
    return validHandle(handle) ? &m_Agents[handle] : nullptr;
}

const OffMeshTraversal* AgentCrowd::traversalOf(int32_t handle) const
{
    return validHandle(handle) ? &m_Traversals[handle] : nullptr;
}

void AgentCrowd::setTraversalLink(int32_t handle, NavPolyRef ref)
{
    if (validHandle(handle))
        m_Traversals[handle].linkRef = ref;
}

// Linear search. An agent has at most one request, since newRequest is called only after this
// found none. The pointer goes stale when deliverPaths closes gaps in the list or growAgents moves
// the array.
MoveTargetRequest* AgentCrowd::requestOf(int32_t handle)
{
    for (int32_t i = 0; i < m_MoveRequestCount; ++i)
        if (m_MoveRequests[i].agentIndex == handle)
            return &m_MoveRequests[i];
    return nullptr;
}

const MoveTargetRequest* AgentCrowd::moveRequestOf(int32_t handle) const
{
    return const_cast<AgentCrowd*>(this)->requestOf(handle);
}

MoveTargetRequest* AgentCrowd::newRequest(int32_t handle)
{
    // The request array is allocated with the agent capacity, so one request for each agent fits.
    if (m_MoveRequestCount >= m_AgentCapacity)
        return nullptr;
    MoveTargetRequest* request = &m_MoveRequests[m_MoveRequestCount++];
    std::memset(request, 0, sizeof(MoveTargetRequest));
    request->agentIndex = handle;
    return request;
}

// Replaces whatever request the agent had. Nothing is searched here; the next prepareUpdate puts
// the request in the queue.
bool AgentCrowd::requestMoveTarget(int32_t handle, NavPolyRef ref, const float* pos)
{
    if (!validHandle(handle))
        return false;
    MoveTargetRequest* request = requestOf(handle);
    if (!request && !(request = newRequest(handle)))
        return false;
    request->targetRef = ref;
    NavVecCopy(request->targetPos, pos);
    // Forgetting the handle means the result of an earlier search is no longer collected for this
    // agent.
    request->queueHandle = 0;
    request->adjustRef = 0;
    request->requestState = MoveTargetRequest::kToQueue;
    // The quick path starts as the target polygon alone. Later adjustments slide the target from
    // its last polygon and extend it, so that the result can be joined to the new target when it
    // arrives.
    request->quickPath[0] = ref;
    request->quickPathCount = 1;
    CrowdAgentRecord& agent = m_Agents[handle];
    // An agent on a link keeps that state until finishTraversal ends the crossing; the new path
    // waits for it.
    if (agent.state != kCrowdAgentCrossingLink)
        agent.state = kCrowdAgentMoving;
    agent.movePending = 1;
    return true;
}

// Moves the target a little without a new search. With a request under way only the new point is
// noted, and a later call before the next update overwrites it. Without one, an adjust-only
// request is made that acts on the corridor directly. A nonzero adjustRef is what tells
// processMoveRequests that an adjustment is waiting.
bool AgentCrowd::adjustMoveTarget(int32_t handle, NavPolyRef ref, const float* pos)
{
    if (!validHandle(handle))
        return false;
    MoveTargetRequest* request = requestOf(handle);
    if (!request)
    {
        if (!(request = newRequest(handle)))
            return false;
        request->requestState = MoveTargetRequest::kAdjustOnly;
    }
    request->adjustRef = ref;
    NavVecCopy(request->adjustPos, pos);
    CrowdAgentRecord& agent = m_Agents[handle];
    if (agent.state != kCrowdAgentCrossingLink)
        agent.state = kCrowdAgentMoving;
    agent.movePending = 1;
    return true;
}

// Cancels the move and leaves the agent idle on the first polygon of its corridor. Clearing
// movePending is the actual cancellation: the request itself stays listed until the next update
// drops it.
void AgentCrowd::resetMoveTarget(int32_t handle)
{
    if (!validHandle(handle))
        return;
    // Comes first because it sets the state to moving and puts the agent at the link's end; the
    // lines below rely on that position and overrule the state.
    finishTraversal(handle);
    CrowdAgentRecord& agent = m_Agents[handle];
    agent.cornerCount = 0;
    agent.movePending = 0;
    agent.corridor.resetCorridor(agent.corridor.firstPoly(), agent.position);
    agent.state = kCrowdAgentIdle;
    agent.remainingDistance = -1.0f;
    NavVecSet(agent.desiredVelocity, 0, 0, 0);
}

void AgentCrowd::stopAgent(int32_t handle)
{
    if (validHandle(handle))
        m_Agents[handle].stopped = 1;
}

void AgentCrowd::resumeAgent(int32_t handle)
{
    if (validHandle(handle))
        m_Agents[handle].stopped = 0;
}

void AgentCrowd::setAgentPosition(int32_t handle, const float* pos)
{
    // A point that is not finite names no place: the agent stays where it is.
    if (!validHandle(handle) || !IsFinite3(pos))
        return;
    CrowdAgentRecord& agent = m_Agents[handle];
    NavVecCopy(agent.position, pos);
    agent.remainingDistance = -1.0f;
    // Only an idle agent has its corridor moved along here. For any other state the position alone
    // changes, and the path is kept.
    if (agent.state != kCrowdAgentIdle || !m_NavQuery)
        return;
    agent.corridor.moveCorridorPosition(pos, *m_NavQuery, m_Filters[handle]);
    // Cuts the corridor back to the polygon reached and makes the agent's own place the target, so
    // an idle agent is not left with a path to walk.
    agent.corridor.resetCorridor(agent.corridor.firstPoly(), agent.corridor.position);
    NavVecCopy(agent.position, agent.corridor.position);
    agent.cornerCount = 0;
}

// Puts the agent back on the mesh near its corridor position. It returns false, with the move
// cancelled and the corridor invalid, when no polygon the filter allows is in reach. Otherwise the
// corridor is rebuilt as a short provisional path towards the first corner, marked partial and due
// for a check.
bool AgentCrowd::resnapAgent(int32_t handle)
{
    if (!validHandle(handle) || !m_NavQuery)
        return false;
    CrowdAgentRecord& agent = m_Agents[handle];
    const dtQueryFilter& filter = m_Filters[handle];
    NavPolyRef ref = 0;
    float nearest[3];
    if (NavStatusFailed(
            m_NavQuery->findNearestPoly(agent.corridor.position, m_QueryExtents, filter, &ref, nearest)) ||
        !ref)
    {
        resetMoveTarget(handle);
        // Cleared after resetMoveTarget, which resets the corridor, so that the invalid mark is
        // the one that remains.
        agent.corridor.corridorFlags &= uint8_t(~AgentCorridor::kValid);
        agent.cornerCount = 0;
        return false;
    }
    NavVecCopy(agent.position, nearest);
    agent.corridor.resetCorridor(ref, nearest);
    agent.corridor.markStamp(true);
    agent.corridor.corridorFlags |= AgentCorridor::kPartial;
    if (agent.cornerCount == 0)
        return true;
    // Later corners belong to the old path. Only the first is kept as a direction, and the ray
    // below decides how far towards it the agent can go.
    agent.cornerCount = 1;
    constexpr int kMaxCrossed = 32;
    NavPolyRef crossed[kMaxCrossed];
    int32_t crossedCount = 0;
    float t = 0;
    m_NavQuery->castRayOnMesh(ref, nearest, agent.cornerPoints, filter, &t, nullptr, nullptr, crossed,
                              &crossedCount, kMaxCrossed);
    if (crossedCount > 0)
    {
        float point[3];
        // t is capped because a ray that meets no wall can report a value above 1. From (0,0,0)
        // towards a corner at (10,0,0), t = 0.4 gives (4,0,0), and a huge t gives the corner
        // itself.
        NavVecLerp(point, nearest, agent.cornerPoints, std::min(t, 1.0f));
        agent.corridor.setCorridorPath(point, crossed, crossedCount, true, *m_NavQuery);
        NavVecCopy(agent.cornerPoints, point);
        agent.cornerRefs[0] = crossed[crossedCount - 1];
    }
    else
    {
        NavVecCopy(agent.cornerPoints, nearest);
        agent.cornerRefs[0] = ref;
    }
    // The corner left over is the end of this provisional path, whatever it was flagged as before.
    agent.cornerFlags[0] = kNavStraightEnd;
    return true;
}

// Takes the lowest unused slot, or doubles the capacity when all are in use: with 4 used of 4, the
// new obstacle gets slot 4 and the capacity becomes 8. The record starts zeroed, so position,
// velocity and size must be set afterwards.
bool AgentCrowd::addObstacle(int32_t& outHandle)
{
    outHandle = -1;
    int32_t slot = -1;
    for (int32_t i = 0; i < m_ObstacleCapacity && slot < 0; ++i)
        if (!m_ObstacleUsed[i])
            slot = i;
    if (slot < 0)
    {
        slot = m_ObstacleCapacity;
        if (!growObstacles(m_ObstacleCapacity ? m_ObstacleCapacity * 2 : 1))
            return false;
    }
    std::memset(&m_Obstacles[slot], 0, sizeof(CrowdObstacleRecord));
    m_ObstacleUsed[slot] = 1;
    ++m_ObstacleCount;
    outHandle = slot;
    return true;
}

void AgentCrowd::removeObstacle(int32_t& handle)
{
    if (handle >= 0 && handle < m_ObstacleCapacity && m_ObstacleUsed[handle])
    {
        m_ObstacleUsed[handle] = 0;
        --m_ObstacleCount;
    }
    handle = -1;
}

void AgentCrowd::setObstaclePosition(int32_t handle, const float* pos)
{
    // A point that is not finite names no place: the obstacle stays where it was.
    if (handle >= 0 && handle < m_ObstacleCapacity && IsFinite3(pos))
        NavVecCopy(m_Obstacles[handle].position, pos);
}

bool AgentCrowd::usableObstacleVelocity(const float* vel)
{
    // Measured in double, where the square of any float is finite.
    return IsFinite3(vel) && std::sqrt(double(vel[0]) * vel[0] + double(vel[1]) * vel[1] +
                                       double(vel[2]) * vel[2]) <= kMaxObstacleSpeed;
}

// A velocity that cannot be used stops the obstacle rather than leaving it with the old one,
// unlike a bad position, which is ignored.
void AgentCrowd::setObstacleVelocity(int32_t handle, const float* vel)
{
    if (handle < 0 || handle >= m_ObstacleCapacity)
        return;
    if (usableObstacleVelocity(vel))
        NavVecCopy(m_Obstacles[handle].velocity, vel);
    else
        NavVecSet(m_Obstacles[handle].velocity, 0, 0, 0);
}

void AgentCrowd::setObstacleSize(int32_t handle, float radius, float height)
{
    if (handle < 0 || handle >= m_ObstacleCapacity)
        return;
    // Sizes are held to the size bound; one that is not a number is no size.
    auto bound = [](float value) { return value > 0.0f ? std::min(value, kMaxSize) : 0.0f; };
    m_Obstacles[handle].radius = bound(radius);
    m_Obstacles[handle].height = bound(height);
}

bool AgentCrowd::isLinkOccupied(NavPolyRef ref) const
{
    for (int32_t i = 0; i < m_OccupiedCount; ++i)
        if (m_OccupiedLinks[i] == ref)
            return true;
    return false;
}

// Zero means no link. A link already listed is not added again, so each appears once however many
// agents are on it. When the list is full the link is left out.
void AgentCrowd::occupyLink(NavPolyRef ref)
{
    if (!ref || isLinkOccupied(ref) || m_OccupiedCount >= m_OccupiedCapacity)
        return;
    m_OccupiedLinks[m_OccupiedCount++] = ref;
}

// Ends a link crossing at once, placing the agent at the far end. It does nothing for an agent on
// no link. The slot is not checked, so callers must validate it, and those that want another state
// than moving must set it afterwards.
void AgentCrowd::finishTraversal(int32_t slot)
{
    OffMeshTraversal& traversal = m_Traversals[slot];
    if (!traversal.linkRef)
        return;
    for (int32_t i = 0; i < m_OccupiedCount; ++i)
        if (m_OccupiedLinks[i] == traversal.linkRef)
        {
            // The last entry fills the gap, so the order of the list is not kept; isLinkOccupied
            // does not depend on it.
            m_OccupiedLinks[i] = m_OccupiedLinks[--m_OccupiedCount];
            break;
        }
    traversal.linkRef = 0;
    CrowdAgentRecord& agent = m_Agents[slot];
    agent.state = kCrowdAgentMoving;
    NavVecCopy(agent.position, traversal.endPos);
}

void AgentCrowd::update(float dt, dtContext* profiler)
{
    if (prepareUpdate(dt, profiler) > 0)
        runAgentPhases(dt);
}

// Does the shared work that must be finished before the agents are stepped, and returns how many
// are active; 0 tells update to skip the phases. The active lists built here hold slots in rising
// order, and the grid's ids are positions in these lists, not handles.
int32_t AgentCrowd::prepareUpdate(float dt, dtContext* profiler)
{
    m_ActiveAgentCount = 0;
    for (int32_t i = 0; i < m_AgentCapacity; ++i)
        if (m_Agents[i].active)
            m_ActiveAgents[m_ActiveAgentCount++] = i;
    if (m_ActiveAgentCount == 0 || !m_NavQuery)
    {
        m_ActiveAgentCount = 0;
        return 0;
    }
    m_ActiveObstacleCount = 0;
    for (int32_t i = 0; i < m_ObstacleCapacity; ++i)
        if (m_ObstacleUsed[i])
            m_ActiveObstacles[m_ActiveObstacleCount++] = i;

    // The occupied links are collected anew from the traversals on each update, so a link set by
    // setTraversalLink appears here at the next one. One entry per active agent is enough room.
    m_OccupiedCount = 0;
    if (m_OccupiedCapacity < m_ActiveAgentCount && GrowArray(m_OccupiedLinks, m_ActiveAgentCount))
        m_OccupiedCapacity = m_ActiveAgentCount;
    for (int32_t i = 0; i < m_ActiveAgentCount; ++i)
        occupyLink(m_Traversals[m_ActiveAgents[i]].linkRef);

    const bool timed = profiler && profiler->timerEnabled;
    if (timed)
        profiler->startTimer(dtContext::kTimerPathRequests);
    // The order matters: requests are queued before the search budget is spent, so a short search
    // can be delivered in the same update, and the grid is built last.
    processMoveRequests();
    m_PathQueue.updateQueue(m_MaxPathIterations);
    deliverPaths();
    updateTopology(dt);
    if (timed)
    {
        profiler->stopTimer(dtContext::kTimerPathRequests);
        profiler->startTimer(dtContext::kTimerGridBuild);
    }
    buildGrid();
    if (timed)
        profiler->stopTimer(dtContext::kTimerGridBuild);
    return m_ActiveAgentCount;
}

// Applies target adjustments and hands new requests to the path queue. Requests settled here are
// only marked; deliverPaths, which runs next, removes them.
void AgentCrowd::processMoveRequests()
{
    for (int32_t r = 0; r < m_MoveRequestCount; ++r)
    {
        MoveTargetRequest& request = m_MoveRequests[r];
        CrowdAgentRecord& agent = m_Agents[request.agentIndex];
        const dtQueryFilter& filter = m_Filters[request.agentIndex];
        if (!agent.active || !agent.movePending)
        {
            request.requestState = MoveTargetRequest::kDone;
            continue;
        }
        if (request.adjustRef)
        {
            if (request.requestState == MoveTargetRequest::kAdjustOnly)
            {
                // With no search to wait for, the corridor's own target is moved, and the request
                // is finished.
                agent.corridor.moveCorridorTarget(request.adjustPos, *m_NavQuery, filter);
                request.requestState = MoveTargetRequest::kDelivered;
            }
            else
            {
                float result[3];
                NavPolyRef visited[16];
                int32_t visitedCount = 0;
                const NavPolyRef last = request.quickPath[std::max(0, request.quickPathCount - 1)];
                // The target slides along the mesh from the last polygon it was known to be in,
                // and the polygons passed are added to the quick path. If the slide fails, the old
                // target stays.
                if (NavStatusSucceeded(m_NavQuery->slideAlongSurface(last, request.targetPos,
                                                                     request.adjustPos, filter, result,
                                                                     visited, &visitedCount, 16)))
                {
                    request.quickPathCount =
                        mergeMovedEnd(request.quickPath, request.quickPathCount,
                                      MoveTargetRequest::kQuickPathMax, visited, visitedCount);
                    NavVecCopy(request.targetPos, result);
                }
            }
            request.adjustRef = 0;
        }
        if (request.requestState == MoveTargetRequest::kToQueue)
        {
            AgentCorridor& corridor = agent.corridor;
            const uint32_t handle =
                m_PathQueue.requestPath(corridor.firstPoly(), request.targetRef, corridor.position,
                                        request.targetPos, filter, m_CaptureSnapshots != 0);
            // A zero handle means the queue took nothing. The request then stays in its state and
            // is tried again on the next update, while the agent keeps its old path.
            if (handle)
            {
                request.queueHandle = handle;
                const NavPolyRef first = corridor.firstPoly();
                // While the search runs the corridor is just the polygon the search starts from,
                // with the agent's place as target. Any polygons the agent moves through meanwhile
                // are put in front of it, which is what lets deliverPaths join the two.
                corridor.setCorridorPath(corridor.position, &first, 1, false, *m_NavQuery);
                request.requestState = MoveTargetRequest::kWaitingForPath;
            }
        }
    }
}

// Moves finished searches into the corridors, then removes settled requests. A failed search
// invalidates the corridor, and one still running is left for a later update.
void AgentCrowd::deliverPaths()
{
    for (int32_t r = 0; r < m_MoveRequestCount; ++r)
    {
        MoveTargetRequest& request = m_MoveRequests[r];
        if (request.requestState != MoveTargetRequest::kWaitingForPath)
            continue;
        const NavStatus status = m_PathQueue.requestStatus(request.queueHandle);
        CrowdAgentRecord& agent = m_Agents[request.agentIndex];
        AgentCorridor& corridor = agent.corridor;
        if (NavStatusFailed(status))
        {
            request.requestState = MoveTargetRequest::kDone;
            corridor.corridorFlags &= uint8_t(~AgentCorridor::kValid);
            continue;
        }
        if (!NavStatusSucceeded(status))
            continue;
        int32_t count = 0;
        uint32_t stamp = 0;
        PathSearchSnapshotHolder snapshot;
        const NavStatus taken = m_PathQueue.takeResult(request.queueHandle, m_PathBuffer, &count, &stamp,
                                                       &snapshot, kQueueMaxPath);
        if (snapshot.snapshot)
        {
            // It replaces the agent's earlier snapshot, or joins the list.
            setSnapshotAgent(snapshot, request.agentIndex);
            if (PathSearchSnapshotHolder* entry = snapshotOfAgent(request.agentIndex))
            {
                // The entry takes over the pointer from the local holder, so what it held must be
                // released first. With no entry to be had, the new snapshot is released instead.
                releaseSnapshot(*entry);
                *entry = snapshot;
            }
            else
                releaseSnapshot(snapshot);
        }
        corridor.meshStamp = stamp;
        // More than one quick polygon means the target moved to another polygon during the search;
        // those polygons are merged into the end of the result.
        if (request.quickPathCount > 1)
            count =
                mergeMovedEnd(m_PathBuffer, count, kQueueMaxPath, request.quickPath, request.quickPathCount);
        // The result starts where the corridor ends, and that shared polygon is taken only once.
        // Corridor A, B, C and result C, D, E: extra is 2, the result moves up two places, and A,
        // B go in front, giving A, B, C, D, E. If the buffer is too small, the far end of the
        // result is cut.
        if (count > 0 && m_PathBuffer[0] == corridor.lastPoly() && corridor.pathCount > 1)
        {
            // The corridor moved on while the search ran: keep the polygons it walked since.
            const int32_t extra = std::min(corridor.pathCount - 1, kQueueMaxPath);
            const int32_t kept = std::min(count, kQueueMaxPath - extra);
            std::memmove(m_PathBuffer + extra, m_PathBuffer, sizeof(NavPolyRef) * size_t(kept));
            std::memcpy(m_PathBuffer, corridor.path, sizeof(NavPolyRef) * size_t(extra));
            count = extra + kept;
        }
        float target[3];
        NavVecCopy(target, request.targetPos);
        // The path may end short of the target polygon, for a partial result or a cut one. The
        // target is then drawn to the nearest point of the last polygon, so that corridor and
        // target agree.
        if (count > 0 && m_PathBuffer[count - 1] != request.targetRef &&
            NavStatusFailed(
                m_NavQuery->closestPointOnPolygon(m_PathBuffer[count - 1], request.targetPos, target)))
        {
            request.requestState = MoveTargetRequest::kDone;
            continue;
        }
        corridor.setCorridorPath(target, m_PathBuffer, count, (taken & kNavPartialResult) != 0, *m_NavQuery);
        // Written after setCorridorPath so that the stamp delivered with the search is the one
        // that stays on the corridor.
        corridor.meshStamp = stamp;
        request.requestState = MoveTargetRequest::kDelivered;
    }
    // Closes the gaps in place and keeps the order. For waiting, done, waiting, the third request
    // moves to index 1 and the count becomes 2. Dropping a request also ends the agent's pending
    // move.
    int32_t kept = 0;
    for (int32_t r = 0; r < m_MoveRequestCount; ++r)
    {
        MoveTargetRequest& request = m_MoveRequests[r];
        if (request.requestState == MoveTargetRequest::kDone ||
            request.requestState == MoveTargetRequest::kDelivered)
        {
            if (validHandle(request.agentIndex))
                m_Agents[request.agentIndex].movePending = 0;
            continue;
        }
        if (kept != r)
            m_MoveRequests[kept] = request;
        ++kept;
    }
    m_MoveRequestCount = kept;
}

// Tries to improve a path at most once per update, for the moving agent that has waited longest
// and over half a second. Timers of the others keep running, so three agents that are due together
// are served in three successive updates.
void AgentCrowd::updateTopology(float dt)
{
    int32_t best = -1;
    for (int32_t i = 0; i < m_ActiveAgentCount; ++i)
    {
        CrowdAgentRecord& agent = m_Agents[m_ActiveAgents[i]];
        // A path of one or two polygons has nothing between its ends to shorten.
        if (agent.state != kCrowdAgentMoving || agent.corridor.pathCount <= 2)
            continue;
        agent.topologyTimer += dt;
        if (best < 0 || agent.topologyTimer > m_Agents[best].topologyTimer)
            best = m_ActiveAgents[i];
    }
    if (best >= 0 && m_Agents[best].topologyTimer > 0.5f)
    {
        AgentCorridor& corridor = m_Agents[best].corridor;
        corridor.shortcutBySearch(*m_NavQuery, m_Filters[best]);
        m_Agents[best].topologyTimer = 0;
        // Taken right after the shortcut search, because the snapshot reads the nodes of
        // m_NavQuery and the next search on that query would replace them.
        if (m_CaptureSnapshots)
            if (PathSearchSnapshotHolder* entry = snapshotOfAgent(best))
            {
                captureSnapshot(*entry, corridor.firstPoly(), corridor.lastPoly(), corridor.position,
                                corridor.target, *m_NavQuery);
                setSnapshotAgent(*entry, best);
            }
    }
}

// Returns the agent's own entry, else an empty one, else a new one at the end; null if the list
// cannot grow. An empty entry carries no index, so the caller must set it with setSnapshotAgent.
// The pointer should be used at once, as a later push_back may move the list.
PathSearchSnapshotHolder* AgentCrowd::snapshotOfAgent(int32_t agentIndex)
{
    for (PathSearchSnapshotHolder& holder : m_Snapshots)
        if (holder.snapshot && holder.snapshot->agentIndex == agentIndex)
            return &holder;
    for (PathSearchSnapshotHolder& holder : m_Snapshots)
        if (!holder.snapshot)
            return &holder;
    PathSearchSnapshotHolder empty;
    if (!m_Snapshots.push_back(empty))
        return nullptr;
    return &m_Snapshots.back();
}

void AgentCrowd::buildGrid()
{
    if (!m_Grid)
        return;
    // Ids are 16 bits wide and shared: agents take 0 up to agents - 1, obstacles follow. The caps
    // keep the sum at 65535 or less, so no id wraps; agents have precedence over obstacles.
    const int32_t agents = std::min(m_ActiveAgentCount, 0xFFFF);
    const int32_t obstacles = std::min(m_ActiveObstacleCount, 0xFFFF - agents);
    float cellWidth = 0, cellDepth = 0;
    auto widen = [&](const float* velocity, float radius)
    {
        // The cell is made as large as the largest item's box, which spans the item now and where
        // it would be after two seconds at its velocity. Radius 0.5 and a speed of 3 along x give
        // 1 + 6 = 7, the same width the box gets below.
        cellWidth = std::max(cellWidth, 2.0f * radius + 2.0f * std::fabs(velocity[0]));
        cellDepth = std::max(cellDepth, 2.0f * radius + 2.0f * std::fabs(velocity[2]));
    };
    for (int32_t i = 0; i < agents; ++i)
    {
        const CrowdAgentRecord& agent = m_Agents[m_ActiveAgents[i]];
        widen(agent.velocity, agent.settings.radius);
    }
    for (int32_t j = 0; j < obstacles; ++j)
    {
        const CrowdObstacleRecord& obstacle = m_Obstacles[m_ActiveObstacles[j]];
        widen(obstacle.velocity, obstacle.radius);
    }
    // Agents of no size still need a finite cell.
    m_Grid->clearGrid(cellWidth > 0 ? cellWidth : 1.0f, cellDepth > 0 ? cellDepth : 1.0f);
    auto add = [&](uint16_t id, const float* position, const float* velocity, float radius)
    {
        // The end point of those two seconds. Min and max make the box valid for movement in
        // either direction.
        const float ax = position[0] + 2.0f * velocity[0], az = position[2] + 2.0f * velocity[2];
        m_Grid->addItem(id, std::min(position[0], ax) - radius, std::min(position[2], az) - radius,
                        std::max(position[0], ax) + radius, std::max(position[2], az) + radius);
    };
    for (int32_t i = 0; i < agents; ++i)
    {
        const CrowdAgentRecord& agent = m_Agents[m_ActiveAgents[i]];
        add(uint16_t(i), agent.position, agent.velocity, agent.settings.radius);
    }
    for (int32_t j = 0; j < obstacles; ++j)
    {
        const CrowdObstacleRecord& obstacle = m_Obstacles[m_ActiveObstacles[j]];
        add(uint16_t(agents + j), obstacle.position, obstacle.velocity, obstacle.radius);
    }
}

// Length of the way left, or infinity when it cannot be told: for a bad handle, an agent on a
// link, no query, or a path whose end lies beyond the four corners looked at. A known value is
// returned as it is; one measured here is not stored.
float AgentCrowd::remainingDistance(int32_t handle)
{
    if (!validHandle(handle))
        return std::numeric_limits<float>::infinity();
    CrowdAgentRecord& agent = m_Agents[handle];
    if (agent.remainingDistance >= 0)
        return agent.remainingDistance;
    if (m_Traversals[handle].linkRef || !m_NavQuery)
        return std::numeric_limits<float>::infinity();
    float points[4 * 3];
    uint8_t flags[4];
    NavPolyRef refs[4];
    int32_t count = 0;
    agent.corridor.findCornerPoints(*m_NavQuery, points, flags, refs, &count, 4);
    // Without corners, an agent whose corridor is one polygon is in the target's polygon already,
    // so the straight distance serves.
    if (count == 0)
        return agent.corridor.pathCount == 1 ? NavVecDist(agent.position, agent.corridor.target)
                                             : std::numeric_limits<float>::infinity();
    if (!(flags[count - 1] & kNavStraightEnd))
        return std::numeric_limits<float>::infinity();
    // Sums the legs from the agent through the corners. From (0,0,0) over (3,0,0) to (3,0,4) this
    // is 3 + 4 = 7.
    float distance = NavVecDist(agent.position, points);
    for (int32_t i = 1; i < count; ++i)
        distance += NavVecDist(&points[(i - 1) * 3], &points[i * 3]);
    return distance;
}

// Splits the agents so that a slice has about 50 or more; without workers, or below 50 agents,
// there is one slice. For 200 agents and 3 workers the candidates are 4 * 3 + 4 = 16 and 200 / 50
// = 4, and the smaller counts, within kJobQueryCount.
int32_t AgentCrowd::sliceCountFor(int32_t agents, int32_t workers)
{
    if (workers <= 0 || agents < 50)
        return 1;
    return std::max(1, std::min({int32_t(kJobQueryCount), 4 * workers + 4, agents / 50}));
}
