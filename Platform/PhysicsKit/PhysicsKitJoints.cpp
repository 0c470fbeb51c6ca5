// The kit's joints over Bullet. Revolute and six-degree joints are one Bullet six-degree
// spring constraint each, Bullet body A being slot 0 and body B slot 1 (Bullet's fixed body
// for the world), which makes Bullet's relative angles those of slot 0 against slot 1. The joint frames'
// first axis is Bullet's X, which takes the full range of angles in Bullet's X-Y-Z order. Distance joints are
// forces of our own applied before each step. A joint's force and torque come from the constraint's feedback,
// the torque taken about the anchor; a joint that carries more than its maximum is taken out of the world and
// reported when results are fetched.
#include "Platform/PhysicsKit/PhysicsKitJoints.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitJointHooks.h"

namespace Platform
{
namespace PhysicsKit
{
// Carries one joint from creation to release: validated settings are stored here, turned into a
// Bullet constraint (or into forces, for distance joints), checked after each step against the
// maximums, and queued for reporting once broken. The stored settings are the source of truth and
// the constraint is disposable, since a change of settings destroys it and builds another. Joints
// live on the heap and are owned by their scene's list in g_Scenes. The hooks rely on the order
// before step, Bullet step, after step, delivery of breaks.
class Joint
{
  public:
    Scene* scene = nullptr;
    int32_t type = 0;
    // The settings as last given; only the one of the joint's type is used.
    RevoluteJointDesc revolute;
    DistanceJointDesc distance;
    D6JointDesc d6;
    // Null for distance joints, for broken joints, and after an actor of the joint has been
    // released.
    btGeneric6DofSpring2Constraint* constraint = nullptr;
    // Bullet writes into this through a pointer held by the constraint, so the joint must not move
    // in memory and must outlive the constraint.
    btJointFeedback feedback;
    int32_t state = kJointSimulating;
    float carriedForce = 0; // distance joints: the spring's force in the last step

    // The part shared by the three types, taken from the one description that matches the type. It
    // returns a reference, so writing through it changes the stored settings.
    JointDesc& Common()
    {
        return type == kJointRevolute ? static_cast<JointDesc&>(revolute)
                                      : (type == kJointDistance ? static_cast<JointDesc&>(distance)
                                                                : static_cast<JointDesc&>(d6));
    }
};

namespace
{
constexpr float kPi = 3.14159265f;
// Velocities and forces past this reach Bullet as this.
constexpr float kLargest = 1e30f;

// Per-scene bookkeeping. An entry appears with the scene's first joint or first callback
// assignment and goes when the scene is released.
struct SceneJoints
{
    // Owns the joints, in creation order. Broken ones stay listed until they are released.
    std::vector<Joint*> joints;
    // Not owned; nothing here deletes it.
    JointBreakCallback* callback = nullptr;
    struct Break
    {
        Joint* joint;
        float value;
    };
    // Breaks found after a step, waiting for delivery. ReleaseJoint removes a joint's entries, so
    // this queue holds no pointer to a deleted joint.
    std::vector<Break> broken;
};
// A map keeps its elements in place, so a SceneJoints pointer stays good while entries for other
// scenes are added or erased.
std::map<const Scene*, SceneJoints> g_Scenes;

// Null for a scene that never had a joint or a callback. Unlike indexing the map, looking up here
// adds no entry.
SceneJoints* JointsOf(const Scene& scene)
{
    auto it = g_Scenes.find(&scene);
    return it == g_Scenes.end() ? nullptr : &it->second;
}

btVector3 Bt(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

// Keeps infinities and NaN out of the solver: infinity becomes 1e30 with its sign, NaN becomes 0,
// and finite values pass unchanged. Descriptions may thus use infinity for "no limit" on a force.
float Finite(float v)
{
    return std::isfinite(v) ? v : (std::isnan(v) ? 0 : (v > 0 ? kLargest : -kLargest));
}

// The tolerance is absolute. Against a squared length of 1 it admits lengths from about 0.95 to
// 1.05, and against a dot product of 0 angles within about 6 degrees of square. NaN fails.
bool IsNear(float value, float target)
{
    return std::fabs(value - target) <= 0.1f;
}

bool IsUnitInterval(float v)
{
    return v >= 0 && v <= 1;
}

// Checks what the three types share. NaN fails each comparison used here, while an infinite
// maximum force or torque passes and means the joint does not break from it.
bool IsCommonPartValid(const Scene& scene, const JointDesc& desc)
{
    // This also refuses two null slots, a joint from the world to the world.
    if (desc.actor[0] == desc.actor[1])
        return false;
    for (int slot = 0; slot < 2; ++slot)
    {
        if (desc.actor[slot] && &GetScene(*desc.actor[slot]) != &scene)
            return false;
        // Near-unit and near-perpendicular is enough, because SlotFrame normalizes both vectors.
        // It does need them to be nonzero and not parallel, which these checks ensure.
        btVector3 axis = Bt(desc.localAxis[slot]), normal = Bt(desc.localNormal[slot]);
        if (!IsNear(axis.length2(), 1) || !IsNear(normal.length2(), 1) || !IsNear(axis.dot(normal), 0))
            return false;
        const Vec3& anchor = desc.localAnchor[slot];
        if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y) || !std::isfinite(anchor.z))
            return false;
    }
    return desc.maxForce > 0 && desc.maxTorque > 0;
}

bool IsFiniteNonNegative(float v)
{
    return std::isfinite(v) && v >= 0;
}

// Limit values may be infinite as long as low does not exceed high, and the motor's force may be
// infinite too; Finite and SetAngularLimit deal with those later. The spring's values must be
// finite.
bool IsRevoluteValid(const RevoluteJointDesc& desc)
{
    const JointLimitPairDesc& limit = desc.limit;
    return IsUnitInterval(limit.low.restitution) && IsUnitInterval(limit.low.hardness) &&
           IsUnitInterval(limit.high.restitution) && IsUnitInterval(limit.high.hardness) &&
           limit.low.value <= limit.high.value && desc.motor.maxForce >= 0 &&
           IsFiniteNonNegative(desc.spring.spring) && IsFiniteNonNegative(desc.spring.damper) &&
           desc.projectionDistance >= 0 && desc.projectionAngle >= 0.02f;
}

bool IsDistanceValid(const DistanceJointDesc& desc)
{
    return IsFiniteNonNegative(desc.maxDistance) && IsFiniteNonNegative(desc.minDistance) &&
           IsFiniteNonNegative(desc.spring.spring) && IsFiniteNonNegative(desc.spring.damper);
}

// Limit values are checked only for motions that are limited, so a locked or free axis may carry
// any number there.
bool IsD6Valid(const D6JointDesc& desc)
{
    // The range test relies on kMotionLocked and kMotionFree being the lowest and highest of the
    // motion values.
    for (int32_t motion :
         {desc.xMotion, desc.yMotion, desc.zMotion, desc.swing1Motion, desc.swing2Motion, desc.twistMotion})
        if (motion < kMotionLocked || motion > kMotionFree)
            return false;
    // The slerp drive acts on the three angular axes together, so none of them may be locked.
    if ((desc.flags & kD6SlerpDrive) &&
        (desc.swing1Motion == kMotionLocked || desc.swing2Motion == kMotionLocked ||
         desc.twistMotion == kMotionLocked))
        return false;
    // The tests are written as negations so that a NaN limit is refused as well.
    const float swing1 = desc.swing1Limit.value, swing2 = desc.swing2Limit.value;
    if (desc.swing1Motion == kMotionLimited && !(swing1 >= 0 && swing1 <= kPi))
        return false;
    if (desc.swing2Motion == kMotionLimited && !(swing2 >= 0 && swing2 <= kPi))
        return false;
    // A swing limit beyond a quarter turn is refused when the other swing is free.
    if (desc.swing1Motion == kMotionLimited && swing1 > kPi / 2 && desc.swing2Motion == kMotionFree)
        return false;
    if (desc.swing2Motion == kMotionLimited && swing2 > kPi / 2 && desc.swing1Motion == kMotionFree)
        return false;
    if (desc.twistMotion == kMotionLimited)
    {
        const float low = desc.twistLimit.low.value, high = desc.twistLimit.high.value;
        if (!(low >= -kPi && high <= kPi && low <= high))
            return false;
    }
    return true;
}

// The joint frame of a slot: the axis, the normal made orthogonal to it, and their cross
// product as columns, at the anchor.
btTransform SlotFrame(const JointDesc& desc, int slot)
{
    btVector3 axis = Bt(desc.localAxis[slot]).normalized();
    btVector3 normal = Bt(desc.localNormal[slot]);
    // Takes away the part of the normal that lies along the axis. With axis (1, 0, 0) and normal
    // (0.05, 1, 0) the dot product is 0.05, which leaves (0, 1, 0), and the third column becomes
    // (0, 0, 1).
    normal = (normal - axis * axis.dot(normal)).normalized();
    btVector3 third = axis.cross(normal);
    // The matrix constructor takes its values row by row, so the three vectors are interleaved to
    // end up as columns.
    btMatrix3x3 basis(axis.x(), normal.x(), third.x(), axis.y(), normal.y(), third.y(), axis.z(), normal.z(),
                      third.z());
    return btTransform(basis, Bt(desc.localAnchor[slot]));
}

// An empty slot stands for the world. Bullet's fixed body is at the origin, so that slot's anchor
// and axes are read as world coordinates.
btRigidBody& BodyOfSlot(const JointDesc& desc, int slot)
{
    return desc.actor[slot] ? BulletBodyOf(*desc.actor[slot]) : btTypedConstraint::getFixedBody();
}

// A span of a full turn or more restrains nothing and is set free; Bullet reads a low limit above
// the high one as a free axis. Limits of -1 and 6 span 7, more than 6.28, so the axis is free; -4
// and 1 span 5 and become -3.14 and 1.
void SetAngularLimit(btGeneric6DofSpring2Constraint& c, int index, float low, float high)
{
    if (high - low >= 2 * kPi)
        c.setLimit(index, 1, -1);
    else
        c.setLimit(index, std::clamp(low, -kPi, kPi), std::clamp(high, -kPi, kPi));
}

// Position and velocity are separate bits, so an axis may get a spring, a motor, both or neither.
// A position drive with a spring of 0 is skipped, its damping included. Call it only on a newly
// built constraint: it switches things on and never off.
void ApplyDrive(btGeneric6DofSpring2Constraint& c, int index, const DriveDesc& drive, float position,
                float velocity)
{
    if ((drive.driveType & kDrivePosition) && drive.spring > 0)
    {
        c.enableSpring(index, true);
        c.setStiffness(index, Finite(drive.spring));
        c.setDamping(index, Finite(drive.damping));
        c.setEquilibriumPoint(index, Finite(position));
    }
    if (drive.driveType & kDriveVelocity)
    {
        c.enableMotor(index, true);
        c.setTargetVelocity(index, Finite(velocity));
        c.setMaxMotorForce(index, Finite(drive.forceLimit));
    }
}

void ConfigureRevolute(btGeneric6DofSpring2Constraint& c, const RevoluteJointDesc& desc)
{
    // Indices 0 to 2 are the translations and 3 to 5 the rotations about X, Y and Z. Equal limits
    // lock an axis, so only the turn about the joint axis, index 3, is left.
    for (int index : {0, 1, 2, 4, 5})
        c.setLimit(index, 0, 0);
    if (desc.flags & kRevoluteLimitEnabled)
    {
        SetAngularLimit(c, 3, desc.limit.low.value, desc.limit.high.value);
        // Bullet has one bounce value for an axis, not one for each end, so the larger of the two
        // is used.
        c.setBounce(3, std::max(desc.limit.low.restitution, desc.limit.high.restitution));
    }
    else
    {
        c.setLimit(3, 1, -1);
    }
    if (desc.flags & kRevoluteMotorEnabled)
    {
        c.enableMotor(3, true);
        c.setTargetVelocity(3, Finite(desc.motor.velocityTarget));
        c.setMaxMotorForce(3, Finite(desc.motor.maxForce));
    }
    if (desc.flags & kRevoluteSpringEnabled)
    {
        c.enableSpring(3, true);
        c.setStiffness(3, Finite(desc.spring.spring));
        c.setDamping(3, Finite(desc.spring.damper));
        c.setEquilibriumPoint(3, Finite(desc.spring.targetValue));
    }
}

void ConfigureD6(btGeneric6DofSpring2Constraint& c, const D6JointDesc& desc)
{
    const int32_t linear[3] = {desc.xMotion, desc.yMotion, desc.zMotion};
    for (int index = 0; index < 3; ++index)
    {
        // One linear limit serves the three axes, each on its own: with a reach of 2 and all three
        // limited, the anchor stays in a box from -2 to 2, not in a sphere. An infinite limit
        // becomes 1e30.
        const float reach = Finite(desc.linearLimit.value);
        if (linear[index] == kMotionLocked)
            c.setLimit(index, 0, 0);
        else if (linear[index] == kMotionLimited)
            c.setLimit(index, -reach, reach);
        else
            c.setLimit(index, 1, -1);
        c.setBounce(index, Finite(desc.linearLimit.restitution));
    }
    // Twist is the turn about X and the swings are those about Y and Z. Swing limits are symmetric
    // about zero, while twist has its own low and high.
    struct Angular
    {
        int index;
        int32_t motion;
        float low, high, bounce;
    } angular[3] = {
        {3, desc.twistMotion, desc.twistLimit.low.value, desc.twistLimit.high.value,
         std::max(desc.twistLimit.low.restitution, desc.twistLimit.high.restitution)},
        // Bullet keeps its middle angle within a quarter turn.
        {4, desc.swing1Motion, -std::min(desc.swing1Limit.value, kPi / 2 - 1e-3f),
         std::min(desc.swing1Limit.value, kPi / 2 - 1e-3f), desc.swing1Limit.restitution},
        {5, desc.swing2Motion, -desc.swing2Limit.value, desc.swing2Limit.value, desc.swing2Limit.restitution},
    };
    for (const Angular& a : angular)
    {
        if (a.motion == kMotionLocked)
            c.setLimit(a.index, 0, 0);
        else if (a.motion == kMotionLimited)
            SetAngularLimit(c, a.index, a.low, a.high);
        else
            c.setLimit(a.index, 1, -1);
        c.setBounce(a.index, Finite(a.bounce));
    }
    const DriveDesc* linearDrives[3] = {&desc.xDrive, &desc.yDrive, &desc.zDrive};
    const float position[3] = {desc.drivePosition.x, desc.drivePosition.y, desc.drivePosition.z};
    const float velocity[3] = {desc.driveLinearVelocity.x, desc.driveLinearVelocity.y,
                               desc.driveLinearVelocity.z};
    for (int index = 0; index < 3; ++index)
        ApplyDrive(c, index, *linearDrives[index], position[index], velocity[index]);
    // The target orientation is split into one angle per axis, in the same X-Y-Z order as the
    // constraint, because each axis has its own spring target. A quaternion of near-zero length
    // cannot be normalized and leaves the targets at 0.
    const Quat& q = desc.driveOrientation;
    btVector3 euler(0, 0, 0);
    const btQuaternion orientation(Finite(q.x), Finite(q.y), Finite(q.z), Finite(q.w));
    if (orientation.length2() > 1e-10f)
        btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(orientation.normalized()), euler);
    // The slerp drive, when chosen, replaces the twist and swing drives on all three axes.
    const bool slerp = desc.flags & kD6SlerpDrive;
    const DriveDesc* angularDrives[3] = {slerp ? &desc.slerpDrive : &desc.twistDrive,
                                         slerp ? &desc.slerpDrive : &desc.swingDrive,
                                         slerp ? &desc.slerpDrive : &desc.swingDrive};
    const Vec3& w = desc.driveAngularVelocity;
    const float angularVelocity[3] = {w.x, w.y, w.z};
    for (int i = 0; i < 3; ++i)
        ApplyDrive(c, 3 + i, *angularDrives[i], euler[i], angularVelocity[i]);
}

// The world and the bodies refer to the constraint, so it is removed from the world before it is
// deleted. Calling this with no constraint does nothing, so callers need not check.
void DestroyConstraint(Joint& joint)
{
    if (!joint.constraint)
        return;
    BulletWorldOf(*joint.scene).removeConstraint(joint.constraint);
    delete joint.constraint;
    joint.constraint = nullptr;
}

// A sleeping body would not react to a joint that was changed or removed.
void WakeActors(const JointDesc& desc)
{
    for (Actor* actor : desc.actor)
        if (actor && IsDynamic(*actor))
            BulletBodyOf(*actor).activate(true);
}

// Builds the Bullet constraint anew from the settings; distance joints have none.
void BuildConstraint(Joint& joint)
{
    DestroyConstraint(joint);
    const JointDesc& desc = joint.Common();
    WakeActors(desc);
    // The actors have been woken by now even when nothing is built. Validation refuses two empty
    // slots, so that case arises only after actors were released. A joint that is not simulating
    // gets no constraint, which keeps a broken one broken.
    if (joint.type == kJointDistance || joint.state != kJointSimulating || (!desc.actor[0] && !desc.actor[1]))
        return;
    // RO_XYZ must match the axis numbering and the limits set by the Configure functions, which
    // give index 3 the full range of angles and index 4 the narrow one.
    auto* c = new btGeneric6DofSpring2Constraint(BodyOfSlot(desc, 0), BodyOfSlot(desc, 1), SlotFrame(desc, 0),
                                                 SlotFrame(desc, 1), RO_XYZ);
    if (joint.type == kJointRevolute)
        ConfigureRevolute(*c, joint.revolute);
    else
        ConfigureD6(*c, joint.d6);
    // Clears the loads of the previous constraint so that they cannot break the new one.
    joint.feedback = btJointFeedback();
    c->setJointFeedback(&joint.feedback);
    c->enableFeedback(true);
    // Bullet's argument asks whether to disable collisions between the linked bodies, hence the
    // negation.
    BulletWorldOf(*joint.scene).addConstraint(c, !(desc.jointFlags & kJointCollisionEnabled));
    joint.constraint = c;
}

// Copies the whole derived description. The casts need desc to really be of the joint's type,
// which callers ensure by setting or comparing the type first.
void StoreDesc(Joint& joint, const JointDesc& desc)
{
    if (joint.type == kJointRevolute)
        joint.revolute = static_cast<const RevoluteJointDesc&>(desc);
    else if (joint.type == kJointDistance)
        joint.distance = static_cast<const DistanceJointDesc&>(desc);
    else
        joint.d6 = static_cast<const D6JointDesc&>(desc);
}

// Only the constraint goes now. The joint stays in the list, because JointsAfterStep is still
// walking it, and the callback runs later, when results are fetched. The value is the force or the
// torque that exceeded its maximum.
void Break(SceneJoints& joints, Joint& joint, float value)
{
    DestroyConstraint(joint);
    joint.state = kJointBroken;
    joints.broken.push_back({&joint, value});
}

btVector3 WorldAnchor(const JointDesc& desc, int slot)
{
    const btVector3 local = Bt(desc.localAnchor[slot]);
    return desc.actor[slot] ? BulletBodyOf(*desc.actor[slot]).getWorldTransform() * local : local;
}

// Pushes or pulls along the line between the anchors, and only while the length is outside an
// enabled limit; between the limits neither spring nor damper acts.
void ApplyDistanceSpring(Joint& joint)
{
    // Reset before the early returns, so a slack joint is not judged by the force of an earlier
    // step.
    joint.carriedForce = 0;
    const DistanceJointDesc& desc = joint.distance;
    if (!(desc.flags & kDistanceSpringEnabled) || (!desc.actor[0] && !desc.actor[1]))
        return;
    const btVector3 p0 = WorldAnchor(desc, 0), p1 = WorldAnchor(desc, 1);
    const btVector3 line = p1 - p0;
    const float length = line.length();
    // Coinciding anchors give no direction, and dividing by the length would fail.
    if (length < 1e-6f)
        return;
    // Positive when too long, negative when too short. With a maximum of 2 and a length of 2.5 it
    // is 0.5; with a minimum of 1 and a length of 0.6 it is -0.4.
    float stretch = 0;
    if ((desc.flags & kDistanceMaxEnabled) && length > desc.maxDistance)
        stretch = length - desc.maxDistance;
    else if ((desc.flags & kDistanceMinEnabled) && length < desc.minDistance)
        stretch = length - desc.minDistance;
    if (stretch == 0)
        return;
    const btVector3 direction = line / length;
    btVector3 velocity[2] = {btVector3(0, 0, 0), btVector3(0, 0, 0)};
    const btVector3 points[2] = {p0, p1};
    for (int slot = 0; slot < 2; ++slot)
        if (desc.actor[slot])
        {
            btRigidBody& body = BulletBodyOf(*desc.actor[slot]);
            // The velocity of the anchor point itself, spin included. A slot without an actor
            // keeps zero.
            velocity[slot] = body.getVelocityInLocalPoint(points[slot] - body.getCenterOfMassPosition());
        }
    // The damper term is positive while the anchors separate, which adds to the pull. With a
    // spring of 100, no damper and a stretch of 0.5 the force is 50: slot 0 is drawn toward slot 1
    // by 50 and slot 1 back by 50. A stretch of -0.4 gives -40 and pushes them apart.
    const float force =
        desc.spring.spring * stretch + desc.spring.damper * (velocity[1] - velocity[0]).dot(direction);
    joint.carriedForce = std::fabs(force);
    for (int slot = 0; slot < 2; ++slot)
    {
        Actor* actor = desc.actor[slot];
        if (!actor || !IsDynamic(*actor))
            continue;
        btRigidBody& body = BulletBodyOf(*actor);
        // Bullet ignores forces on a sleeping body, so it is woken first.
        body.activate(true);
        body.applyForce(direction * (slot == 0 ? force : -force),
                        points[slot] - body.getCenterOfMassPosition());
    }
}
} // namespace

// The type field selects the cast, so it must tell the truth about the object passed in. Other
// values are refused.
bool IsJointDescValid(const Scene& scene, const JointDesc& desc)
{
    if (!IsCommonPartValid(scene, desc))
        return false;
    switch (desc.type)
    {
    case kJointRevolute:
        return IsRevoluteValid(static_cast<const RevoluteJointDesc&>(desc));
    case kJointDistance:
        return IsDistanceValid(static_cast<const DistanceJointDesc&>(desc));
    case kJointD6:
        return IsD6Valid(static_cast<const D6JointDesc&>(desc));
    default:
        return false;
    }
}

Joint* CreateJoint(Scene& scene, const JointDesc& desc)
{
    if (!IsJointDescValid(scene, desc))
        return nullptr;
    Joint* joint = new Joint();
    joint->scene = &scene;
    // The type comes first, because StoreDesc and BuildConstraint choose by it.
    joint->type = desc.type;
    StoreDesc(*joint, desc);
    BuildConstraint(*joint);
    g_Scenes[&scene].joints.push_back(joint);
    return joint;
}

// The pointer is looked up before it is followed, so null, a joint of another scene or one already
// gone from the list is ignored.
void ReleaseJoint(Scene& scene, Joint* joint)
{
    SceneJoints* joints = JointsOf(scene);
    if (!joint || !joints)
        return;
    auto it = std::find(joints->joints.begin(), joints->joints.end(), joint);
    if (it == joints->joints.end())
        return;
    joints->joints.erase(it);
    // Without this, a break still waiting would be delivered for a deleted joint.
    joints->broken.erase(std::remove_if(joints->broken.begin(), joints->broken.end(),
                                        [joint](const SceneJoints::Break& b) { return b.joint == joint; }),
                         joints->broken.end());
    WakeActors(joint->Common());
    DestroyConstraint(*joint);
    delete joint;
}

int32_t GetJointType(const Joint& joint)
{
    return joint.type;
}

int32_t GetJointState(const Joint& joint)
{
    return joint.state;
}

void* GetUserData(const Joint& joint)
{
    // The cast is needed only because Common is not const; nothing is modified.
    return const_cast<Joint&>(joint).Common().userData;
}

// Replaces all settings, actors included, but not the type. On refusal the joint is left as it
// was. A broken joint takes the new settings yet stays broken.
bool LoadFromDesc(Joint& joint, const JointDesc& desc)
{
    if (desc.type != joint.type || !IsJointDescValid(*joint.scene, desc))
        return false;
    StoreDesc(joint, desc);
    BuildConstraint(joint);
    return true;
}

// The caller sets desc.type beforehand to say which description it passes; a mismatch leaves desc
// untouched.
bool SaveToDesc(const Joint& joint, JointDesc& desc)
{
    if (desc.type != joint.type)
        return false;
    if (joint.type == kJointRevolute)
        static_cast<RevoluteJointDesc&>(desc) = joint.revolute;
    else if (joint.type == kJointDistance)
        static_cast<DistanceJointDesc&>(desc) = joint.distance;
    else
        static_cast<D6JointDesc&>(desc) = joint.d6;
    return true;
}

// Rebuilds the whole constraint, which also wakes the actors and drops the solver's stored
// impulses. The quaternion need not be normalized.
void SetDriveOrientation(Joint& joint, const Quat& orientation)
{
    if (joint.type != kJointD6)
        return;
    joint.d6.driveOrientation = orientation;
    BuildConstraint(joint);
}

// Counts broken joints that have not been released.
size_t GetJointCount(const Scene& scene)
{
    const SceneJoints* joints = JointsOf(scene);
    return joints ? joints->joints.size() : 0;
}

void SetJointBreakCallback(Scene& scene, JointBreakCallback* callback)
{
    g_Scenes[&scene].callback = callback;
}

JointBreakCallback* GetJointBreakCallback(const Scene& scene)
{
    const SceneJoints* joints = JointsOf(scene);
    return joints ? joints->callback : nullptr;
}

// Bullet's constraint refers to the body directly, so it has to go while the body still exists.
// Clearing the slot in the stored settings keeps later code from following a dead actor.
void JointsOnActorReleased(Scene& scene, Actor& actor)
{
    SceneJoints* joints = JointsOf(scene);
    if (!joints)
        return;
    for (Joint* joint : joints->joints)
    {
        JointDesc& desc = joint->Common();
        if (desc.actor[0] != &actor && desc.actor[1] != &actor)
            continue;
        DestroyConstraint(*joint);
        for (Actor*& slot : desc.actor)
            if (slot == &actor)
                slot = nullptr;
    }
}

// Needs the Bullet world to be still alive, since constraints are removed from it. Erasing the
// entry also forgets the callback and undelivered breaks.
void JointsOnSceneReleased(Scene& scene)
{
    SceneJoints* joints = JointsOf(scene);
    if (!joints)
        return;
    for (Joint* joint : joints->joints)
    {
        DestroyConstraint(*joint);
        delete joint;
    }
    g_Scenes.erase(&scene);
}

void JointsBeforeStep(Scene& scene, float)
{
    SceneJoints* joints = JointsOf(scene);
    if (!joints)
        return;
    for (Joint* joint : joints->joints)
        if (joint->type == kJointDistance && joint->state == kJointSimulating)
            ApplyDistanceSpring(*joint);
}

void JointsAfterStep(Scene& scene, float)
{
    SceneJoints* joints = JointsOf(scene);
    if (!joints)
        return;
    for (Joint* joint : joints->joints)
    {
        if (joint->state != kJointSimulating)
            continue;
        const JointDesc& desc = joint->Common();
        if (joint->type == kJointDistance)
        {
            if (joint->carriedForce > desc.maxForce)
                Break(*joints, *joint, joint->carriedForce);
            continue;
        }
        if (!joint->constraint)
            continue;
        // The side of a dynamic body: Bullet's A is slot 0.
        const bool useB = !(desc.actor[0] && IsDynamic(*desc.actor[0]));
        const btJointFeedback& fb = joint->feedback;
        const btVector3 force = useB ? fb.m_appliedForceBodyB : fb.m_appliedForceBodyA;
        const btRigidBody& body =
            useB ? joint->constraint->getRigidBodyB() : joint->constraint->getRigidBodyA();
        const btVector3 anchor = WorldAnchor(desc, useB ? 1 : 0);
        // Bullet reports torque about the centre of mass, so the share caused by the force's lever
        // arm is subtracted. A force of (0, 10, 0) at an anchor (2, 0, 0) from the centre gives a
        // torque of 20 about Z there, but none about the anchor.
        const btVector3 torque = (useB ? fb.m_appliedTorqueBodyB : fb.m_appliedTorqueBodyA) -
                                 (anchor - body.getCenterOfMassPosition()).cross(force);
        // The loads were copied above. Clearing them means a step in which Bullet does not solve
        // this constraint, as when its bodies sleep, is not judged by old values.
        joint->feedback = btJointFeedback();
        // Force is tested first, so a joint over both maximums is queued once, with its force.
        if (force.length() > desc.maxForce)
            Break(*joints, *joint, force.length());
        else if (torque.length() > desc.maxTorque)
            Break(*joints, *joint, torque.length());
    }
}

void JointsDeliverBreaks(Scene& scene)
{
    SceneJoints* joints = JointsOf(scene);
    if (!joints || joints->broken.empty())
        return;
    std::vector<SceneJoints::Break> broken;
    // The callback may release joints, which edits the queue, so the loop runs over a copy of its
    // own.
    broken.swap(joints->broken);
    for (const SceneJoints::Break& b : broken)
    {
        // An earlier callback in this loop may have released this joint. Only the pointer is
        // compared, so a deleted joint is not touched.
        auto it = std::find(joints->joints.begin(), joints->joints.end(), b.joint);
        if (it == joints->joints.end())
            continue;
        // A true answer asks for the joint to be released. With no callback, or a false answer, it
        // stays in the scene as broken and is not reported again.
        if (!joints->callback || !joints->callback->OnJointBreak(b.value, *b.joint))
            continue;
        // The callback may have released it already.
        it = std::find(joints->joints.begin(), joints->joints.end(), b.joint);
        if (it != joints->joints.end())
        {
            joints->joints.erase(it);
            // Break has already destroyed the constraint and none is built for a broken joint, so
            // deleting the joint is enough.
            delete b.joint;
        }
    }
}
} // namespace PhysicsKit
} // namespace Platform
