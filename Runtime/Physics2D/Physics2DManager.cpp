/*
 * Steps one shared Box2D world and copies its results into transforms. A fixed step records the
 * previous poses of interpolating bodies, refreshes joint stiffness, steps the world, writes awake
 * bodies back and then dispatches the contacts. Once the fixed steps are done, InterpolatePoses
 * overwrites the transforms of interpolating bodies with a pose for the current frame time. World,
 * manager, listener and filter hang off g_Module, which is filled and reset as a unit. The depth
 * lists keep bodies in hierarchy order, and the interpolation list is rebuilt from them after
 * bodies are added or removed.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"

namespace
{
// Owns its objects through raw pointers, except groundBody, which belongs to the world and goes
// with it. The manager pointer doubles as the sign that the module exists: creation and
// destruction both test it.
struct Physics2DModule
{
    Physics2DManager* manager = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    CollisionListener2D* listener = nullptr;
    ContactFilter2D* filter = nullptr;
};
Physics2DModule g_Module;

void FixedStepHook()
{
    if (g_Module.manager)
        g_Module.manager->FixedUpdate();
}

void AfterFixedStepsHook()
{
    if (g_Module.manager)
        g_Module.manager->InterpolatePoses();
}

// The body's position with the transform's world z, and its angle as a rotation about z that
// keeps the transform's other angles.
void ReadBodyPose(Rigidbody2D& rigidbody, Transform& transform, Vector3f& position, Quaternionf& rotation)
{
    const b2Body* body = rigidbody.GetBody();
    Vector3f world;
    Quaternionf worldRotation;
    transform.GetPositionAndRotation(world, worldRotation);
    position = Vector3f(body->GetPosition().x, body->GetPosition().y, world.z);
    // A rotation about z alone (the 2D case) has Euler angles (0, 0, z): replacing z is a
    // rotation about z by the body angle, without the round trip through the angles.
    if (worldRotation.x == 0.0f && worldRotation.y == 0.0f)
    {
        rotation = RotationAboutZ(body->GetAngle());
        return;
    }
    // For a transform tilted about x or y, the z angle alone is exchanged, in radians as GetAngle
    // returns it, so the tilt survives the write-back.
    Vector3f euler = QuaternionToEuler(worldRotation);
    euler.z = body->GetAngle();
    rotation = EulerToQuaternion(euler);
}

// m_WritingTransform is 1 just for the duration of SetPositionAndRotation, so whatever that call
// triggers can recognise the manager's own write. The position is remembered afterwards as the
// last one that came from here.
void WritePose(Rigidbody2D& rigidbody, Transform& transform, const Vector3f& position,
               const Quaternionf& rotation)
{
    rigidbody.m_WritingTransform = 1;
    transform.SetPositionAndRotation(position, rotation);
    rigidbody.m_WritingTransform = 0;
    rigidbody.m_LastWrittenPosition = position;
}

Transform* TransformOf(Rigidbody2D& rigidbody)
{
    GameObject* gameObject = rigidbody.GetGameObject();
    return gameObject ? gameObject->GetTransform() : nullptr;
}
} // namespace

Physics2DManager::Physics2DManager()
{
    // Gathered once, at construction: a collider class registered later would be missed when the
    // transform messages are switched.
    Object::CollectDerivedClasses(ClassID_Collider2D, m_ColliderClasses, true);
}

Physics2DManager::~Physics2DManager()
{
    // The list nodes are members of the rigidbodies, so clearing unlinks them and frees no
    // component.
    for (List<Rigidbody2D>& list : m_DepthLists)
        list.clear();
    m_InterpolationList.clear();
}

// Switches the transform callback for each collected collider class. Without a message handler the
// flag alone changes.
void Physics2DManager::SetColliderTransformMessagesEnabled(bool enabled)
{
    if (MessageHandler* handler = GetMessageHandlerPtr())
        for (int32_t classID : m_ColliderClasses)
            handler->SetMessageCallbackEnabled(classID, kOnTransformChanged.messageID, enabled);
    m_ColliderTransformMessagesEnabled = enabled;
}

namespace
{
void SetRigidbodyTransformMessagesEnabled(bool enabled)
{
    if (MessageHandler* handler = GetMessageHandlerPtr())
        handler->SetMessageCallbackEnabled(ClassID_Rigidbody2D, kOnTransformChanged.messageID, enabled);
}
} // namespace

void Physics2DManager::AddRigidbody(Rigidbody2D& rigidbody)
{
    int depth = 0;
    if (Transform* transform = TransformOf(rigidbody))
        depth = transform->GetDepth();
    // The index is the hierarchy depth held within 0 to 63: depth 2 goes to list 2, depth 70 to
    // list 63, and a body without a transform to list 0.
    m_DepthLists[std::clamp(depth, 0, kDepthListCount - 1)].push_back(rigidbody.m_DepthNode);
    // Makes the next fixed step rebuild the interpolation list. Until then a new body is absent
    // from it and is not interpolated.
    m_ListsDirty = true;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& rigidbody)
{
    rigidbody.m_DepthNode.RemoveFromList();
    rigidbody.m_InterpolationNode.RemoveFromList();
    m_ListsDirty = true;
}

void Physics2DManager::FixedUpdate()
{
    b2World* world = g_Module.world;
    TimeManager* time = GetTimeManager();
    Physics2DSettings* settings = GetPhysics2DSettings();
    if (!world || !time)
        return;

    // Must run before the step, while the bodies still hold the pose that InterpolatePoses will
    // blend from. A body that stopped interpolating loses its flag, so an outdated pose is not
    // picked up later.
    for (ListNode<Rigidbody2D>* node = m_InterpolationList.First(); node != m_InterpolationList.End();
         node = node->GetNext())
    {
        Rigidbody2D& rigidbody = *node->GetOwner();
        Transform* transform = TransformOf(rigidbody);
        if (!rigidbody.GetBody() || !rigidbody.GetBody()->IsEnabled() || !transform)
            continue;
        if (rigidbody.GetInterpolation() != kInterpolate2DNone)
        {
            ReadBodyPose(rigidbody, *transform, rigidbody.m_PreviousPosition, rigidbody.m_PreviousRotation);
            // Replaces the rotation just read with one about z alone, the same form
            // InterpolatePoses gives the current rotation, so the two can be blended.
            rigidbody.m_PreviousRotation = RotationAboutZ(rigidbody.GetBody()->GetAngle());
            rigidbody.m_HasPreviousPose = 1;
        }
        else
        {
            rigidbody.m_HasPreviousPose = 0;
        }
    }

    // The library's springs take a stiffness rather than a frequency; a frequency-based spring
    // applies its frequency to the mass it moves at the step's pose, so the stiffness of every
    // spring and suspension is made again from that mass here.
    UpdateJointStiffness2D(*world);
    // Without settings the step falls back to 8 velocity and 3 position iterations.
    world->Step(time->GetFixedDeltaTime(), settings ? settings->GetVelocityIterations() : 8,
                settings ? settings->GetPositionIterations() : 3);
    // The platform's library (Box2D 2.4.1) cannot hold the contact filter's first rule: it
    // refuses every pair without a dynamic body before the filter is asked, so a trigger between
    // kinematic and static colliders would never touch. Such pairs are found here, by overlap,
    // and recorded as the library records its contacts.
    if (g_Module.listener)
        g_Module.listener->UpdateNonDynamicTriggerPairs(*world);

    // The write-back moves transforms to where the bodies already are, so colliders must not hear
    // of it; the messages come back on before contacts are dispatched.
    SetColliderTransformMessagesEnabled(false);
    // Emptied here because WriteBackPoses refills it during the same dirty pass; the flag may be
    // dropped only after that.
    if (m_ListsDirty)
        m_InterpolationList.clear();
    WriteBackPoses();
    m_ListsDirty = false;
    SetColliderTransformMessagesEnabled(true);

    // The earlier setting is saved and put back, so a caller that had already forbidden immediate
    // destruction still finds it forbidden after the dispatch.
    const bool disallowed = IsDestroyImmediateDisallowed();
    SetDisallowDestroyImmediate(true);
    if (g_Module.listener)
        g_Module.listener->DispatchContacts();
    SetDisallowDestroyImmediate(disallowed);
}

// Walks the depth lists upwards from 0. Moving a parent drags its children's world poses along, so
// a child has to be written after its parent to end at its own body's pose.
void Physics2DManager::WriteBackPoses()
{
    for (List<Rigidbody2D>& list : m_DepthLists)
    {
        for (ListNode<Rigidbody2D>* node = list.First(); node != list.End(); node = node->GetNext())
        {
            Rigidbody2D& rigidbody = *node->GetOwner();
            b2Body* body = rigidbody.GetBody();
            Transform* transform = TransformOf(rigidbody);
            if (!body || !body->IsEnabled() || !transform)
                continue;
            rigidbody.RestoreAngularVelocity();
            // Comes before the awake test: a sleeping body must still enter the rebuilt list, or
            // it would be missing from it once it wakes. Appending in depth order also gives
            // InterpolatePoses parents before children.
            if (m_ListsDirty && rigidbody.GetInterpolation() != kInterpolate2DNone)
                m_InterpolationList.push_back(rigidbody.m_InterpolationNode);
            if (!body->IsAwake())
                continue;
            const b2Vec2 p = body->GetPosition();
            // A NaN or infinite pose must not reach the transform. The body is put at the origin
            // at rest, its joints are made again for the new pose, and the origin is what gets
            // written below.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(body->GetAngle()))
            {
                body->SetTransform(b2Vec2(0, 0), 0);
                body->SetLinearVelocity(b2Vec2(0, 0));
                body->SetAngularVelocity(0);
                ForEachJoint2D(body, [](Joint2D& joint) { joint.RecreateJoint(); });
            }
            Vector3f position;
            Quaternionf rotation;
            ReadBodyPose(rigidbody, *transform, position, rotation);
            WritePose(rigidbody, *transform, position, rotation);
        }
    }
}

void Physics2DManager::InterpolatePoses()
{
    TimeManager* time = GetTimeManager();
    if (m_InterpolationList.empty() || !time)
        return;
    // Render poses never reach the simulation: neither the colliders' shapes nor the bodies
    // (a kinematic or sleeping child body would otherwise follow its interpolated transform).
    SetColliderTransformMessagesEnabled(false);
    SetRigidbodyTransformMessagesEnabled(false);
    // Time since the last fixed step. With a fixed delta of 0.02 and 0.005 elapsed, alpha is 0.25;
    // t holds it within 0 and 1, so blending never runs past either pose.
    const float elapsed = float(time->GetCurTime()) - float(time->GetFixedRecord().currentTime);
    const float alpha = elapsed / time->GetFixedDeltaTime();
    const float t = alpha < 0 ? 0.0f : std::min(1.0f, alpha);
    for (ListNode<Rigidbody2D>* node = m_InterpolationList.First(); node != m_InterpolationList.End();
         node = node->GetNext())
    {
        Rigidbody2D& rigidbody = *node->GetOwner();
        b2Body* body = rigidbody.GetBody();
        Transform* transform = TransformOf(rigidbody);
        // m_HasPreviousPose is still 0 for a body that has not yet been through the recording loop
        // at the start of a fixed step, so there is nothing to blend from.
        if (!body || !body->IsEnabled() || !transform || !rigidbody.m_HasPreviousPose ||
            rigidbody.GetInterpolation() == kInterpolate2DNone || !body->IsAwake())
            continue;
        Vector3f current;
        Quaternionf ignored;
        ReadBodyPose(rigidbody, *transform, current, ignored);
        const Quaternionf currentRotation = RotationAboutZ(body->GetAngle());
        Vector3f position;
        Quaternionf rotation;
        if (rigidbody.GetInterpolation() == kInterpolate2D)
        {
            const Vector3f& previous = rigidbody.m_PreviousPosition;
            // At t = 0.25 a body that went from x = 1 to x = 2 is shown at 1.25: the picture
            // trails the simulation by up to one step but never guesses ahead.
            position = Vector3f(previous.x * (1 - t) + current.x * t, previous.y * (1 - t) + current.y * t,
                                previous.z * (1 - t) + current.z * t);
            rotation = QuaternionSlerp(rigidbody.m_PreviousRotation, currentRotation, t);
        }
        else
        {
            const b2Vec2 v = body->GetLinearVelocity();
            // Extrapolation continues from the current pose by velocity, using the unclamped
            // elapsed time: 4 units per second over 0.005 seconds adds 0.02. The rotation is not
            // carried forward.
            position = Vector3f(current.x + v.x * elapsed, current.y + v.y * elapsed, current.z);
            rotation = currentRotation;
        }
        WritePose(rigidbody, *transform, position, rotation);
    }
    SetRigidbodyTransformMessagesEnabled(true);
    SetColliderTransformMessagesEnabled(true);
}

Physics2DManager* GetPhysics2DManager()
{
    return g_Module.manager;
}

b2World* GetPhysics2DWorld()
{
    return g_Module.world;
}

b2Body* GetPhysics2DGroundBody()
{
    return g_Module.groundBody;
}

CollisionListener2D* GetCollisionListener2D()
{
    return g_Module.listener;
}

void CreatePhysics2DModule()
{
    if (g_Module.manager)
        return;
    g_Module.manager = new Physics2DManager();
    SetPhysics2DModule(g_Module.manager);
    g_Module.world = new b2World(b2Vec2(0.0f, -9.81f));
    g_Module.listener = new CollisionListener2D();
    g_Module.filter = new ContactFilter2D();
    g_Module.world->SetContactListener(g_Module.listener);
    g_Module.world->SetContactFilter(g_Module.filter);
    // The ground body gets no user data, which is why the loops in DestroyPhysics2DModule test the
    // pointer before treating it as a component.
    b2BodyDef ground;
    ground.type = b2_staticBody;
    g_Module.groundBody = g_Module.world->CreateBody(&ground);
    // Hooked up last, when the manager and the world they lead to are complete.
    GetPlayerLoopHooks().Physics2DFixedStep = &FixedStepHook;
    GetPlayerLoopHooks().Physics2DAfterFixedSteps = &AfterFixedStepsHook;
}

// Order matters: the hooks go first so that no step can start, then the components drop their
// pointers while the world's lists can still be walked, and the world is deleted after that.
void DestroyPhysics2DModule()
{
    if (!g_Module.manager)
        return;
    GetPlayerLoopHooks().Physics2DFixedStep = nullptr;
    GetPlayerLoopHooks().Physics2DAfterFixedSteps = nullptr;
    // Components keep no pointer into the world that goes away.
    for (b2Joint* joint = g_Module.world->GetJointList(); joint; joint = joint->GetNext())
        if (Joint2D* component = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer))
            component->ForgetJoint();
    for (b2Body* body = g_Module.world->GetBodyList(); body; body = body->GetNext())
    {
        // A collider made of several fixtures is told once per fixture, so ForgetFixtures has to
        // bear repeated calls. It must also leave the fixture alive, because the loop reads
        // GetNext from it afterwards.
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            if (Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
                collider->ForgetFixtures();
        if (Rigidbody2D* rigidbody = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
        {
            rigidbody->ForgetBody();
            g_Module.manager->RemoveRigidbody(*rigidbody);
        }
    }
    g_Module.listener->Clear();
    // The world merely borrows the listener and the filter, so it is deleted before them.
    delete g_Module.world;
    delete g_Module.listener;
    delete g_Module.filter;
    SetPhysics2DModule(nullptr);
    delete g_Module.manager;
    // Back to all null: the getters return null again and CreatePhysics2DModule can build a new
    // module.
    g_Module = Physics2DModule();
}
