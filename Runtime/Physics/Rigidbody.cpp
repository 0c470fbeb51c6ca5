#include "Runtime/Physics/Rigidbody.h"

#include <new>
#include <vector>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionReports.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

using Vantu::GameObject;

namespace
{
constexpr float kWakeCounter = 0.4f;

bool ShapeCountsForMass(const Kit::Shape& shape)
{
    if (Kit::GetFlags(shape) & Kit::kTriggerFlags)
        return false;
    Collider* collider = static_cast<Collider*>(Kit::GetUserData(shape));
    return !collider || collider->GetClassID() != ClassID_RaycastCollider;
}
} // namespace

Rigidbody::Rigidbody(MemoryLabel label) : Vantu::Component(label) {}

Rigidbody::~Rigidbody()
{
    ReleaseActor(false);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveRigidbodyFromDepthList(m_DepthListNode);
}

static bool CheckFinite(const Rigidbody& body, const Vector3f& value)
{
    if (IsFiniteVector(value))
        return true;
    ErrorStringObject(kInvalidParameterMessage, body.GetInstanceID());
    return false;
}

void Rigidbody::CreateOrMoveActor(bool active)
{
    if (m_Actor && m_InActiveScene == active)
        return;
    Kit::Scene* scene = active ? GetDynamicsScene() : GetInactiveScene();
    if (!scene)
        return;
    Kit::BodyDesc body;
    if (m_Actor)
    {
        Kit::SaveBody(*m_Actor, body);
        ReleaseActor(true);
    }
    else
    {
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        body.flags = (m_UseGravity ? 0u : uint32_t(Kit::kBodyDisableGravity)) |
                     (m_IsKinematic ? uint32_t(Kit::kBodyKinematic) : 0u) |
                     uint32_t(m_Constraints & Kit::kBodyFreezeMask);
    }
    Kit::Pose pose;
    if (Transform* transform = GetComponentTransform(*this))
    {
        Kit::Pose fromTransform = MakePose(transform->GetPosition(), transform->GetRotation());
        if (IsFinitePose(fromTransform))
            pose = fromTransform;
    }
    m_Actor = Kit::CreateActor(*scene, pose, &body, this);
    m_InActiveScene = active;
    if (m_Actor && active)
        if (GameObject* gameObject = GetGameObject())
            ApplyMessageMask(gameObject->GetSupportedMessages());
    UpdateInterpolationEntry();
}

void Rigidbody::ReleaseActor(bool recreateColliders)
{
    if (m_Actor)
    {
        std::vector<Collider*> colliders;
        for (size_t i = 0; i < Kit::GetShapeCount(*m_Actor); ++i)
            if (Collider* collider = static_cast<Collider*>(Kit::GetUserData(*Kit::GetShape(*m_Actor, i))))
                colliders.push_back(collider);
        for (Collider* collider : colliders)
            collider->ReleaseShape();
        Kit::ReleaseActor(m_Actor);
        m_Actor = nullptr;
        m_InActiveScene = false;
        if (recreateColliders)
            for (Collider* collider : colliders)
                collider->CreateShapeIgnoring(this);
        UpdateInterpolationEntry();
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveRigidbodyFromDepthList(m_DepthListNode);
}

void Rigidbody::UpdateMassFromShapes()
{
    if (!m_MassFromShapes || !m_Actor)
        return;
    Kit::UpdateMassFromShapes(*m_Actor, m_Mass, &ShapeCountsForMass);
}

void Rigidbody::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    GameObject* gameObject = GetGameObject();
    const bool active = gameObject && gameObject->IsActiveInHierarchy();
    CreateOrMoveActor(active);
    if (!(awakeMode & 1) && m_Actor)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        Kit::SetLinearDamping(*m_Actor, m_Drag);
        Kit::SetAngularDamping(*m_Actor, m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationEntry();
    if (active)
        SetPoseFromTransform();
    if (!m_IsKinematic)
        m_MovedAsKinematic = false;
    if ((awakeMode & kAwakeActivatedWithGameObject) && gameObject)
        if (Transform* transform = gameObject->GetTransform())
        {
            MessageData none;
            transform->SendMessageToHierarchy(kForceRecreateCollider, none);
        }
    UpdateDepthListEntry();
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    if (!(m_Mass > 1e-7f))
        m_Mass = 1e-7f;
    // Damaged content must not carry a drag that would turn the body's pose into NaN; it is
    // reported as the setters report such a value, once, as it is read.
    if (!std::isfinite(m_Drag))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        m_Drag = 0;
    }
    if (!std::isfinite(m_AngularDrag))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        m_AngularDrag = 0.05f;
    }
}

void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1;
    m_AngularDrag = 0.05f;
    m_Drag = 0;
    m_Interpolate = kNoInterpolation;
    if (m_Actor)
    {
        SetMass(1);
        Kit::SetAngularDamping(*m_Actor, 0.05f);
        Kit::SetLinearDamping(*m_Actor, 0);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Constraints = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_CollisionDetection = 0;
        m_AppliedCollisionDetection = 0;
    }
}

uint32_t Rigidbody::QueryMessageMask()
{
    return kSupportsTransformChanged;
}

void Rigidbody::ApplyMessageMask(uint32_t mask)
{
    if (m_Actor)
        Kit::SetActorGroup(*m_Actor, InteractionLevelFromMessageMask(mask));
}

void Rigidbody::Deactivate(int32_t deactivationMode)
{
    if (deactivationMode != Vantu::kWillDestroyGameObjectDeactivate)
        CreateOrMoveActor(false);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveRigidbodyFromDepthList(m_DepthListNode);
}

void Rigidbody::SetMass(float mass)
{
    if (!std::isfinite(mass))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    m_Mass = mass > 1e-7f ? mass : 1e-7f;
    if (!m_Actor)
        return;
    if (m_MassFromShapes)
        UpdateMassFromShapes();
    else
        Kit::SetMass(*m_Actor, m_Mass);
}

void Rigidbody::SetDrag(float drag)
{
    if (!std::isfinite(drag))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    m_Drag = drag;
    if (m_Actor)
        Kit::SetLinearDamping(*m_Actor, drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    if (!std::isfinite(drag))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    m_AngularDrag = drag;
    if (m_Actor)
        Kit::SetAngularDamping(*m_Actor, drag);
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    if (m_Actor)
    {
        if (kinematic)
            Kit::RaiseBodyFlags(*m_Actor, Kit::kBodyKinematic);
        else
            Kit::ClearBodyFlags(*m_Actor, Kit::kBodyKinematic);
    }
    m_IsKinematic = kinematic;
    UpdateInterpolationEntry();
    m_MovedAsKinematic = false;
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    if (m_Actor)
    {
        if (useGravity)
        {
            Kit::ClearBodyFlags(*m_Actor, Kit::kBodyDisableGravity);
            Kit::WakeUp(*m_Actor, kWakeCounter);
        }
        else
        {
            Kit::RaiseBodyFlags(*m_Actor, Kit::kBodyDisableGravity);
        }
    }
    m_UseGravity = useGravity;
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    const uint32_t next = uint32_t(constraints) & Kit::kBodyFreezeMask;
    if (m_Actor)
    {
        if (uint32_t(m_Constraints) & ~next)
            Kit::WakeUp(*m_Actor, kWakeCounter);
        Kit::ClearBodyFlags(*m_Actor, Kit::kBodyFreezeMask);
        Kit::RaiseBodyFlags(*m_Actor, next);
    }
    m_Constraints = int32_t(next);
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (!m_Actor)
        return;
    std::vector<Collider*> colliders;
    for (size_t i = 0; i < Kit::GetShapeCount(*m_Actor); ++i)
        if (Collider* collider = static_cast<Collider*>(Kit::GetUserData(*Kit::GetShape(*m_Actor, i))))
            colliders.push_back(collider);
    for (Collider* collider : colliders)
        collider->RecreateShape();
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode;
    UpdateInterpolationEntry();
}

void Rigidbody::MarkTeleported()
{
    if (m_Interpolation)
        m_Interpolation->teleported = 1;
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (!m_Actor || !CheckFinite(*this, position))
        return;
    if (m_IsKinematic)
    {
        // Only the position half of the move target: a rotation target set earlier in the
        // step stays.
        Kit::SetGlobalPosition(*m_Actor, ToKit(position));
        Kit::MoveGlobalPosition(*m_Actor, ToKit(position));
        m_MovedAsKinematic = false;
        return;
    }
    MarkTeleported();
    Kit::SetGlobalPosition(*m_Actor, ToKit(position));
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (!m_Actor)
        return;
    if (!IsFiniteRotation(rotation))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    if (m_IsKinematic)
    {
        Kit::SetGlobalOrientation(*m_Actor, ToKit(rotation));
        Kit::MoveGlobalOrientation(*m_Actor, ToKit(rotation));
        m_MovedAsKinematic = false;
        return;
    }
    MarkTeleported();
    Kit::SetGlobalOrientation(*m_Actor, ToKit(rotation));
}

void Rigidbody::SetRotationMatrix(const Quaternionf& rotation)
{
    if (!m_Actor)
        return;
    if (!IsFiniteRotation(rotation))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    // Unlike SetRotation, a kinematic body only moves towards the rotation and a dynamic one is
    // not marked teleported: its interpolation goes on.
    if (m_IsKinematic)
    {
        Kit::MoveGlobalOrientation(*m_Actor, ToKit(rotation));
        m_MovedAsKinematic = false;
        return;
    }
    Kit::SetGlobalOrientation(*m_Actor, ToKit(rotation));
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor ? FromKit(Kit::GetGlobalPose(*m_Actor).position) : Vector3f::zero;
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor ? FromKit(Kit::GetGlobalPose(*m_Actor).rotation) : Quaternionf::identity();
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor && CheckFinite(*this, velocity))
        Kit::SetLinearVelocity(*m_Actor, ToKit(velocity));
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor ? FromKit(Kit::GetLinearVelocity(*m_Actor)) : Vector3f::zero;
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor && CheckFinite(*this, velocity))
        Kit::SetAngularVelocity(*m_Actor, ToKit(velocity));
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor ? FromKit(Kit::GetAngularVelocity(*m_Actor)) : Vector3f::zero;
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor && Kit::IsSleeping(*m_Actor);
}

void Rigidbody::WakeUp()
{
    if (m_Actor)
        Kit::WakeUp(*m_Actor, kWakeCounter);
}

void Rigidbody::Sleep()
{
    if (m_Actor)
        Kit::PutToSleep(*m_Actor);
}

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    if (m_Actor && !m_IsKinematic && CheckFinite(*this, force))
        Kit::AddForce(*m_Actor, ToKit(force), mode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int32_t mode)
{
    if (m_Actor && !m_IsKinematic && CheckFinite(*this, force))
        Kit::AddLocalForce(*m_Actor, ToKit(force), mode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int32_t mode)
{
    if (m_Actor && !m_IsKinematic && CheckFinite(*this, torque))
        Kit::AddTorque(*m_Actor, ToKit(torque), mode, true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int32_t mode)
{
    if (m_Actor && !m_IsKinematic && CheckFinite(*this, torque))
        Kit::AddLocalTorque(*m_Actor, ToKit(torque), mode, true);
}

void Rigidbody::SetPoseFromTransform()
{
    Transform* transform = GetComponentTransform(*this);
    if (!m_Actor || !transform)
        return;
    Kit::Pose pose = MakePose(transform->GetPosition(), transform->GetRotation());
    if (!IsFinitePose(pose))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    Kit::SetGlobalPose(*m_Actor, pose);
    if (m_IsKinematic)
    {
        Kit::MoveGlobalPose(*m_Actor, pose);
        m_MovedAsKinematic = true;
    }
}

void Rigidbody::UpdateInterpolationEntry()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate != kNoInterpolation && m_Actor && m_InActiveScene)
    {
        if (!m_Interpolation)
        {
            m_Interpolation =
                new (VANTU_MALLOC(kMemPhysics, sizeof(InterpolationEntry))) InterpolationEntry(this);
            if (manager)
                manager->LinkInterpolationEntry(*m_Interpolation);
        }
        return;
    }
    if (m_Interpolation)
    {
        if (manager)
            manager->UnlinkInterpolationEntry(*m_Interpolation);
        m_Interpolation->~InterpolationEntry();
        VANTU_FREE(kMemPhysics, m_Interpolation);
        m_Interpolation = nullptr;
    }
}

void Rigidbody::UpdateDepthListEntry()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!manager)
        return;
    manager->RemoveRigidbodyFromDepthList(m_DepthListNode);
    Transform* transform = GetComponentTransform(*this);
    if (m_Actor && m_InActiveScene && transform)
    {
        int depth = 0;
        for (Transform* parent = transform->GetParent(); parent; parent = parent->GetParent())
            ++depth;
        manager->AddRigidbodyToDepthList(depth, m_DepthListNode);
    }
}

void Rigidbody::TransformChanged(uint32_t changeFlags)
{
    if (!m_Actor)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // During the write-back only a sleeping body follows its moving parent.
    if (manager && !manager->IsTransformMessageEnabled() && !m_IsKinematic && !Kit::IsSleeping(*m_Actor))
        return;
    Transform* transform = GetComponentTransform(*this);
    if (!transform)
        return;
    const bool fromAnimation = (changeFlags & 0x10) != 0;
    Kit::Pose pose = MakePose(transform->GetPosition(), transform->GetRotation());
    if (!IsFinitePose(pose))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    const bool position = changeFlags & Transform::kPositionChanged;
    const bool rotation = changeFlags & Transform::kRotationChanged;
    const bool scale = changeFlags & Transform::kScaleChanged;
    if (!position && !rotation && !scale)
        return;
    // Only the half that changed reaches the actor: the other may hold what the body was given
    // directly since the transform last changed.
    if ((position && rotation) || scale)
    {
        if (m_IsKinematic)
        {
            if (!fromAnimation)
                Kit::SetGlobalPose(*m_Actor, pose);
            Kit::MoveGlobalPose(*m_Actor, pose);
            m_MovedAsKinematic = true;
            return;
        }
        Kit::SetGlobalPose(*m_Actor, pose);
    }
    else if (rotation)
    {
        if (m_IsKinematic)
        {
            if (!fromAnimation)
                Kit::SetGlobalOrientation(*m_Actor, pose.rotation);
            Kit::MoveGlobalOrientation(*m_Actor, pose.rotation);
            m_MovedAsKinematic = true;
            return;
        }
        Kit::SetGlobalOrientation(*m_Actor, pose.rotation);
    }
    else
    {
        if (m_IsKinematic)
        {
            if (!fromAnimation)
                Kit::SetGlobalPosition(*m_Actor, pose.position);
            Kit::MoveGlobalPosition(*m_Actor, pose.position);
            m_MovedAsKinematic = true;
            return;
        }
        Kit::SetGlobalPosition(*m_Actor, pose.position);
    }
    MarkTeleported();
}

void Rigidbody::OnTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(uint32_t(data.GetInt()));
}

void Rigidbody::OnAnimatorMove(Object* receiver, int32_t, MessageData& data)
{
    if (RootMotionRecord* motion = data.GetPointer<RootMotionRecord>())
        static_cast<Rigidbody*>(receiver)->OnAnimatorMoveBuiltin(*motion);
}

void Rigidbody::OnAnimatorMoveBuiltin(RootMotionRecord& motion)
{
    if (!m_Actor || motion.handled)
        return;
    if (!IsFiniteVector(motion.deltaPosition) || !IsFiniteRotation(motion.rotation))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    if (m_IsKinematic)
    {
        SetPosition(FromKit(Kit::GetGlobalPose(*m_Actor).position) + motion.deltaPosition);
        SetRotation(motion.rotation);
        motion.handled = 1;
        return;
    }
    TimeManager* time = GetTimeManager();
    const float delta = time ? time->GetDeltaTime() : 0;
    const float inverseDelta = time ? time->GetInverseDeltaTime() : 0;
    // A frame of no time (time scale 0 while the animator runs on unscaled time) has no
    // velocity that covers the delta: the body keeps its own.
    if (delta > 0 && inverseDelta > 0 && std::isfinite(inverseDelta))
    {
        const Quaternionf q = FromKit(Kit::GetGlobalPose(*m_Actor).rotation);
        const Quaternionf inverse = Conjugate(q);
        const float w = motion.gravityWeight;
        const Vector3f d = RotateVectorByQuat(inverse, motion.deltaPosition * inverseDelta);
        const Vector3f l = RotateVectorByQuat(inverse, GetVelocity());
        const Vector3f local(d.x, l.y * w + d.y * (1 - w), d.z);
        if (m_UseGravity)
            if (PhysicsManager* manager = GetPhysicsManagerPtr())
                Kit::AddForce(*m_Actor, ToKit(manager->GetGravity() * -(1 - w)), Kit::kForce, true);
        const Vector3f velocity = RotateVectorByQuat(q, local);
        if (IsFiniteVector(velocity))
            Kit::SetLinearVelocity(*m_Actor, ToKit(velocity));
    }
    SetRotationMatrix(motion.rotation);
    motion.handled = 1;
}

namespace
{
void RegisterRigidbodyClass()
{
    RegisterObjectClass<Rigidbody>();
    RegisterObjectTransfers<Rigidbody>();
}
} // namespace

void RegisterClass_Rigidbody()
{
    RegisterClassCallbacks(ClassID_Rigidbody, &RegisterRigidbodyClass, nullptr, nullptr, nullptr);
}
