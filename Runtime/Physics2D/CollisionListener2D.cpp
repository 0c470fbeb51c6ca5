#include "Runtime/Physics2D/CollisionListener2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
Collider2D* ColliderOf(b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

bool BothSleep(const ContactEntry2D& entry)
{
    if (!entry.rigidbodyA || !entry.rigidbodyB)
        return false;
    const b2Body* a = entry.rigidbodyA->GetBody();
    const b2Body* b = entry.rigidbodyB->GetBody();
    return a && b && !a->IsAwake() && !b->IsAwake();
}

bool Involves(const ContactEntry2D& entry, const Collider2D* collider)
{
    return entry.colliderA == collider || entry.colliderB == collider;
}

bool Involves(const ContactEntry2D& entry, const Rigidbody2D* rigidbody)
{
    return entry.rigidbodyA == rigidbody || entry.rigidbodyB == rigidbody;
}

// The velocity of the point on the body (the ground body's for a collider without one).
b2Vec2 PointVelocity(Rigidbody2D* rigidbody, const b2Vec2& point)
{
    const b2Body* body = rigidbody && rigidbody->GetBody() ? rigidbody->GetBody() : GetPhysics2DGroundBody();
    if (!body)
        return b2Vec2(0, 0);
    return body->GetLinearVelocityFromWorldPoint(point);
}
} // namespace

size_t CollisionListener2D::PairHash::operator()(const PairKey& key) const
{
    const uint32_t id1 = uint32_t(key.first->GetInstanceID());
    const uint32_t id2 = uint32_t(key.second->GetInstanceID());
    uint32_t h = id1 * 4097u + 0x7ED55D16u;
    h = (h ^ id2 ^ (h >> 19) ^ 0xC761C23Cu) * 33u;
    h = (h - 369570787u) ^ ((h + 374761393u) << 9);
    return h;
}

CollisionListener2D::PairKey CollisionListener2D::MakeKey(Collider2D* a, Collider2D* b)
{
    if (b->GetInstanceID() < a->GetInstanceID())
        return PairKey{b, a};
    return PairKey{a, b};
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    if (!a || !b || a == b)
        return;
    ContactEntry2D& entry = m_Pairs[MakeKey(a, b)];
    if (entry.state == kContactEntered || entry.state == kContactTouching)
    {
        ++entry.touchingCount;
        return;
    }
    const bool rebuilding = entry.state == kContactRebuilding;
    const uint8_t reported = entry.reported;
    entry = ContactEntry2D();
    entry.colliderA = a;
    entry.colliderB = b;
    entry.rigidbodyA = a->GetAttachedRigidbody();
    entry.rigidbodyB = b->GetAttachedRigidbody();
    entry.touchingCount = 1;
    entry.isTrigger = fixtureA->IsSensor() || fixtureB->IsSensor();
    entry.state = rebuilding ? kContactTouching : kContactEntered;
    entry.reported = rebuilding ? reported : 0;
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b)
        return;
    auto found = m_Pairs.find(MakeKey(a, b));
    if (found == m_Pairs.end())
        return;
    ContactEntry2D& entry = found->second;
    if (entry.state != kContactEntered && entry.state != kContactTouching &&
        entry.state != kContactRebuilding)
        return;
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    entry.pointCount = contact->GetManifold()->pointCount;
    // The record's A side is the contact's first fixture of the pair as it first touched;
    // the world manifold goes from the contact's fixture A to B.
    const bool flipped = entry.colliderA != a;
    const float sign = flipped ? -1.0f : 1.0f;
    entry.normal = Vector2f(world.normal.x * sign, world.normal.y * sign);
    for (int i = 0; i < 2; ++i)
    {
        entry.points[i] = Vector2f(world.points[i].x, world.points[i].y);
        entry.separations[i] = world.separations[i];
    }
    const b2Vec2 p = world.points[0];
    const b2Vec2 relative = PointVelocity(entry.rigidbodyB, p) - PointVelocity(entry.rigidbodyA, p);
    entry.relativeVelocity = Vector2f(relative.x, relative.y);
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b)
        return;
    auto found = m_Pairs.find(MakeKey(a, b));
    if (found == m_Pairs.end())
        return;
    ContactEntry2D& entry = found->second;
    if (--entry.touchingCount > 0)
        return;
    entry.touchingCount = 0;
    if (!a->IsEnabledInActiveGameObject() || !b->IsEnabledInActiveGameObject())
    {
        entry.state = kContactRemoved;
        return;
    }
    if (entry.state == kContactRemoved || entry.state == kContactRebuilding)
        return;
    if (!entry.reported)
        m_Pairs.erase(found);
    else
        entry.state = kContactSeparated;
}

void CollisionListener2D::MarkColliderContacts(Collider2D* collider, int32_t state)
{
    for (auto& pair : m_Pairs)
        if (Involves(pair.second, collider) && pair.second.state != kContactRemoved)
            pair.second.state = state;
    for (ContactEntry2D& queued : m_Queue)
        if (Involves(queued, collider))
            queued.state = kContactRemoved;
}

void CollisionListener2D::RemoveColliderContacts(Collider2D* collider)
{
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
        it = Involves(it->second, collider) ? m_Pairs.erase(it) : std::next(it);
    for (ContactEntry2D& queued : m_Queue)
        if (Involves(queued, collider))
            queued.state = kContactRemoved;
}

void CollisionListener2D::RemoveRigidbodyContacts(Rigidbody2D* rigidbody)
{
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
        it = Involves(it->second, rigidbody) ? m_Pairs.erase(it) : std::next(it);
    for (ContactEntry2D& queued : m_Queue)
        if (Involves(queued, rigidbody))
            queued.state = kContactRemoved;
}

const ContactEntry2D* CollisionListener2D::FindContact(Collider2D* a, Collider2D* b) const
{
    auto found = m_Pairs.find(MakeKey(a, b));
    return found == m_Pairs.end() ? nullptr : &found->second;
}

void CollisionListener2D::Clear()
{
    m_Pairs.clear();
    m_Queue.clear();
}

void CollisionListener2D::DispatchContacts()
{
    m_Queue.clear();
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
    {
        ContactEntry2D& entry = it->second;
        switch (entry.state)
        {
        case kContactRemoved:
            it = m_Pairs.erase(it);
            continue;
        case kContactRebuilding:
            entry.state = kContactSeparated;
            [[fallthrough]];
        case kContactSeparated:
            m_Queue.push_back(entry);
            it = m_Pairs.erase(it);
            continue;
        default:
            entry.reported = 1;
            if (!(entry.state == kContactTouching && BothSleep(entry)))
                m_Queue.push_back(entry);
            entry.state = kContactTouching;
            ++it;
        }
    }

    Physics2DSettings* settings = GetPhysics2DSettings();
    const bool deleteStops = !settings || settings->GetDeleteStopsCallbacks();
    // Receivers may change the queue's records (cutting them) but never its length.
    for (size_t i = 0; i < m_Queue.size(); ++i)
    {
        ContactEntry2D& entry = m_Queue[i];
        if (entry.state == kContactRemoved)
            continue;
        const MessageIdentifier* message;
        if (entry.isTrigger)
            message = entry.state == kContactEntered     ? &kOnTriggerEnter2D
                      : entry.state == kContactSeparated ? &kOnTriggerExit2D
                                                         : &kOnTriggerStay2D;
        else
            message = entry.state == kContactEntered     ? &kOnCollisionEnter2D
                      : entry.state == kContactSeparated ? &kOnCollisionExit2D
                                                         : &kOnCollisionStay2D;
        GameObject* rigidbodyA = entry.rigidbodyA ? entry.rigidbodyA->GetGameObject() : nullptr;
        GameObject* rigidbodyB = entry.rigidbodyB ? entry.rigidbodyB->GetGameObject() : nullptr;
        GameObject* colliderA = entry.colliderA->GetGameObject();
        GameObject* colliderB = entry.colliderB->GetGameObject();
        struct Target
        {
            GameObject* gameObject;
            bool sideA;
        } targets[4] = {{rigidbodyA, true},
                        {colliderA != rigidbodyA ? colliderA : nullptr, true},
                        {rigidbodyB, false},
                        {colliderB != rigidbodyB ? colliderB : nullptr, false}};
        for (const Target& target : targets)
        {
            if (!target.gameObject)
                continue;
            MessageData data;
            if (entry.isTrigger)
                data = MessageData::Pointer(target.sideA ? entry.colliderB : entry.colliderA,
                                            ClassID_Collider2D);
            else
            {
                entry.receiverIsA = target.sideA ? 1 : 0;
                data = MessageData::Pointer(&entry, kCollision2DArgument);
            }
            target.gameObject->SendMessageToComponents(*message, data);
            entry.receiverIsA = 0;
            if (deleteStops && entry.state == kContactRemoved)
                break;
        }
    }
    m_Queue.clear();
}

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const bool anyDynamic =
        fixtureA->GetBody()->GetType() == b2_dynamicBody || fixtureB->GetBody()->GetType() == b2_dynamicBody;
    if (!anyDynamic && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    if (!a || !b || !a->GetEnabled() || !b->GetEnabled())
        return false;
    Physics2DSettings* settings = GetPhysics2DSettings();
    GameObject* objectA = a->GetGameObject();
    GameObject* objectB = b->GetGameObject();
    if (!settings || !objectA || !objectB)
        return true;
    return !settings->GetIgnoreLayerCollision(int32_t(objectA->GetLayer()), int32_t(objectB->GetLayer()));
}
