#pragma once
// RaycastCollider: a line-like collider, a kit capsule of negligible radius (0.05 when it is a
// trigger at creation) whose height is its length along the transform's Y axis, posed at the
// point its length ends below its centre. It never adds mass to its rigid body.
#include "Runtime/Physics/Collider.h"

class RaycastCollider : public Collider
{
    VANTU_OBJECT_CLASS(RaycastCollider, Collider)
  public:
    explicit RaycastCollider(MemoryLabel label) : Collider(label) {}

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void ResetToBounds() override;
    void CreateShape(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativePose(Transform& collider, Transform& body, Kit::Pose& pose) override;
    void TransformChanged(uint32_t changeFlags) override;
    void SetStaticPoseFromTransform() override;

    void SetLength(float length);
    float GetLength() const { return m_Length; }
    void SetCenter(const Vector3f& center);
    float GetGlobalLength();
    Kit::Pose CalculateWorldPose();

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_Center, "m_Center", 0x800 | 0x200000);
        transfer.Transfer(m_Length, "m_Length", 0x800);
    }

  private:
    Vector3f m_Center;
    float m_Length = 1;
};

void RegisterClass_RaycastCollider();
