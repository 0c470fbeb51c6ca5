/*
 * Connects the scene's nav mesh asset to the navigation manager. Loading builds the runtime mesh
 * and then hands it, with its height query, to the manager; destroying the settings unloads it
 * again. The off-mesh setters look the runtime mesh up on each call and do nothing when there is
 * none, so they can be called before a mesh is loaded.
 */
#include "Runtime/Navigation/NavMeshSettings.h"

#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

NavMeshSettings::~NavMeshSettings()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnloadNavMesh();
}

void NavMeshSettings::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Rebuilt even when the asset built one at its own load.
    NavMesh* mesh = m_NavMesh;
    // The runtime mesh has to be created before LoadNavMesh below, which is passed the pointers
    // read from the asset after this step.
    if (mesh)
        mesh->CreateRuntime();
    NavMeshManager* manager = GetNavMeshManager();
    if (!manager)
        return;
    // A load without a mesh unbinds the crowd as well.
    if (mesh)
        manager->LoadNavMesh(mesh->GetRuntimeNavMesh(), mesh->GetHeightMeshQuery());
    else
    {
        manager->UnloadNavMesh();
        manager->LoadNavMesh(nullptr, nullptr);
    }
}

dtNavMesh* NavMeshSettings::GetRuntimeNavMesh() const
{
    NavMesh* mesh = m_NavMesh;
    return mesh ? mesh->GetRuntimeNavMesh() : nullptr;
}

bool NavMeshSettings::SetOffMeshUserValue(NavPolyRef ref, uint32_t value)
{
    dtNavMesh* mesh = GetRuntimeNavMesh();
    // A missing mesh and a status other than plain success both come back as false, so the caller
    // can't tell them apart.
    return mesh && mesh->setOffMeshUserValue(ref, value) == kNavSuccess;
}

void NavMeshSettings::SetOffMeshCostOverride(NavPolyRef ref, float cost)
{
    if (dtNavMesh* mesh = GetRuntimeNavMesh())
        mesh->setOffMeshCostOverride(ref, cost);
}

void NavMeshSettings::SetOffMeshActivated(NavPolyRef ref, bool activated)
{
    if (dtNavMesh* mesh = GetRuntimeNavMesh())
        mesh->setOffMeshActivated(ref, activated);
}

NavMeshSettings* GetNavMeshSettings()
{
    return static_cast<NavMeshSettings*>(GlobalManagerTable::GetSlot(kNavMeshSettingsSlot));
}

namespace
{
void RegisterNavMeshSettingsClass()
{
    RegisterObjectClass<NavMeshSettings>();
    RegisterObjectTransfers<NavMeshSettings>();
}
} // namespace

void RegisterClass_NavMeshSettings()
{
    // The navigation manager's create and destroy functions are registered as this class's
    // callbacks, which ties the manager to the registration of the settings class.
    RegisterClassCallbacks(ClassID_NavMeshSettings, &RegisterNavMeshSettingsClass, &CreateNavMeshManager,
                           nullptr, &DestroyNavMeshManager);
}

void RegisterNavigationClasses()
{
    RegisterClass_NavMeshLayers();
    RegisterClass_NavMesh();
    RegisterClass_NavMeshAgent();
    RegisterClass_NavMeshSettings();
    RegisterClass_OffMeshLink();
    RegisterClass_NavMeshObstacle();
}
