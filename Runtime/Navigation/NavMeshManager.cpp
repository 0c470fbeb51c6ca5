/*
 * Runs the navigation step and keeps the lists of agents, obstacles and off-mesh links that take
 * part in it. LoadNavMesh creates the crowd, binds the mesh and tells the registered objects,
 * while UnloadNavMesh detaches them and destroys the crowd. The player loop's hook calls Update,
 * and Step then carves, rebuilds links, moves the crowd and writes the results to the agents, in
 * that order. The lists hold plain pointers, so each object must unregister before it is
 * destroyed.
 */
#include "Runtime/Navigation/NavMeshManager.h"

#include <new>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"

namespace
{
NavMeshManager* g_NavMeshManager = nullptr;

void NavigationUpdateHook()
{
    if (g_NavMeshManager)
        g_NavMeshManager->Update();
}
} // namespace

NavMeshManager::NavMeshManager() = default;

// The objects are told to forget the manager and the lists are emptied first, so UnloadNavMesh
// finds no one to notify and only destroys the crowd.
NavMeshManager::~NavMeshManager()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->ForgetManager();
    m_Agents.clear();
    for (NavMeshObstacle* obstacle : m_Obstacles)
        obstacle->ForgetManager();
    m_Obstacles.clear();
    for (OffMeshLink* link : m_OffMeshLinks)
        link->ForgetManager();
    m_OffMeshLinks.clear();
    UnloadNavMesh();
    if (m_Carving)
    {
        // The object was placed in memory from the navigation allocator, so its destructor and the
        // release are separate steps.
        m_Carving->~NavMeshCarving();
        VANTU_FREE(kMemNavigation, m_Carving);
        m_Carving = nullptr;
    }
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int32_t& index)
{
    index = int32_t(m_Agents.size());
    m_Agents.push_back(&agent);
}

// Fills the gap with the last agent and tells that agent its new index: removing 0 of three moves
// agent 2 to 0.
void NavMeshManager::UnregisterAgent(int32_t& index)
{
    if (index < 0 || index >= int32_t(m_Agents.size()))
    {
        index = -1;
        return;
    }
    NavMeshAgent* last = m_Agents.back();
    m_Agents[size_t(index)] = last;
    last->SetManagerIndex(index);
    m_Agents.pop_back();
    // Must come after SetManagerIndex: an agent that is itself the last has just been given its
    // old index again.
    index = -1;
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int32_t& index)
{
    index = int32_t(m_Obstacles.size());
    m_Obstacles.push_back(&obstacle);
}

// The same exchange with the last entry as for agents, so the order of obstacles is not stable
// either.
void NavMeshManager::UnregisterObstacle(int32_t& index)
{
    if (index < 0 || index >= int32_t(m_Obstacles.size()))
    {
        index = -1;
        return;
    }
    NavMeshObstacle* last = m_Obstacles.back();
    m_Obstacles[size_t(index)] = last;
    last->SetManagerIndex(index);
    m_Obstacles.pop_back();
    index = -1;
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int32_t& index)
{
    index = int32_t(m_OffMeshLinks.size());
    m_OffMeshLinks.push_back(&link);
}

void NavMeshManager::UnregisterOffMeshLink(int32_t& index)
{
    if (index < 0 || index >= int32_t(m_OffMeshLinks.size()))
    {
        index = -1;
        return;
    }
    OffMeshLink* last = m_OffMeshLinks.back();
    m_OffMeshLinks[size_t(index)] = last;
    last->SetManagerIndex(index);
    m_OffMeshLinks.pop_back();
    index = -1;
}

dtNavMeshQuery* NavMeshManager::GetLoadedQuery() const
{
    return m_Crowd ? m_Crowd->navQuery() : nullptr;
}

const dtNavMesh* NavMeshManager::GetBoundNavMesh() const
{
    const dtNavMeshQuery* query = GetLoadedQuery();
    return query ? query->navMesh() : nullptr;
}

void NavMeshManager::LoadNavMesh(const dtNavMesh* mesh, const dtHeightQuery* heightQuery)
{
    // Made even when there is no mesh to bind, and kept by UnloadNavMesh, so it lasts across mesh
    // changes.
    if (!m_Carving)
        if (void* memory = VANTU_MALLOC(kMemNavigation, sizeof(NavMeshCarving)))
            m_Carving = new (memory) NavMeshCarving();
    // Slot 0 must hold a tile, because its header supplies the agent radius used to bind the
    // crowd.
    const dtMeshTile* first =
        mesh && mesh->tileCount() > 0 && mesh->slotCount() > 0 ? mesh->slotAtIndex(0) : nullptr;
    if (!first || !first->tileHeader)
    {
        UnloadNavMesh();
        return;
    }
    if (!m_Crowd)
    {
        void* memory = VANTU_MALLOC(kMemNavigation, sizeof(AgentCrowd));
        if (!memory)
            return;
        m_Crowd = new (memory) AgentCrowd();
        m_Crowd->initCrowd(4, 100);
    }
    if (!m_Crowd->bindNavMesh(mesh, first->tileHeader->agentRadius * 10.0f))
    {
        UnloadNavMesh();
        return;
    }
    m_Crowd->setHeightQuery(heightQuery);
    SetAvoidanceQualities();
    // The objects are told last, when the crowd already has its mesh, height query and avoidance
    // settings. Links are only marked, and the next Step deals with them.
    for (NavMeshAgent* agent : m_Agents)
        agent->OnNavMeshChanged();
    for (NavMeshObstacle* obstacle : m_Obstacles)
        obstacle->OnNavMeshChanged();
    for (OffMeshLink* link : m_OffMeshLinks)
        link->MarkDirty();
}

void NavMeshManager::SetAvoidanceQualities()
{
    struct Quality
    {
        uint8_t divisions, rings, depth;
    };
    const Quality qualities[4] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    // Quality 0 is left alone and serves as the base for the others, so level 1 takes the first
    // row of the table. With four rows, the quality count may be at most 5.
    for (int32_t i = 1; i < AgentCrowd::kAvoidanceQualityCount; ++i)
    {
        AvoidanceSettings settings = m_Crowd->avoidanceSettings(0);
        settings.adaptiveDivisions = qualities[i - 1].divisions;
        settings.adaptiveRings = qualities[i - 1].rings;
        settings.adaptiveDepth = qualities[i - 1].depth;
        m_Crowd->setAvoidanceSettings(i, settings);
    }
}

// Agents and obstacles leave the crowd before it is destroyed. The loops also run without a crowd,
// so links drop their runtime links in any case.
void NavMeshManager::UnloadNavMesh()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
    for (NavMeshObstacle* obstacle : m_Obstacles)
        obstacle->RemoveFromCrowd();
    for (OffMeshLink* link : m_OffMeshLinks)
        link->ForgetRuntimeLink();
    if (!m_Crowd)
        return;
    m_Crowd->~AgentCrowd();
    VANTU_FREE(kMemNavigation, m_Crowd);
    m_Crowd = nullptr;
}

void NavMeshManager::Update()
{
    if (!GetLoadedQuery())
        return;
    const TimeManager* time = GetTimeManager();
    // Without a time manager the step gets 0, which still carves and rebuilds links but moves no
    // one.
    Step(time ? time->GetDeltaTime() : 0.0f);
}

void NavMeshManager::Step(float deltaTime)
{
    const dtNavMesh* mesh = GetBoundNavMesh();
    if (!mesh)
        return;
    // Agents crossing a link are told the link's new reference when the links are made again.
    struct Crossing
    {
        size_t agent;
        int32_t slot;
        int32_t staticIndex;
        uint32_t userValue;
    };
    // Collected before carving, while the agents' link references can still be looked up in the
    // mesh.
    std::vector<Crossing> crossing;
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        const NavPolyRef link = m_Agents[i]->GetCurrentOffMeshLink();
        if (!link)
            continue;
        Crossing record = {i, int32_t(mesh->slotIndexOfRef(link)), mesh->staticOffMeshIndexOf(link), 0};
        if (record.staticIndex < 0)
            mesh->getOffMeshUserValue(link, record.userValue);
        // A link is found again by its baked index or by its owner's id. One with neither cannot
        // be traced and is left out.
        if (record.staticIndex >= 0 || record.userValue != 0)
            crossing.push_back(record);
    }
    if (m_Carving && m_Carving->Update())
    {
        // The carved tiles took the run-time links with them: every link is made again.
        if (NavMeshSettings* settings = GetNavMeshSettings())
            if (dtNavMesh* runtime = settings->GetRuntimeNavMesh())
                runtime->resetRuntimeLinkTables();
        for (OffMeshLink* link : m_OffMeshLinks)
        {
            // The old runtime link is gone with its tile, so it is forgotten before the link is
            // marked for rebuilding below.
            link->ForgetRuntimeLink();
            link->MarkDirty();
        }
        for (size_t i = 0; i < m_Agents.size(); ++i)
            m_Agents[i]->OnNavMeshChanged();
    }
    const bool running = IsSimulationRunning();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
    {
        if (running)
            m_OffMeshLinks[i]->UpdatePositions();
        else
            m_OffMeshLinks[i]->RebuildRuntimeLink();
    }
    // Runs after the link loop, because only then do the rebuilt links have their new references.
    for (const Crossing& record : crossing)
    {
        NavPolyRef ref = 0;
        // The owner is looked up by id and its type checked before the cast, so an id that no
        // longer leads to a link yields no reference from this branch.
        Object* owner = record.userValue ? Object::IDToPointer(int32_t(record.userValue)) : nullptr;
        if (owner && owner->IsDerivedFrom(ClassID_OffMeshLink))
            ref = static_cast<OffMeshLink*>(owner)->GetRuntimeLink();
        else if (record.staticIndex >= 0)
            ref = mesh->polyRefOfStaticOffMesh(record.slot, record.staticIndex);
        if (ref && record.agent < m_Agents.size())
            m_Agents[record.agent]->SetCurrentOffMeshLink(ref);
    }
    if (deltaTime == 0.0f)
        return;
    // m_Crowd is set here, since the mesh tested at the top was reached through it.
    m_Crowd->update(deltaTime, &m_Profiler);
    // An agent's handling can leave the crowd (and the list does not change under it).
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateAfterStep();
    // A separate loop, so every agent has handled the step's result before the first transform is
    // written.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->SyncTransform(deltaTime);
}

NavMeshManager* GetNavMeshManager()
{
    return g_NavMeshManager;
}

void CreateNavMeshManager()
{
    if (g_NavMeshManager)
        return;
    void* memory = VANTU_MALLOC(kMemNavigation, sizeof(NavMeshManager));
    if (!memory)
        return;
    g_NavMeshManager = new (memory) NavMeshManager();
    // Installed only once the manager exists. A second call returns above and changes nothing.
    GetPlayerLoopHooks().NavigationUpdate = &NavigationUpdateHook;
}

void DestroyNavMeshManager()
{
    // The hook goes first: it must never run against a manager that is gone.
    if (GetPlayerLoopHooks().NavigationUpdate == &NavigationUpdateHook)
        GetPlayerLoopHooks().NavigationUpdate = nullptr;
    if (!g_NavMeshManager)
        return;
    g_NavMeshManager->~NavMeshManager();
    VANTU_FREE(kMemNavigation, g_NavMeshManager);
    // Cleared after the destructor, so GetNavMeshManager still returns the manager to objects that
    // ask while it is being torn down.
    g_NavMeshManager = nullptr;
}
