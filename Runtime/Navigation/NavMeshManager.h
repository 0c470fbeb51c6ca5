#pragma once
// NavMeshManager: the one global object that ties the navigation components to the crowd. It
// lists the active agents, binds the crowd to the scene's nav mesh and steps it once a frame
// from the player loop's navigation hook, then moves the agents' transforms. Main thread only.
#include <vector>

#include "Runtime/Navigation/AgentCrowd.h"

class NavMeshAgent;
class NavMeshCarving;
class NavMeshObstacle;
class OffMeshLink;

class NavMeshManager
{
  public:
    NavMeshManager();
    virtual ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Appends the agent and stores its index in it; unregistering moves the last agent into
    // the freed place.
    void RegisterAgent(NavMeshAgent& agent, int32_t& index);
    void UnregisterAgent(int32_t& index);
    const std::vector<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    void RegisterObstacle(NavMeshObstacle& obstacle, int32_t& index);
    void UnregisterObstacle(int32_t& index);
    const std::vector<NavMeshObstacle*>& GetObstacles() const { return m_Obstacles; }
    void RegisterOffMeshLink(OffMeshLink& link, int32_t& index);
    void UnregisterOffMeshLink(int32_t& index);
    const std::vector<OffMeshLink*>& GetOffMeshLinks() const { return m_OffMeshLinks; }

    // Binds the crowd to a mesh whose slot-0 tile has a header; anything else unloads.
    void LoadNavMesh(const dtNavMesh* mesh, const dtHeightQuery* heightQuery);
    void UnloadNavMesh();
    // The crowd's query while a mesh is loaded, else null.
    dtNavMeshQuery* GetLoadedQuery() const;
    const dtNavMesh* GetBoundNavMesh() const;
    AgentCrowd* GetCrowd() const { return m_Crowd; }
    // Made by the first load of a nav mesh, kept until the manager goes.
    NavMeshCarving* GetCarving() const { return m_Carving; }
    CrowdProfiler& GetProfiler() { return m_Profiler; }

    // The frame's step: carving obstacles are cut out of the tiles, the off-mesh links follow
    // their ends, then the crowd moves with the time manager's delta time, then every agent's
    // post-step update and transform.
    virtual void Update();
    // The same step with a given delta time (0: the links are refreshed but nothing moves).
    void Step(float deltaTime);

  private:
    void SetAvoidanceQualities();

    std::vector<NavMeshAgent*> m_Agents;
    std::vector<NavMeshObstacle*> m_Obstacles;
    std::vector<OffMeshLink*> m_OffMeshLinks;
    AgentCrowd* m_Crowd = nullptr;
    NavMeshCarving* m_Carving = nullptr;
    CrowdProfiler m_Profiler;
};

// Null before the settings class is initialised and after its clean-up.
NavMeshManager* GetNavMeshManager();
// Called by the settings class's hooks: the manager and the player loop's navigation hook.
void CreateNavMeshManager();
void DestroyNavMeshManager();
