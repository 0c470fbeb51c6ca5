#pragma once
// WheelCollider: a wheel with a suspension spring and two tire friction curves over the kit's
// wheel shape; it works only on a rigid body. Its serialized description becomes the kit
// wheel with the transform's y scale; every change reaches the live wheel and wakes the body.
// Motor torque, brake torque and steering stay at zero: nothing here changes them.
#include "Runtime/Physics/Collider.h"

struct JointSpring
{
    float spring = 1;
    float damper = 0;
    float targetPosition = 0;

    static const char* GetTypeString() { return "JointSpring"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", 0x800);
        transfer.Transfer(damper, "damper", 0x800);
        transfer.Transfer(targetPosition, "targetPosition", 0x800);
    }
};

struct WheelFrictionCurve
{
    float extremumSlip = 1;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000;

    bool operator==(const WheelFrictionCurve& other) const = default;
    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip", 0x800);
        transfer.Transfer(extremumValue, "extremumValue", 0x800);
        transfer.Transfer(asymptoteSlip, "asymptoteSlip", 0x800);
        transfer.Transfer(asymptoteValue, "asymptoteValue", 0x800);
        transfer.Transfer(stiffnessFactor, "stiffnessFactor", 0x800);
    }
};

class WheelCollider : public Collider
{
    VANTU_OBJECT_CLASS(WheelCollider, Collider)
  public:
    explicit WheelCollider(MemoryLabel label) : Collider(label) {}

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void ResetToBounds() override;
    bool SupportsMaterial() const override { return false; }
    void CreateShape(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativePose(Transform& collider, Transform& body, Kit::Pose& pose) override;
    void TransformChanged(uint32_t changeFlags) override;
    void SetStaticPoseFromTransform() override;

    void SetCenter(const Vector3f& center);
    void SetRadius(float radius);
    void SetSuspensionDistance(float distance);
    void SetSuspensionSpring(const JointSpring& spring);
    void SetForwardFriction(const WheelFrictionCurve& curve);
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    // The kit wheel's description from the fields and the current scale.
    Kit::WheelDesc BuildWheel();

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        // The Component part only: no material or trigger flag is stored.
        Collider::Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_Center, "m_Center", 0x200000);
        transfer.Transfer(m_Radius, "m_Radius", 0x800);
        transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", 0x800);
        transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", 0x800);
        transfer.Transfer(m_Mass, "m_Mass", 0x800);
        transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
        transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
        transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
        transfer.Align();
    }

  private:
    void RefreshWheel();

    Vector3f m_Center;
    float m_Radius = 1;
    float m_SuspensionDistance = 0.1f;
    JointSpring m_SuspensionSpring;
    float m_Mass = 1;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
};

void RegisterClass_WheelCollider();
