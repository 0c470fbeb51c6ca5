/*
 * Turns Box2D's contact callbacks into one record per pair of colliders and, after the step, into
 * script messages. Begin and end calls count the touching fixture pairs on a record and move its
 * state, while PreSolve fills in points and velocity. Trigger pairs without a dynamic body come
 * from an overlap pass that feeds the same begin and end code, so it belongs between the world
 * step and the dispatch. The dispatch copies due records into a queue and sends from the copies,
 * as receivers may cut records meanwhile. Removing a collider or rigidbody edits table, queue and
 * own pairs together.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <tuple>

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// The fixture's user data holds the collider's address; it can be null, which the contact
// callbacks and the filter check before use.
Collider2D* ColliderOf(b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

// False as soon as one side has no rigidbody or no body, so a sleeping body resting on a collider
// without a rigidbody still gets its stay messages.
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
    // The ground body also stands in for a rigidbody that has no body at the moment; with no
    // ground body either, the velocity counts as zero.
    const b2Body* body = rigidbody && rigidbody->GetBody() ? rigidbody->GetBody() : GetPhysics2DGroundBody();
    if (!body)
        return b2Vec2(0, 0);
    return body->GetLinearVelocityFromWorldPoint(point);
}
} // namespace

// Mixes the two instance IDs, not the addresses. The IDs are read from the colliders themselves,
// and Rehash does so again for each used slot, so a record must be erased before either of its
// colliders is freed.
size_t CollisionListener2D::PairMap::Hash(const PairKey& key)
{
    const uint32_t id1 = uint32_t(key.first->GetInstanceID());
    const uint32_t id2 = uint32_t(key.second->GetInstanceID());
    uint32_t h = id1 * 4097u + 0x7ED55D16u;
    h = (h ^ id2 ^ (h >> 19) ^ 0xC761C23Cu) * 33u;
    h = (h - 369570787u) ^ ((h + 374761393u) << 9);
    return h;
}

size_t CollisionListener2D::PairMap::FindSlot(const PairKey& key) const
{
    // An empty table has no valid mask (0 - 1 would wrap around), so it is answered here.
    if (m_Slots.empty())
        return SIZE_MAX;
    const size_t mask = m_Slots.size() - 1;
    size_t slot = Hash(key) & mask;
    // The step grows by one each time, giving offsets 1, 3, 6, 10 from the home slot. With a
    // power-of-two size this visits each slot once, so the bounded loop is a complete search.
    for (size_t step = 1; step <= m_Slots.size(); ++step)
    {
        const Slot& candidate = m_Slots[slot];
        if (candidate.state == kEmpty)
            return SIZE_MAX;
        // A tombstone neither matches nor ends the search: the wanted key may have been inserted
        // further along while that slot was still in use.
        if (candidate.state == kUsed && candidate.key == key)
            return slot;
        slot = (slot + step) & mask;
    }
    return SIZE_MAX;
}

ContactEntry2D* CollisionListener2D::PairMap::Find(const PairKey& key)
{
    const size_t slot = FindSlot(key);
    return slot == SIZE_MAX ? nullptr : &m_Slots[slot].entry;
}

// The reference points into the slot array, so the next insertion may invalidate it through a
// rehash.
ContactEntry2D& CollisionListener2D::PairMap::FindOrInsert(const PairKey& key)
{
    if (ContactEntry2D* found = Find(key))
        return *found;
    // Tombstones count towards the load because they lengthen searches just as used slots do, but
    // only used slots decide the new size. With 32 slots and 16 used, 17 * 2 = 34 exceeds 32 and
    // the table grows to 64. With 10 used and 6 erased the rehash also runs, but 11 * 2 = 22 fits,
    // so it stays at 32 and merely sheds the tombstones. An empty table starts at 32.
    if (m_Slots.empty() || (m_Count + m_Erased + 1) * 2 > m_Slots.size())
        Rehash(
            std::max<size_t>(32, (m_Count + 1) * 2 > m_Slots.size() ? m_Slots.size() * 2 : m_Slots.size()));
    const size_t mask = m_Slots.size() - 1;
    size_t slot = Hash(key) & mask;
    // Takes the first slot that is not in use, tombstones included. That cannot create a duplicate
    // since Find has already missed, and it ends because at most half of the slots are used.
    for (size_t step = 1; m_Slots[slot].state == kUsed; ++step)
        slot = (slot + step) & mask;
    Slot& target = m_Slots[slot];
    if (target.state == kErased)
        --m_Erased;
    target.state = kUsed;
    target.key = key;
    // A reused tombstone still holds its former record, so the entry is reset to state 0.
    target.entry = ContactEntry2D();
    ++m_Count;
    return target.entry;
}

void CollisionListener2D::PairMap::EraseAt(size_t slot)
{
    if (m_Slots[slot].state != kUsed)
        return;
    // Marked erased rather than empty, since an empty slot would cut off searches for keys that
    // were placed beyond it.
    m_Slots[slot].state = kErased;
    --m_Count;
    ++m_Erased;
}

// The entry must be a pointer into the current table, as Find returns it; the slot index comes
// from plain pointer arithmetic.
void CollisionListener2D::PairMap::Erase(ContactEntry2D* entry)
{
    // The entry is the first member of its slot.
    EraseAt(size_t(reinterpret_cast<Slot*>(entry) - m_Slots.data()));
}

void CollisionListener2D::PairMap::Clear()
{
    m_Slots.clear();
    m_Count = m_Erased = 0;
}

void CollisionListener2D::PairMap::ShrinkIfSparse()
{
    // Halves at most once per call: 128 slots with 25 used (25 * 5 = 125) become 64, where 25
    // records still stay under the half-full limit.
    if (m_Slots.size() > 32 && m_Count * 5 < m_Slots.size())
        Rehash(std::max<size_t>(32, m_Slots.size() / 2));
}

// Moves the used slots into a new table and leaves the tombstones behind. The slot count must be a
// power of two for the mask to work, and pointers to entries and slot indexes from before are void
// afterwards.
void CollisionListener2D::PairMap::Rehash(size_t slotCount)
{
    std::vector<Slot> old;
    old.swap(m_Slots);
    m_Slots.resize(slotCount);
    m_Count = m_Erased = 0;
    const size_t mask = slotCount - 1;
    for (Slot& from : old)
    {
        if (from.state != kUsed)
            continue;
        size_t slot = Hash(from.key) & mask;
        // No key comparison is needed, as the old table held each key once.
        for (size_t step = 1; m_Slots[slot].state == kUsed; ++step)
            slot = (slot + step) & mask;
        m_Slots[slot] = from;
        ++m_Count;
    }
}

// Orders the two by instance ID so that (a, b) and (b, a) lead to the same record, whichever way
// round the library reports the fixtures.
CollisionListener2D::PairKey CollisionListener2D::MakeKey(Collider2D* a, Collider2D* b)
{
    if (b->GetInstanceID() < a->GetInstanceID())
        return PairKey{b, a};
    return PairKey{a, b};
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    BeginPair(contact->GetFixtureA(), contact->GetFixtureB());
}

// Also called directly by UpdateNonDynamicTriggerPairs, so it relies on the fixtures alone and not
// on a contact.
void CollisionListener2D::BeginPair(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    // Two fixtures of one collider never form a record.
    if (!a || !b || a == b)
        return;
    ContactEntry2D& entry = m_Pairs.FindOrInsert(MakeKey(a, b));
    // Another fixture pair of colliders that already touch: only the count rises, so a collider
    // with three touching fixtures still enters once.
    if (entry.state == kContactEntered || entry.state == kContactTouching)
    {
        ++entry.touchingCount;
        return;
    }
    // These two are read before the record is reset below. A pair that was being rebuilt comes
    // back as touching and keeps its reported flag, so scripts see a stay instead of a second
    // enter. From any other state the pair starts as entered and unreported.
    const bool rebuilding = entry.state == kContactRebuilding;
    const uint8_t reported = entry.reported;
    entry = ContactEntry2D();
    entry.colliderA = a;
    entry.colliderB = b;
    // The rigidbodies are noted at first touch, and RemoveRigidbodyContacts matches records
    // against these stored pointers.
    entry.rigidbodyA = a->GetAttachedRigidbody();
    entry.rigidbodyB = b->GetAttachedRigidbody();
    entry.touchingCount = 1;
    entry.isTrigger = fixtureA->IsSensor() || fixtureB->IsSensor();
    entry.state = rebuilding ? kContactTouching : kContactEntered;
    entry.reported = rebuilding ? reported : 0;
}

// Box2D calls this for touching contacts without a sensor, after BeginContact, so the record
// exists by then. When several fixture pairs of the same colliders touch, the last call's values
// remain.
void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b)
        return;
    ContactEntry2D* found = m_Pairs.Find(MakeKey(a, b));
    if (!found)
        return;
    ContactEntry2D& entry = *found;
    if (entry.state != kContactEntered && entry.state != kContactTouching &&
        entry.state != kContactRebuilding)
        return;
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    // Only the first pointCount entries of the points and separations copied below are meaningful.
    entry.pointCount = contact->GetManifold()->pointCount;
    // The record's A side is the contact's first fixture of the pair as it first touched;
    // the world manifold goes from the contact's fixture A to B.
    const bool flipped = entry.colliderA != a;
    // Makes the stored normal point from the record's A side to its B side: a contact normal of
    // (0, 1) is kept as (0, -1) when the contact has the two colliders the other way round.
    const float sign = flipped ? -1.0f : 1.0f;
    entry.normal = Vector2f(world.normal.x * sign, world.normal.y * sign);
    for (int i = 0; i < 2; ++i)
    {
        entry.points[i] = Vector2f(world.points[i].x, world.points[i].y);
        entry.separations[i] = world.separations[i];
    }
    const b2Vec2 p = world.points[0];
    // Velocity of side B as seen from side A at the first contact point, taken before the solver
    // responds to this contact. With A at rest and B falling at 3, it is (0, -3).
    const b2Vec2 relative = PointVelocity(entry.rigidbodyB, p) - PointVelocity(entry.rigidbodyA, p);
    entry.relativeVelocity = Vector2f(relative.x, relative.y);
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    EndPair(contact->GetFixtureA(), contact->GetFixtureB());
}

// Runs within the step and also when a touching fixture is destroyed, since the library then ends
// its contacts.
void CollisionListener2D::EndPair(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    if (!a || !b)
        return;
    ContactEntry2D* found = m_Pairs.Find(MakeKey(a, b));
    if (!found)
        return;
    ContactEntry2D& entry = *found;
    // Other fixture pairs of the two colliders still touch, so for the scripts the contact goes
    // on.
    if (--entry.touchingCount > 0)
        return;
    entry.touchingCount = 0;
    // A collider that was disabled or deactivated ends its contacts silently. This comes before
    // the state check, so it also overrides a pending rebuild.
    if (!a->IsEnabledInActiveGameObject() || !b->IsEnabledInActiveGameObject())
    {
        entry.state = kContactRemoved;
        return;
    }
    // A rebuilding record must keep its state: BeginPair recognises it by that, and the dispatch
    // turns it into an exit if no new touch came.
    if (entry.state == kContactRemoved || entry.state == kContactRebuilding)
        return;
    // Scripts never heard of a contact that began and ended between two dispatches, so it vanishes
    // without an exit. A reported one waits for the next dispatch to send its exit.
    if (!entry.reported)
        m_Pairs.Erase(found);
    else
        entry.state = kContactSeparated;
}

// Compares the same four fields as operator==, which sorting, removing duplicates and taking set
// differences depend on.
bool CollisionListener2D::OwnPair::operator<(const OwnPair& other) const
{
    return std::tie(fixtureA, childA, fixtureB, childB) <
           std::tie(other.fixtureA, other.childA, other.fixtureB, other.childB);
}

bool CollisionListener2D::OwnPair::operator==(const OwnPair& other) const
{
    return fixtureA == other.fixtureA && childA == other.childA && fixtureB == other.fixtureB &&
           childB == other.childB;
}

// Reads the collider through the fixtures, so it has to run while they still exist.
void CollisionListener2D::ForgetOwnPairs(const Collider2D* collider)
{
    m_OwnPairs.erase(std::remove_if(m_OwnPairs.begin(), m_OwnPairs.end(),
                                    [collider](const OwnPair& pair)
                                    {
                                        return ColliderOf(pair.fixtureA) == collider ||
                                               ColliderOf(pair.fixtureB) == collider;
                                    }),
                     m_OwnPairs.end());
}

namespace
{
// Moves or is awake: a body whose pairs the library would update in this step.
bool IsActiveBody(const b2Body* body)
{
    return body->IsEnabled() && body->IsAwake() && body->GetType() != b2_staticBody;
}

// What the library's own pair test and the contact filter ask of a pair: no dynamic body here
// (the library handles those), a trigger on one side, no joint between the bodies that keeps
// them apart, and the filter's answer.
bool IsNonDynamicTriggerPair(b2Fixture* a, b2Fixture* b, ContactFilter2D& filter)
{
    const b2Body* bodyA = a->GetBody();
    const b2Body* bodyB = b->GetBody();
    if (bodyA == bodyB || bodyA->GetType() == b2_dynamicBody || bodyB->GetType() == b2_dynamicBody)
        return false;
    if (!a->IsSensor() && !b->IsSensor())
        return false;
    if (!bodyA->IsEnabled() || !bodyB->IsEnabled())
        return false;
    for (const b2JointEdge* edge = bodyA->GetJointList(); edge; edge = edge->next)
        if (edge->other == bodyB && !edge->joint->GetCollideConnected())
            return false;
    return filter.ShouldCollide(a, b);
}

// Collects the fixtures first so that testing happens after the tree query. Returning true keeps
// the query going, and a fixture with several children can be reported more than once.
class OverlapQuery : public b2QueryCallback
{
  public:
    explicit OverlapQuery(std::vector<b2Fixture*>& found) : m_Found(found) {}
    bool ReportFixture(b2Fixture* fixture) override
    {
        m_Found.push_back(fixture);
        return true;
    }

  private:
    std::vector<b2Fixture*>& m_Found;
};
} // namespace

// Builds the full set of pairs touching now and compares it with the set of the previous pass. A
// pair whose bodies are both at rest is carried over untested, but one with a disabled body is not
// and therefore ends.
void CollisionListener2D::UpdateNonDynamicTriggerPairs(b2World& world)
{
    ContactFilter2D filter;
    std::vector<OwnPair> touching;
    // Pairs of which neither body moves keep their state, as the library keeps such contacts.
    for (const OwnPair& pair : m_OwnPairs)
        if (!IsActiveBody(pair.fixtureA->GetBody()) && !IsActiveBody(pair.fixtureB->GetBody()) &&
            pair.fixtureA->GetBody()->IsEnabled() && pair.fixtureB->GetBody()->IsEnabled())
            touching.push_back(pair);
    std::vector<b2Fixture*> found;
    OverlapQuery query(found);
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    {
        // Only awake kinematic bodies search. Static and sleeping partners are found from the
        // moving side, so nothing has to start from them.
        if (body->GetType() != b2_kinematicBody || !IsActiveBody(body))
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        {
            const int32_t children = fixture->GetShape()->GetChildCount();
            for (int32_t child = 0; child < children; ++child)
            {
                found.clear();
                // The tree works with enlarged boxes, so its hits are mere candidates for the
                // exact tests below.
                world.QueryAABB(&query, fixture->GetAABB(child));
                for (b2Fixture* other : found)
                {
                    if (!IsNonDynamicTriggerPair(fixture, other, filter))
                        continue;
                    // Two moving kinematic bodies find each other from both sides. Putting the
                    // lower address first makes both finds the same pair, and the child indexes
                    // are swapped along with the fixtures.
                    const bool first = std::less<b2Fixture*>()(fixture, other);
                    b2Fixture* a = first ? fixture : other;
                    b2Fixture* b = first ? other : fixture;
                    const int32_t otherChildren = other->GetShape()->GetChildCount();
                    for (int32_t otherChild = 0; otherChild < otherChildren; ++otherChild)
                    {
                        const int32_t childA = first ? child : otherChild;
                        const int32_t childB = first ? otherChild : child;
                        // The box test is cheap and spares most distant children the costly shape
                        // distance test.
                        if (b2TestOverlap(a->GetAABB(childA), b->GetAABB(childB)) &&
                            b2TestOverlap(a->GetShape(), childA, b->GetShape(), childB,
                                          a->GetBody()->GetTransform(), b->GetBody()->GetTransform()))
                            touching.push_back({a, childA, b, childB});
                    }
                }
            }
        }
    }
    // Sorting brings duplicates together for unique, and set_difference needs both ranges sorted
    // by the same order.
    std::sort(touching.begin(), touching.end());
    touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
    std::sort(m_OwnPairs.begin(), m_OwnPairs.end());
    // Ended pairs first, then new ones, as the library reports them within a step.
    std::vector<OwnPair> changed;
    std::set_difference(m_OwnPairs.begin(), m_OwnPairs.end(), touching.begin(), touching.end(),
                        std::back_inserter(changed));
    for (const OwnPair& pair : changed)
        EndPair(pair.fixtureA, pair.fixtureB);
    changed.clear();
    // With old pairs {P, Q} and current pairs {Q, R}, P has ended above, R begins here and Q
    // causes no call, so its touching count stays right.
    std::set_difference(touching.begin(), touching.end(), m_OwnPairs.begin(), m_OwnPairs.end(),
                        std::back_inserter(changed));
    for (const OwnPair& pair : changed)
        BeginPair(pair.fixtureA, pair.fixtureB);
    m_OwnPairs.swap(touching);
}

// The own pairs are dropped without EndPair. For a rebuild, the next overlap pass finds them as
// new, and BeginPair then turns the waiting record back into touching.
void CollisionListener2D::MarkColliderContacts(Collider2D* collider, int32_t state)
{
    ForgetOwnPairs(collider);
    for (size_t slot = 0; slot < m_Pairs.GetSlotCount(); ++slot)
        if (m_Pairs.IsUsed(slot) && Involves(m_Pairs.At(slot), collider) &&
            m_Pairs.At(slot).state != kContactRemoved)
            m_Pairs.At(slot).state = state;
    // Queued copies are cut whichever state was passed, because they describe fixtures that are
    // going away.
    for (ContactEntry2D& queued : m_Queue)
        if (Involves(queued, collider))
            queued.state = kContactRemoved;
}

// Unlike marking, this erases the records at once; an EndContact arriving later for such a pair
// finds nothing and returns.
void CollisionListener2D::RemoveColliderContacts(Collider2D* collider)
{
    ForgetOwnPairs(collider);
    for (size_t slot = 0; slot < m_Pairs.GetSlotCount(); ++slot)
        if (m_Pairs.IsUsed(slot) && Involves(m_Pairs.At(slot), collider))
            m_Pairs.EraseAt(slot);
    for (ContactEntry2D& queued : m_Queue)
        if (Involves(queued, collider))
            queued.state = kContactRemoved;
}

// Own pairs are matched by the rigidbody their colliders are attached to now, so call this while
// the fixtures are still on its body.
void CollisionListener2D::RemoveRigidbodyContacts(Rigidbody2D* rigidbody)
{
    m_OwnPairs.erase(std::remove_if(m_OwnPairs.begin(), m_OwnPairs.end(),
                                    [rigidbody](const OwnPair& pair)
                                    {
                                        // Neither is null here, since the contact filter turns
                                        // away fixtures without a collider before a pair is
                                        // stored.
                                        const Collider2D* a = ColliderOf(pair.fixtureA);
                                        const Collider2D* b = ColliderOf(pair.fixtureB);
                                        return a->GetAttachedRigidbody() == rigidbody ||
                                               b->GetAttachedRigidbody() == rigidbody;
                                    }),
                     m_OwnPairs.end());
    for (size_t slot = 0; slot < m_Pairs.GetSlotCount(); ++slot)
        if (m_Pairs.IsUsed(slot) && Involves(m_Pairs.At(slot), rigidbody))
            m_Pairs.EraseAt(slot);
    for (ContactEntry2D& queued : m_Queue)
        if (Involves(queued, rigidbody))
            queued.state = kContactRemoved;
}

// The order of the arguments does not matter. The pointer is good only until the table is next
// resized or the record erased.
const ContactEntry2D* CollisionListener2D::FindContact(Collider2D* a, Collider2D* b)
{
    return m_Pairs.Find(MakeKey(a, b));
}

// Drops everything without sending any message.
void CollisionListener2D::Clear()
{
    m_OwnPairs.clear();
    m_Pairs.Clear();
    m_Queue.clear();
}

// Works in two passes: the first settles the state of each record and queues copies, the second
// sends messages. No message goes out while the table is being walked, so a receiver that removes
// a collider cannot disturb that walk.
void CollisionListener2D::DispatchContacts()
{
    m_Queue.clear();
    for (size_t slot = 0; slot < m_Pairs.GetSlotCount(); ++slot)
    {
        if (!m_Pairs.IsUsed(slot))
            continue;
        ContactEntry2D& entry = m_Pairs.At(slot);
        switch (entry.state)
        {
        case kContactRemoved:
            m_Pairs.EraseAt(slot);
            break;
        case kContactRebuilding:
            // The rebuilt fixtures did not touch again before this dispatch, so the contact is
            // over and gets an exit.
            entry.state = kContactSeparated;
            [[fallthrough]];
        case kContactSeparated:
            // Copied before the slot is erased, so the exit message still has the last contact
            // data.
            m_Queue.push_back(entry);
            m_Pairs.EraseAt(slot);
            break;
        default:
            // From now on scripts count as informed, and EndPair will owe them an exit.
            entry.reported = 1;
            // Stay messages pause while both bodies sleep; an enter is sent even then.
            if (!(entry.state == kContactTouching && BothSleep(entry)))
                m_Queue.push_back(entry);
            // Set after the copy was queued: the copy still says entered while the table already
            // says touching, which makes the next dispatch a stay.
            entry.state = kContactTouching;
        }
    }
    // Resizing moves records to other slots, so it waits until the loop over slot indexes is done.
    m_Pairs.ShrinkIfSparse();

    Physics2DSettings* settings = GetPhysics2DSettings();
    // Without settings, a cut stops the remaining deliveries.
    const bool deleteStops = !settings || settings->GetDeleteStopsCallbacks();
    // Receivers may change the queue's records (cutting them) but never its length. A record
    // an earlier receiver cut is still delivered (to its first target when cuts stop the
    // deliveries, to all of them otherwise), so the states it was queued with are kept aside.
    dynamic_array<int32_t> queuedStates(kMemPhysics);
    queuedStates.reserve(m_Queue.size());
    for (const ContactEntry2D& entry : m_Queue)
        queuedStates.push_back(entry.state);
    for (size_t i = 0; i < m_Queue.size(); ++i)
    {
        ContactEntry2D& entry = m_Queue[i];
        // The message follows the state the record was queued with, not its state now: a cut
        // record's state 0 would otherwise name "Stay" for a pair that just entered or left,
        // a wrong result for its receivers.
        const int32_t state = queuedStates[i];
        const MessageIdentifier* message;
        if (entry.isTrigger)
            message = state == kContactEntered     ? &kOnTriggerEnter2D
                      : state == kContactSeparated ? &kOnTriggerExit2D
                                                   : &kOnTriggerStay2D;
        else
            message = state == kContactEntered     ? &kOnCollisionEnter2D
                      : state == kContactSeparated ? &kOnCollisionExit2D
                                                   : &kOnCollisionStay2D;
        GameObject* rigidbodyA = entry.rigidbodyA ? entry.rigidbodyA->GetGameObject() : nullptr;
        GameObject* rigidbodyB = entry.rigidbodyB ? entry.rigidbodyB->GetGameObject() : nullptr;
        GameObject* colliderA = entry.colliderA->GetGameObject();
        GameObject* colliderB = entry.colliderB->GetGameObject();
        // Each side reaches its rigidbody's game object and then the collider's own if that is a
        // different one. A collider on a child object therefore informs both parent and child, one
        // on the rigidbody's own object informs it once, and one without a rigidbody informs just
        // itself.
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
            // A trigger message carries the other side's collider. A collision message carries the
            // queued record itself, with receiverIsA telling which side is being addressed, so
            // that field must be set anew for each target.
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
            // Checked after the send and leaves only this record's target loop; the next queued
            // record is still delivered.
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
    // Static and kinematic bodies do not collide with one another unless a trigger is involved.
    if (!anyDynamic && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    if (!a || !b || !a->GetEnabled() || !b->GetEnabled())
        return false;
    Physics2DSettings* settings = GetPhysics2DSettings();
    GameObject* objectA = a->GetGameObject();
    GameObject* objectB = b->GetGameObject();
    // Without settings or a game object there are no layers to compare, so the pair is let
    // through.
    if (!settings || !objectA || !objectB)
        return true;
    return !settings->GetIgnoreLayerCollision(int32_t(objectA->GetLayer()), int32_t(objectB->GetLayer()));
}
