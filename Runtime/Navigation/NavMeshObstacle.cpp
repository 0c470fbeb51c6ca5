#include "Runtime/Navigation/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
AgentCrowd* Crowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager && manager->GetLoadedQuery() ? manager->GetCrowd() : nullptr;
}
} // namespace

NavMeshObstacle::NavMeshObstacle(MemoryLabel label) : Behaviour(label)
{
    Reset();
}

NavMeshObstacle::~NavMeshObstacle()
{
    RemoveFromManager();
}

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_MoveThreshold = 0.0f;
    m_Carve = false;
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    if (!(m_Radius > 1e-5f))
        m_Radius = 1e-5f;
    if (!(m_Height > 1e-5f))
        m_Height = 1e-5f;
    if (!(m_MoveThreshold > 0.0f))
        m_MoveThreshold = 0.0f;
}

uint32_t NavMeshObstacle::QueryMessageMask()
{
    return kSupportsVelocityChanged;
}

void NavMeshObstacle::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (IsInCrowd() && Crowd())
        WriteShape();
}

void NavMeshObstacle::ResetToBounds()
{
    Vector3f center, extents;
    GameObject* gameObject = GetGameObject();
    NavigationLocalBoundsFunction bounds = GetNavigationLocalBoundsFunction();
    if (gameObject && bounds && bounds(*gameObject, center, extents))
    {
        SetRadius(std::max(center.x + extents.x, center.z + extents.z));
        SetHeight(2.0f * (center.y + extents.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void NavMeshObstacle::WriteShape()
{
    AgentCrowd* crowd = Crowd();
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    if (!crowd || !IsInCrowd() || !transform)
        return;
    const Vector3f position = transform->GetPosition();
    const Vector3f scale = transform->GetLossyScale();
    const float p[3] = {position.x, position.y, position.z};
    crowd->setObstaclePosition(m_CrowdIndex, p);
    crowd->setObstacleSize(m_CrowdIndex, std::max(std::fabs(scale.x), std::fabs(scale.z)) * m_Radius,
                           std::fabs(scale.y) * m_Height);
}

void NavMeshObstacle::SetRadius(float radius)
{
    m_Radius = std::max(radius, 1e-5f);
    WriteShape();
}

void NavMeshObstacle::SetHeight(float height)
{
    m_Height = std::max(height, 1e-5f);
    WriteShape();
}

void NavMeshObstacle::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (!manager)
        return;
    if (m_ManagerIndex < 0)
        manager->RegisterObstacle(*this, m_ManagerIndex);
    AddToCrowd();
}

void NavMeshObstacle::RemoveFromManager()
{
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager(); manager && m_ManagerIndex >= 0)
        manager->UnregisterObstacle(m_ManagerIndex);
    m_ManagerIndex = -1;
}

void NavMeshObstacle::AddToCrowd()
{
    AgentCrowd* crowd = Crowd();
    if (!IsSimulationRunning() || !crowd || IsInCrowd())
        return;
    if (!crowd->addObstacle(m_CrowdIndex))
    {
        m_CrowdIndex = -1;
        return;
    }
    // The stored velocity waits for the next report.
    WriteShape();
}

void NavMeshObstacle::RemoveFromCrowd()
{
    if (IsInCrowd())
        if (AgentCrowd* crowd = GetNavMeshManager() ? GetNavMeshManager()->GetCrowd() : nullptr)
            crowd->removeObstacle(m_CrowdIndex);
    m_CrowdIndex = -1;
}

void NavMeshObstacle::OnNavMeshChanged()
{
    AddToCrowd();
}

void NavMeshObstacle::TransformChanged(uint32_t changeMask)
{
    if (IsInCrowd() && (changeMask & (Transform::kPositionChanged | Transform::kScaleChanged)))
        WriteShape();
}

void NavMeshObstacle::VelocityChanged(const Vector3f& velocity)
{
    m_Velocity = velocity;
    AgentCrowd* crowd = Crowd();
    if (crowd && IsInCrowd())
    {
        const float v[3] = {velocity.x, velocity.y, velocity.z};
        crowd->setObstacleVelocity(m_CrowdIndex, v);
    }
}

namespace
{
void OnObstacleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<NavMeshObstacle*>(receiver)->TransformChanged(uint32_t(data.GetInt()));
}

void OnObstacleVelocityChanged(Object* receiver, int32_t, MessageData& data)
{
    if (const Vector3f* velocity = data.GetPointer<Vector3f>())
        static_cast<NavMeshObstacle*>(receiver)->VelocityChanged(*velocity);
}

void InitializeNavMeshObstacleClass()
{
    RegisterMessageCallback(ClassID_NavMeshObstacle, kOnTransformChanged, &OnObstacleTransformChanged,
                            kIntArgument);
    RegisterMessageCallback(ClassID_NavMeshObstacle, kOnDidVelocityChange, &OnObstacleVelocityChanged,
                            kVelocityArgument);
}

void RegisterNavMeshObstacleClass()
{
    RegisterObjectClass<NavMeshObstacle>();
    RegisterObjectTransfers<NavMeshObstacle>();
}
} // namespace

void RegisterClass_NavMeshObstacle()
{
    RegisterClassCallbacks(ClassID_NavMeshObstacle, &RegisterNavMeshObstacleClass,
                           &InitializeNavMeshObstacleClass, nullptr, nullptr);
}
