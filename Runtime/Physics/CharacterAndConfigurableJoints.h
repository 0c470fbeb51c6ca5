/*
 * Holds the settings of both joints and carries them through templated Transfer methods. A setting
 * travels from Transfer or Reset into the fields, and from there ApplySettings builds a kit
 * descriptor; writing a public field directly does not by itself reach a live joint. Each Transfer
 * runs the base part, the anchor block, the class's own values and last the break limits. The
 * drive state of the character joint stays out of that path and exists only at run time.
 */
#pragma once
// The character and configurable joints over the Joint base, both on the kit's
// six-degree-of-freedom joint. The character joint is a ball joint: linear motion locked, the
// twist about the axis and the two swings limited by soft limits. The configurable joint sets
// each linear and angular motion (locked, limited or free), its soft limits, the drives and
// their targets and the projection, can take its axes in world space, and can swap which body
// takes which slot of the kit joint. Angles are degrees here and radians in the kit.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Physics/Joint.h"

// The unit of `limit` depends on the field that holds it: a distance for m_LinearLimit, degrees
// for the twist, swing and angular limits. KitLimit is told which by its caller.
struct SoftJointLimit
{
    float limit = 0;
    float bounciness = 0;
    float spring = 0;
    float damper = 0;

    static const char* GetTypeString() { return "SoftJointLimit"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit", 0x800);
        transfer.Transfer(bounciness, "bounciness", 0x800);
        transfer.Transfer(spring, "spring", 0x800);
        transfer.Transfer(damper, "damper", 0x800);
    }
};

struct JointDrive
{
    int32_t mode = 0;
    float positionSpring = 0;
    float positionDamper = 0;
    // The largest finite float, so by default the force is in effect not capped. CharacterJoint
    // lowers it to 20 for its own drive.
    float maximumForce = 3.40282347e+38f;

    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Declared before the fields, so the version is known to the transfer when they are
        // processed.
        transfer.SetVersion(2);
        transfer.Transfer(mode, "mode", 0x800);
        transfer.Transfer(positionSpring, "positionSpring", 0x800);
        transfer.Transfer(positionDamper, "positionDamper", 0x800);
        transfer.Transfer(maximumForce, "maximumForce", 0x800);
    }
};

namespace Vantu
{
class CharacterJoint : public Joint
{
    VANTU_OBJECT_CLASS(CharacterJoint, Joint)
  public:
    explicit CharacterJoint(MemoryLabel label);
    void Reset() override;
    void CheckConsistency() override;
    void CalculateGlobalJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void ApplySettings() override;
    void ApplyFrames(int flags) override;
    void SetEnableCollision(bool enable) override;
    virtual void SetSwingAxis(const Vector3f& axis);

    // Selects drive type 1 or 0 in ApplySettings. Like the other drive members, it is not
    // transferred, so a loaded joint starts with it false.
    bool m_RotationDriveEnabled = false;
    // The normalized world rotation of the transform at the last ApplySettings that left a kit
    // joint in place. ApplyDriveOrientation derives the drive target from it.
    Quaternionf m_AppliedRotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_DriveAngularVelocity = Vector3f(0, 0, 0);
    // Derived, not a setting: CalculateGlobalJointFrame overwrites it on each call.
    Quaternionf m_ConfigurationRotation = Quaternionf(0, 0, 0, 1);
    // Need not be perpendicular to m_Axis or of unit length, because it is orthonormalized against
    // that axis whenever the frame is computed. The stored value stays as given.
    Vector3f m_SwingAxis = Vector3f(0, 1, 0);
    JointDrive m_DriveSettings;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TransferAnchorBlock(transfer, true);
        // A pass that only remaps object references has no use for plain numbers, so they are
        // skipped. The calls around this block run in either case.
        if (!transfer.IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_SwingAxis, "m_SwingAxis");
            transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
            transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
            transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
            transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
        }
        TransferBreakLimits(transfer);
    }

  private:
    // Does nothing without a kit joint, so ApplySettings can call it even when no joint was made.
    void ApplyDriveOrientation();
};

// Unlike the character joint, it adds no CheckConsistency of its own, so its limits are not
// clamped in this class.
class ConfigurableJoint : public Joint
{
    VANTU_OBJECT_CLASS(ConfigurableJoint, Joint)
  public:
    explicit ConfigurableJoint(MemoryLabel label);
    void Reset() override;
    void CalculateGlobalJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void ApplySettings() override;
    void ApplyFrames(int flags) override;
    void SetEnableCollision(bool enable) override;
    virtual void SetSecondaryAxis(const Vector3f& axis);

    // The descriptor's own part from the fields.
    void ApplyConfigurableDesc(Kit::D6JointDesc& desc) const;

    int32_t m_XMotion = 2, m_YMotion = 2, m_ZMotion = 2;
    int32_t m_AngularXMotion = 2, m_AngularYMotion = 2, m_AngularZMotion = 2;
    // One limit serves all three linear axes, whereas the angular axes have separate ones.
    SoftJointLimit m_LinearLimit;
    SoftJointLimit m_LowAngularXLimit, m_HighAngularXLimit, m_AngularYLimit, m_AngularZLimit;
    // Linear axes have a drive each. For rotation, either the X and YZ drives or the single slerp
    // drive is meant to act, as chosen by m_RotationDriveMode.
    JointDrive m_XDrive, m_YDrive, m_ZDrive, m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int32_t m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    // In degrees; the default 5 reaches the kit as about 0.0873 radians.
    float m_ProjectionAngle = 5;
    int32_t m_RotationDriveMode = 0;
    // When set, m_Axis and m_SecondaryAxis are taken as world directions, while m_Anchor remains
    // local to the transform.
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition = Vector3f(0, 0, 0);
    Quaternionf m_TargetRotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_TargetVelocity = Vector3f(0, 0, 0);
    Vector3f m_TargetAngularVelocity = Vector3f(0, 0, 0);
    // The constructor sets this to zero after the initializer has run, so (0, 1, 0) holds only
    // once Reset or a load has supplied it.
    Vector3f m_SecondaryAxis = Vector3f(0, 1, 0);

    // The order of calls differs from the order of the declarations: the targets are interleaved
    // with the drives. Keep it as it stands, because data stored in sequence is read back in the
    // same sequence.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TransferAnchorBlock(transfer, true);
        if (!transfer.IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
            transfer.Transfer(m_XMotion, "m_XMotion");
            transfer.Transfer(m_YMotion, "m_YMotion");
            transfer.Transfer(m_ZMotion, "m_ZMotion");
            transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
            transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
            transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
            transfer.Transfer(m_LinearLimit, "m_LinearLimit");
            transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
            transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
            transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
            transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
            transfer.Transfer(m_TargetPosition, "m_TargetPosition");
            transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
            transfer.Transfer(m_XDrive, "m_XDrive");
            transfer.Transfer(m_YDrive, "m_YDrive");
            transfer.Transfer(m_ZDrive, "m_ZDrive");
            transfer.Transfer(m_TargetRotation, "m_TargetRotation");
            transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
            transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
            transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
            transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
            transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
            transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
            transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
            transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
            transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
            transfer.Transfer(m_SwapBodies, "m_SwapBodies");
            // The two bools before this can leave the position off a word boundary; aligning
            // restores it before the break limits follow. The character joint's own block ends in
            // floats and needs no such step.
            transfer.Align();
        }
        TransferBreakLimits(transfer);
    }

  private:
    // The frames of each body into that body's slot: with m_SwapBodies the own body's go to
    // slot 1 and the connected body's (or the world's) to slot 0.
    int OwnSlot() const { return m_SwapBodies ? 1 : 0; }
};
} // namespace Vantu

// Declared outside the Vantu namespace, as the definitions are; each registers one class together
// with its transfers.
void RegisterClass_CharacterJoint();
void RegisterClass_ConfigurableJoint();
