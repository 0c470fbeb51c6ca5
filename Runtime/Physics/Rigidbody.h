#pragma once
// Rigidbody: makes a game object's colliders move under simulation. It owns one dynamic kit
// actor, in the active scene while its game object is active and in the inactive scene
// otherwise (so velocities and sleep survive deactivation). It maps mass, drag, gravity,
// kinematic, constraint and collision-detection settings to the actor, follows transform
// changes made by scripts, and takes part in the manager's write-back and interpolation.
// Values that are not finite never reach the kit: they are reported and dropped. Main thread
// only.
#include <cstdint>

#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/RootMotionRecord.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Physics/KitConversions.h"

class Collider;
class Rigidbody;

enum RigidbodyInterpolation : uint8_t
{
    kNoInterpolation = 0,
    kInterpolate = 1,
    kExtrapolate = 2,
};

// Where an interpolating body was at the last fixed step: a node of the manager's
// interpolation list, owned by its rigidbody while the body is in the active scene and
// interpolates or extrapolates.
struct InterpolationEntry
{
    explicit InterpolationEntry(Rigidbody* owner) : body(owner), node(this) {}

    Vector3f position;
    Quaternionf rotation;
    Rigidbody* body;
    // 1: moved directly since the last fixed step; not interpolated until the next step clears it.
    int32_t teleported = 1;
    ListNode<InterpolationEntry> node;
};

class Rigidbody : public Vantu::Component
{
    VANTU_OBJECT_CLASS(Rigidbody, Vantu::Component)
  public:
    explicit Rigidbody(MemoryLabel label);
    ~Rigidbody() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    uint32_t QueryMessageMask() override;
    void ApplyMessageMask(uint32_t mask) override;
    void Deactivate(int32_t deactivationMode) override;

    void CreateOrMoveActor(bool active);
    void ReleaseActor(bool recreateColliders);
    void UpdateMassFromShapes();
    // The actor takes the transform's current world pose.
    void SetPoseFromTransform();

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    void SetAngularDrag(float drag);
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetUseGravity(bool useGravity);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetInterpolation(uint8_t mode);
    uint8_t GetInterpolation() const { return m_Interpolate; }

    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    // The rotation as a matrix: a kinematic body moves to it, a dynamic one keeps its interpolation.
    void SetRotationMatrix(const Quaternionf& rotation);
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();
    void AddForce(const Vector3f& force, int32_t mode = Kit::kForce);
    void AddRelativeForce(const Vector3f& force, int32_t mode = Kit::kForce);
    void AddTorque(const Vector3f& torque, int32_t mode = Kit::kForce);
    void AddRelativeTorque(const Vector3f& torque, int32_t mode = Kit::kForce);

    Kit::Actor* GetActor() const { return m_Actor; }
    bool IsInActiveScene() const { return m_Actor && m_InActiveScene; }
    bool IsMovedAsKinematic() const { return m_MovedAsKinematic; }
    InterpolationEntry* GetInterpolationEntry() const { return m_Interpolation; }
    // Links the body into the manager's depth list of its hierarchy depth while its actor is in
    // the active scene.
    ListNode<Rigidbody>& GetDepthListNode() { return m_DepthListNode; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Root motion from the animator: a kinematic body moves by the delta; a dynamic one gets
    // the velocity that covers it in this frame, keeping its own vertical speed as far as the
    // gravity weight says.
    void OnAnimatorMoveBuiltin(RootMotionRecord& motion);

    static void OnTransformChanged(Object* receiver, int32_t, MessageData& data);
    static void OnAnimatorMove(Object* receiver, int32_t, MessageData& data);

  private:
    void UpdateInterpolationEntry();
    void UpdateDepthListEntry();
    void MarkTeleported();
    void TransformChanged(uint32_t changeFlags);

    float m_Mass = 1;
    float m_Drag = 0;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = kNoInterpolation;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;

    Kit::Actor* m_Actor = nullptr;
    bool m_InActiveScene = false;
    int32_t m_AppliedCollisionDetection = 0;
    bool m_MassFromShapes = true;
    bool m_MovedAsKinematic = false;
    ListNode<Rigidbody> m_DepthListNode{this};
    InterpolationEntry* m_Interpolation = nullptr;
};

template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_Drag, "m_Drag", 0x800);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", 0x800);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 0x800);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    if (transfer.IsReading())
        m_Constraints &= Kit::kBodyFreezeMask;
}

void RegisterClass_Rigidbody();
