#include "Runtime/Navigation/NavMesh.h"

#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Navigation/NavTileSetCheck.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

NavMesh::~NavMesh()
{
    DestroyRuntime();
}

void NavMesh::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    CreateRuntime();
}

void NavMesh::DestroyRuntime()
{
    // The crowd must not outlive the mesh it walks on.
    if (NavMeshManager* manager = GetNavMeshManager();
        manager && m_NavMesh && manager->GetBoundNavMesh() == m_NavMesh)
        manager->UnloadNavMesh();
    destroyNavMeshQuery(m_Query);
    destroyNavMesh(m_NavMesh);
    if (m_HeightMeshQuery)
    {
        m_HeightMeshQuery->~HeightMeshQuery();
        VANTU_FREE(kMemNavigation, m_HeightMeshQuery);
    }
    m_Query = nullptr;
    m_NavMesh = nullptr;
    m_HeightMeshQuery = nullptr;
}

namespace
{
// Every failed build reports, the settings' rebuild of an asset that failed at its own load
// included: a failure after the data changed is never hidden behind an earlier one. The error
// is followed by a plain line that names the asset and why its mesh cannot be made.
void ReportCreationFailure(const NavMesh& mesh, const std::string& reason)
{
    ErrorStringObject("Creating NavMesh failed", mesh.GetInstanceID());
    ReportLogMessage(
        FormatString("The NavMesh \"%s\" cannot be made: %s", mesh.GetName(), reason.c_str()).c_str(), 0, "",
        __LINE__, LogModeLog, mesh.GetInstanceID(), 0);
}

const char* const kOutOfMemory = "out of memory";
} // namespace

void NavMesh::CreateRuntime()
{
    // An asset that awakes after the settings that named it rebuilds the mesh the crowd is
    // bound to: the crowd is bound again to the new one, or no agent would ever walk on it.
    NavMeshManager* manager = GetNavMeshManager();
    const bool rebind = manager && m_NavMesh && manager->GetBoundNavMesh() == m_NavMesh;
    BuildRuntime();
    if (rebind && m_NavMesh)
        manager->LoadNavMesh(m_NavMesh, m_HeightMeshQuery);
}

void NavMesh::BuildRuntime()
{
    DestroyRuntime();
    if (m_MeshData.empty())
        return;
    m_NavMesh = createNavMesh();
    if (!m_NavMesh || NavStatusFailed(m_NavMesh->initFromSetData(m_MeshData.data(), m_MeshData.size())))
    {
        const std::string problem =
            m_NavMesh ? DescribeTileSetProblem(m_MeshData.data(), m_MeshData.size()) : "";
        ReportCreationFailure(*this, problem.empty() ? kOutOfMemory : problem);
        DestroyRuntime();
        return;
    }
    if (m_NavMesh->tileCount() == 0)
    {
        DestroyRuntime();
        return;
    }
    m_Query = createNavMeshQuery(m_NavMesh, kQueryNodes);
    if (!m_Query)
    {
        ReportCreationFailure(*this, kOutOfMemory);
        DestroyRuntime();
        return;
    }
    const dtMeshTile* first = m_NavMesh->slotAtIndex(0);
    if (!first || !first->tileHeader)
        return;
    if ((first->tileHeader->tileFlags & kNavTileHeightMesh) || !m_Heightmaps.empty())
    {
        void* memory = VANTU_MALLOC(kMemNavigation, sizeof(HeightMeshQuery));
        if (!memory)
        {
            ReportCreationFailure(*this, kOutOfMemory);
            DestroyRuntime();
            return;
        }
        m_HeightMeshQuery = new (memory) HeightMeshQuery();
        m_HeightMeshQuery->Init(&m_Heightmaps, first->tileHeader->maxClimb * 1.05f);
        m_Query->heightQuery = m_HeightMeshQuery;
    }
}

namespace
{
void RegisterNavMeshClass()
{
    RegisterObjectClass<NavMesh>();
    RegisterObjectTransfers<NavMesh>();
}
} // namespace

void RegisterClass_NavMesh()
{
    RegisterClassCallbacks(ClassID_NavMesh, &RegisterNavMeshClass, nullptr, nullptr, nullptr);
}
