/*
 * Turns the fields of the two joints into descriptors for the kit's six-degree-of-freedom joint
 * and applies them. Both ApplySettings methods read the live joint into the descriptor first and
 * then write their own values over it, so that order matters. The character joint then goes
 * through FinishApplySettings and aims its rotation drive, while the configurable joint updates,
 * replaces or creates the kit joint itself. The axis setters store the new axis and go through
 * ApplyFrames instead of a full ApplySettings. Two registration functions hand the classes to the
 * class registry.
 */
#include "Runtime/Physics/CharacterAndConfigurableJoints.h"

#include <algorithm>
#include <utility>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace Vantu
{
namespace
{
// Only the limit value is an angle, so only it is converted; bounciness, spring and damper pass
// through. With `angular` set, 40 degrees becomes about 0.698 radians; without it the value stays
// a distance.
Kit::SoftLimitDesc KitLimit(const SoftJointLimit& limit, bool angular)
{
    return Kit::SoftLimitDesc{angular ? JointDegreesToRadians(limit.limit) : limit.limit, limit.bounciness,
                              limit.spring, limit.damper};
}

Kit::DriveDesc KitDrive(const JointDrive& drive)
{
    return Kit::DriveDesc{drive.mode, drive.positionSpring, drive.positionDamper, drive.maximumForce};
}

// The twist pair, its ends exchanged whole when the low one is above the high one.
Kit::SoftLimitPairDesc TwistPair(const SoftJointLimit& low, const SoftJointLimit& high)
{
    Kit::SoftLimitPairDesc pair{KitLimit(low, true), KitLimit(high, true)};
    // A low of 70 and a high of -20 degrees are about 1.222 and -0.349 radians here, so they
    // change places, each with its own bounciness, spring and damper. Equal ends stay put.
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}

// Passed as a callback by the character joint's ApplyFrames and SetEnableCollision, whose fresh
// descriptors do not go through ApplySettings. The cast requires that the descriptor really is a
// D6JointDesc, as it is in both callers.
void LimitRotations(Kit::JointDesc& desc)
{
    Kit::D6JointDesc& d6 = static_cast<Kit::D6JointDesc&>(desc);
    d6.swing1Motion = d6.swing2Motion = d6.twistMotion = Kit::kMotionLimited;
}

// The axis ((1, 0, 0) when nearly zero) and the normal, made orthonormal.
void OrthoNormalAxes(const Vector3f& axisIn, const Vector3f& normalIn, Vector3f& axis, Vector3f& normal)
{
    // The test is on the squared length, so axes shorter than about 0.0032 count as zero.
    axis = SqrMagnitude(axisIn) < 1e-5f ? Vector3f(1, 0, 0) : axisIn;
    normal = normalIn;
    OrthoNormalize(&axis, &normal);
}

// The rotation that turns `axis` onto (1, 0, 0) and `normal` onto (0, 1, 0).
Quaternionf RotationOntoAxes(const Vector3f& axis, const Vector3f& normal)
{
    // With the axes as matrix rows, multiplying by a vector takes its dot product with each row.
    // `axis` therefore gives (1, 0, 0) and `normal` gives (0, 1, 0). This needs unit,
    // perpendicular inputs; otherwise the matrix is no rotation.
    const Vector3f third = Cross(axis, normal);
    Matrix3x3f m;
    const Vector3f rows[3] = {axis, normal, third};
    for (int row = 0; row < 3; ++row)
    {
        m.Get(row, 0) = rows[row].x;
        m.Get(row, 1) = rows[row].y;
        m.Get(row, 2) = rows[row].z;
    }
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    // The length check keeps a zero quaternion from being divided by zero.
    const float length = Magnitude(q);
    return length < 1e-5f ? Quaternionf(0, 0, 0, 1)
                          : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

SoftJointLimit LimitOf(float value)
{
    SoftJointLimit limit;
    limit.limit = value;
    return limit;
}
} // namespace

CharacterJoint::CharacterJoint(MemoryLabel label) : Joint(label)
{
    // Scene data never carries the drive settings: they start as Reset leaves them.
    m_DriveSettings.positionSpring = 50;
    m_DriveSettings.positionDamper = 5;
    m_DriveSettings.maximumForce = 20;
}

void CharacterJoint::Reset()
{
    Super::Reset();
    m_DriveSettings.positionSpring = 50;
    m_DriveSettings.positionDamper = 5;
    m_DriveSettings.maximumForce = 20;
    m_LowTwistLimit = LimitOf(-20);
    m_HighTwistLimit = LimitOf(70);
    m_Swing1Limit = LimitOf(40);
    m_Swing2Limit = LimitOf(0);
}

// Brings each angle into range but does not order the twist pair: a low of 200 becomes 180 and may
// still lie above the high. TwistPair settles the order when the descriptor is built.
void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

void CharacterJoint::CalculateGlobalJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    Vector3f localAxis, localNormal;
    OrthoNormalAxes(m_Axis, m_SwingAxis, localAxis, localNormal);
    Transform* transform = GetComponentTransform(*this);
    anchor = transform ? transform->TransformPoint(m_Anchor) : m_Anchor;
    axis = transform ? transform->TransformDirection(localAxis) : localAxis;
    normal = transform ? transform->TransformDirection(localNormal) : localNormal;
    const Quaternionf world = transform ? transform->GetRotation() : Quaternionf(0, 0, 0, 1);
    // A side effect besides the three outputs: ApplyDriveOrientation reads this rotation, so it
    // has to be computed before the drive is aimed. It uses the world-space axes, not the local
    // ones.
    m_ConfigurationRotation = RotationOntoAxes(axis, normal) * Conjugate(world);
}

void CharacterJoint::ApplySettings()
{
    Kit::D6JointDesc desc;
    ReadBackLiveJoint(desc);
    desc.xMotion = desc.yMotion = desc.zMotion = Kit::kMotionLocked;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = Kit::kMotionLimited;
    desc.twistLimit = TwistPair(m_LowTwistLimit, m_HighTwistLimit);
    desc.swing1Limit = KitLimit(m_Swing1Limit, true);
    desc.swing2Limit = KitLimit(m_Swing2Limit, true);
    desc.driveAngularVelocity = ToKit(m_DriveAngularVelocity);
    desc.flags = Kit::kD6SlerpDrive;
    Kit::DriveDesc drive = KitDrive(m_DriveSettings);
    // Set after KitDrive so that the type follows m_RotationDriveEnabled. The swing, twist and
    // slerp drives then all share the same settings.
    drive.driveType = m_RotationDriveEnabled ? 1 : 0;
    desc.swingDrive = desc.twistDrive = desc.slerpDrive = drive;
    FinishApplySettings(desc);
    // The drive holds the pose the body has now.
    if (m_NxJoint)
    {
        Transform* transform = GetComponentTransform(*this);
        m_AppliedRotation =
            NormalizedOrIdentity(transform ? transform->GetRotation() : Quaternionf(0, 0, 0, 1));
    }
    // Must follow the update of m_AppliedRotation, which it reads; otherwise the drive would aim
    // at the previously stored pose.
    ApplyDriveOrientation();
}

void CharacterJoint::ApplyDriveOrientation()
{
    if (!m_NxJoint)
        return;
    const Quaternionf& c = m_ConfigurationRotation;
    // Takes the inverse of the applied rotation and re-expresses it through `c`. If `c` is the
    // identity, a stored turn of 30 degrees about y yields -30 degrees about y; if the stored
    // rotation is the identity, the target is the identity for any unit `c`.
    Kit::SetDriveOrientation(*m_NxJoint, ToKit(c * Conjugate(m_AppliedRotation) * Conjugate(c)));
}

void CharacterJoint::ApplyFrames(int flags)
{
    Kit::D6JointDesc desc;
    ApplyFramesWith(desc, flags, &LimitRotations);
}

void CharacterJoint::SetEnableCollision(bool enable)
{
    Kit::D6JointDesc desc;
    SetEnableCollisionWith(desc, enable, &LimitRotations);
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    ApplyFrames(kFrameAxes);
}

// The rest comes from Reset or from loading.
ConfigurableJoint::ConfigurableJoint(MemoryLabel label) : Joint(label)
{
    // Replaces the (0, 1, 0) of the field's initializer; Reset puts that value back.
    m_SecondaryAxis = Vector3f(0, 0, 0);
}

void ConfigurableJoint::Reset()
{
    Super::Reset();
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit =
        SoftJointLimit();
    // A default JointDrive has zero spring and damper with the largest finite float as its force
    // cap.
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = Vector3f(0, 0, 0);
    m_TargetRotation = Quaternionf(0, 0, 0, 1);
    m_TargetVelocity = Vector3f(0, 0, 0);
    m_TargetAngularVelocity = Vector3f(0, 0, 0);
    m_SecondaryAxis = Vector3f(0, 1, 0);
}

void ConfigurableJoint::CalculateGlobalJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    Vector3f localAxis, localNormal;
    OrthoNormalAxes(m_Axis, m_SecondaryAxis, localAxis, localNormal);
    Transform* transform = GetComponentTransform(*this);
    anchor = transform ? transform->TransformPoint(m_Anchor) : m_Anchor;
    // World-space configuration affects the axes only. The anchor above still goes through the
    // transform whenever there is one.
    if (m_ConfiguredInWorldSpace || !transform)
    {
        axis = localAxis;
        normal = localNormal;
        return;
    }
    axis = transform->TransformDirection(localAxis);
    normal = transform->TransformDirection(localNormal);
}

// Maps the joint's angular X to the kit's twist, Y to swing1 and Z to swing2, so the X limits form
// the twist pair. Limits and the projection angle are converted to radians, while the target
// velocities and position are handed over unscaled. Bodies and frames are not set here.
void ConfigurableJoint::ApplyConfigurableDesc(Kit::D6JointDesc& desc) const
{
    desc.xMotion = m_XMotion;
    desc.yMotion = m_YMotion;
    desc.zMotion = m_ZMotion;
    desc.swing1Motion = m_AngularYMotion;
    desc.swing2Motion = m_AngularZMotion;
    desc.twistMotion = m_AngularXMotion;
    desc.linearLimit = KitLimit(m_LinearLimit, false);
    desc.swing1Limit = KitLimit(m_AngularYLimit, true);
    desc.swing2Limit = KitLimit(m_AngularZLimit, true);
    desc.twistLimit = TwistPair(m_LowAngularXLimit, m_HighAngularXLimit);
    desc.xDrive = KitDrive(m_XDrive);
    desc.yDrive = KitDrive(m_YDrive);
    desc.zDrive = KitDrive(m_ZDrive);
    desc.swingDrive = KitDrive(m_AngularYZDrive);
    desc.twistDrive = KitDrive(m_AngularXDrive);
    desc.slerpDrive = KitDrive(m_SlerpDrive);
    desc.projectionMode = m_ProjectionMode;
    desc.projectionDistance = m_ProjectionDistance;
    desc.projectionAngle = JointDegreesToRadians(m_ProjectionAngle);
    // Any nonzero mode selects the slerp drive; zero clears all flags, including ones read back
    // from the live joint.
    desc.flags = m_RotationDriveMode != 0 ? Kit::kD6SlerpDrive : 0u;
    desc.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
    desc.driveOrientation = ToKit(m_TargetRotation);
    desc.driveLinearVelocity = ToKit(m_TargetVelocity);
    desc.drivePosition = ToKit(m_TargetPosition);
}

void ConfigurableJoint::ApplySettings()
{
    Kit::D6JointDesc desc;
    ReadBackLiveJoint(desc);
    ApplyConfigurableDesc(desc);
    // Checked before the descriptor is completed: when no joint can be made, the existing one is
    // released rather than left with old settings.
    if (!CanMakeKitJoint())
    {
        ReleaseNxJoint();
        return;
    }
    FillCommonJointDesc(desc, OwnSlot());
    if (m_NxJoint)
    {
        Kit::LoadFromDesc(*m_NxJoint, desc);
        // A joint that is not broken keeps its identity and takes the new values in place, so
        // nothing is created.
        if (Kit::GetJointState(*m_NxJoint) != Kit::kJointBroken)
            return;
        // A broken joint that is still held is replaced.
        if (Kit::Scene* scene = GetDynamicsScene())
            Kit::ReleaseJoint(*scene, m_NxJoint);
        m_NxJoint = nullptr;
    }
    CreateKitJoint(desc);
}

void ConfigurableJoint::ApplyFrames(int flags)
{
    Kit::D6JointDesc desc;
    // No callback is needed to force rotation limits, since the motions here are configurable.
    // OwnSlot keeps the frames on the same sides that ApplySettings uses.
    ApplyFramesWith(desc, flags, nullptr, OwnSlot());
}

void ConfigurableJoint::SetEnableCollision(bool enable)
{
    Kit::D6JointDesc desc;
    SetEnableCollisionWith(desc, enable, nullptr);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    ApplyFrames(kFrameAxes);
}

namespace
{
// Each instantiation matches the plain callback that RegisterClassCallbacks takes, so both joints
// share one body.
template <class T> void RegisterD6JointOfClass()
{
    RegisterObjectClass<T>();
    RegisterObjectTransfers<T>();
}
} // namespace
} // namespace Vantu

void RegisterClass_CharacterJoint()
{
    RegisterClassCallbacks(ClassID_CharacterJoint, &Vantu::RegisterD6JointOfClass<Vantu::CharacterJoint>,
                           nullptr, nullptr, nullptr);
}

void RegisterClass_ConfigurableJoint()
{
    RegisterClassCallbacks(ClassID_ConfigurableJoint,
                           &Vantu::RegisterD6JointOfClass<Vantu::ConfigurableJoint>, nullptr, nullptr,
                           nullptr);
}
