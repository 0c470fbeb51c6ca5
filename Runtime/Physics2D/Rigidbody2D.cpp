#include "Runtime/Physics2D/Rigidbody2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

// NaN becomes the lower bound.
float Clamp(float value, float low, float high)
{
    return value >= low ? std::min(value, high) : low;
}

Collider2D* ColliderOf(b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

void CollectColliders(b2Body* body, dynamic_array<Collider2D*>& colliders)
{
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        if (Collider2D* collider = ColliderOf(fixture))
            if (std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
                colliders.push_back(collider);
}
} // namespace

float ZAngleOfRotation(const Quaternionf& rotation)
{
    return QuaternionToEuler(rotation).z;
}

Quaternionf RotationAboutZ(float radians)
{
    return Quaternionf(0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f));
}

Rigidbody2D::Rigidbody2D(MemoryLabel label)
    : Vantu::Component(label), m_InterpolationNode(this), m_DepthNode(this)
{
}

Rigidbody2D::~Rigidbody2D()
{
    if (m_Body)
    {
        // The records go first: the game object may already be gone, and the contacts that
        // end with the fixtures must not ask about it.
        if (CollisionListener2D* listener = GetCollisionListener2D())
            listener->RemoveRigidbodyContacts(this);
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        CollectColliders(m_Body, colliders);
        for (Collider2D* collider : colliders)
            collider->DestroyFixtures(false);
        ForEachJoint2D(m_Body, [](Joint2D& joint) { joint.DestroyJoint(false); });
        if (b2World* world = GetPhysics2DWorld())
            world->DestroyBody(m_Body);
        m_Body = nullptr;
    }
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveRigidbody(*this);
    m_DepthNode.RemoveFromList();
    m_InterpolationNode.RemoveFromList();
}

void Rigidbody2D::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = kInterpolate2DNone;
    m_SleepingMode = kStartAwake;
    m_CollisionDetection = 0;
}

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = Clamp(m_Mass, 0.0001f, 1000000.0f);
    m_LinearDrag = Clamp(m_LinearDrag, 0.0f, 1000000.0f);
    m_AngularDrag = Clamp(m_AngularDrag, 0.0f, 1000000.0f);
    // A NaN passes the clamp unchanged and would reach the body, making every later position
    // NaN; a stored NaN becomes the default 1. Infinities clamp to the bounds.
    m_GravityScale = std::isnan(m_GravityScale) ? 1.0f : std::clamp(m_GravityScale, -1000000.0f, 1000000.0f);
    if (m_Interpolate > kExtrapolate2D)
        m_Interpolate = kInterpolate2DNone;
    if (m_SleepingMode > kStartAsleep)
        m_SleepingMode = kStartAwake;
    if (m_CollisionDetection > 1)
        m_CollisionDetection = 0;
}

void Rigidbody2D::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    GameObject* gameObject = GetGameObject();
    const bool active = gameObject && gameObject->IsActiveInHierarchy();
    if (active && !m_Body)
        CreateBody();
    // Activation is read as the engine's activation mode (kAwakeActivatedWithGameObject, 8), not
    // as bit 0x4: the engine's 4 is AddComponent or a copy of serialized state, and those may
    // bring in values the body does not have yet, so they apply the stored settings. A load
    // (bit 0x1: 1 on the main thread, 3 for a level load) made the body from the loaded values
    // just now and applies nothing, so a body stored as start-asleep stays asleep.
    const bool activation = (awakeMode & kAwakeActivatedWithGameObject) != 0;
    if (!activation && !(awakeMode & 0x1))
    {
        SetMass(m_Mass);
        m_LinearDrag = Clamp(m_LinearDrag, 0.0f, 1000000.0f);
        m_AngularDrag = Clamp(m_AngularDrag, 0.0f, 1000000.0f);
        if (m_Body)
        {
            m_Body->SetLinearDamping(m_LinearDrag);
            if (!m_PendingAngularVelocity)
                m_Body->SetAngularDamping(m_AngularDrag);
        }
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        if (m_Body)
        {
            m_Body->SetFixedRotation(m_FixedAngle);
            m_Body->SetBullet(m_CollisionDetection == 1);
            UpdateMassData();
        }
        m_HasPreviousPose = 0;
        SetSleepingMode(m_SleepingMode);
    }
    if (activation)
    {
        // Colliders move from the ground body or a parent's body onto this one.
        RecreateColliders();
    }
}

void Rigidbody2D::Deactivate(int32_t deactivationMode)
{
    Super::Deactivate(deactivationMode);
    DestroyBody();
}

b2Body* Rigidbody2D::CreateBody()
{
    if (m_Body)
        return m_Body;
    b2World* world = GetPhysics2DWorld();
    if (!world)
        return nullptr;
    b2BodyDef definition;
    definition.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    GameObject* gameObject = GetGameObject();
    if (gameObject && gameObject->IsActiveInHierarchy() && gameObject->GetTransform())
    {
        Vector3f position;
        Quaternionf rotation;
        gameObject->GetTransform()->GetPositionAndRotation(position, rotation);
        definition.position.Set(position.x, position.y);
        definition.angle = ZAngleOfRotation(rotation);
    }
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    definition.allowSleep = m_SleepingMode != kNeverSleep;
    definition.awake = m_SleepingMode != kStartAsleep;
    definition.fixedRotation = m_FixedAngle;
    definition.bullet = m_CollisionDetection == 1;
    definition.enabled = true;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.gravityScale = m_GravityScale;
    m_Body = world->CreateBody(&definition);
    UpdateMassData();
    m_HasPreviousPose = 0;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddRigidbody(*this);
    return m_Body;
}

void Rigidbody2D::DestroyBody()
{
    if (!m_Body)
        return;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    CollectColliders(m_Body, colliders);
    GameObject* gameObject = GetGameObject();
    const bool active = gameObject && gameObject->IsActiveInHierarchy();
    for (size_t i = colliders.size(); i-- > 0;)
    {
        if (active)
            colliders[i]->Recreate(false, this);
        else
            colliders[i]->DestroyFixtures(false);
    }
    // A collider that could not move elsewhere (it is on this game object) leaves nothing behind.
    colliders.clear();
    CollectColliders(m_Body, colliders);
    for (Collider2D* collider : colliders)
        collider->DestroyFixtures(false);
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->RemoveRigidbodyContacts(this);
    ForEachJoint2D(m_Body, [](Joint2D& joint) { joint.DestroyJoint(false); });
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyBody(m_Body);
    m_Body = nullptr;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveRigidbody(*this);
}

void Rigidbody2D::UpdateMassData()
{
    if (!m_Body)
        return;
    if (m_Body->GetType() != b2_dynamicBody)
    {
        // A kinematic body has no mass: the springs on it now take the other body's mass.
        UpdateJointStiffness2D(m_Body);
        return;
    }
    float mass = 0.0f, inertia = 0.0f;
    b2Vec2 moment(0.0f, 0.0f);
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture; fixture = fixture->GetNext())
    {
        if (fixture->IsSensor())
            continue;
        b2MassData data;
        fixture->GetShape()->ComputeMass(&data, 1.0f);
        mass += data.mass;
        moment += data.mass * data.center;
        inertia += data.I;
    }
    b2Vec2 centroid(0.0f, 0.0f);
    if (mass > 0.0f)
        centroid = b2Vec2(moment.x / mass, moment.y / mass);
    else
        mass = 1.0f;
    b2MassData result;
    result.mass = m_Mass;
    result.center = centroid;
    float centroidInertia = 1.0f;
    if (m_FixedAngle)
        centroidInertia = 0.0f;
    else if (inertia > 0.0f)
        centroidInertia = (inertia - mass * b2Dot(centroid, centroid)) * (m_Mass / mass);
    // The world takes the inertia about the body origin and subtracts this same offset again;
    // it needs a positive result whose inverse is finite.
    const float offset = m_Mass * b2Dot(centroid, centroid);
    const auto holds = [offset](float I) { return I - offset > 0.0f && std::isfinite(1.0f / (I - offset)); };
    result.I = m_FixedAngle ? 0.0f : centroidInertia + offset;
    if (!m_FixedAngle && !holds(result.I))
    {
        // A shape too small for its distance from the origin loses its own inertia to that
        // subtraction (or rounding left it at or below 0), which fails the world's check. Such a
        // body keeps the smallest inertia the subtraction leaves (one step above the offset);
        // every other body keeps the inertia computed above.
        result.I = std::nextafter(offset, INFINITY);
        if (!holds(result.I))
            result.I = offset + 1e-6f * std::max(offset, 1.0f);
    }
    if (!m_FixedAngle && !holds(result.I))
    {
        // Out of reach of rounding (a centroid that is not finite): the body origin and unit inertia.
        result.center.SetZero();
        result.I = 1.0f;
    }
    m_Body->SetMassData(&result);
    UpdateJointStiffness2D(m_Body);
}

void Rigidbody2D::RecreateColliders()
{
    GameObject* gameObject = GetGameObject();
    Transform* root = gameObject ? gameObject->GetTransform() : nullptr;
    if (!root || !gameObject->IsActiveInHierarchy())
        return;
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        GameObject* owner = transform->GetGameObject();
        if (!owner || !owner->IsActiveInHierarchy())
            continue;
        for (int i = 0; i < owner->GetComponentCount(); ++i)
        {
            Vantu::Component* component = owner->GetComponentAtIndex(i);
            if (component && component->IsDerivedFrom(ClassID_Collider2D))
            {
                Collider2D* collider = static_cast<Collider2D*>(component);
                if (collider->GetEnabled())
                    collider->Recreate(false, nullptr);
            }
        }
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (Transform* child = transform->GetChild(i))
                pending.push_back(child);
    }
}

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = Clamp(mass, 0.0001f, 1000000.0f);
    UpdateMassData();
}

void Rigidbody2D::SetLinearDrag(float drag)
{
    m_LinearDrag = Clamp(drag, 0.0f, 1000000.0f);
    if (m_Body)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = Clamp(drag, 0.0f, 1000000.0f);
    if (m_Body && !m_PendingAngularVelocity)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    // A NaN passes the clamp unchanged and would make the body's positions NaN after a step;
    // it is refused and the old scale kept. Infinities clamp to the bounds.
    m_GravityScale = std::isnan(scale) ? m_GravityScale : std::clamp(scale, -1000000.0f, 1000000.0f);
    if (!m_Body)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    if (m_GravityScale != 0.0f)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (!m_Body)
        return;
    m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    m_Body->SetAwake(true);
    if (kinematic)
    {
        if (m_PendingAngularVelocity)
            m_SavedAngularVelocity = 0.0f;
        else
        {
            m_Body->SetLinearVelocity(b2Vec2(0, 0));
            m_Body->SetAngularVelocity(0);
        }
    }
    UpdateMassData();
}

void Rigidbody2D::SetFixedAngle(bool fixedAngle)
{
    m_FixedAngle = fixedAngle;
    if (m_Body)
    {
        m_Body->SetFixedRotation(fixedAngle);
        UpdateMassData();
    }
}

void Rigidbody2D::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode > kExtrapolate2D ? kInterpolate2DNone : mode;
    if (m_Body)
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->AddRigidbody(*this);
}

void Rigidbody2D::SetSleepingMode(uint8_t mode)
{
    m_SleepingMode = mode > kStartAsleep ? kStartAwake : mode;
    if (!m_Body)
        return;
    m_Body->SetSleepingAllowed(m_SleepingMode != kNeverSleep);
    if (m_SleepingMode == kNeverSleep)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetCollisionDetection(uint8_t mode)
{
    m_CollisionDetection = mode > 1 ? 0 : mode;
    if (m_Body)
        m_Body->SetBullet(m_CollisionDetection == 1);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (!m_Body)
        return Vector2f();
    return Vector2f(m_Body->GetLinearVelocity().x, m_Body->GetLinearVelocity().y);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (!m_Body || !std::isfinite(velocity.x) || !std::isfinite(velocity.y))
        return;
    m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::GetAngularVelocity() const
{
    return m_Body ? m_Body->GetAngularVelocity() / kDegreesToRadians : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body && std::isfinite(degreesPerSecond))
        m_Body->SetAngularVelocity(degreesPerSecond * kDegreesToRadians);
}

void Rigidbody2D::AddForce(const Vector2f& force)
{
    if (!m_Body || m_Body->GetType() != b2_dynamicBody || !m_Body->IsAwake())
        return;
    m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), false);
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body && !m_Body->IsAwake();
}

void Rigidbody2D::Sleep()
{
    if (m_Body)
        m_Body->SetAwake(false);
}

void Rigidbody2D::WakeUp()
{
    if (m_Body)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetAngleTarget(float radians)
{
    TimeManager* time = GetTimeManager();
    // d / dt with a fixed delta time of 0 (or below) is an infinite or NaN angular velocity
    // that the next step would turn into a NaN angle; there is no step to reach the target in.
    if (!m_Body || !time || time->GetFixedDeltaTime() <= 0.0f)
        return;
    const float b = m_Body->GetAngle();
    const float d = std::atan2(std::sin(radians - b), std::cos(radians - b));
    if (!m_PendingAngularVelocity)
        m_SavedAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody)
    {
        const float velocity = d / time->GetFixedDeltaTime();
        m_Body->SetAngularVelocity(velocity);
        if (velocity != 0.0f)
            m_Body->SetAwake(true);
    }
    m_Body->SetAngularDamping(0.0f);
    m_PendingAngularVelocity = 1;
}

void Rigidbody2D::RestoreAngularVelocity()
{
    if (!m_PendingAngularVelocity || !m_Body)
        return;
    m_PendingAngularVelocity = 0;
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetAngularVelocity(m_SavedAngularVelocity);
        if (m_SavedAngularVelocity != 0.0f)
            m_Body->SetAwake(true);
    }
    m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::TransformChanged(uint32_t changeFlags)
{
    if (!m_Body)
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    const bool writingBack = manager && !manager->GetColliderTransformMessagesEnabled();
    if (writingBack && (m_WritingTransform || (m_Body->GetType() == b2_dynamicBody && m_Body->IsAwake())))
        return;
    if ((changeFlags & Transform::kParentingChanged) && manager)
        manager->AddRigidbody(*this);
    Transform* transform = GetGameObject() ? GetGameObject()->GetTransform() : nullptr;
    if (!transform)
        return;
    const bool positionBit = (changeFlags & Transform::kPositionChanged) != 0;
    const bool rotationBit = (changeFlags & Transform::kRotationChanged) != 0;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    bool moved = positionBit;
    if (moved && m_Interpolate == kInterpolate2D && m_HasPreviousPose &&
        std::fabs(position.x - m_LastWrittenPosition.x) <= 0.0001f &&
        std::fabs(position.y - m_LastWrittenPosition.y) <= 0.0001f)
        moved = false;
    if (positionBit || rotationBit)
    {
        const b2Vec2 target = positionBit ? b2Vec2(position.x, position.y) : m_Body->GetPosition();
        const float angle = rotationBit ? ZAngleOfRotation(rotation) : m_Body->GetAngle();
        // Recorded difference: a change that leaves the body where it is neither moves nor
        // wakes it. The transform's own awake (on activation, instantiation and loads) reports
        // its pose as changed; taken as a move it would wake every body set to start asleep
        // the moment its object became active (a wrong result).
        const bool samePose = target == m_Body->GetPosition() && angle == m_Body->GetAngle();
        if ((rotationBit || moved) && !samePose)
        {
            m_Body->SetTransform(target, angle);
            m_Body->SetAwake(true);
        }
    }
    if (!writingBack)
    {
        if (moved)
            m_HasPreviousPose = 0;
        if (rotationBit)
            RestoreAngularVelocity();
    }
    if (positionBit || rotationBit || (changeFlags & Transform::kScaleChanged))
        ForEachJoint2D(m_Body, [](Joint2D& joint) { joint.RecreateJoint(); });
}

// A kinematic body moves by the delta; its angle is left to the body (the record's rotation
// is not applied). A dynamic body gets the velocity that covers the delta in one frame, keeps
// its own vertical speed as far as gravity weighs, and turns towards the record's rotation.
void Rigidbody2D::AnimatorMove(RootMotionRecord& motion)
{
    if (!m_Body || motion.handled)
        return;
    TimeManager* time = GetTimeManager();
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    if (!time || !transform)
        return;
    if (m_Body->GetType() == b2_kinematicBody)
    {
        const b2Vec2 target = m_Body->GetPosition() + b2Vec2(motion.deltaPosition.x, motion.deltaPosition.y);
        m_Body->SetTransform(target, m_Body->GetAngle());
        m_Body->SetAwake(true);
        motion.handled = 1;
        return;
    }
    const float w = motion.gravityWeight;
    if (m_GravityScale > 0.0f)
        if (Physics2DSettings* settings = GetPhysics2DSettings())
        {
            const Vector2f g = settings->GetGravity();
            const float k = -(1.0f - w) * m_GravityScale * m_Mass;
            m_Body->ApplyForceToCenter(b2Vec2(k * g.x, k * g.y), false);
        }
    const Quaternionf rotation = transform->GetRotation();
    const Quaternionf inverse(-rotation.x, -rotation.y, -rotation.z, rotation.w);
    const float inverseDelta = time->GetInverseDeltaTime();
    Vector3f desired = RotateVectorByQuat(inverse, Vector3f(motion.deltaPosition.x * inverseDelta,
                                                            motion.deltaPosition.y * inverseDelta,
                                                            motion.deltaPosition.z * inverseDelta));
    const b2Vec2 v = m_Body->GetLinearVelocity();
    const Vector3f current = RotateVectorByQuat(inverse, Vector3f(v.x, v.y, 0));
    desired.y = (1.0f - w) * desired.y + w * current.y;
    const Vector3f world = RotateVectorByQuat(rotation, desired);
    // A non-finite delta in the record (or a non-finite inverse delta time) gives a NaN or
    // infinite velocity, which the step would spread to the body's position; it is skipped.
    if (m_Body->GetType() != b2_staticBody && std::isfinite(world.x) && std::isfinite(world.y))
    {
        m_Body->SetLinearVelocity(b2Vec2(world.x, world.y));
        if (world.x != 0.0f || world.y != 0.0f)
            m_Body->SetAwake(true);
    }
    SetAngleTarget(ZAngleOfRotation(motion.rotation));
    m_Body->SetAwake(true);
    motion.handled = 1;
}

namespace
{
void OnTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->TransformChanged(uint32_t(data.GetInt()));
}

void OnAnimatorMove(Object* receiver, int32_t, MessageData& data)
{
    if (RootMotionRecord* motion = data.GetPointer<RootMotionRecord>())
        static_cast<Rigidbody2D*>(receiver)->AnimatorMove(*motion);
}

void InitializeRigidbody2DClass()
{
    RegisterMessageCallback(ClassID_Rigidbody2D, kOnTransformChanged, &OnTransformChanged, kIntArgument);
    RegisterMessageCallback(ClassID_Rigidbody2D, kOnAnimatorMoveBuiltin, &OnAnimatorMove,
                            kRootMotionArgument);
}

void RegisterRigidbody2DClass()
{
    RegisterObjectClass<Rigidbody2D>();
    RegisterObjectTransfers<Rigidbody2D>();
}
} // namespace

void RegisterClass_Rigidbody2D()
{
    RegisterClassCallbacks(ClassID_Rigidbody2D, &RegisterRigidbody2DClass, &InitializeRigidbody2DClass,
                           nullptr, nullptr);
}
