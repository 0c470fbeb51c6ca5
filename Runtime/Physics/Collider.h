#pragma once
// Collider: the abstract base of the 3D colliders. A collider owns at most one kit shape and
// decides where it lives: on the actor of the nearest active rigid body (its own game object
// or an ancestor) or on a static actor of its own. It carries the trigger and enabled flags and
// the material, keeps the shape's group equal to the game object's layer, rebuilds the shape
// when the hierarchy changes, and answers bounds, closest-point and ray queries. Subclasses
// fill a shape description and hand it to FinalizeCreate. Main thread only.
#include <cstdint>

#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/RaycastHit.h"
#include "Runtime/Rendering/AABB.h"

class PhysicMaterial;
class Rigidbody;
class Transform;

class Collider : public Vantu::Component
{
    VANTU_OBJECT_CLASS(Collider, Vantu::Component)
  public:
    explicit Collider(MemoryLabel label) : Vantu::Component(label) {}
    ~Collider() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    uint32_t QueryMessageMask() override;
    void ApplyMessageMask(uint32_t mask) override;
    void Deactivate(int32_t deactivationMode) override;

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual bool SupportsMaterial() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    virtual AABB GetBounds();
    virtual void CreateShape(Rigidbody* ignore) = 0;
    virtual void ScaleChanged() = 0;
    virtual void ReleaseShape();
    virtual void RecreateShape();
    virtual bool GetRelativePose(Transform& collider, Transform& body, Kit::Pose& pose);
    virtual void TransformChanged(uint32_t changeFlags);
    virtual void SetStaticPoseFromTransform();
    // Fits a new collider to what its game object shows (the local bounds of its renderer or
    // mesh), or to the class's own default size when it shows nothing.
    virtual void ResetToBounds() {}
    // The skeleton of continuous detection: the radius of a sphere inside the shape, `scale`
    // of its inner size; 0 (the base's) gives none.
    virtual float CreateContinuousSkeleton(float scale) { return 0; }
    // After a size change of a live shape on a body with continuous detection.
    void UpdateContinuousSkeleton();

    // The common tail of every CreateShape; false when no shape was made.
    bool FinalizeCreate(Kit::ShapeDesc& desc, bool applyMaterial, Rigidbody* ignore);
    Rigidbody* FindNewAttachedRigidbody(Rigidbody* ignore);
    Kit::Shape* CreateShapeIfNeeded();
    void CreateShapeIgnoring(Rigidbody* ignore);
    Rigidbody* GetAttachedRigidbody() const;

    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetSharedMaterial() const { return m_Material; }
    int GetMaterialIndex() const;

    bool CalculateRelativePose(Transform& collider, Transform& body, const Vector3f& center, Kit::Pose& pose);
    void SetStaticPose(const Vector3f& center);
    void UpdateAttachedRigidbodyMass();
    // The point of the world bounds nearest to the position, and its squared distance.
    Vector3f ClosestPointOnBounds(const Vector3f& position, float& sqrDistance);
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit);

    Kit::Shape* GetShape() const { return m_Shape; }
    // Whether the game object is active in the hierarchy and the collider enabled.
    bool IsLive();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static void OnLayersChanged(Object* receiver, int32_t, MessageData&);
    static void OnForceRecreate(Object* receiver, int32_t, MessageData&);
    static void OnTransformChanged(Object* receiver, int32_t, MessageData& data);

  protected:
    Kit::Shape* m_Shape = nullptr;
    PPtr<PhysicMaterial> m_Material;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
};

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        if (SupportsMaterial())
            transfer.Transfer(m_Material, "m_Material", 0x800);
        return;
    }
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", 0x800);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", 0x800);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}

// The transform of a component's game object, or null.
Transform* GetComponentTransform(const Vantu::Component& component);
// Radii and lengths that reach the kit are never below this.
constexpr float kMinimumKitSize = 0.00001f;
// A size held to the kit's minimum; a NaN passes as it is, so the kit refuses the shape as it
// refuses any other non-finite size.
constexpr float AtLeastKitSize(float size)
{
    return size < kMinimumKitSize ? kMinimumKitSize : size;
}
// Skeletons are half the shape's inner size, so that a body stopped where its skeleton meets a
// thin wall still has its centre in front of the wall.
constexpr float kContinuousSkeletonScale = 0.5f;

// The local bounds (centre and half extents) of what a game object shows, which colliders fit
// themselves to; set by the layer that knows renderers (none: every collider finds no bounds).
typedef bool (*ColliderLocalBoundsFunction)(Vantu::GameObject& gameObject, Vector3f& center,
                                            Vector3f& extents);
void SetColliderLocalBoundsFunction(ColliderLocalBoundsFunction function);
bool GetColliderLocalBounds(const Vantu::Component& collider, Vector3f& center, Vector3f& extents);

void RegisterClass_Collider();
