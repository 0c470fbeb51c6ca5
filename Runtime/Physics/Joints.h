#pragma once
// The fixed, hinge and spring joints over the Joint base, each on one kind of kit joint: the
// fixed joint locks all six motions of a six-degree joint, the hinge is a revolute joint with
// optional limits, motor and spring (degrees here, radians in the kit), and the spring joint
// is a distance joint whose spring always holds the anchors within its distance range.
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/WheelCollider.h"

struct JointMotor
{
    float targetVelocity = 0; // degrees per second
    float force = 0;
    int32_t freeSpin = 0;

    static const char* GetTypeString() { return "JointMotor"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity", 0x800);
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", 0x100);
    }
};

// Two ends (value in degrees, bounce, a third value that stays 0), in memory order.
struct JointLimits
{
    float min = 0;
    float minBounce = 0;
    float minHardness = 0;
    float max = 0;
    float maxBounce = 0;
    float maxHardness = 0;

    static const char* GetTypeString() { return "JointLimits"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min", 0x800);
        transfer.Transfer(max, "max", 0x800);
        transfer.Transfer(minBounce, "minBounce", 0x800);
        transfer.Transfer(maxBounce, "maxBounce", 0x800);
    }
};

namespace Vantu
{
class FixedJoint : public Joint
{
    VANTU_OBJECT_CLASS(FixedJoint, Joint)
  public:
    explicit FixedJoint(MemoryLabel label) : Joint(label) {}
    void ApplySettings() override;
    void ApplyFrames(int flags) override;
    void SetEnableCollision(bool enable) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
        TransferBreakLimits(transfer);
    }
};

class HingeJoint : public Joint
{
    VANTU_OBJECT_CLASS(HingeJoint, Joint)
  public:
    explicit HingeJoint(MemoryLabel label);
    void ApplySettings() override;
    void ApplyFrames(int flags) override;
    void SetEnableCollision(bool enable) override;

    // The limits as the kit takes them: each end clamped to [-360, 360] degrees (reported),
    // in radians, the ends exchanged whole when the low one is above the high one.
    Kit::JointLimitPairDesc KitLimits() const;

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TransferAnchorBlock(transfer, true);
        if (!transfer.IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_UseSpring, "m_UseSpring");
            transfer.Align();
            transfer.Transfer(m_Spring, "m_Spring");
            transfer.Transfer(m_UseMotor, "m_UseMotor");
            transfer.Align();
            transfer.Transfer(m_Motor, "m_Motor");
            transfer.Transfer(m_UseLimits, "m_UseLimits");
            transfer.Align();
            transfer.Transfer(m_Limits, "m_Limits");
        }
        TransferBreakLimits(transfer);
    }
};

class SpringJoint : public Joint
{
    VANTU_OBJECT_CLASS(SpringJoint, Joint)
  public:
    explicit SpringJoint(MemoryLabel label) : Joint(label) {}
    void Reset() override;
    void ApplySettings() override;
    void ApplyFrames(int flags) override;
    void SetEnableCollision(bool enable) override;

    float m_MinDistance = 0;
    float m_MaxDistance = 0.5f;
    float m_Spring = 2;
    float m_Damper = 0.2f;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TransferAnchorBlock(transfer, false);
        if (!transfer.IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_Spring, "m_Spring", 0x800);
            transfer.Transfer(m_Damper, "m_Damper", 0x800);
            transfer.Transfer(m_MinDistance, "m_MinDistance", 0x800);
            transfer.Transfer(m_MaxDistance, "m_MaxDistance", 0x800);
        }
        TransferBreakLimits(transfer);
    }
};
} // namespace Vantu

void RegisterClass_FixedJoint();
void RegisterClass_HingeJoint();
void RegisterClass_SpringJoint();
