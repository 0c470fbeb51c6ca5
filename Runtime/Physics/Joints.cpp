/*
 * Maps the fixed, hinge and spring settings onto three kinds of kit descriptor. Each ApplySettings
 * builds a descriptor of its kind, reads the live joint into it, overwrites the fields the
 * component controls and hands it to the base to load or create. ApplyFrames and
 * SetEnableCollision make an empty descriptor of the same kind and leave the read, change and load
 * to the base. The kind must be the same in all three methods of a class, since they work on the
 * same kit joint.
 */
#include "Runtime/Physics/Joints.h"

#include <algorithm>
#include <utility>

#include "Runtime/Core/Objects/ClassRegistry.h"
// Component::Transfer, which every joint's transfer reaches through its base.
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace Vantu
{
namespace
{
void LockAllMotions(Kit::D6JointDesc& desc)
{
    desc.xMotion = desc.yMotion = desc.zMotion = Kit::kMotionLocked;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = Kit::kMotionLocked;
}

// Has the signature of the base's adjust callback. The cast holds only for a six-degree
// descriptor, so it may be passed only along with one.
void LockAllMotionsOf(Kit::JointDesc& desc)
{
    LockAllMotions(static_cast<Kit::D6JointDesc&>(desc));
}

constexpr const char* kHingeLimitsMessage =
    "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";
} // namespace

void FixedJoint::ApplySettings()
{
    Kit::D6JointDesc desc;
    // Set before the read-back: a new joint starts fully locked, while an intact one brings its
    // own motions.
    LockAllMotions(desc);
    ReadBackLiveJoint(desc);
    FinishApplySettings(desc);
}

void FixedJoint::ApplyFrames(int flags)
{
    Kit::D6JointDesc desc;
    ApplyFramesWith(desc, flags, nullptr);
}

void FixedJoint::SetEnableCollision(bool enable)
{
    Kit::D6JointDesc desc;
    SetEnableCollisionWith(desc, enable, &LockAllMotionsOf);
}

HingeJoint::HingeJoint(MemoryLabel label) : Joint(label)
{
    m_Spring = JointSpring{0, 0, 0};
}

// With min 90 and max -400, the max is clamped to -360 and reported once. The ends become about
// 1.57 and -6.28 radians and are then exchanged, each taking its bounce along, so low is -6.28 and
// high 1.57. The component's own m_Limits stay as they were.
Kit::JointLimitPairDesc HingeJoint::KitLimits() const
{
    float ends[2] = {m_Limits.min, m_Limits.max};
    for (float& end : ends)
    {
        if (end < -360)
        {
            end = -360;
            ErrorStringObject(kHingeLimitsMessage, GetInstanceID());
        }
        else if (end > 360)
        {
            end = 360;
            ErrorStringObject(kHingeLimitsMessage, GetInstanceID());
        }
    }
    Kit::JointLimitPairDesc limits;
    limits.low = {JointDegreesToRadians(ends[0]), m_Limits.minBounce, m_Limits.minHardness};
    limits.high = {JointDegreesToRadians(ends[1]), m_Limits.maxBounce, m_Limits.maxHardness};
    if (limits.low.value > limits.high.value)
        std::swap(limits.low, limits.high);
    return limits;
}

void HingeJoint::ApplySettings()
{
    Kit::RevoluteJointDesc desc;
    // Precedes the field writes, which would otherwise be replaced by the live joint's old values.
    ReadBackLiveJoint(desc);
    desc.motor.velocityTarget = JointDegreesToRadians(m_Motor.targetVelocity);
    desc.motor.maxForce = m_Motor.force;
    desc.motor.freeSpin = m_Motor.freeSpin;
    // Computed even when m_UseLimits is false, so out-of-range ends are reported then too.
    desc.limit = KitLimits();
    desc.spring.spring = m_Spring.spring;
    desc.spring.damper = m_Spring.damper;
    desc.spring.targetValue = JointDegreesToRadians(m_Spring.targetPosition);
    // Assigned outright rather than added to, so switching off a limit, motor or spring clears the
    // bit read back from the live joint.
    desc.flags = (m_UseLimits ? Kit::kRevoluteLimitEnabled : 0u) |
                 (m_UseMotor ? Kit::kRevoluteMotorEnabled : 0u) |
                 (m_UseSpring ? Kit::kRevoluteSpringEnabled : 0u);
    FinishApplySettings(desc);
}

void HingeJoint::ApplyFrames(int flags)
{
    Kit::RevoluteJointDesc desc;
    ApplyFramesWith(desc, flags, nullptr);
}

void HingeJoint::SetEnableCollision(bool enable)
{
    Kit::RevoluteJointDesc desc;
    SetEnableCollisionWith(desc, enable, nullptr);
}

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0;
    m_MaxDistance = 0.5f;
    m_Spring = 2;
    m_Damper = 0.2f;
}

void SpringJoint::ApplySettings()
{
    Kit::DistanceJointDesc desc;
    ReadBackLiveJoint(desc);
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    // Puts the distances in order for the kit without changing the fields: a minimum of 3 and a
    // maximum of 1 give the range 1 to 3.
    desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
    desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
    // Added to the flags, so others read back from the live joint stay set.
    desc.flags |= Kit::kDistanceMinEnabled | Kit::kDistanceMaxEnabled | Kit::kDistanceSpringEnabled;
    FinishApplySettings(desc);
}

void SpringJoint::ApplyFrames(int flags)
{
    Kit::DistanceJointDesc desc;
    ApplyFramesWith(desc, flags, nullptr);
}

void SpringJoint::SetEnableCollision(bool enable)
{
    Kit::DistanceJointDesc desc;
    SetEnableCollisionWith(desc, enable, nullptr);
}

namespace
{
// Instantiated once for each concrete joint; the functions below pass its address as a callback,
// and the class is registered when that runs.
template <class T> void RegisterJointOfClass()
{
    RegisterObjectClass<T>();
    RegisterObjectTransfers<T>();
}
} // namespace
} // namespace Vantu

void RegisterClass_FixedJoint()
{
    RegisterClassCallbacks(ClassID_FixedJoint, &Vantu::RegisterJointOfClass<Vantu::FixedJoint>, nullptr,
                           nullptr, nullptr);
}

void RegisterClass_HingeJoint()
{
    RegisterClassCallbacks(ClassID_HingeJoint, &Vantu::RegisterJointOfClass<Vantu::HingeJoint>, nullptr,
                           nullptr, nullptr);
}

void RegisterClass_SpringJoint()
{
    RegisterClassCallbacks(ClassID_SpringJoint, &Vantu::RegisterJointOfClass<Vantu::SpringJoint>, nullptr,
                           nullptr, nullptr);
}
