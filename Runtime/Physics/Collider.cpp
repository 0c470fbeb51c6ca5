/*
 * Creates, places and releases the kit shape behind a collider and answers bounds and ray queries
 * from it. CreateShape ends in FinalizeCreate, which puts the shape on the actor of the nearest
 * active rigid body or on a new static actor. The actor's user data tells the two apart from then
 * on: it is the Rigidbody, or null when the actor exists for this collider alone. The trigger flag
 * and the material are stored even while there is no shape, so one made later picks them up.
 */
#include "Runtime/Physics/Collider.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

using Vantu::GameObject;

Transform* GetComponentTransform(const Vantu::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    return gameObject ? gameObject->GetTransform() : nullptr;
}

static ColliderLocalBoundsFunction g_ColliderLocalBounds = nullptr;

void SetColliderLocalBoundsFunction(ColliderLocalBoundsFunction function)
{
    g_ColliderLocalBounds = function;
}

bool GetColliderLocalBounds(const Vantu::Component& collider, Vector3f& center, Vector3f& extents)
{
    Vantu::GameObject* gameObject = collider.GetGameObject();
    // Without a game object or a registered function the two outputs are left as they were.
    return gameObject && g_ColliderLocalBounds && g_ColliderLocalBounds(*gameObject, center, extents);
}

Collider::~Collider()
{
    // Virtual calls in a destructor do not reach subclasses, so an override of ReleaseShape has to
    // be run by the subclass's own destructor.
    Collider::ReleaseShape();
}

bool Collider::IsLive()
{
    GameObject* gameObject = GetGameObject();
    return gameObject && gameObject->IsActiveInHierarchy() && m_Enabled;
}

void Collider::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Loading can change the enabled flag or find the object inactive, so a shape that should no
    // longer exist goes first.
    if (!IsLive())
    {
        ReleaseShape();
        return;
    }
    if (m_Shape)
    {
        // A surviving shape still has its old settings and gets the members applied again. The
        // check avoids the error SetMaterial logs for classes without materials.
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateShapeIfNeeded();
}

uint32_t Collider::QueryMessageMask()
{
    return kSupportsTransformChanged;
}

void Collider::ApplyMessageMask(uint32_t mask)
{
    if (!m_Shape)
        return;
    Kit::Actor& actor = Kit::GetActor(*m_Shape);
    if (Kit::GetUserData(actor))
        return; // a rigid body's actor: the body decides
    Kit::SetActorGroup(actor, InteractionLevelFromMessageMask(mask));
}

void Collider::Deactivate(int32_t deactivationMode)
{
    ReleaseShape();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Has to be set before the calls below, because CreateShapeIfNeeded asks IsLive, which reads
    // it. When disabling, the shape is released and none is made.
    m_Enabled = enabled;
    ReleaseShape();
    CreateShapeIfNeeded();
}

namespace
{
uint32_t TriggerShapeFlags(uint32_t flags, bool trigger)
{
    // Both kinds of flag are cleared first, so the same call also turns a trigger back into a
    // solid shape. A raycast flag the caller had set is dropped too.
    flags &= ~(Kit::kTriggerFlags | Kit::kShapeDisableRaycasting);
    if (trigger)
    {
        flags |= Kit::kTriggerFlags;
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager && !manager->GetRaycastsHitTriggers())
            flags |= Kit::kShapeDisableRaycasting;
    }
    return flags;
}
} // namespace

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (!m_Shape)
        return;
    Kit::SetFlags(*m_Shape, TriggerShapeFlags(Kit::GetFlags(*m_Shape), trigger));
    // Switching between trigger and solid makes the body work out its mass again; on a static
    // actor this does nothing.
    UpdateAttachedRigidbodyMass();
}

AABB Collider::GetBounds()
{
    if (m_Shape)
    {
        Kit::Vec3 minimum, maximum;
        Kit::GetWorldBounds(*m_Shape, minimum, maximum);
        Vector3f lo = FromKit(minimum), hi = FromKit(maximum);
        // Corners (1, 0, 0) and (3, 4, 2) give centre (2, 2, 1) and half extents (1, 2, 1).
        return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }
    // Without a shape the bounds are an empty box at the transform's position, or at the origin if
    // there is no transform.
    Transform* transform = GetComponentTransform(*this);
    return AABB(transform ? transform->GetPosition() : Vector3f::zero, Vector3f::zero);
}

void Collider::ReleaseShape()
{
    if (!m_Shape)
        return;
    Kit::Shape* shape = m_Shape;
    // Cleared before the kit is called, so the collider never points at a shape that is being
    // released.
    m_Shape = nullptr;
    Kit::Actor& actor = Kit::GetActor(*shape);
    // A body's actor may carry the shapes of other colliders, so only this shape goes. A static
    // actor was made for this shape alone and is released as a whole.
    if (Kit::GetUserData(actor))
        Kit::ReleaseShape(shape);
    else
        Kit::ReleaseActor(&actor);
}

void Collider::RecreateShape()
{
    // A collider without a shape stays without one; this rebuilds but never makes the first shape.
    if (!m_Shape)
        return;
    ReleaseShape();
    CreateShape(nullptr);
}

void Collider::UpdateContinuousSkeleton()
{
    if (!m_Shape)
        return;
    Rigidbody* body = GetAttachedRigidbody();
    if (body && body->GetCollisionDetectionMode() != 0)
        Kit::SetSkeletonRadius(*m_Shape, CreateContinuousSkeleton(kContinuousSkeletonScale));
}

bool Collider::FinalizeCreate(Kit::ShapeDesc& desc, bool applyMaterial, Rigidbody* ignore)
{
    Kit::Scene* scene = GetDynamicsScene();
    GameObject* gameObject = GetGameObject();
    if (!scene || !gameObject)
        return false;
    desc.flags = TriggerShapeFlags(desc.flags, m_IsTrigger);
    Rigidbody* body = FindNewAttachedRigidbody(ignore);
    // On a shape the user data is the collider, whereas on an actor it is the rigid body or null.
    desc.userData = this;
    // Otherwise the index the subclass put into the description stands.
    if (applyMaterial)
        desc.materialIndex = uint16_t(GetMaterialIndex());
    // Keeps the group within 0 to 31.
    desc.group = uint16_t(gameObject->GetLayer() & 31);
    // Checked before any actor is made or moved, so a refused description leaves nothing behind.
    if (!Kit::IsShapeDescValid(desc))
    {
        ErrorStringObject("This collider has some illegal parameters. Choose 'Reset' in the component popup "
                          "menu to fix it.",
                          GetInstanceID());
        return false;
    }
    if (body)
    {
        // Comes before GetActor so that a body without an actor gets the chance to make one.
        body->CreateOrMoveActor(true);
        Kit::Actor* actor = body->GetActor();
        if (!actor)
        {
            ErrorStringObject(
                "Could not create actor. Maybe you are using too many colliders or rigidbodies in "
                "your scene?",
                GetInstanceID());
            return false;
        }
        Transform* own = GetComponentTransform(*this);
        Transform* bodyTransform = GetComponentTransform(*body);
        Kit::Pose pose;
        if (!own || !bodyTransform || !GetRelativePose(*own, *bodyTransform, pose))
            return false;
        desc.localPose = pose;
        const int32_t detection = body->GetCollisionDetectionMode();
        // Every mode but 0 gets a skeleton; mode 2 also gets the dynamic flag.
        if (detection != 0)
            desc.skeletonRadius = CreateContinuousSkeleton(kContinuousSkeletonScale);
        if (detection == 2)
            desc.flags |= Kit::kShapeDynamicContinuous;
        m_Shape = Kit::CreateShape(*actor, desc);
        // Triggers and raycast colliders leave the body's mass as it is.
        if (m_Shape && !m_IsTrigger && GetClassID() != ClassID_RaycastCollider)
            body->UpdateMassFromShapes();
        return m_Shape != nullptr;
    }
    // The actor starts at the identity pose and is moved to the transform further down.
    Kit::Actor* actor = Kit::CreateActor(*scene, Kit::Pose{}, nullptr, nullptr);
    m_Shape = actor ? Kit::CreateShape(*actor, desc) : nullptr;
    if (!m_Shape)
    {
        // Without this, a failed shape would leave an empty actor in the scene.
        if (actor)
            Kit::ReleaseActor(actor);
        ErrorStringObject(
            "Could not create actor. Maybe you are using too many colliders or rigidbodies in your "
            "scene?",
            GetInstanceID());
        return false;
    }
    // This call and the next do nothing without m_Shape, so they must follow its assignment. The
    // message mask is read afresh because ApplyMessageMask drops masks that arrive while there is
    // no shape.
    SetStaticPoseFromTransform();
    ApplyMessageMask(gameObject->GetSupportedMessages());
    return true;
}

Rigidbody* Collider::FindNewAttachedRigidbody(Rigidbody* ignore)
{
    GameObject* gameObject = GetGameObject();
    if (!gameObject)
        return nullptr;
    // Starts at the collider's own object and climbs, so the nearest body wins. A body to ignore
    // is passed over: with bodies on an arm and on the torso above it, ignoring the arm's gives
    // the torso's. Bodies on inactive objects do not count.
    for (Transform* transform = gameObject->GetTransform(); transform; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObject();
        if (!owner)
            continue;
        Rigidbody* body = static_cast<Rigidbody*>(owner->QueryComponentDerivedFrom(ClassID_Rigidbody));
        if (body && body != ignore && owner->IsActiveInHierarchy())
            return body;
    }
    return nullptr;
}

Kit::Shape* Collider::CreateShapeIfNeeded()
{
    if (!m_Shape && IsLive())
        CreateShape(nullptr);
    return m_Shape;
}

void Collider::CreateShapeIgnoring(Rigidbody* ignore)
{
    // Unlike CreateShapeIfNeeded, this calls CreateShape even when a shape exists.
    if (IsLive())
        CreateShape(ignore);
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    // Tells which body the shape is on now, while FindNewAttachedRigidbody tells which one the
    // hierarchy calls for. Without a shape the answer is null, even below a body.
    if (!m_Shape)
        return nullptr;
    return static_cast<Rigidbody*>(Kit::GetUserData(Kit::GetActor(*m_Shape)));
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
    {
        std::string message =
            std::string("Setting the Material property is not supported for Colliders of type ") +
            GetClassName() + ".";
        ErrorStringObject(message.c_str(), GetInstanceID());
    }
    // Stored even after the error above; only the kit shape is left alone.
    m_Material = material;
    // A class without materials keeps the kit material it chose for itself.
    if (m_Shape && SupportsMaterial())
        Kit::SetMaterial(*m_Shape, GetMaterialIndex());
}

int Collider::GetMaterialIndex() const
{
    PhysicMaterial* material = m_Material;
    // Index 0 serves for no material and for one that has no kit index yet.
    if (!material || material->GetKitMaterialIndex() < 0)
        return 0;
    return material->GetKitMaterialIndex();
}

bool Collider::GetRelativePose(Transform& collider, Transform& body, Kit::Pose& pose)
{
    // On the body's own object the offset is exactly the identity, with no rounding from the
    // calculation.
    if (&collider == &body)
    {
        pose = Kit::Pose{};
        return true;
    }
    return CalculateRelativePose(collider, body, Vector3f::zero, pose);
}

bool Collider::CalculateRelativePose(Transform& collider, Transform& body, const Vector3f& center,
                                     Kit::Pose& pose)
{
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    body.GetPositionAndRotation(bodyPosition, bodyRotation);
    // The centre goes to world space and from there into the body's frame. For a body at (10, 0,
    // 0) turned 180 degrees about y, a centre at (12, 1, 0) ends up at (-2, 1, 0). The body's
    // scale is not divided out, so lengths stay in world units.
    Vector3f position = collider.TransformPoint(center);
    Quaternionf rotation = collider.GetRotation();
    Quaternionf inverse = Conjugate(bodyRotation);
    pose.position = ToKit(RotateVectorByQuat(inverse, position - bodyPosition));
    pose.rotation = ToKit(inverse * rotation);
    // The pose has already been written at this point, so callers must go by the return value.
    if (!IsFinitePose(pose))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return false;
    }
    return true;
}

void Collider::SetStaticPoseFromTransform()
{
    SetStaticPose(Vector3f::zero);
}

void Collider::SetStaticPose(const Vector3f& center)
{
    Transform* transform = GetComponentTransform(*this);
    if (!m_Shape || !transform)
        return;
    Kit::Pose pose = MakePose(transform->TransformPoint(center), transform->GetRotation());
    // A refused pose leaves the shape where it was.
    if (!IsFinitePose(pose))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    Kit::SetShapeGlobalPose(*m_Shape, pose);
}

void Collider::TransformChanged(uint32_t changeFlags)
{
    // The base reacts only to a change of parent; plain movement is ignored here.
    if (!(changeFlags & Transform::kParentingChanged) || !m_Shape)
        return;
    // Rebuilds only if the new hierarchy gives another body, for example after a move from under
    // one body to another or out from under any.
    if (GetAttachedRigidbody() != FindNewAttachedRigidbody(nullptr))
        RecreateShape();
}

void Collider::UpdateAttachedRigidbodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassFromShapes();
}

Vector3f Collider::ClosestPointOnBounds(const Vector3f& position, float& sqrDistance)
{
    if (!m_Shape)
    {
        // With no shape the transform's position stands in for the whole collider.
        Transform* transform = GetComponentTransform(*this);
        Vector3f point = transform ? transform->GetPosition() : Vector3f::zero;
        sqrDistance = SqrMagnitude(point - position);
        return point;
    }
    AABB bounds = GetBounds();
    Vector3f point;
    for (int i = 0; i < 3; ++i)
    {
        float lo = bounds.m_Center[i] - bounds.m_Extent[i], hi = bounds.m_Center[i] + bounds.m_Extent[i];
        // Clamps each axis on its own. In a box from 0 to 2 on every axis, (5, 1, -3) gives (2, 1,
        // 0) and a squared distance of 18. A position inside the box is its own nearest point, at
        // distance 0.
        point[i] = position[i] < lo ? lo : (position[i] > hi ? hi : position[i]);
    }
    sqrDistance = SqrMagnitude(point - position);
    return point;
}

bool Collider::Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit)
{
    // A NaN ray or distance hits nothing, as the scene's own ray casts answer.
    if (!m_Shape || !IsFiniteVector(origin) || !IsFiniteVector(direction) || std::isnan(maxDistance) ||
        SqrMagnitude(direction) == 0.0f)
        return false;
    // Only positive infinity is cut down here, as NaN was turned away above.
    if (!(maxDistance <= FLT_MAX))
        maxDistance = FLT_MAX;
    Kit::RaycastHit kitHit;
    if (!Kit::Raycast(*m_Shape, ToKit(origin), ToKit(direction), maxDistance, kitHit))
        return false;
    // The result is written only after a hit; a miss leaves the caller's structure untouched.
    hit.point = FromKit(kitHit.point);
    hit.normal = FromKit(kitHit.normal);
    hit.faceIndex = kitHit.faceIndex;
    hit.distance = kitHit.distance;
    hit.barycentricU = kitHit.u;
    hit.barycentricV = kitHit.v;
    hit.collider = this;
    return true;
}

void Collider::OnLayersChanged(Object* receiver, int32_t, MessageData&)
{
    Collider* collider = static_cast<Collider*>(receiver);
    // The group was copied from the layer when the shape was made, so a change must be passed on.
    // Without a shape there is nothing to do, since FinalizeCreate reads the layer itself.
    if (collider->m_Shape)
        if (GameObject* gameObject = collider->GetGameObject())
            Kit::SetGroup(*collider->m_Shape, int(gameObject->GetLayer()));
}

void Collider::OnForceRecreate(Object* receiver, int32_t, MessageData&)
{
    Collider* collider = static_cast<Collider*>(receiver);
    // Calls CreateShape whether or not a shape exists; inactive or disabled colliders are left
    // alone.
    if (collider->IsLive())
        collider->CreateShape(nullptr);
}

void Collider::OnTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    // The fixed step's own pose writes do not reach here: the manager switches this message
    // off for the collider classes while it writes them.
    static_cast<Collider*>(receiver)->TransformChanged(uint32_t(data.GetInt()));
}

namespace
{
void RegisterColliderClass()
{
    RegisterObjectClass<Collider>();
    RegisterObjectTransfers<Collider>();
}
} // namespace

void RegisterClass_Collider()
{
    RegisterClassCallbacks(ClassID_Collider, &RegisterColliderClass, nullptr, nullptr, nullptr);
}
