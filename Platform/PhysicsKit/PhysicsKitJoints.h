#pragma once
// Joints of the 3D physics kit stand-in: constraints between two actors of one scene, or
// between an actor and the world (a null actor), as the engine's joint components ask of the
// kit. Three kinds: revolute (one rotation about the joint axis, with limits, a motor and a
// spring), distance (the anchors kept between a minimum and a maximum distance by a spring)
// and six-degree-of-freedom (each linear and angular motion locked, limited or free, with
// drives towards a target pose and velocities). A joint is made from a descriptor, takes a
// complete descriptor again (LoadFromDesc) and gives its settings back (SaveToDesc). It breaks
// when the force or torque it carries in a step exceeds the descriptor's maximum force or
// torque; the break is reported through the scene's break callback while results are
// fetched, after which the kit disposes of the joint itself. Never includes Runtime/.
//
// Frames: for each slot, a local anchor, a local axis and a local normal, relative to the
// actor's position and rotation (world values for the world slot). The joint frame's first
// axis is the joint axis (the twist, and the revolute joint's rotation), its second the normal
// (swing 1) and its third their cross product (swing 2). Angles are those of slot 0's frame
// relative to slot 1's. Main thread only.
#include <cfloat>
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace Platform
{
namespace PhysicsKit
{
class Joint;

enum JointType : int32_t
{
    kJointRevolute = 1,
    kJointDistance = 6,
    kJointD6 = 9,
};

enum JointState : int32_t
{
    kJointSimulating = 1,
    kJointBroken = 2,
};

// Joint flags; the other bits are kept as given.
enum JointFlags : uint32_t
{
    kJointCollisionEnabled = 0x1, // the two actors collide with each other
};

// The part every descriptor shares. Made only through the descriptors of the three kinds.
struct JointDesc
{
    int32_t type;
    Actor* actor[2] = {nullptr, nullptr};
    Vec3 localNormal[2] = {{1, 0, 0}, {1, 0, 0}};
    Vec3 localAxis[2] = {{0, 0, 1}, {0, 0, 1}};
    Vec3 localAnchor[2];
    float maxForce = FLT_MAX;
    float maxTorque = FLT_MAX;
    void* userData = nullptr;
    uint32_t jointFlags = 2;

  protected:
    explicit JointDesc(int32_t kind) : type(kind) {}
};

// One end of a revolute limit: angle in radians, restitution and hardness (each 0..1).
struct JointLimitDesc
{
    float value = 0;
    float restitution = 0;
    float hardness = 0;
};
struct JointLimitPairDesc
{
    JointLimitDesc low;
    JointLimitDesc high;
};
// Spins towards the target velocity (radians per second) with at most the force.
struct MotorDesc
{
    float velocityTarget = FLT_MAX;
    float maxForce = 0;
    int32_t freeSpin = 0; // kept as given
};
struct SpringDesc
{
    float spring = 0;
    float damper = 0;
    float targetValue = 0;
};

enum RevoluteJointFlags : uint32_t
{
    kRevoluteLimitEnabled = 1,
    kRevoluteMotorEnabled = 2,
    kRevoluteSpringEnabled = 4,
};
// Projection values are kept as given.
struct RevoluteJointDesc : JointDesc
{
    RevoluteJointDesc() : JointDesc(kJointRevolute) {}
    JointLimitPairDesc limit;
    MotorDesc motor;
    SpringDesc spring;
    float projectionDistance = 1;
    float projectionAngle = 0.0872f;
    int32_t projectionMode = 0;
    uint32_t flags = 0;
};

enum DistanceJointFlags : uint32_t
{
    kDistanceMinEnabled = 1,
    kDistanceMaxEnabled = 2,
    kDistanceSpringEnabled = 4,
};
// The spring pulls the anchors back into the enabled range, with its damper on their relative
// speed along the line between them; inside the range, and without the spring flag, the joint
// exerts nothing. The force it carries is the spring's.
struct DistanceJointDesc : JointDesc
{
    DistanceJointDesc() : JointDesc(kJointDistance) {}
    float maxDistance = 0;
    float minDistance = 0;
    SpringDesc spring;
    uint32_t flags = 0;
};

enum JointMotion : int32_t
{
    kMotionLocked = 0,
    kMotionLimited = 1,
    kMotionFree = 2,
};
// A soft limit: value (radians or length), restitution, spring, damping. The restitution is
// used; spring and damping are kept as given.
struct SoftLimitDesc
{
    float value = 0;
    float restitution = 0;
    float spring = 0;
    float damping = 0;
};
struct SoftLimitPairDesc
{
    SoftLimitDesc low;
    SoftLimitDesc high;
};
// Drive type bits: a position drive springs towards the drive position or orientation, a
// velocity drive moves at the drive velocity with at most the force limit.
enum DriveType : int32_t
{
    kDrivePosition = 1,
    kDriveVelocity = 2,
};
struct DriveDesc
{
    int32_t driveType = 0;
    float spring = 0;
    float damping = 0;
    float forceLimit = FLT_MAX;
};
enum D6JointFlags : uint32_t
{
    kD6SlerpDrive = 1, // the slerp drive acts on all three rotations instead of swing and twist
};
// A limited linear motion stays within the linear limit's value of the anchor on its axis.
// Projection values and the gear ratio are kept as given.
struct D6JointDesc : JointDesc
{
    D6JointDesc() : JointDesc(kJointD6) {}
    int32_t xMotion = kMotionFree, yMotion = kMotionFree, zMotion = kMotionFree;
    int32_t swing1Motion = kMotionFree, swing2Motion = kMotionFree, twistMotion = kMotionFree;
    SoftLimitDesc linearLimit;
    SoftLimitDesc swing1Limit;
    SoftLimitDesc swing2Limit;
    SoftLimitPairDesc twistLimit;
    DriveDesc xDrive, yDrive, zDrive;
    DriveDesc swingDrive, twistDrive, slerpDrive;
    Vec3 drivePosition;
    Quat driveOrientation;
    Vec3 driveLinearVelocity;
    Vec3 driveAngularVelocity;
    int32_t projectionMode = 0;
    float projectionDistance = 0.1f;
    float projectionAngle = 0.0872f;
    float gearRatio = 1;
    uint32_t flags = 0;
};

// The kit's rules for a descriptor. Common: two different actor slots, at least one set, each
// actor of that scene; maximum force and torque above 0; in each slot the squared lengths of
// axis and normal within 0.1 of 1 and their dot product within 0.1 of 0. Revolute: limit
// restitution and hardness in [0, 1], low limit not above high, motor force not negative,
// spring and damper finite and not negative, projection distance not negative, projection
// angle at least 0.02. Distance: distances, spring and damper finite and not negative.
// Six-degree: motions 0..2; the slerp flag needs no locked rotation; a limited swing within
// [0, pi], a limited twist within [-pi, pi] with low not above high; a swing limited beyond
// pi/2 while the other swing is free is refused.
bool IsJointDescValid(const Scene& scene, const JointDesc& desc);

// Null when the descriptor is refused.
Joint* CreateJoint(Scene& scene, const JointDesc& desc);
void ReleaseJoint(Scene& scene, Joint* joint);
int32_t GetJointType(const Joint& joint);
int32_t GetJointState(const Joint& joint);
void* GetUserData(const Joint& joint);
// A complete descriptor of the joint's own type; false, and the joint unchanged, otherwise or
// when the descriptor is refused.
bool LoadFromDesc(Joint& joint, const JointDesc& desc);
// Fills a descriptor of the joint's type with its current settings; false for another type.
bool SaveToDesc(const Joint& joint, JointDesc& desc);
// Six-degree joints: the orientation the position drives turn slot 0's frame to.
void SetDriveOrientation(Joint& joint, const Quat& orientation);
size_t GetJointCount(const Scene& scene);

// Called while results are fetched, once for each joint that broke in the last step, with the
// force or torque that broke it. The joint is disposed of when the callback answers true; when
// it answers false, and without a callback, a broken joint stays (state 2) until released.
class JointBreakCallback
{
  public:
    virtual ~JointBreakCallback() = default;
    virtual bool OnJointBreak(float breakImpulse, Joint& joint) = 0;
};
// The scene does not own the callback (null: none).
void SetJointBreakCallback(Scene& scene, JointBreakCallback* callback);
JointBreakCallback* GetJointBreakCallback(const Scene& scene);
} // namespace PhysicsKit
} // namespace Platform
