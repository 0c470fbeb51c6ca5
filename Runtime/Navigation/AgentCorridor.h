#pragma once
// Building blocks of the crowd: an agent's polygon corridor from where it stands to its target,
// the few wall segments nearest to it, and the queue that runs long path searches a few
// iterations per frame on a query of its own.
#include <cstdint>

#include "Runtime/Navigation/NavMeshQuery.h"

// The polygon path of one agent, kept consistent as the agent and its target move.
struct AgentCorridor
{
    static constexpr uint8_t kValid = 1;
    static constexpr uint8_t kPartial = 2;

    float position[3] = {0, 0, 0};
    float target[3] = {0, 0, 0};
    const dtNavMesh* navMesh = nullptr;
    NavPolyRef* path = nullptr;
    int32_t pathCount = 0;
    int32_t maxPath = 0;
    uint8_t corridorFlags = 0;
    // The mesh's change stamp when the path was last checked; 0 forces a check.
    uint32_t meshStamp = 0;

    bool initCorridor(const dtNavMesh* mesh, int32_t maxPathCount);
    void releaseCorridor();
    void resetCorridor(NavPolyRef ref, const float* pos);
    void snapToTarget();
    // Recorded difference: the query comes as a fifth argument. Setting the path looks up the
    // target's height on its last polygon, which is the query's operation; the corridor holds
    // only the mesh, and without the query it could not give the path its target.
    void setCorridorPath(const float* newTarget, const NavPolyRef* newPath, int32_t count, bool partial,
                         const dtNavMeshQuery& query);
    void moveCorridorPosition(const float* newPos, dtNavMeshQuery& query, const dtQueryFilter& filter);
    void moveCorridorTarget(const float* newTarget, dtNavMeshQuery& query, const dtQueryFilter& filter);
    NavStatus findCornerPoints(const dtNavMeshQuery& query, float* outVerts, uint8_t* outFlags,
                               NavPolyRef* outRefs, int32_t* outCount, int32_t maxCorners) const;
    void shortcutByRay(const float* goal, const dtNavMeshQuery& query, const dtQueryFilter& filter);
    bool shortcutBySearch(dtNavMeshQuery& query, const dtQueryFilter& filter);
    bool passOffMeshLink(NavPolyRef linkRef, float* outStart, float* outEnd, const dtNavMesh& mesh);
    bool needsRecheck() const;
    void markStamp(bool force);

    bool isValid() const { return (corridorFlags & kValid) != 0; }
    NavPolyRef firstPoly() const { return pathCount ? path[0] : 0; }
    NavPolyRef lastPoly() const { return pathCount ? path[pathCount - 1] : 0; }
};

// Merges of a path x with polygons v visited by a move; each returns the new count, at most max.
int32_t mergeMovedStart(NavPolyRef* path, int32_t count, int32_t max, const NavPolyRef* visited,
                        int32_t visitedCount);
int32_t mergeMovedEnd(NavPolyRef* path, int32_t count, int32_t max, const NavPolyRef* visited,
                      int32_t visitedCount);
int32_t mergeShortcutStart(NavPolyRef* path, int32_t count, int32_t max, const NavPolyRef* visited,
                           int32_t visitedCount);

// The nearest wall segments around an agent, sorted by distance.
struct LocalWallSet
{
    static constexpr int kMaxSegments = 8;
    struct Segment
    {
        float points[6];
        float distSqr;
    };
    float center[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Segment segments[kMaxSegments];
    int32_t segmentCount = 0;

    void resetWalls();
    void insertWall(float distSqr, const float* points);
    void refreshWalls(NavPolyRef ref, const float* pos, float range, dtNavMeshQuery& query,
                      const dtQueryFilter& filter);
};

// The nodes a path search visited, kept for debugging views: where the search entered each
// polygon and from which node it came. Only recorded when the crowd's capture flag is on.
struct PathSearchSnapshot
{
    int32_t agentIndex = -1;
    NavPolyRef startRef = 0;
    NavPolyRef endRef = 0;
    float startPos[3] = {0, 0, 0};
    float endPos[3] = {0, 0, 0};
    int32_t* parentIndices = nullptr; // index within the snapshot, -1 none
    float* nodePositions = nullptr;   // 3 floats a node
    int32_t nodeCount = 0;
};

// One snapshot or none.
struct PathSearchSnapshotHolder
{
    PathSearchSnapshot* snapshot = nullptr;
};

// Replaces the holder's snapshot by one of the query's main search (nodes in bucket order), the
// agent index kept.
void captureSnapshot(PathSearchSnapshotHolder& holder, NavPolyRef startRef, NavPolyRef endRef,
                     const float* startPos, const float* endPos, const dtNavMeshQuery& query);
// The target's snapshot becomes a copy of the source's; the owner sets the agent index.
void copySnapshot(PathSearchSnapshotHolder& target, const PathSearchSnapshotHolder& source);
void setSnapshotAgent(PathSearchSnapshotHolder& holder, int32_t index);
void releaseSnapshot(PathSearchSnapshotHolder& holder);

// Long path searches of the crowd, run round robin over 8 slots within an iteration budget.
// Main thread only.
class PathRequestQueue
{
  public:
    static constexpr int kSlotCount = 8;
    struct Slot
    {
        uint32_t handle = 0;
        float startPos[3] = {0, 0, 0};
        float endPos[3] = {0, 0, 0};
        NavPolyRef startRef = 0;
        NavPolyRef endRef = 0;
        NavPolyRef* path = nullptr;
        int32_t pathCount = 0;
        NavStatus status = 0;
        int32_t keepAlive = 0;
        uint32_t meshStamp = 0;
        dtQueryFilter filter;
        uint8_t captureSnapshot = 0;
        PathSearchSnapshotHolder snapshot;
    };

    PathRequestQueue() = default;
    ~PathRequestQueue() { releaseQueue(); }
    PathRequestQueue(const PathRequestQueue&) = delete;
    PathRequestQueue& operator=(const PathRequestQueue&) = delete;

    bool initQueue(const dtNavMesh* mesh, int32_t maxPathSize, int32_t maxSearchNodes);
    void releaseQueue();
    uint32_t requestPath(NavPolyRef startRef, NavPolyRef endRef, const float* startPos, const float* endPos,
                         const dtQueryFilter& filter, bool captureSnapshot = false);
    void updateQueue(int32_t maxIterations);
    NavStatus requestStatus(uint32_t handle) const;
    // The slot's snapshot moves into outSnapshot when one is given.
    NavStatus takeResult(uint32_t handle, NavPolyRef* outPath, int32_t* outCount, uint32_t* outStamp,
                         PathSearchSnapshotHolder* outSnapshot, int32_t maxPath);
    void invalidateRequestStamp(uint32_t handle);

    dtNavMeshQuery* searchQuery() const { return m_SearchQuery; }
    const Slot& slotAt(int i) const { return m_Slots[i]; }

  private:
    Slot* findSlot(uint32_t handle);
    const Slot* findSlot(uint32_t handle) const;

    Slot m_Slots[kSlotCount];
    uint32_t m_NextHandle = 1;
    int32_t m_MaxPathSize = 0;
    uint32_t m_QueueHead = 0;
    dtNavMeshQuery* m_SearchQuery = nullptr;
    const dtNavMesh* m_Mesh = nullptr;
};
