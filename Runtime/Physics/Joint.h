#pragma once
// Joint: the abstract base of the 3D joints. A joint lives on a game object with a Rigidbody
// and ties that body to a connected Rigidbody or, without one, to a fixed place in the world.
// It owns at most one kit joint in the active scene, created by ApplySettings (from
// AwakeAfterLoad) and released on deactivation, destruction, or when either body's actor
// changed (then made anew in the same call). The base computes the joint frames (anchor, axis
// and normal of each body), fills the common part of the kit's descriptor and carries the
// break limits; the concrete joints write their own fields into their kind's descriptor.
// When the kit breaks the joint, the report goes to the physics manager's queue and the
// component is destroyed after "OnJointBreak" was sent. Main thread only.
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKitJoints.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/Rigidbody.h"

namespace Vantu
{
class GameObject;

class Joint : public Vantu::Component
{
    VANTU_OBJECT_CLASS(Joint, Vantu::Component)
  public:
    // ApplyFrames flags.
    enum FrameFlags
    {
        kFrameAxes = 1,
        kFrameAnchors = 2,
        kFrameAll = 3,
    };

    explicit Joint(MemoryLabel label) : Vantu::Component(label) {}
    ~Joint() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int32_t deactivationMode) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    virtual void SetEnableCollision(bool enable) { m_EnableCollision = enable; }
    // World-space anchor, axis and normal of the own body.
    virtual void CalculateGlobalJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    // Creates or updates the kit joint from every field.
    virtual void ApplySettings() = 0;
    // Recomputes the frames of a live kit joint (flags: kFrameAxes, kFrameAnchors).
    virtual void ApplyFrames(int flags) = 0;

    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakForce(float force) { m_BreakForce = force; }
    void SetBreakTorque(float torque) { m_BreakTorque = torque; }
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    void SetConnectedBody(PPtr<Rigidbody> body) { m_ConnectedBody = body; }

    Kit::Joint* GetKitJoint() const { return m_NxJoint; }
    // The kit broke the joint and disposes of it itself.
    void ForgetKitJoint() { m_NxJoint = nullptr; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

  protected:
    // The fields of the anchor block, serialized by every joint but the fixed one.
    template <class TransferFunction> void TransferAnchorBlock(TransferFunction& transfer, bool withAxis);
    template <class TransferFunction> void TransferBreakLimits(TransferFunction& transfer);

    Vector3f GetConnectedAnchorInWorld();
    void ComputeJointFrames(Kit::JointDesc& desc, int flags, int ownSlot = 0);
    void FillCommonJointDesc(Kit::JointDesc& desc, int ownSlot = 0);
    void ReleaseNxJoint();
    // Step 2 of ApplySettings: an intact live joint's settings into the descriptor.
    void ReadBackLiveJoint(Kit::JointDesc& desc);
    // Steps 4 and 5: the common part, then load into the live joint or create one.
    void FinishApplySettings(Kit::JointDesc& desc);
    // The scene exists and the own game object has a Rigidbody, whose actor the kit joint needs.
    bool CanMakeKitJoint();
    void CreateKitJoint(Kit::JointDesc& desc);
    // ApplyFrames and SetEnableCollision over a descriptor of the class's kind; `adjust`
    // changes the read-back descriptor before it is loaded (may be null).
    void ApplyFramesWith(Kit::JointDesc& desc, int flags, void (*adjust)(Kit::JointDesc&), int ownSlot = 0);
    void SetEnableCollisionWith(Kit::JointDesc& desc, bool enable, void (*adjust)(Kit::JointDesc&));
    bool IsLive();

    Kit::Joint* m_NxJoint = nullptr;
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor = Vector3f(0, 0, 0);
    Vector3f m_ConnectedAnchor = Vector3f(0, 0, 0);
    Vector3f m_Axis = Vector3f(1, 0, 0);
    bool m_FramesComputed = false;
    float m_BreakForce = INFINITY;
    float m_BreakTorque = INFINITY;
    bool m_EnableCollision = false;
    PPtr<Rigidbody> m_ConnectedBody;
};

template <class TransferFunction> void Joint::TransferAnchorBlock(TransferFunction& transfer, bool withAxis)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
    if (withAxis)
        transfer.Transfer(m_Axis, "m_Axis", 0x800);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", 0x800);
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 0x800);
}

template <class TransferFunction> void Joint::TransferBreakLimits(TransferFunction& transfer)
{
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
}

// The local bounds of a game object from its renderer or mesh, which the joints place their
// first anchor on; set by the layer that knows renderers (none: the anchor starts at zero).
typedef bool (*JointLocalBoundsFunction)(GameObject& gameObject, Vector3f& center, Vector3f& extents);
void SetJointLocalBoundsFunction(JointLocalBoundsFunction function);
} // namespace Vantu

// Degrees to the kit's radians.
inline float JointDegreesToRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}

void RegisterClass_Joint();
