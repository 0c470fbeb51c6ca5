#pragma once
// Rigidbody2D: makes its game object simulated by the 2D world. It owns one Box2D body
// (dynamic, or kinematic), whose mass follows the component's own rule rather than the
// shapes' areas, keeps body and transform in step when either moves, and carries the
// bookkeeping the manager needs for ordered write-back and interpolation. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/RootMotionRecord.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class b2Body;

enum RigidbodyInterpolation2D : uint8_t
{
    kInterpolate2DNone = 0,
    kInterpolate2D = 1,
    kExtrapolate2D = 2,
};

enum RigidbodySleepMode2D : uint8_t
{
    kNeverSleep = 0,
    kStartAwake = 1,
    kStartAsleep = 2,
};

class Rigidbody2D : public Vantu::Component
{
    VANTU_OBJECT_CLASS(Rigidbody2D, Vantu::Component)
  public:
    explicit Rigidbody2D(MemoryLabel label);
    ~Rigidbody2D() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int32_t deactivationMode) override;

    b2Body* GetBody() const { return m_Body; }
    // Creates the body when there is none.
    b2Body* CreateBody();
    // Moves the colliders on the body to the next rigidbody up or to the ground body, drops
    // the rigidbody's contacts and destroys the body.
    void DestroyBody();
    // The world took the body with it (the module went away).
    void ForgetBody() { m_Body = nullptr; }
    // Applies the mass rule to the body's current fixtures.
    void UpdateMassData();
    void RecreateColliders();

    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    float GetLinearDrag() const { return m_LinearDrag; }
    void SetLinearDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    bool IsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    bool GetFixedAngle() const { return m_FixedAngle; }
    void SetFixedAngle(bool fixedAngle);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(uint8_t mode);
    uint8_t GetSleepingMode() const { return m_SleepingMode; }
    void SetSleepingMode(uint8_t mode);
    uint8_t GetCollisionDetection() const { return m_CollisionDetection; }
    void SetCollisionDetection(uint8_t mode);

    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const; // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    // Only for an awake dynamic body: the force acts in the next step.
    void AddForce(const Vector2f& force);
    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }
    void Sleep();
    void WakeUp();

    void SetAngleTarget(float radians);
    void RestoreAngularVelocity();

    // "OnTransformChanged".
    void TransformChanged(uint32_t changeFlags);
    // "OnAnimatorMoveBuiltin".
    void AnimatorMove(RootMotionRecord& motion);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The stored fields.
    float m_Mass = 1.0f;
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1.0f;
    bool m_FixedAngle = false;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = kInterpolate2DNone;
    uint8_t m_SleepingMode = kStartAwake;
    uint8_t m_CollisionDetection = 0;

    // The body in the world, then the manager's bookkeeping.
    b2Body* m_Body = nullptr;
    ListNode<Rigidbody2D> m_InterpolationNode;
    Vector3f m_PreviousPosition;
    Quaternionf m_PreviousRotation;
    Vector3f m_LastWrittenPosition;
    float m_SavedAngularVelocity = 0.0f;
    uint8_t m_WritingTransform = 0;
    uint8_t m_HasPreviousPose = 0;
    uint8_t m_PendingAngularVelocity = 0;
    ListNode<Rigidbody2D> m_DepthNode;
};

template <class TransferFunction> void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Align();
}

// The z angle (radians) of a rotation, as the world keeps body angles.
float ZAngleOfRotation(const Quaternionf& rotation);
Quaternionf RotationAboutZ(float radians);

void RegisterClass_Rigidbody2D();
