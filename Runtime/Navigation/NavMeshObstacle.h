#pragma once
// NavMeshObstacle: a moving upright cylinder that the crowd's agents steer around. It keeps its
// place, size and velocity in the crowd's obstacle table while it is active and a nav mesh is
// loaded.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Vector3.h"

class NavMeshObstacle : public Behaviour
{
    VANTU_OBJECT_CLASS(NavMeshObstacle, Behaviour)
  public:
    explicit NavMeshObstacle(MemoryLabel label);
    ~NavMeshObstacle() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetToBounds();
    // It wants the rigid body's velocity reports.
    uint32_t QueryMessageMask() override;
    void JoinUpdateLists() override { AddToManager(); }
    void LeaveUpdateLists() override { RemoveFromManager(); }

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetMoveThreshold() const { return m_MoveThreshold; }
    bool GetCarve() const { return m_Carve; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    // Called by the manager.
    void OnNavMeshChanged();
    void RemoveFromCrowd();
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }
    void ForgetManager() { m_ManagerIndex = -1; }
    bool IsInCrowd() const { return m_CrowdIndex >= 0; }
    int32_t GetCrowdIndex() const { return m_CrowdIndex; }

    void TransformChanged(uint32_t changeMask);
    void VelocityChanged(const Vector3f& velocity);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void AddToManager();
    void RemoveFromManager();
    void AddToCrowd();
    void WriteShape();

    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    float m_MoveThreshold = 0.0f;
    bool m_Carve = false;

    int32_t m_ManagerIndex = -1;
    int32_t m_CrowdIndex = -1;
    Vector3f m_Velocity;
};

template <class TransferFunction> void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
}

void RegisterClass_NavMeshObstacle();
