#pragma once
// dtNavMeshQuery: the questions asked of a dtNavMesh: nearest polygon, closest points and
// heights, portals, the sliced A* search (NavMeshQuery.cpp) and the operations along the
// surface (NavSurfaceQueries.cpp). A query belongs to one thread at a time and allocates
// nothing after it is created.
#include <cstdint>

#include "Runtime/Navigation/NavMeshTiles.h"
#include "Runtime/Navigation/NavNodePool.h"

struct dtQueryFilter
{
    float areaCost[32];
    uint32_t includeMask = 0xFFFFFFFFu;
    dtQueryFilter()
    {
        for (float& cost : areaCost)
            cost = 1.0f;
    }
};

// The height of the ground under a point of a ground polygon, for meshes whose polygons alone
// are too coarse.
class dtHeightQuery
{
  public:
    virtual ~dtHeightQuery() = default;
    virtual NavStatus getHeight(const dtMeshTile* tile, const NavPolygon* polygon, const float* position,
                                float* outHeight) const = 0;
};

constexpr uint8_t kNavStraightStart = 1;
constexpr uint8_t kNavStraightEnd = 2;
constexpr uint8_t kNavStraightOffMesh = 4;

class dtNavMeshQuery
{
  public:
    dtNavMeshQuery() = default;
    ~dtNavMeshQuery() = default;
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    bool init(const dtNavMesh* mesh, int32_t maxNodes);
    const dtNavMesh* navMesh() const { return m_NavMesh; }
    // The main search's nodes (where a search entered each polygon).
    const SearchNodePool& nodePool() const { return m_NodePool; }

    bool passesFilter(NavPolyRef ref, const dtQueryFilter& filter) const;
    float costPerUnit(const dtQueryFilter& filter, NavPolyRef ref) const;

    NavStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter& filter,
                              NavPolyRef* outRef, float* outPoint) const;
    NavStatus closestPointOnPolygon(NavPolyRef ref, const float* pos, float* out) const;
    NavStatus closestPointOnPolyBoundary(NavPolyRef ref, const float* pos, float* out) const;
    NavStatus polygonHeight(NavPolyRef ref, const float* pos, float* outHeight) const;
    NavStatus portalPoints(NavPolyRef from, NavPolyRef to, float* outLeft, float* outRight,
                           uint8_t* outFromType, uint8_t* outToType) const;

    NavStatus beginPathSearch(NavPolyRef startRef, NavPolyRef endRef, const float* startPos,
                              const float* endPos, const dtQueryFilter& filter);
    NavStatus continuePathSearch(int32_t maxIterations, int32_t* outDone);
    NavStatus finishPathSearch(NavPolyRef* outPath, int32_t* outCount, int32_t maxPath);
    NavStatus finishPartialPathSearch(const NavPolyRef* existing, int32_t existingCount, NavPolyRef* outPath,
                                      int32_t* outCount, int32_t maxPath);

    NavStatus pullStraightPath(const float* startPos, const float* endPos, const NavPolyRef* path,
                               int32_t pathCount, float* outPoints, uint8_t* outFlags, NavPolyRef* outRefs,
                               int32_t* outCount, int32_t maxPoints) const;
    NavStatus slideAlongSurface(NavPolyRef startRef, const float* startPos, const float* endPos,
                                const dtQueryFilter& filter, float* outPos, NavPolyRef* outVisited,
                                int32_t* outVisitedCount, int32_t maxVisited);
    NavStatus castRayOnMesh(NavPolyRef startRef, const float* startPos, const float* endPos,
                            const dtQueryFilter& filter, float* outT, float* outHitPos, float* outHitNormal,
                            NavPolyRef* outPath, int32_t* outPathCount, int32_t maxPath) const;
    NavStatus castRayWithCost(NavPolyRef startRef, const float* startPos, const float* endPos,
                              const dtQueryFilter& filter, float* outT, float* outHitNormal,
                              uint32_t* outMask, float* outCost, float* outHeight) const;
    NavStatus gatherLocalPolygons(NavPolyRef startRef, const float* center, float radius,
                                  const dtQueryFilter& filter, NavPolyRef* outRefs, NavPolyRef* outParents,
                                  int32_t* outCount, int32_t maxResult);
    NavStatus wallSegmentsOfPolygon(NavPolyRef ref, const dtQueryFilter& filter, float* outSegments,
                                    NavPolyRef* outRefs, int32_t* outCount, int32_t maxSegments) const;

  private:
    // Resolves a polygon or, for a run-time off-mesh link, only its tile (poly none).
    bool resolveAny(NavPolyRef ref, const dtMeshTile*& tile, const NavPolygon*& poly) const;
    float heuristicTo(NavPolyRef ref, const float* endPos) const;
    void clearSearch();

    // The fields in their order: the mesh, the height query, the sliced search's state, the
    // pools and the heap. All but heightQuery stay private (read through navMesh() and
    // nodePool()): the search state holds pointers into the pools and references of the bound
    // mesh across begin/continue/finish, and a caller that rebound the mesh, set the status to
    // in progress over an empty heap, or pointed nearestEndNode elsewhere would have the finish
    // walk a parent chain that is not there, past the pool's nodes. Being private they are
    // spelt as private members are here (m_NavMesh for navMesh, m_SearchStatus for
    // searchStatus, and so on); heightQuery keeps its plain name as the owner's entry point.
    const dtNavMesh* m_NavMesh = nullptr;

  public:
    // Set by the owner; may be none.
    const dtHeightQuery* heightQuery = nullptr;

  private:
    NavStatus m_SearchStatus = 0;
    SearchNode* m_NearestEndNode = nullptr;
    float m_NearestEndHeuristic = 0;
    NavPolyRef m_StartRef = 0;
    NavPolyRef m_EndRef = 0;
    float m_StartPos[3] = {0, 0, 0};
    float m_EndPos[3] = {0, 0, 0};
    dtQueryFilter m_Filter;
    SearchNodePool m_TinyNodePool;
    SearchNodePool m_NodePool;
    SearchNodeHeap m_OpenHeap;
    // The main pool and heap are members either way; false stands for their absence when the
    // query was made with 0 nodes.
    bool m_HasMainPool = false;
};

// A count of 0 or less gives a query without a main pool (it answers everything but path
// searches). None when maxNodes is above 65535 (node indices are 16 bits) or memory fails.
dtNavMeshQuery* createNavMeshQuery(const dtNavMesh* mesh, int32_t maxNodes);
void destroyNavMeshQuery(dtNavMeshQuery* query);
