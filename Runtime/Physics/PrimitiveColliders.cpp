/*
 * Turns the local parameters of box, sphere and capsule colliders into kit shapes and keeps a live
 * shape in step with them. Setters always store the value, then touch the shape only if one
 * exists; without a shape the stored value waits for CreateShape. Sizes go through the GetGlobal
 * functions, which apply the transform's lossy scale, while centres go into the pose by way of
 * TransformChanged. All three classes share ApplyTransformChange, which poses the shape relative
 * to an attached rigidbody or, without one, in the world. The skeleton functions build coarse
 * meshes for continuous detection, and the registration functions at the end announce the classes.
 */
#include "Runtime/Physics/PrimitiveColliders.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Loading/UnusedAssetCollector.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
// Set by the centre setters: position and rotation, and the body's mass follows.
constexpr uint32_t kCenterChanged = 0x80000003u;
// The top bit of kCenterChanged on its own. It makes ApplyTransformChange refresh the body's mass
// even when the collider sits on the body's own object and the scale is unchanged.
constexpr uint32_t kForceMassUpdate = 0x80000000u;

// A collider without a transform counts as unscaled, so its local dimensions are used as they are.
Vector3f LossyScale(const Collider& collider)
{
    Transform* transform = GetComponentTransform(collider);
    return transform ? transform->GetLossyScale() : Vector3f::one;
}

// What the three classes do with a transform change, after the base's re-parenting check.
void ApplyTransformChange(Collider& collider, uint32_t changeFlags)
{
    // The qualified name bypasses virtual dispatch. A plain call would land in the override of the
    // derived class, which calls this function again, without end.
    collider.Collider::TransformChanged(changeFlags);
    Kit::Shape* shape = collider.GetShape();
    if (!shape)
        return;
    // A shape on a body is placed in the body's frame; a shape without one gets a world pose.
    if (Rigidbody* body = collider.GetAttachedRigidbody())
    {
        Transform* own = GetComponentTransform(collider);
        Transform* bodyTransform = GetComponentTransform(*body);
        Kit::Pose pose;
        // If no finite relative pose can be computed, the shape keeps the local pose it had.
        if (own && bodyTransform && collider.GetRelativePose(*own, *bodyTransform, pose))
            Kit::SetLocalPose(*shape, pose);
        // A collider on a child object can shift relative to the body with any transform change,
        // so the mass is always refreshed there. On the body's own object the two move together,
        // and only a scale change or the force bit calls for it.
        if (body->GetGameObject() != collider.GetGameObject() ||
            (changeFlags & (Transform::kScaleChanged | kForceMassUpdate)))
            collider.UpdateAttachedRigidbodyMass();
    }
    else
    {
        collider.SetStaticPoseFromTransform();
    }
    if (changeFlags & Transform::kScaleChanged)
        collider.ScaleChanged();
}

// Expresses a world pose in the body's frame: subtract the body's position, then undo its
// rotation. With the body at (5,0,0) turned 180 degrees about Y, a world position of (7,0,0) gives
// the offset (2,0,0) and the local position (-2,0,0). The pose is written even on failure, so
// callers must look at the result first.
bool RelativeToBody(Collider& collider, const Kit::Pose& world, Transform& body, Kit::Pose& pose)
{
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    body.GetPositionAndRotation(bodyPosition, bodyRotation);
    // The conjugate equals the inverse only for a unit quaternion, which a rotation is expected to
    // be.
    Quaternionf inverse = Conjugate(bodyRotation);
    pose.position = ToKit(RotateVectorByQuat(inverse, FromKit(world.position) - bodyPosition));
    pose.rotation = ToKit(inverse * FromKit(world.rotation));
    if (!IsFinitePose(pose))
    {
        ErrorStringObject(kInvalidParameterMessage, collider.GetInstanceID());
        return false;
    }
    return true;
}

// Signs are dropped because a mirrored axis still has a positive size: -3 and 2 give 3.
float MaxAbs(float a, float b)
{
    return std::max(std::fabs(a), std::fabs(b));
}

// The coarse closed meshes handed to the kit for continuous detection, in the shape's frame.
template <size_t V, size_t T>
float KitSkeleton(const std::array<Kit::Vec3, V>& vertices, const std::array<uint32_t, 3 * T>& triangles)
{
    // T cannot be deduced from an array of 3 * T indices, which is why callers spell out both
    // counts. The strides describe tightly packed vertices and three 32-bit indices per triangle.
    return Kit::CreateSkeleton(uint32_t(V), uint32_t(T), sizeof(Kit::Vec3), 3 * sizeof(uint32_t),
                               vertices.data(), triangles.data(), 0);
}
} // namespace

float BoxSkeleton(float a, float b, float c)
{
    // The bits of the index choose the corner: bit 2 set means -a, bit 1 set means +b, bit 0 set
    // means -c. Index 5 (binary 101) is therefore (-a, -b, -c).
    std::array<Kit::Vec3, 8> v;
    for (uint32_t i = 0; i < 8; ++i)
        v[i] = Kit::Vec3{(i & 4) ? -a : a, (i & 2) ? b : -b, (i & 1) ? c : -c};
    // Two triangles per face, wound so that the cross product of their edges points out of the
    // box. The table depends on the corner numbering above, so change both together.
    static constexpr std::array<uint32_t, 36> kTriangles = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                                            4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    return KitSkeleton<8, 12>(v, kTriangles);
}

float SphereSkeleton(float a)
{
    // Vertex 0 is the bottom pole, 1 to 4 the ring around the equator, 5 the top pole; each pole
    // forms four triangles with the ring.
    const std::array<Kit::Vec3, 6> v = {
        Kit::Vec3{0, -a, 0}, Kit::Vec3{-a, 0, 0}, Kit::Vec3{0, 0, -a},
        Kit::Vec3{a, 0, 0},  Kit::Vec3{0, 0, a},  Kit::Vec3{0, a, 0}};
    static constexpr std::array<uint32_t, 24> kTriangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1,
                                                            5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};
    return KitSkeleton<6, 8>(v, kTriangles);
}

float CapsuleSkeleton(float R, float H)
{
    // Bottom pole, ring at -H, ring at +H, top pole. With R = 1 and H = 2 the rings lie at y = -2
    // and 2 and the poles at -3 and 3.
    const std::array<Kit::Vec3, 10> v = {
        Kit::Vec3{0, -(R + H), 0}, Kit::Vec3{-R, -H, 0}, Kit::Vec3{0, -H, -R}, Kit::Vec3{R, -H, 0},
        Kit::Vec3{0, -H, R},       Kit::Vec3{-R, H, 0},  Kit::Vec3{0, H, -R},  Kit::Vec3{R, H, 0},
        Kit::Vec3{0, H, R},        Kit::Vec3{0, R + H, 0}};
    // Four triangles close the bottom, eight join the rings and four close the top, 16 in all.
    static constexpr std::array<uint32_t, 48> kTriangles = {
        0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
        3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8};
    return KitSkeleton<10, 16>(v, kTriangles);
}

// ---------------------------------------------------------------------------------------------
// Box

void BoxCollider::ResetToBounds()
{
    Vector3f center, extents;
    if (GetColliderLocalBounds(*this, center, extents))
    {
        // The bounds come as half sizes while m_Size is the full edge length: extents (1,2,3)
        // become size (2,4,6).
        SetSize(extents * 2.0f);
        SetCenter(center);
        return;
    }
    SetSize(Vector3f(1, 1, 1));
    SetCenter(Vector3f(0, 0, 0));
}

// Writes the fields directly instead of using the setters, so a live shape is not touched here.
void BoxCollider::Reset()
{
    Super::Reset();
    m_Size = Vector3f::one;
    m_Center = Vector3f::zero;
}

void BoxCollider::AwakeAfterLoad(int32_t awakeMode)
{
    // Passing the fields to their own setters looks idle, but it carries freshly loaded values
    // into a shape that already exists.
    if (m_Shape)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeAfterLoad(awakeMode);
}

// World half extents, as the kit wants them. An edge of 2 under a scale of -3 gives |-3 * 2 * 0.5|
// = 3.
Vector3f BoxCollider::GetGlobalExtents()
{
    Vector3f s = LossyScale(*this);
    return Vector3f(std::fabs(s.x * m_Size.x * 0.5f), std::fabs(s.y * m_Size.y * 0.5f),
                    std::fabs(s.z * m_Size.z * 0.5f));
}

void BoxCollider::CreateShape(Rigidbody* ignore)
{
    // The old shape must go first, since the collider holds a single shape pointer.
    if (m_Shape)
        ReleaseShape();
    Kit::ShapeDesc desc;
    desc.kind = Kit::kShapeBox;
    desc.halfExtents = ToKit(GetGlobalExtents());
    FinalizeCreate(desc, true, ignore);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape)
        Kit::SetBoxHalfExtents(*m_Shape, ToKit(GetGlobalExtents()));
    UpdateContinuousSkeleton();
}

float BoxCollider::CreateContinuousSkeleton(float scale)
{
    const Vector3f extents = GetGlobalExtents() * scale;
    return BoxSkeleton(extents.x, extents.y, extents.z);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (!m_Shape)
        return;
    Kit::SetBoxHalfExtents(*m_Shape, ToKit(GetGlobalExtents()));
    UpdateAttachedRigidbodyMass();
    UpdateContinuousSkeleton();
}

// The kit box has no offset of its own, so the centre becomes part of the pose. TransformChanged
// recomputes that pose, for a body or for the world, and kCenterChanged also brings the mass up to
// date.
void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        TransformChanged(kCenterChanged);
}

bool BoxCollider::GetRelativePose(Transform& collider, Transform& body, Kit::Pose& pose)
{
    return CalculateRelativePose(collider, body, m_Center, pose);
}

void BoxCollider::TransformChanged(uint32_t changeFlags)
{
    ApplyTransformChange(*this, changeFlags);
}

void BoxCollider::SetStaticPoseFromTransform()
{
    SetStaticPose(m_Center);
}

// ---------------------------------------------------------------------------------------------
// Sphere

void SphereCollider::ResetToBounds()
{
    Vector3f center, extents;
    if (GetColliderLocalBounds(*this, center, extents))
    {
        // The largest half size makes the sphere reach the bounds on its longest axis: extents
        // (1,2,0.5) give radius 2. Corners of the bounds may still stick out.
        SetRadius(std::max(extents.x, std::max(extents.y, extents.z)));
        SetCenter(center);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0, 0, 0));
}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f::zero;
}

void SphereCollider::AwakeAfterLoad(int32_t awakeMode)
{
    if (m_Shape)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeAfterLoad(awakeMode);
}

float SphereCollider::GetGlobalRadius()
{
    Vector3f s = LossyScale(*this);
    float scale = std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
    return AtLeastKitSize(std::fabs(m_Radius * scale));
}

// Worked out from the transform instead of asking the shape; rotation matters only for where the
// centre lands, as a sphere extends equally along all axes. Without a shape or transform the base
// answers.
AABB SphereCollider::GetBounds()
{
    Transform* transform = GetComponentTransform(*this);
    if (!m_Shape || !transform)
        return Super::GetBounds();
    float radius = GetGlobalRadius();
    return AABB(transform->TransformPoint(m_Center), Vector3f(radius, radius, radius));
}

void SphereCollider::CreateShape(Rigidbody* ignore)
{
    if (m_Shape)
        ReleaseShape();
    Kit::ShapeDesc desc;
    desc.kind = Kit::kShapeSphere;
    desc.radius = GetGlobalRadius();
    FinalizeCreate(desc, true, ignore);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape)
        Kit::SetRadius(*m_Shape, GetGlobalRadius());
    UpdateContinuousSkeleton();
}

float SphereCollider::CreateContinuousSkeleton(float scale)
{
    return SphereSkeleton(scale * GetGlobalRadius());
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (!m_Shape)
        return;
    Kit::SetRadius(*m_Shape, GetGlobalRadius());
    UpdateAttachedRigidbodyMass();
    UpdateContinuousSkeleton();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        TransformChanged(kCenterChanged);
}

bool SphereCollider::GetRelativePose(Transform& collider, Transform& body, Kit::Pose& pose)
{
    return CalculateRelativePose(collider, body, m_Center, pose);
}

void SphereCollider::TransformChanged(uint32_t changeFlags)
{
    ApplyTransformChange(*this, changeFlags);
}

void SphereCollider::SetStaticPoseFromTransform()
{
    SetStaticPose(m_Center);
}

// ---------------------------------------------------------------------------------------------
// Capsule

void CapsuleCollider::ResetToBounds()
{
    Vector3f center, extents;
    if (GetColliderLocalBounds(*this, center, extents))
    {
        // Radius before height: SetHeight derives the kit's height from m_Radius, so in reverse
        // order the shape would be given a height worked out with the old radius.
        SetRadius(std::max(extents.x, extents.z));
        SetHeight(2.0f * extents.y);
        SetCenter(center);
        return;
    }
    SetRadius(0.5f);
    SetHeight(1.0f);
    SetCenter(Vector3f(0, 0, 0));
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1;
    m_Direction = 1;
    m_Center = Vector3f::zero;
}

// m_Direction has no setter that reaches the shape. It takes effect through CalculateWorldPose,
// when TransformChanged poses the shape again.
void CapsuleCollider::AwakeAfterLoad(int32_t awakeMode)
{
    if (m_Shape)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        TransformChanged(kForceMassUpdate);
    }
    Super::AwakeAfterLoad(awakeMode);
}

float CapsuleCollider::GetGlobalRadius()
{
    Vector3f s = LossyScale(*this);
    return AtLeastKitSize(m_Radius * MaxAbs(s.x, s.z));
}

// m_Height is the full length including both round ends, while the kit wants the distance between
// the sphere centres. Height 4 and radius 0.5 at unit scale give 4 - 2 * 0.5 = 3. The default
// height 1 with radius 0.5 leaves 0, which is why the difference goes through AtLeastKitSize
// again.
float CapsuleCollider::GetGlobalHeight()
{
    Vector3f s = LossyScale(*this);
    float total = AtLeastKitSize(std::fabs(m_Height * s.y));
    return AtLeastKitSize(total - 2 * m_Radius * MaxAbs(s.x, s.z));
}

// GetBounds, GetRelativePose and the static pose all start from this result, so they agree on
// where the capsule lies. Without a transform it is a default pose.
Kit::Pose CapsuleCollider::CalculateWorldPose()
{
    Transform* transform = GetComponentTransform(*this);
    if (!transform)
        return Kit::Pose{};
    // The kit's capsule lies along its own Y axis.
    Quaternionf axis;
    // Direction 0 turns Y onto the X axis by 90 degrees about Z, and 2 turns it onto Z by 90
    // degrees about X. Every other value takes the last branch, a half turn about X that leaves
    // the capsule along Y, since both its ends are alike.
    if (m_Direction == 0)
        axis = Quaternionf(0, 0, 0.70710677f, 0.70710677f);
    else if (m_Direction == 2)
        axis = Quaternionf(0.70710677f, 0, 0, 0.70710677f);
    else
        axis = Quaternionf(1, 0, 0, -4.371139e-08f);
    // The axis turn stands on the right so that it applies first, in the collider's own frame,
    // before the transform's rotation.
    return MakePose(transform->TransformPoint(m_Center), transform->GetRotation() * axis);
}

AABB CapsuleCollider::GetBounds()
{
    if (!m_Shape)
        return Super::GetBounds();
    Kit::Pose pose = CalculateWorldPose();
    // Half the segment between the sphere centres, turned into the world. The box around it is the
    // absolute value of each component plus the radius: an upright capsule of kit height 3 and
    // radius 0.5 gives extents (0.5, 2, 0.5).
    Vector3f up = RotateVectorByQuat(FromKit(pose.rotation), Vector3f::yAxis) * (GetGlobalHeight() * 0.5f);
    Vector3f p = FromKit(pose.position);
    float r = GetGlobalRadius();
    Vector3f extent(std::fabs(up.x) + r, std::fabs(up.y) + r, std::fabs(up.z) + r);
    return AABB(p, extent);
}

void CapsuleCollider::CreateShape(Rigidbody* ignore)
{
    if (m_Shape)
        ReleaseShape();
    Kit::ShapeDesc desc;
    desc.kind = Kit::kShapeCapsule;
    desc.radius = GetGlobalRadius();
    desc.height = GetGlobalHeight();
    FinalizeCreate(desc, true, ignore);
}

void CapsuleCollider::ScaleChanged()
{
    if (!m_Shape)
        return;
    Kit::SetRadius(*m_Shape, GetGlobalRadius());
    // The height is set on every scale change, even one of x or z alone, because the scaled radius
    // of both ends is subtracted from it.
    Kit::SetHeight(*m_Shape, GetGlobalHeight());
    UpdateContinuousSkeleton();
}

float CapsuleCollider::CreateContinuousSkeleton(float scale)
{
    return CapsuleSkeleton(scale * GetGlobalRadius(), scale * GetGlobalHeight());
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (!m_Shape)
        return;
    Kit::SetRadius(*m_Shape, GetGlobalRadius());
    UpdateAttachedRigidbodyMass();
    UpdateContinuousSkeleton();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (!m_Shape)
        return;
    Kit::SetHeight(*m_Shape, GetGlobalHeight());
    UpdateAttachedRigidbodyMass();
    UpdateContinuousSkeleton();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        TransformChanged(kCenterChanged);
}

// Goes through the world pose, which already holds the centre and the axis turn; the collider's
// transform is looked up there, so the first parameter stays unused.
bool CapsuleCollider::GetRelativePose(Transform&, Transform& body, Kit::Pose& pose)
{
    return RelativeToBody(*this, CalculateWorldPose(), body, pose);
}

void CapsuleCollider::TransformChanged(uint32_t changeFlags)
{
    ApplyTransformChange(*this, changeFlags);
}

void CapsuleCollider::SetStaticPoseFromTransform()
{
    if (!m_Shape)
        return;
    Kit::Pose pose = CalculateWorldPose();
    // A pose with infinite or NaN parts is logged against this object and dropped, leaving the
    // shape where it was.
    if (!IsFinitePose(pose))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    Kit::SetShapeGlobalPose(*m_Shape, pose);
}

namespace
{
// A function template, so that each instance can be passed as a plain callback of the registration
// functions below.
template <class T> void RegisterColliderClass()
{
    RegisterObjectClass<T>();
    RegisterObjectTransfers<T>();
}

// Reports the collider's two object references, its game object and its shared material, straight
// from the fields. A reference added to the class later must be added here too, or this walk will
// not report it.
void WalkBoxColliderReferences(Object& object, GenerateIDFunctor& marker)
{
    BoxCollider& collider = static_cast<BoxCollider&>(object);
    marker.MapInstanceID(collider.GetGameObjectInstanceID(), 0);
    marker.MapInstanceID(collider.GetSharedMaterial().GetInstanceID(), 0);
}

void RegisterBoxColliderClass()
{
    RegisterColliderClass<BoxCollider>();
    RegisterUnusedAssetDirectWalk(ClassID_BoxCollider, &WalkBoxColliderReferences);
}
} // namespace

// Only hands over the callback; the class and its reference walk are registered when that callback
// runs.
void RegisterClass_BoxCollider()
{
    RegisterClassCallbacks(ClassID_BoxCollider, &RegisterBoxColliderClass, nullptr, nullptr, nullptr);
}

void RegisterClass_SphereCollider()
{
    RegisterClassCallbacks(ClassID_SphereCollider, &RegisterColliderClass<SphereCollider>, nullptr, nullptr,
                           nullptr);
}

void RegisterClass_CapsuleCollider()
{
    RegisterClassCallbacks(ClassID_CapsuleCollider, &RegisterColliderClass<CapsuleCollider>, nullptr, nullptr,
                           nullptr);
}
