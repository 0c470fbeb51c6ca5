#pragma once
// NavMeshObstacle: a moving upright cylinder that the crowd's agents steer around, or, with
// "m_Carve" set, a box that is cut out of the nav mesh. An avoided obstacle keeps its place, size
// and velocity in the crowd's obstacle table while it is active and a nav mesh is loaded; a
// carving one owns a carving shape instead, captured again once it moved, turned or grew past
// its threshold.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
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
    void SetMoveThreshold(float threshold);
    bool GetCarve() const { return m_Carve; }
    // The field alone: the carving follows at the next load of the component.
    void SetCarve(bool carve) { m_Carve = carve; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    // Called by the manager.
    void OnNavMeshChanged();
    void RemoveFromCrowd();
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }
    void ForgetManager()
    {
        m_ManagerIndex = -1;
        m_CarveShapeIndex = -1;
    }
    bool IsInCrowd() const { return m_CrowdIndex >= 0; }
    int32_t GetCrowdIndex() const { return m_CrowdIndex; }

    // Carving (called by NavMeshCarving).
    int32_t GetCarveShapeIndex() const { return m_CarveShapeIndex; }
    void SetCarveShapeIndex(int32_t index) { m_CarveShapeIndex = index; }
    // True when the shape must be captured again: forced, or moved, turned or scaled by more than
    // the move threshold since the last capture.
    bool NeedsCarveUpdate();
    // The transform's matrix and the half extents of the box centred on its origin; clears the
    // change flags.
    void CaptureCarveShape(Matrix4x4f& matrix, Vector3f& halfExtents);

    void TransformChanged(uint32_t changeMask);
    void VelocityChanged(const Vector3f& velocity);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void AddToManager();
    void RemoveFromManager();
    void AddToCrowd();
    void WriteShape();
    void UpdateCarveRegistration();

    enum ChangeFlags : uint32_t
    {
        kMoved = 1,
        kRotated = 2,
        kScaled = 4,
        kForce = 8,
    };

    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    float m_MoveThreshold = 0.0f;
    bool m_Carve = false;

    int32_t m_ManagerIndex = -1;
    int32_t m_CrowdIndex = -1;
    Vector3f m_Velocity;

    uint32_t m_ChangeFlags = kForce;
    int32_t m_CarveShapeIndex = -1;
    Vector3f m_CapturedPosition;
    Quaternionf m_CapturedRotation;
    Vector3f m_CapturedScale;
    float m_CarveSizeSqr = 0.0f;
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
