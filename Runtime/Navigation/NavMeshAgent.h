#pragma once
// NavMeshAgent: the component that walks its game object over the scene's nav mesh. While it
// is active and a mesh is loaded it owns one agent of the crowd: it hands the crowd its size,
// speed and avoidance settings, turns destinations into move targets and, after each crowd
// step, moves and turns its transform to where the crowd put the agent.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/AgentCrowd.h"

class NavMeshAgent : public Behaviour
{
    VANTU_OBJECT_CLASS(NavMeshAgent, Behaviour)
  public:
    explicit NavMeshAgent(MemoryLabel label);
    ~NavMeshAgent() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetToBounds();
    void JoinUpdateLists() override { AddToManager(); }
    void LeaveUpdateLists() override { RemoveFromManager(); }

    bool SetDestination(const Vector3f& target);
    float GetRemainingDistance();
    // The off-mesh link the crowd agent is crossing (0 when none or not in the crowd).
    NavPolyRef GetCurrentOffMeshLink() const;
    void SetCurrentOffMeshLink(NavPolyRef ref);

    // Called by the manager.
    void OnNavMeshChanged();
    void UpdateAfterStep();
    void SyncTransform(float deltaTime);
    void RemoveFromCrowd();
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }
    void ForgetManager() { m_ManagerIndex = -1; }
    void TransformChanged(uint32_t changeMask);

    // Every change of size, speed or scale goes through here.
    void UpdateSettings();
    CrowdAgentSettings BuildSettings();

    bool IsInCrowd() const { return m_CrowdHandle >= 0; }
    int32_t GetCrowdHandle() const { return m_CrowdHandle; }
    const Vector3f& GetDestination() const { return m_Destination; }
    const Vector3f& GetRequestedDestination() const { return m_RequestedDestination; }
    bool HasArrived() const { return m_Arrived; }

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    void SetAcceleration(float acceleration);
    void SetAngularSpeed(float degrees);
    void SetStoppingDistance(float distance);
    float GetStoppingDistance() const { return m_StoppingDistance; }
    float GetAcceleration() const { return m_Acceleration; }
    float GetAngularSpeed() const { return m_AngularSpeed; }
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float offset);
    void SetAvoidancePriority(int32_t priority);
    int32_t GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetObstacleAvoidanceType(int32_t type);
    void SetAutoRepath(bool on) { m_AutoRepath = on; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void AddToManager();
    void RemoveFromManager();
    void AddToCrowd();
    Vector3f FeetPosition();
    bool HasPath() const;

    float m_Radius = 0.5f;
    float m_Speed = 3.5f;
    float m_Acceleration = 8.0f;
    int32_t m_AvoidancePriority = 50;
    float m_AngularSpeed = 120.0f;
    float m_StoppingDistance = 0.0f;
    bool m_AutoTraverseOffMeshLink = true;
    bool m_AutoBraking = true;
    bool m_AutoRepath = true;
    float m_Height = 2.0f;
    float m_BaseOffset = 0.0f;
    uint32_t m_WalkableMask = 0xFFFFFFFFu;
    int32_t m_ObstacleAvoidanceType = 4;

    Vector3f m_Destination;
    Vector3f m_RequestedDestination;
    int32_t m_CrowdHandle = -1;
    int32_t m_ManagerIndex = -1;
    // The polygon of the last move request; -1 when none.
    NavPolyRef m_TargetPolygon = NavPolyRef(-1);
    // Radians about y; +infinity when it must be read from the transform again.
    float m_CachedYaw;
    bool m_Arrived = false;
    bool m_HasRequestedDestination = false;
};

template <class TransferFunction> void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}

// The local bounds of what a game object shows, which the agent fits itself to; filled at
// class registration by the module that owns renderers' bounds. Without it agents reset to
// their default size.
typedef bool (*NavigationLocalBoundsFunction)(Vantu::GameObject& gameObject, Vector3f& center,
                                              Vector3f& extents);
void SetNavigationLocalBoundsFunction(NavigationLocalBoundsFunction function);
NavigationLocalBoundsFunction GetNavigationLocalBoundsFunction();

void RegisterClass_NavMeshAgent();
