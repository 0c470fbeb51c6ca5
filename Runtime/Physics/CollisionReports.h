#pragma once
// What the kit reports while a step's results are fetched, queued as engine records and
// dispatched afterwards as "OnTrigger*", "OnCollision*" and "OnJointBreak" messages. The queues
// belong to the physics manager; the three callback objects that fill them are installed on
// the active scene while the manager exists.
#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitJoints.h"
#include "Runtime/Core/Math/Vector3.h"

class Collider;
class Rigidbody;

struct TriggerReport
{
    int32_t status; // 1 enter, 2 exit, otherwise stay
    Collider* trigger;
    Collider* other;
};

struct ContactPointReport
{
    Collider* collider0; // null for a shape that went away
    Collider* collider1;
    Vector3f point;
    Vector3f normal;
};

struct CollisionReport
{
    int32_t events; // 2 start of touch, 4 end of touch, 8 touching
    uint8_t side;   // which side is receiving the message being dispatched
    Rigidbody* rigidbody[2];
    Collider* collider[2];
    Vector3f relativeVelocity; // velocity of side 0 minus side 1
    std::vector<ContactPointReport> contacts;
};

struct JointBreakReport
{
    float breakImpulse;
    int32_t jointInstanceID;
};

struct CollisionReportQueues
{
    std::vector<TriggerReport> triggers;
    std::vector<CollisionReport> collisions;
    std::vector<JointBreakReport> jointBreaks;
};

// The kit's trigger callback: appends a TriggerReport for each overlap of two colliders.
class TriggerMessage : public Platform::PhysicsKit::TriggerReportCallback
{
  public:
    explicit TriggerMessage(std::vector<TriggerReport>& queue) : m_Queue(queue) {}
    void OnTrigger(Platform::PhysicsKit::Shape& trigger, Platform::PhysicsKit::Shape& other,
                   int32_t status) override;

  private:
    std::vector<TriggerReport>& m_Queue;
};

// The kit's contact-pair callback: appends a CollisionReport with the pair's contact points.
class ContactMessage : public Platform::PhysicsKit::ContactReportCallback
{
  public:
    explicit ContactMessage(std::vector<CollisionReport>& queue) : m_Queue(queue) {}
    void OnContact(Platform::PhysicsKit::Actor& actor0, Platform::PhysicsKit::Actor& actor1, uint32_t events,
                   const Platform::PhysicsKit::ContactPoint* points, size_t count) override;

  private:
    std::vector<CollisionReport>& m_Queue;
};

// The kit's joint-break callback: the joint component forgets its kit joint, a
// JointBreakReport is appended, and the answer true lets the kit release the joint. The kit's
// notifications offer nothing besides the break, so there is nothing else to answer.
class BrokenJointMessage : public Platform::PhysicsKit::JointBreakCallback
{
  public:
    explicit BrokenJointMessage(std::vector<JointBreakReport>& queue) : m_Queue(queue) {}
    bool OnJointBreak(float breakImpulse, Platform::PhysicsKit::Joint& joint) override;

  private:
    std::vector<JointBreakReport>& m_Queue;
};

// The contact-report level of an actor from its game object's supported-message mask: 2 when
// something handles "OnCollisionStay", 1 for "OnCollisionEnter" or "OnCollisionExit", else 0.
int InteractionLevelFromMessageMask(uint32_t mask);
