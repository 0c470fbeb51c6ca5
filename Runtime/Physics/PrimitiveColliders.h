#pragma once
// The box, sphere and capsule colliders: their local parameters together with the lossy world
// scale of the transform become the kit shape's dimensions and pose; setters reach a live shape
// in place. Everything else is the Collider base's. The capsule's radius follows the scale of
// x and z and its height the scale of y, whatever its direction.
#include "Runtime/Physics/Collider.h"

class BoxCollider : public Collider
{
    VANTU_OBJECT_CLASS(BoxCollider, Collider)
  public:
    explicit BoxCollider(MemoryLabel label) : Collider(label) {}

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void ResetToBounds() override;
    void CreateShape(Rigidbody* ignore) override;
    void ScaleChanged() override;
    float CreateContinuousSkeleton(float scale) override;
    bool GetRelativePose(Transform& collider, Transform& body, Kit::Pose& pose) override;
    void TransformChanged(uint32_t changeFlags) override;
    void SetStaticPoseFromTransform() override;

    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    Vector3f GetGlobalExtents();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    Vector3f m_Size;
    Vector3f m_Center;
};

class SphereCollider : public Collider
{
    VANTU_OBJECT_CLASS(SphereCollider, Collider)
  public:
    explicit SphereCollider(MemoryLabel label) : Collider(label) {}

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void ResetToBounds() override;
    AABB GetBounds() override;
    void CreateShape(Rigidbody* ignore) override;
    void ScaleChanged() override;
    float CreateContinuousSkeleton(float scale) override;
    bool GetRelativePose(Transform& collider, Transform& body, Kit::Pose& pose) override;
    void TransformChanged(uint32_t changeFlags) override;
    void SetStaticPoseFromTransform() override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    float GetGlobalRadius();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    float m_Radius = 0.5f;
    Vector3f m_Center;
};

class CapsuleCollider : public Collider
{
    VANTU_OBJECT_CLASS(CapsuleCollider, Collider)
  public:
    explicit CapsuleCollider(MemoryLabel label) : Collider(label) {}

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void ResetToBounds() override;
    AABB GetBounds() override;
    void CreateShape(Rigidbody* ignore) override;
    void ScaleChanged() override;
    float CreateContinuousSkeleton(float scale) override;
    bool GetRelativePose(Transform& collider, Transform& body, Kit::Pose& pose) override;
    void TransformChanged(uint32_t changeFlags) override;
    void SetStaticPoseFromTransform() override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    int32_t GetDirection() const { return m_Direction; }
    void SetDirection(int32_t direction) { m_Direction = direction; }
    // The kit's radius r and height h (between the sphere centres) under the current scale.
    float GetGlobalRadius();
    float GetGlobalHeight();
    Kit::Pose CalculateWorldPose();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    float m_Radius = 0.5f;
    float m_Height = 1;
    int32_t m_Direction = 1;
    Vector3f m_Center;
};

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Size, "m_Size", 0x800);
    transfer.Transfer(m_Center, "m_Center");
}

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_Center, "m_Center");
}

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_Height, "m_Height", 0x800);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

void RegisterClass_BoxCollider();
void RegisterClass_SphereCollider();
void RegisterClass_CapsuleCollider();

// The continuous-detection skeletons of the three shapes (a box of half extents a, b, c; an
// octahedron of radius a; a capsule of radius R with its ring centres at ±H on Y), as the kit
// keeps them.
float BoxSkeleton(float a, float b, float c);
float SphereSkeleton(float a);
float CapsuleSkeleton(float R, float H);
