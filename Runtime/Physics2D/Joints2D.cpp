// The distance, spring, hinge, slider and wheel joints.
#include <box2d/b2_body.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kLimit = 1000000.0f;
constexpr float kMinimumDistance = 0.005f;

// A value below the lower bound (NaN too) becomes the lower bound.
float Clamp(float value, float low, float high)
{
    return value >= low ? std::min(value, high) : low;
}

void ClampMotor(JointMotor2D& motor)
{
    motor.m_MotorSpeed = Clamp(motor.m_MotorSpeed, -kLimit, kLimit);
    motor.m_MaximumMotorForce = Clamp(motor.m_MaximumMotorForce, 0.0f, kLimit);
}

// What one end of a joint gives the solver: its inverse mass and inverse rotational inertia
// (both 0 for a body that does not move under forces) and its centre of mass in the world.
struct JointEnd
{
    float inverseMass = 0.0f;
    float inverseInertia = 0.0f;
    b2Vec2 center;
};

JointEnd EndOf(const b2Body& body)
{
    JointEnd end;
    end.center = body.GetWorldCenter();
    if (body.GetType() != b2_dynamicBody)
        return end;
    const float mass = body.GetMass();
    if (mass > 0.0f)
        end.inverseMass = 1.0f / mass;
    // The body reports its inertia about its origin; it turns about its centre of mass.
    const b2Vec2 localCenter = body.GetLocalCenter();
    const float inertia = body.GetInertia() - mass * b2Dot(localCenter, localCenter);
    if (!body.IsFixedRotation() && inertia > 0.0f && std::isfinite(1.0f / inertia))
        end.inverseInertia = 1.0f / inertia;
    return end;
}

// The mass the world's spring moves along its axis: 1 / (1/mA + (rA x u)^2 / IA + 1/mB +
// (rB x u)^2 / IB), rA and rB from each centre of mass to its anchor; a body held at a
// corner turns as it is pulled, so it weighs less along the axis than its mass.
float SpringMass(const JointEnd& a, const JointEnd& b, const b2Vec2& anchorA, const b2Vec2& anchorB,
                 const b2Vec2& axis)
{
    const float crossA = b2Cross(anchorA - a.center, axis);
    const float crossB = b2Cross(anchorB - b.center, axis);
    const float inverse = a.inverseMass + a.inverseInertia * crossA * crossA + b.inverseMass +
                          b.inverseInertia * crossB * crossB;
    const float mass = inverse > 0.0f ? 1.0f / inverse : 0.0f;
    return std::isfinite(mass) ? mass : 0.0f;
}

// A distance spring pulls along the line between its anchors (no line when they meet).
float DistanceSpringMass(const b2Body& bodyA, const b2Body& bodyB, const b2Vec2& localAnchorA,
                         const b2Vec2& localAnchorB)
{
    const b2Vec2 anchorA = bodyA.GetWorldPoint(localAnchorA);
    const b2Vec2 anchorB = bodyB.GetWorldPoint(localAnchorB);
    b2Vec2 axis = anchorB - anchorA;
    const float length = axis.Length();
    if (length > b2_linearSlop)
        axis *= 1.0f / length;
    else
        axis.SetZero();
    return SpringMass(EndOf(bodyA), EndOf(bodyB), anchorA, anchorB, axis);
}

// A suspension pulls along its axis in body A; body A's arm reaches from its centre of mass
// to the wheel's anchor, since the spring acts where the wheel sits on that axis.
float SuspensionMass(const b2Body& bodyA, const b2Body& bodyB, const b2Vec2& localAnchorB,
                     const b2Vec2& localAxisA)
{
    const b2Vec2 anchorB = bodyB.GetWorldPoint(localAnchorB);
    return SpringMass(EndOf(bodyA), EndOf(bodyB), anchorB, anchorB, bodyA.GetWorldVector(localAxisA));
}

// k = m (2 pi f)^2 and c = 2 m zeta (2 pi f): a spring of that stiffness and damping on that
// mass swings at the frequency f with the damping ratio zeta.
void StiffnessFor(float mass, float frequency, float dampingRatio, float& stiffness, float& damping)
{
    const float omega = 2.0f * b2_pi * frequency;
    stiffness = mass * omega * omega;
    damping = 2.0f * mass * dampingRatio * omega;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Distance

void DistanceJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = Clamp(m_Distance, kMinimumDistance, kLimit);
}

void DistanceJoint2D::SetDistance(float distance)
{
    m_Distance = Clamp(distance, kMinimumDistance, kLimit);
    RecreateJoint();
}

void DistanceJoint2D::SetMaxDistanceOnly(bool maxOnly)
{
    m_MaxDistanceOnly = maxOnly;
    RecreateJoint();
}

// The world's distance joint holds its length between a minimum and a maximum: a rigid one
// has both at the distance, a rope only the maximum. The platform's physics library (Box2D
// 2.4.1) has no rope joint definition, so the rope is a distance joint with minimum length 0.
void DistanceJoint2D::CreateJoint()
{
    if (!CanCreate())
        return;
    b2DistanceJointDef definition;
    GetLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.length = m_Distance;
    definition.maxLength = m_Distance;
    definition.minLength = m_MaxDistanceOnly ? 0.0f : m_Distance;
    definition.stiffness = 0.0f;
    definition.damping = 0.0f;
    FinalizeCreateJoint(definition);
}

// ---------------------------------------------------------------------------------------------
// Spring

void SpringJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
}

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = Clamp(m_Distance, kMinimumDistance, kLimit);
    m_Frequency = Clamp(m_Frequency, 0.0f, kLimit);
    m_DampingRatio = Clamp(m_DampingRatio, 0.0f, 1.0f);
}

void SpringJoint2D::SetDistance(float distance)
{
    m_Distance = Clamp(distance, kMinimumDistance, kLimit);
    RecreateJoint();
}

void SpringJoint2D::SetDampingRatio(float ratio)
{
    m_DampingRatio = Clamp(ratio, 0.0f, 1.0f);
    RecreateJoint();
}

void SpringJoint2D::SetFrequency(float frequency)
{
    m_Frequency = Clamp(frequency, 0.0f, kLimit);
    RecreateJoint();
}

// The platform's physics library (Box2D 2.4.1) cannot hold a frequency and a damping ratio
// on its springs: they take a stiffness and a damping. A frequency-based spring applies its
// frequency to the mass it moves along its axis at the current pose, so the joint turns one
// into the other from that mass (SpringMass) whenever the mass can change: at creation, when a
// connected body's mass data changes (UpdateJointStiffness2D) and before every world step,
// which is where a frequency-based spring computed it. The joint swings at its frequency
// wherever its anchors sit.
void SpringJoint2D::UpdateStiffness()
{
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(GetJoint());
    // A frequency of 0 is the rigid distance, which has no stiffness to follow.
    if (!joint || !(m_Frequency > 0.0f))
        return;
    float stiffness = 0.0f, damping = 0.0f;
    StiffnessFor(DistanceSpringMass(*joint->GetBodyA(), *joint->GetBodyB(), joint->GetLocalAnchorA(),
                                    joint->GetLocalAnchorB()),
                 m_Frequency, m_DampingRatio, stiffness, damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

// A frequency of 0 means no spring at all: the distance is held rigidly.
void SpringJoint2D::CreateJoint()
{
    if (!CanCreate())
        return;
    b2Body* a = GetBodyA();
    b2Body* b = GetBodyB();
    b2DistanceJointDef definition;
    GetLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.length = m_Distance;
    if (m_Frequency > 0.0f && a && b)
    {
        StiffnessFor(DistanceSpringMass(*a, *b, definition.localAnchorA, definition.localAnchorB), m_Frequency,
                     m_DampingRatio, definition.stiffness, definition.damping);
    }
    else
    {
        definition.minLength = definition.maxLength = m_Distance;
        definition.stiffness = definition.damping = 0.0f;
    }
    FinalizeCreateJoint(definition);
}

// ---------------------------------------------------------------------------------------------
// Hinge

void HingeJoint2D::Reset()
{
    Super::Reset();
    m_UseMotor = false;
    m_UseLimits = false;
    m_Motor = JointMotor2D();
    m_AngleLimits = JointAngleLimit2D();
}

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampMotor(m_Motor);
    m_AngleLimits.m_LowerAngle = Clamp(m_AngleLimits.m_LowerAngle, -kLimit, kLimit);
    m_AngleLimits.m_UpperAngle = Clamp(m_AngleLimits.m_UpperAngle, -kLimit, kLimit);
}

void HingeJoint2D::DestroyJoint(bool keepReferenceAngle)
{
    if (keepReferenceAngle && m_Joint)
    {
        m_StoredReferenceAngle = static_cast<b2RevoluteJoint*>(m_Joint)->GetReferenceAngle();
        m_HasStoredReferenceAngle = true;
    }
    else
    {
        m_HasStoredReferenceAngle = false;
    }
    Super::DestroyJoint(keepReferenceAngle);
}

void HingeJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    RecreateJoint();
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    ClampMotor(m_Motor);
    RecreateJoint();
}

void HingeJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    RecreateJoint();
}

void HingeJoint2D::SetLimits(const JointAngleLimit2D& limits)
{
    m_AngleLimits.m_LowerAngle = Clamp(limits.m_LowerAngle, -kLimit, kLimit);
    m_AngleLimits.m_UpperAngle = Clamp(limits.m_UpperAngle, -kLimit, kLimit);
    RecreateJoint();
}

void HingeJoint2D::CreateJoint()
{
    if (!CanCreate())
        return;
    b2Body* a = GetBodyA();
    b2Body* b = GetBodyB();
    b2RevoluteJointDef definition;
    GetLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.referenceAngle =
        m_HasStoredReferenceAngle ? m_StoredReferenceAngle : (a && b ? b->GetAngle() - a->GetAngle() : 0.0f);
    definition.enableLimit = m_UseLimits;
    float lower = m_AngleLimits.m_LowerAngle * kDegreesToRadians;
    float upper = m_AngleLimits.m_UpperAngle * kDegreesToRadians;
    if (lower > upper)
        std::swap(lower, upper);
    definition.lowerAngle = lower;
    definition.upperAngle = upper;
    definition.enableMotor = m_UseMotor;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    FinalizeCreateJoint(definition);
}

// ---------------------------------------------------------------------------------------------
// Slider

void SliderJoint2D::Reset()
{
    Super::Reset();
    m_Angle = 0.0f;
    m_UseMotor = false;
    m_UseLimits = false;
    m_Motor = JointMotor2D();
    m_TranslationLimits = JointTranslationLimits2D();
}

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampMotor(m_Motor);
    m_TranslationLimits.m_LowerTranslation = Clamp(m_TranslationLimits.m_LowerTranslation, -kLimit, kLimit);
    m_TranslationLimits.m_UpperTranslation =
        std::max(Clamp(m_TranslationLimits.m_UpperTranslation, -kLimit, kLimit),
                 m_TranslationLimits.m_LowerTranslation);
    m_Angle = Clamp(m_Angle, -kLimit, kLimit);
    RepairAnchors();
}

void SliderJoint2D::DestroyJoint(bool keepReferenceAngle)
{
    if (keepReferenceAngle && m_Joint)
    {
        m_StoredReferenceAngle = static_cast<b2PrismaticJoint*>(m_Joint)->GetReferenceAngle();
        m_HasStoredReferenceAngle = true;
    }
    else
    {
        m_HasStoredReferenceAngle = false;
    }
    Super::DestroyJoint(keepReferenceAngle);
}

void SliderJoint2D::SetAngle(float degrees)
{
    m_Angle = Clamp(degrees, -kLimit, kLimit);
    RecreateJoint();
}

void SliderJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    RecreateJoint();
}

void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    ClampMotor(m_Motor);
    RecreateJoint();
}

void SliderJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    RecreateJoint();
}

// A lower limit above the upper one would hand the world an empty range: the upper is raised.
void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    m_TranslationLimits.m_LowerTranslation = Clamp(limits.m_LowerTranslation, -kLimit, kLimit);
    m_TranslationLimits.m_UpperTranslation =
        std::max(Clamp(limits.m_UpperTranslation, -kLimit, kLimit), m_TranslationLimits.m_LowerTranslation);
    RecreateJoint();
}

void SliderJoint2D::CreateJoint()
{
    if (!CanCreate())
        return;
    b2Body* a = GetBodyA();
    b2Body* b = GetBodyB();
    b2PrismaticJointDef definition;
    GetLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    const float angle = m_Angle * kDegreesToRadians;
    definition.localAxisA.Set(std::cos(angle), std::sin(angle));
    definition.referenceAngle =
        m_HasStoredReferenceAngle ? m_StoredReferenceAngle : (a && b ? b->GetAngle() - a->GetAngle() : 0.0f);
    definition.enableLimit = m_UseLimits;
    // The world refuses an upper limit below the lower one.
    definition.lowerTranslation = m_TranslationLimits.m_LowerTranslation;
    definition.upperTranslation =
        std::max(m_TranslationLimits.m_UpperTranslation, m_TranslationLimits.m_LowerTranslation);
    definition.enableMotor = m_UseMotor;
    definition.maxMotorForce = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    FinalizeCreateJoint(definition);
}

// ---------------------------------------------------------------------------------------------
// Wheel

void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
}

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampMotor(m_Motor);
    m_Suspension.m_DampingRatio = Clamp(m_Suspension.m_DampingRatio, 0.0f, 1.0f);
    m_Suspension.m_Frequency = Clamp(m_Suspension.m_Frequency, 0.0f, kLimit);
    m_Suspension.m_Angle = Clamp(m_Suspension.m_Angle, -kLimit, kLimit);
}

void WheelJoint2D::SetSuspension(const JointSuspension2D& suspension)
{
    m_Suspension = suspension;
    m_Suspension.m_DampingRatio = Clamp(m_Suspension.m_DampingRatio, 0.0f, 1.0f);
    m_Suspension.m_Frequency = Clamp(m_Suspension.m_Frequency, 0.0f, kLimit);
    m_Suspension.m_Angle = Clamp(m_Suspension.m_Angle, -kLimit, kLimit);
    RecreateJoint();
}

void WheelJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    RecreateJoint();
}

void WheelJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    ClampMotor(m_Motor);
    RecreateJoint();
}

// The suspension's stiffness follows the mass it moves along its axis as the spring's does
// (a frequency of 0 gives stiffness 0, no suspension).
void WheelJoint2D::UpdateStiffness()
{
    b2WheelJoint* joint = static_cast<b2WheelJoint*>(GetJoint());
    if (!joint)
        return;
    float stiffness = 0.0f, damping = 0.0f;
    StiffnessFor(SuspensionMass(*joint->GetBodyA(), *joint->GetBodyB(), joint->GetLocalAnchorB(),
                                joint->GetLocalAxisA()),
                 m_Suspension.m_Frequency, m_Suspension.m_DampingRatio, stiffness, damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

namespace
{
void UpdateStiffnessOf(Joint2D& joint)
{
    if (joint.GetClassID() == ClassID_SpringJoint2D)
        static_cast<SpringJoint2D&>(joint).UpdateStiffness();
    else if (joint.GetClassID() == ClassID_WheelJoint2D)
        static_cast<WheelJoint2D&>(joint).UpdateStiffness();
}
} // namespace

void UpdateJointStiffness2D(b2Body* body)
{
    ForEachJoint2D(body, &UpdateStiffnessOf);
}

void UpdateJointStiffness2D(b2World& world)
{
    for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
        if (Joint2D* component = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer))
            UpdateStiffnessOf(*component);
}

// A wheel needs a body to turn on: without a connected rigidbody nothing is created.
void WheelJoint2D::CreateJoint()
{
    if (!CanCreate() || !GetConnectedBody())
        return;
    b2Body* a = GetBodyA();
    b2Body* b = GetBodyB();
    b2WheelJointDef definition;
    GetLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    const float angle = m_Suspension.m_Angle / 360.0f * 2.0f * 3.1415927f;
    definition.localAxisA.Set(std::cos(angle), std::sin(angle));
    definition.enableMotor = m_UseMotor;
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    if (a && b)
        StiffnessFor(SuspensionMass(*a, *b, definition.localAnchorB, definition.localAxisA),
                     m_Suspension.m_Frequency, m_Suspension.m_DampingRatio, definition.stiffness,
                     definition.damping);
    FinalizeCreateJoint(definition);
}

// ---------------------------------------------------------------------------------------------

namespace
{
template <class T> void RegisterJointClass()
{
    RegisterObjectClass<T>();
    RegisterObjectTransfers<T>();
}
} // namespace

void RegisterClass_DistanceJoint2D()
{
    RegisterClassCallbacks(ClassID_DistanceJoint2D, &RegisterJointClass<DistanceJoint2D>, nullptr, nullptr,
                           nullptr);
}

void RegisterClass_SpringJoint2D()
{
    RegisterClassCallbacks(ClassID_SpringJoint2D, &RegisterJointClass<SpringJoint2D>, nullptr, nullptr,
                           nullptr);
}

void RegisterClass_HingeJoint2D()
{
    RegisterClassCallbacks(ClassID_HingeJoint2D, &RegisterJointClass<HingeJoint2D>, nullptr, nullptr,
                           nullptr);
}

void RegisterClass_SliderJoint2D()
{
    RegisterClassCallbacks(ClassID_SliderJoint2D, &RegisterJointClass<SliderJoint2D>, nullptr, nullptr,
                           nullptr);
}

void RegisterClass_WheelJoint2D()
{
    RegisterClassCallbacks(ClassID_WheelJoint2D, &RegisterJointClass<WheelJoint2D>, nullptr, nullptr,
                           nullptr);
}
