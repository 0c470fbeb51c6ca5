/*
 * Turns the serialized wheel fields into a kit wheel description and keeps the live wheel shape in
 * step with them. BuildWheel is the single place where fields and transform scale meet;
 * CreateShape uses it for a new shape and RefreshWheel for an existing one. Setters store their
 * value first and then push it, so without a shape they only change the field and the next
 * CreateShape picks it up. Placement takes a separate path: SetCenter goes through
 * TransformChanged, which rewrites the shape's pose rather than its wheel description.
 */
#include "Runtime/Physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
constexpr float kWakeCounter = 0.39999998f;

// Values follow the struct's field order: 20000 at slip 1, 10000 at slip 2, stiffness 1. They
// differ from the struct's own member defaults, so a reset wheel is not the same as a
// default-constructed curve.
const WheelFrictionCurve kResetCurve{1, 20000, 2, 10000, 1};

// The order of the five slots is fixed and shared by the longitudinal and lateral arrays; swapping
// two would hand the kit a slip where it expects a value.
void CopyCurve(const WheelFrictionCurve& curve, float out[5])
{
    out[0] = curve.extremumSlip;
    out[1] = curve.extremumValue;
    out[2] = curve.asymptoteSlip;
    out[3] = curve.asymptoteValue;
    out[4] = curve.stiffnessFactor;
}
} // namespace

void WheelCollider::ResetToBounds()
{
    Vector3f center, extents;
    // Only the vertical extent sizes the wheel: extents.y of 0.5 gives radius 0.5 and suspension
    // distance 0.05. Spring and mass are left as they are.
    if (GetColliderLocalBounds(*this, center, extents))
    {
        SetCenter(center);
        SetRadius(extents.y);
        SetSuspensionDistance(0.1f * extents.y);
    }
    else
    {
        SetCenter(Vector3f(0, 0, 0));
        SetRadius(1.0f);
        SetSuspensionDistance(0.1f);
    }
    WheelFrictionCurve curve;
    curve.extremumSlip = 1.0f;
    curve.extremumValue = 20000.0f;
    curve.asymptoteSlip = 2.0f;
    curve.asymptoteValue = 10000.0f;
    curve.stiffnessFactor = 1.0f;
    SetForwardFriction(curve);
    SetSidewaysFriction(curve);
}

void WheelCollider::Reset()
{
    Super::Reset();
    // Fields are written directly, not through the setters, so resetting does not touch a live
    // shape by itself.
    m_Center = Vector3f::zero;
    m_Radius = 1;
    m_SuspensionDistance = 0.1f;
    m_SuspensionSpring = JointSpring{1, 0, 0};
    m_Mass = 1;
    m_ForwardFriction = kResetCurve;
    m_SidewaysFriction = kResetCurve;
}

Kit::WheelDesc WheelCollider::BuildWheel()
{
    Transform* transform = GetComponentTransform(*this);
    const float scale = transform ? transform->GetLossyScale().y : 1;
    Kit::WheelDesc wheel;
    // Absolute values keep a mirrored transform from producing a negative size: radius 0.5 under a
    // y scale of -2 becomes 1. A zero scale ends at the minimum.
    wheel.radius = std::max(kMinimumKitSize, std::fabs(m_Radius * scale));
    wheel.suspensionTravel = std::max(kMinimumKitSize, std::fabs(m_SuspensionDistance * scale));
    wheel.spring = m_SuspensionSpring.spring;
    wheel.damper = m_SuspensionSpring.damper;
    wheel.targetValue = m_SuspensionSpring.targetPosition;
    // The kit takes the inverse, so mass is floored before the division; a mass of 20, if above
    // the floor, gives 0.05.
    wheel.inverseWheelMass = 1 / std::max(kMinimumKitSize, m_Mass);
    CopyCurve(m_ForwardFriction, wheel.longitudinal);
    CopyCurve(m_SidewaysFriction, wheel.lateral);
    return wheel;
}

void WheelCollider::RefreshWheel()
{
    if (!m_Shape)
        return;
    Kit::SetWheel(*m_Shape, BuildWheel());
    Kit::WakeUp(Kit::GetActor(*m_Shape), kWakeCounter);
}

void WheelCollider::CreateShape(Rigidbody* ignore)
{
    // The old shape goes first, so the collider holds at most one wheel.
    if (m_Shape)
        ReleaseShape();
    Kit::ShapeDesc desc;
    desc.kind = Kit::kShapeWheel;
    desc.wheel = BuildWheel();
    desc.materialIndex = kWheelMaterialIndex;
    // Cleared even when no body is found below, in which case the method logs an error and leaves
    // the collider without a shape.
    m_IsTrigger = false;
    if (!FindNewAttachedRigidbody(ignore))
    {
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    FinalizeCreate(desc, false, ignore);
}

void WheelCollider::AwakeAfterLoad(int32_t awakeMode)
{
    // Loading writes the fields without going through the setters, so a live shape is brought up
    // to date here. SetCenter moves it, the refreshes rebuild its description from all fields, and
    // SetMass also raises a loaded mass below the minimum.
    if (m_Shape)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionDistance(m_SuspensionDistance);
        SetSuspensionSpring(m_SuspensionSpring);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
        SetMass(m_Mass);
    }
    Super::AwakeAfterLoad(awakeMode);
}

void WheelCollider::ScaleChanged()
{
    RefreshWheel();
}

bool WheelCollider::GetRelativePose(Transform& collider, Transform& body, Kit::Pose& pose)
{
    return CalculateRelativePose(collider, body, m_Center, pose);
}

void WheelCollider::SetStaticPoseFromTransform()
{
    SetStaticPose(m_Center);
}

void WheelCollider::TransformChanged(uint32_t changeFlags)
{
    // A parent change does not re-create the wheel.
    if (!m_Shape)
        return;
    // On a body the pose is relative to that body; otherwise it comes from the transform alone. If
    // no relative pose can be computed, the shape keeps its previous one.
    if (Rigidbody* body = GetAttachedRigidbody())
    {
        Transform* own = GetComponentTransform(*this);
        Transform* bodyTransform = GetComponentTransform(*body);
        Kit::Pose pose;
        if (own && bodyTransform && GetRelativePose(*own, *bodyTransform, pose))
            Kit::SetLocalPose(*m_Shape, pose);
    }
    else
    {
        SetStaticPoseFromTransform();
    }
    // Radius and suspension travel have the scale baked in, so a new pose is not enough after a
    // scale change.
    if (changeFlags & Transform::kScaleChanged)
        ScaleChanged();
    Kit::WakeUp(Kit::GetActor(*m_Shape), kWakeCounter);
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        TransformChanged(Transform::kPositionAndRotationChanged);
}

void WheelCollider::SetRadius(float radius)
{
    m_Radius = radius;
    RefreshWheel();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    RefreshWheel();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    RefreshWheel();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    // An equal curve returns early, which also avoids waking the body.
    if (curve == m_ForwardFriction)
        return;
    m_ForwardFriction = curve;
    RefreshWheel();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_SidewaysFriction = curve;
    RefreshWheel();
}

void WheelCollider::SetMass(float mass)
{
    // Clamping comes before the comparison: setting 0 twice stores the minimum once, and the
    // second call does nothing.
    const float stored = std::max(kMinimumKitSize, mass);
    if (stored == m_Mass)
        return;
    m_Mass = stored;
    RefreshWheel();
}

namespace
{
void RegisterWheelColliderClass()
{
    RegisterObjectClass<WheelCollider>();
    RegisterObjectTransfers<WheelCollider>();
}
} // namespace

void RegisterClass_WheelCollider()
{
    RegisterClassCallbacks(ClassID_WheelCollider, &RegisterWheelColliderClass, nullptr, nullptr, nullptr);
}
