#pragma once
// The crowd: every navigation agent of a scene moving over one dtNavMesh. Move targets become
// corridors through sliced path searches; agents steer along their corridors' corners, keep
// apart from each other and from obstacles, cross off-mesh links one at a time and measure the
// distance left to their targets. The per-agent phases of an update run as job slices
// (AgentCrowdUpdate.cpp).
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Navigation/AgentCorridor.h"
#include "Runtime/Navigation/AgentHashGrid.h"
#include "Runtime/Navigation/CrowdProfiler.h"
#include "Runtime/Navigation/VelocitySampler.h"

struct CrowdAgentSettings
{
    static constexpr uint8_t kAvoidance = 1;
    static constexpr uint8_t kAutoTraverseLinks = 2;
    static constexpr uint8_t kAutoBraking = 4;

    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    // Neighbours with a smaller value are ignored.
    int32_t priority = 50;
    uint8_t updateFlags = kAvoidance | kAutoTraverseLinks | kAutoBraking;
    uint8_t avoidanceQuality = 4;
    uint32_t walkableMask = 0xFFFFFFFFu;
};

enum CrowdAgentState : uint8_t
{
    kCrowdAgentIdle = 0,
    kCrowdAgentMoving = 1,
    kCrowdAgentCrossingLink = 2,
    kCrowdAgentWaitingAtLink = 3,
};

struct CrowdNeighbour
{
    // Below the active agent count an active agent, else an active obstacle.
    int32_t index;
    float contactTime;
};

struct CrowdAgentRecord
{
    static constexpr int kMaxNeighbours = 8;
    static constexpr int kMaxCorners = 4;

    AgentCorridor corridor;
    LocalWallSet walls;
    CrowdAgentSettings settings;
    CrowdNeighbour neighbours[kMaxNeighbours];
    // While the slot is free: the next free slot.
    int32_t neighbourCount = 0;
    NavPolyRef cornerRefs[kMaxCorners];
    float cornerPoints[kMaxCorners * 3];
    uint8_t cornerFlags[kMaxCorners];
    int32_t cornerCount = 0;
    float position[3];
    float displacement[3];
    float desiredVelocity[3];
    float velocity[3];
    float newVelocity[3];
    // The position at the start of the frame during the update, the measured velocity after it.
    float measuredVelocity[3];
    // -1 not known yet, +infinity when the end lies beyond the corners.
    float remainingDistance = -1.0f;
    float topologyTimer = 0;
    float desiredSpeed = 0;
    uint8_t state = kCrowdAgentIdle;
    uint8_t active = 0;
    uint8_t stopped = 0;
    uint8_t braking = 0;
    uint8_t movePending = 0;
};

struct OffMeshTraversal
{
    float initialPos[3];
    float startPos[3];
    float endPos[3];
    NavPolyRef linkRef;
    float progress;
    float length;
};

struct MoveTargetRequest
{
    enum : uint8_t
    {
        kDone = 0,
        kDelivered = 1,
        kToQueue = 2,
        kWaitingForPath = 3,
        kAdjustOnly = 4,
    };
    static constexpr int kQuickPathMax = 32;

    uint8_t requestState;
    int32_t agentIndex;
    NavPolyRef targetRef;
    float targetPos[3];
    uint32_t queueHandle;
    NavPolyRef adjustRef;
    float adjustPos[3];
    NavPolyRef quickPath[kQuickPathMax];
    int32_t quickPathCount;
};

struct CrowdObstacleRecord
{
    float position[3];
    float velocity[3];
    float radius;
    float height;
};

class AgentCrowd
{
  public:
    static constexpr int kJobQueryCount = 16;
    // The largest speed or acceleration an agent may have: its square and the squares of the
    // velocity sums the steering and the sampler make stay far below the float range.
    static constexpr float kMaxSpeed = 1e15f;
    // The largest radius or height of an agent or an obstacle. Float positions lose whole units
    // from 2^24 on, so a shape beyond it covers more than any world holds; sums and squares of
    // such sizes stay finite in the grid, the sampler and the separation, where 1e30 overflowed
    // to infinity and turned positions into NaN.
    static constexpr float kMaxSize = 16777216.0f;
    // The largest speed an obstacle's reported velocity may have: one beyond it would cross any
    // world within a frame, so it is a fault of the report and counts as still.
    static constexpr float kMaxObstacleSpeed = 16777216.0f;
    // Whether an obstacle's reported velocity is taken; one that is not (not finite, or beyond
    // the speed bound) counts as still. The velocity only tells avoidance where the obstacle is
    // heading: held to the bound instead, a huge one still drowns every candidate velocity of
    // an agent, the sampler sees no way round a standing obstacle and the agent stops against it.
    static bool usableObstacleVelocity(const float* velocity);
    // Whether the crowd takes the settings: a size, speed or acceleration that is negative or
    // not finite would carry into every position the agent touches.
    static bool usableSettings(const CrowdAgentSettings& settings);
    static constexpr int kCorridorMaxPath = 256;

    AgentCrowd();
    ~AgentCrowd();
    AgentCrowd(const AgentCrowd&) = delete;
    AgentCrowd& operator=(const AgentCrowd&) = delete;

    bool initCrowd(int32_t capacity, int32_t maxPathIterations);
    bool bindNavMesh(const dtNavMesh* mesh, float maxAgentRadius);
    void setHeightQuery(const dtHeightQuery* heightQuery);
    static constexpr int kAvoidanceQualityCount = 5;
    void setAvoidanceSettings(int32_t index, const AvoidanceSettings& settings);
    const AvoidanceSettings& avoidanceSettings(int32_t index) const;

    bool addAgent(int32_t& outHandle, const float* position, const CrowdAgentSettings& settings);
    void removeAgent(int32_t& handle);
    void updateAgentSettings(int32_t handle, const CrowdAgentSettings& settings);
    void setAreaCosts(int32_t handle, const float* costs, int32_t count);
    const dtQueryFilter* filterOf(int32_t handle) const;
    const CrowdAgentRecord* agentOf(int32_t handle) const;
    CrowdAgentRecord* agentOf(int32_t handle);
    const OffMeshTraversal* traversalOf(int32_t handle) const;
    void setTraversalLink(int32_t handle, NavPolyRef ref);

    bool requestMoveTarget(int32_t handle, NavPolyRef ref, const float* pos);
    bool adjustMoveTarget(int32_t handle, NavPolyRef ref, const float* pos);
    void resetMoveTarget(int32_t handle);
    void stopAgent(int32_t handle);
    void resumeAgent(int32_t handle);
    void setAgentPosition(int32_t handle, const float* pos);
    bool resnapAgent(int32_t handle);
    float remainingDistance(int32_t handle);

    bool addObstacle(int32_t& outHandle);
    void removeObstacle(int32_t& handle);
    void setObstaclePosition(int32_t handle, const float* pos);
    void setObstacleVelocity(int32_t handle, const float* vel);
    void setObstacleSize(int32_t handle, float radius, float height);
    const CrowdObstacleRecord* obstacleOf(int32_t handle) const
    {
        return handle >= 0 && handle < m_ObstacleCapacity ? &m_Obstacles[handle] : nullptr;
    }

    bool isLinkOccupied(NavPolyRef ref) const;
    void occupyLink(NavPolyRef ref);

    // The profiler (may be null) is told of the path work and the grid build.
    void update(float dt, dtContext* profiler = nullptr);
    int32_t prepareUpdate(float dt, dtContext* profiler = nullptr);
    void runAgentPhases(float dt);
    // The slices the per-agent phases are cut into for an agent count and worker count.
    static int32_t sliceCountFor(int32_t agents, int32_t workers);

    // Path-search snapshots for debugging views: with the flag on, every queued search and every
    // topology search keeps one per agent.
    void setCaptureSnapshots(bool on) { m_CaptureSnapshots = on ? 1 : 0; }
    int32_t snapshotCount() const { return int32_t(m_Snapshots.size()); }
    const PathSearchSnapshot* snapshotAt(int32_t i) const { return m_Snapshots[size_t(i)].snapshot; }

    int32_t agentCapacity() const { return m_AgentCapacity; }
    int32_t obstacleCapacity() const { return m_ObstacleCapacity; }
    int32_t obstacleCount() const { return m_ObstacleCount; }
    int32_t activeAgentCount() const { return m_ActiveAgentCount; }
    int32_t moveRequestCount() const { return m_MoveRequestCount; }
    const MoveTargetRequest* moveRequestOf(int32_t handle) const;
    const float* queryExtents() const { return m_QueryExtents; }
    dtNavMeshQuery* navQuery() const { return m_NavQuery; }
    const dtNavMesh* navMesh() const { return m_NavMesh; }
    PathRequestQueue& pathQueue() { return m_PathQueue; }
    const AgentHashGrid* grid() const { return m_Grid; }
    // The slice count of the last update.
    int32_t lastSliceCount() const { return m_LastSliceCount; }

  private:
    friend struct CrowdPhases;

    void releaseCrowd();
    bool growAgents(int32_t capacity);
    bool growObstacles(int32_t capacity);
    void rebuildGrid();
    void finishTraversal(int32_t slot);
    MoveTargetRequest* requestOf(int32_t handle);
    MoveTargetRequest* newRequest(int32_t handle);
    void processMoveRequests();
    void deliverPaths();
    void updateTopology(float dt);
    void buildGrid();
    // The snapshot list's entry of the agent, appended when it has none; null without memory.
    PathSearchSnapshotHolder* snapshotOfAgent(int32_t agentIndex);
    bool validHandle(int32_t handle) const { return handle >= 0 && handle < m_AgentCapacity; }

    int32_t m_AgentCapacity = 0;
    int32_t m_FreeAgentHead = -1;
    int32_t m_MaxPathIterations = 0;
    CrowdAgentRecord* m_Agents = nullptr;
    OffMeshTraversal* m_Traversals = nullptr;
    dtQueryFilter* m_Filters = nullptr;
    PathRequestQueue m_PathQueue;
    AvoidanceSettings m_AvoidanceSettings[kAvoidanceQualityCount];
    // One per job slice rather than one for the crowd: a sampler holds the circles and segments
    // of the agent it is sampling, and the avoidance phase samples in parallel slices, so a single
    // shared sampler would be overwritten by another slice mid-sample. With one slice, slice 0's
    // sampler is the crowd's.
    VelocitySampler m_Samplers[kJobQueryCount];
    AgentHashGrid* m_Grid = nullptr;
    NavPolyRef* m_PathBuffer = nullptr;
    NavPolyRef* m_OccupiedLinks = nullptr;
    int32_t m_OccupiedCapacity = 0;
    int32_t m_OccupiedCount = 0;
    int32_t* m_ActiveAgents = nullptr;
    int32_t* m_ActiveObstacles = nullptr;
    int32_t m_ActiveAgentCount = 0;
    int32_t m_ActiveObstacleCount = 0;
    int32_t m_ObstacleCapacity = 0;
    int32_t m_ObstacleCount = 0;
    uint8_t* m_ObstacleUsed = nullptr;
    CrowdObstacleRecord* m_Obstacles = nullptr;
    uint8_t m_CaptureSnapshots = 0;
    dynamic_array<PathSearchSnapshotHolder> m_Snapshots{kMemNavigation};
    float m_QueryExtents[3] = {0, 0, 0};
    MoveTargetRequest* m_MoveRequests = nullptr;
    int32_t m_MoveRequestCount = 0;
    dtNavMeshQuery* m_NavQuery = nullptr;
    dtNavMeshQuery* m_JobQueries[kJobQueryCount] = {};
    const dtNavMesh* m_NavMesh = nullptr;
    // Positions and velocities of the active agents saved before a parallel phase, read as
    // neighbour data while the slices change their own agents.
    float* m_SavedPositions = nullptr;
    float* m_SavedVelocities = nullptr;
    float* m_SavedDesiredVelocities = nullptr;
    int32_t m_LastSliceCount = 0;
};
