#include "Runtime/Physics/RaycastCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
constexpr float kLineRadius = 0.00001f;
constexpr float kTriggerLineRadius = 0.05f;
} // namespace

void RaycastCollider::ResetToBounds()
{
    Vector3f center, extents;
    if (GetColliderLocalBounds(*this, center, extents))
    {
        SetLength(extents.y);
        SetCenter(center);
        return;
    }
    SetLength(1.0f);
    SetCenter(Vector3f(0, 0, 0));
}

void RaycastCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f::zero;
    m_Length = 1;
}

void RaycastCollider::AwakeAfterLoad(int32_t awakeMode)
{
    if (m_Shape)
    {
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Super::AwakeAfterLoad(awakeMode);
}

float RaycastCollider::GetGlobalLength()
{
    Transform* transform = GetComponentTransform(*this);
    float scale = transform ? transform->GetLossyScale().y : 1;
    return std::max(kMinimumKitSize, std::fabs(m_Length * scale));
}

Kit::Pose RaycastCollider::CalculateWorldPose()
{
    Transform* transform = GetComponentTransform(*this);
    if (!transform)
        return Kit::Pose{};
    Vector3f end(m_Center.x, m_Center.y - 0.5f * m_Length, m_Center.z);
    return MakePose(transform->TransformPoint(end),
                    transform->GetRotation() * Quaternionf(1, 0, 0, -4.371139e-08f));
}

void RaycastCollider::CreateShape(Rigidbody* ignore)
{
    if (m_Shape)
        ReleaseShape();
    Kit::ShapeDesc desc;
    desc.kind = Kit::kShapeCapsule;
    desc.radius = m_IsTrigger ? kTriggerLineRadius : kLineRadius;
    desc.height = GetGlobalLength();
    FinalizeCreate(desc, true, ignore);
}

void RaycastCollider::ScaleChanged()
{
    if (m_Shape)
        Kit::SetHeight(*m_Shape, GetGlobalLength());
}

void RaycastCollider::SetLength(float length)
{
    m_Length = length;
    if (m_Shape)
        Kit::SetHeight(*m_Shape, GetGlobalLength());
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        TransformChanged(Transform::kPositionAndRotationChanged);
}

bool RaycastCollider::GetRelativePose(Transform&, Transform& body, Kit::Pose& pose)
{
    Kit::Pose world = CalculateWorldPose();
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    body.GetPositionAndRotation(bodyPosition, bodyRotation);
    Quaternionf inverse = Conjugate(bodyRotation);
    pose.position = ToKit(RotateVectorByQuat(inverse, FromKit(world.position) - bodyPosition));
    pose.rotation = ToKit(inverse * FromKit(world.rotation));
    if (!IsFinitePose(pose))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return false;
    }
    return true;
}

void RaycastCollider::SetStaticPoseFromTransform()
{
    if (!m_Shape)
        return;
    Kit::Pose pose = CalculateWorldPose();
    if (!IsFinitePose(pose))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    Kit::SetShapeGlobalPose(*m_Shape, pose);
}

void RaycastCollider::TransformChanged(uint32_t changeFlags)
{
    // A parent change does not re-create it, and it never moves the body's mass.
    if (!m_Shape)
        return;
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
    if (changeFlags & Transform::kScaleChanged)
        ScaleChanged();
}

namespace
{
void RegisterRaycastColliderClass()
{
    RegisterObjectClass<RaycastCollider>();
    RegisterObjectTransfers<RaycastCollider>();
}
} // namespace

void RegisterClass_RaycastCollider()
{
    RegisterClassCallbacks(ClassID_RaycastCollider, &RegisterRaycastColliderClass, nullptr, nullptr, nullptr);
}
