/*
 * Turns the kit's trigger, contact and joint-break callbacks into queued records, then sends those
 * records as messages to components and game objects. The callbacks only append;
 * PhysicsManager::ProcessReports later empties the three queues in the order triggers, collisions,
 * joint breaks. Trigger and collision records hold raw component pointers, which is why immediate
 * destruction is refused while they are dispatched. Joint breaks hold an instance ID instead and
 * look the joint up again when needed.
 */
#include "Runtime/Physics/CollisionReports.h"

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

using Vantu::Component;
using Vantu::GameObject;

// The lowest bit is tested first because the higher level wins: mask 3 gives 2, mask 2 gives 1 and
// mask 4 gives 0.
int InteractionLevelFromMessageMask(uint32_t mask)
{
    if (mask & 1u)
        return 2;
    if (mask & 2u)
        return 1;
    return 0;
}

void TriggerMessage::OnTrigger(Kit::Shape& trigger, Kit::Shape& other, int32_t status)
{
    Collider* triggerCollider = static_cast<Collider*>(Kit::GetUserData(trigger));
    Collider* otherCollider = static_cast<Collider*>(Kit::GetUserData(other));
    // An overlap is dropped when either shape has no collider behind it, so dispatch can use both
    // pointers without a null check.
    if (triggerCollider && otherCollider)
        m_Queue.push_back(TriggerReport{status, triggerCollider, otherCollider});
}

namespace
{
// Stands for the whole actor, so with several shapes it may not be the one that touched. The
// colliders that did are in the contact points.
Collider* FirstCollider(const Kit::Actor& actor)
{
    Kit::Shape* shape = Kit::GetShapeCount(actor) ? Kit::GetShape(actor, 0) : nullptr;
    return shape ? static_cast<Collider*>(Kit::GetUserData(*shape)) : nullptr;
}

// A non-dynamic actor counts as standing still: a body moving at (3, 0, 0) against one gives a
// relative velocity of (3, 0, 0) when it is side 0 and (-3, 0, 0) when it is side 1.
Vector3f DynamicVelocity(const Kit::Actor& actor)
{
    return Kit::IsDynamic(actor) ? FromKit(Kit::GetLinearVelocity(actor)) : Vector3f::zero;
}

Collider* ColliderOf(const Kit::Shape* shape)
{
    return shape ? static_cast<Collider*>(Kit::GetUserData(*shape)) : nullptr;
}
} // namespace

void ContactMessage::OnContact(Kit::Actor& actor0, Kit::Actor& actor1, uint32_t events,
                               const Kit::ContactPoint* points, size_t count)
{
    CollisionReport report;
    report.events = int32_t(events);
    report.side = 0;
    // Null for an actor without user data; dispatch then falls back to that side's collider.
    report.rigidbody[0] = static_cast<Rigidbody*>(Kit::GetUserData(actor0));
    report.rigidbody[1] = static_cast<Rigidbody*>(Kit::GetUserData(actor1));
    report.collider[0] = FirstCollider(actor0);
    report.collider[1] = FirstCollider(actor1);
    report.relativeVelocity = DynamicVelocity(actor0) - DynamicVelocity(actor1);
    report.contacts.reserve(count);
    for (size_t i = 0; i < count; ++i)
        report.contacts.push_back(ContactPointReport{ColliderOf(points[i].shape0),
                                                     ColliderOf(points[i].shape1), FromKit(points[i].point),
                                                     FromKit(points[i].normal)});
    m_Queue.push_back(std::move(report));
}

bool BrokenJointMessage::OnJointBreak(float breakImpulse, Kit::Joint& kitJoint)
{
    // The component must drop its kit joint before this returns, since the answer true lets the
    // kit release it.
    Vantu::Joint* joint = static_cast<Vantu::Joint*>(Kit::GetUserData(kitJoint));
    if (joint)
        joint->ForgetKitJoint();
    // The ID is queued rather than the pointer, so a component destroyed before dispatch is simply
    // not found. ID 0 stands for a joint without a component.
    m_Queue.push_back(JointBreakReport{breakImpulse, joint ? joint->GetInstanceID() : 0});
    return true;
}

namespace
{
GameObject* GameObjectOf(const Component* component)
{
    return component ? component->GetGameObject() : nullptr;
}

void SendTriggerMessage(Component* target, const MessageIdentifier& message, Collider* argument)
{
    if (!target)
        return;
    MessageData data = MessageData::Pointer(argument, ClassID_Collider);
    target->SendMessage(message, data);
}

const MessageIdentifier& TriggerMessageFor(int32_t status)
{
    if (status == 1)
        return kOnTriggerEnter;
    if (status == 2)
        return kOnTriggerExit;
    return kOnTriggerStay;
}

// Nothing may append to the queue while this loop walks it, as a growing vector would invalidate
// the iteration.
void DispatchTriggers(std::vector<TriggerReport>& triggers)
{
    for (const TriggerReport& report : triggers)
    {
        const MessageIdentifier& message = TriggerMessageFor(report.status);
        Collider* trigger = report.trigger;
        Collider* other = report.other;
        // Attachment is read now: an earlier handler may have moved either collider.
        Component* triggerBody = trigger->GetAttachedRigidbody();
        Component* otherBody = other->GetAttachedRigidbody();
        if (!triggerBody)
            triggerBody = trigger;
        if (!otherBody)
            otherBody = other;
        SendTriggerMessage(trigger, message, other);
        SendTriggerMessage(otherBody, message, trigger);
        // The other side's message went to its body. A collider on a different game object from
        // that body hears of the overlap only if it is a trigger itself.
        if (GameObjectOf(otherBody) != GameObjectOf(other) && other->GetIsTrigger())
            SendTriggerMessage(other, message, trigger);
        // The trigger was told first, so its body gets a message only when it sits on another game
        // object. Without a body the fallback above makes both the same, and nothing is sent
        // twice.
        if (GameObjectOf(triggerBody) != GameObjectOf(trigger))
            SendTriggerMessage(triggerBody, message, other);
    }
    triggers.clear();
}

void DispatchCollisions(std::vector<CollisionReport>& collisions)
{
    // The events are a bit mask, and one report can match several rows, sent in table order:
    // events 10 (2 + 8) sends enter to both sides, then stay to both sides.
    static const struct
    {
        int32_t bit;
        const MessageIdentifier* message;
    } kEvents[] = {{Kit::kStartTouch, &kOnCollisionEnter},
                   {Kit::kEndTouch, &kOnCollisionExit},
                   {Kit::kTouch, &kOnCollisionStay}};
    for (CollisionReport& report : collisions)
        for (const auto& event : kEvents)
        {
            if (!(report.events & event.bit))
                continue;
            for (uint8_t side = 0; side < 2; ++side)
            {
                Component* target = report.rigidbody[side];
                if (!target)
                    target = report.collider[side];
                if (!target)
                    continue;
                // Both sides receive a pointer to the same report, so the side must be set before
                // each send. The report lives only until the queue is cleared.
                report.side = side;
                MessageData data = MessageData::Pointer(&report, kCollisionArgument);
                target->SendMessage(*event.message, data);
            }
        }
    collisions.clear();
}

void DispatchJointBreaks(std::vector<JointBreakReport>& breaks)
{
    for (const JointBreakReport& report : breaks)
    {
        Object* joint = ResolveInstanceID(report.jointInstanceID);
        Component* component =
            joint && joint->IsDerivedFrom(ClassID_Component) ? static_cast<Component*>(joint) : nullptr;
        GameObject* gameObject = GameObjectOf(component);
        if (gameObject && gameObject->IsActiveInHierarchy())
        {
            MessageData data = MessageData::Float(report.breakImpulse);
            gameObject->SendMessageToComponents(kOnJointBreak, data);
        }
        // A handler may have destroyed the joint already.
        joint = Object::IDToPointer(report.jointInstanceID);
        if (joint && joint->IsDerivedFrom(ClassID_Component) &&
            static_cast<Component*>(joint)->GetGameObject())
        {
            // The refusal is lifted just for this one destruction. The trigger and collision
            // queues are already cleared by now, and the remaining breaks hold only IDs, so no
            // queued pointer can be left dangling.
            SetDisallowDestroyImmediate(false);
            DestroyObjectChecked(joint, false);
            SetDisallowDestroyImmediate(true);
        }
    }
    breaks.clear();
}
} // namespace

void PhysicsManager::ProcessReports()
{
    // Immediate destruction is refused for the whole dispatch, so every pointer the queues
    // hold stays valid until it ends.
    const bool wasDisallowed = IsDestroyImmediateDisallowed();
    SetDisallowDestroyImmediate(true);
    DispatchTriggers(m_Reports.triggers);
    DispatchCollisions(m_Reports.collisions);
    DispatchJointBreaks(m_Reports.jointBreaks);
    // The earlier state is put back rather than plain false, so a caller that had already refused
    // immediate destruction keeps it refused.
    SetDisallowDestroyImmediate(wasDisallowed);
}
