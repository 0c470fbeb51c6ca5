/*
 * Keeps an off-mesh link in step with the navigation mesh in one of two ways. With a baked
 * reference and no automatic update it sets the values of the baked polygon through the settings;
 * otherwise it marks itself dirty and builds a run-time link in UpdatePositions. A rebuild runs in
 * a fixed order: baked polygon off, old link removed, new link added. m_RuntimeLink is 0 while
 * there is no run-time link, and a negative m_ManagerIndex means the link is not listed.
 */
#include "Runtime/Navigation/OffMeshLink.h"

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Navigation/NavGeometry.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
constexpr uint32_t kNotWalkableLayer = 1;

dtNavMesh* RuntimeMesh()
{
    NavMeshSettings* settings = GetNavMeshSettings();
    return settings ? settings->GetRuntimeNavMesh() : nullptr;
}
} // namespace

OffMeshLink::~OffMeshLink()
{
    Release(true);
}

void OffMeshLink::Register()
{
    if (NavMeshManager* manager = GetNavMeshManager(); manager && m_ManagerIndex < 0)
        manager->RegisterOffMeshLink(*this, m_ManagerIndex);
}

void OffMeshLink::Release(bool unregister)
{
    // Rebuilding passes false, which drops the mesh link but keeps the place in the manager's
    // list.
    if (unregister && m_ManagerIndex >= 0)
    {
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->UnregisterOffMeshLink(m_ManagerIndex);
        m_ManagerIndex = -1;
    }
    if (m_RuntimeLink)
        if (dtNavMesh* mesh = RuntimeMesh())
            mesh->removeRuntimeOffMeshLink(m_RuntimeLink);
    // Cleared even when the mesh is gone, so a stale reference is not used on a later mesh.
    m_RuntimeLink = 0;
}

void OffMeshLink::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (!m_DtPolyRef || m_AutoUpdatePositions)
    {
        m_Dirty = true;
        Register();
        return;
    }
    Release(true);
    NavMeshSettings* settings = GetNavMeshSettings();
    // If the reference does not take the instance ID, cost and activation are left alone as well.
    if (!settings || !settings->SetOffMeshUserValue(m_DtPolyRef, uint32_t(GetInstanceID())))
        return;
    settings->SetOffMeshCostOverride(m_DtPolyRef, m_CostOverride);
    settings->SetOffMeshActivated(m_DtPolyRef, m_Activated);
}

void OffMeshLink::AddToManager()
{
    if (!m_DtPolyRef)
        RebuildRuntimeLink();
    else if (NavMeshSettings* settings = GetNavMeshSettings())
        settings->SetOffMeshActivated(m_DtPolyRef, m_Activated);
}

void OffMeshLink::RemoveFromManager()
{
    if (m_DtPolyRef)
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetOffMeshActivated(m_DtPolyRef, m_Activated);
    Release(true);
}

void OffMeshLink::RebuildRuntimeLink()
{
    GameObject* gameObject = GetGameObject();
    // Returning here leaves m_Dirty as it was, so a dirty link tries again at the next update.
    if (!gameObject || !gameObject->IsActiveInHierarchy())
        return;
    // A link that makes its own link stands in for its baked polygon.
    if (m_DtPolyRef)
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetOffMeshActivated(m_DtPolyRef, false);
    // Must come before CreateRuntimeLink, which does nothing while m_RuntimeLink is set.
    Release(false);
    CreateRuntimeLink();
    m_Dirty = false;
}

void OffMeshLink::CreateRuntimeLink()
{
    Register();
    Transform* start = m_Start;
    Transform* end = m_End;
    dtNavMesh* mesh = RuntimeMesh();
    if (m_RuntimeLink || !m_Activated || !start || !end || m_NavMeshLayer == kNotWalkableLayer || !mesh)
        return;
    const Vector3f a = start->GetPosition(), b = end->GetPosition();
    const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
    m_RuntimeLink = mesh->addRuntimeOffMeshLink(from, to, uint32_t(GetInstanceID()), m_BiDirectional,
                                                uint8_t(m_NavMeshLayer & 0xFF));
    // Any negative override is stored as exactly -1, the value for none; 0 is kept as a real cost.
    if (m_RuntimeLink)
        mesh->setOffMeshCostOverride(m_RuntimeLink, m_CostOverride < 0.0f ? -1.0f : m_CostOverride);
}

bool OffMeshLink::EndPointsMoved() const
{
    Transform* start = m_Start;
    Transform* end = m_End;
    const dtNavMesh* mesh = RuntimeMesh();
    if (!start || !end || !mesh)
        return false;
    const RuntimeOffMeshLink* record = m_RuntimeLink ? mesh->findRuntimeOffMeshLink(m_RuntimeLink) : nullptr;
    // No record counts as moved, so an automatically updated link that could not be made is tried
    // again at each update.
    if (!record)
        return true;
    const Vector3f a = start->GetPosition(), b = end->GetPosition();
    const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
    // The link's own radius is the tolerance: with 0.5, a shift of 0.4 is ignored and one of 0.5
    // triggers a rebuild.
    return NavVecDist(from, record->startPos) >= record->radius ||
           NavVecDist(to, record->endPos) >= record->radius;
}

void OffMeshLink::UpdatePositions()
{
    // A dirty link is rebuilt even when automatic updating is off.
    if (m_Dirty)
    {
        RebuildRuntimeLink();
        return;
    }
    if (!m_AutoUpdatePositions)
        return;
    m_Dirty = EndPointsMoved();
    if (m_Dirty)
        RebuildRuntimeLink();
}

namespace
{
void RegisterOffMeshLinkClass()
{
    RegisterObjectClass<OffMeshLink>();
    RegisterObjectTransfers<OffMeshLink>();
}
} // namespace

void RegisterClass_OffMeshLink()
{
    RegisterClassCallbacks(ClassID_OffMeshLink, &RegisterOffMeshLinkClass, nullptr, nullptr, nullptr);
}
