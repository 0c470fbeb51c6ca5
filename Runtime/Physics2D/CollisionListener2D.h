#pragma once
// Contact reporting: the world's contact callbacks keep one record per touching pair of
// colliders (whatever the number of fixtures on either side); after each step the records
// become the script messages "OnCollisionEnter2D" / "Stay2D" / "Exit2D" and their trigger
// counterparts. Main thread only: the callbacks run inside the world step.
#include <box2d/b2_world_callbacks.h>

class b2World;

#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class Collider2D;
class Rigidbody2D;

enum ContactState2D : int32_t
{
    kContactRemoved = 0,   // a collider went away without keeping contacts: erased silently
    kContactEntered = 1,   // touched during this step: enter
    kContactSeparated = 2, // stopped touching: exit
    kContactTouching = 3,  // goes on touching: stay
    kContactRebuilding = 4 // a collider's fixtures are being rebuilt: stay if they touch again
};

struct ContactEntry2D
{
    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int32_t pointCount = 0;
    int32_t touchingCount = 0;
    Vector2f normal;
    Vector2f points[2];
    float separations[2] = {0, 0};
    Vector2f relativeVelocity;
    int32_t state = kContactRemoved;
    uint8_t receiverIsA = 0;
    uint8_t isTrigger = 0;
    uint8_t reported = 0;
};

class CollisionListener2D : public b2ContactListener
{
  public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // Records of the collider with a non-zero state get the state (0 or 4); queued ones are cut.
    void MarkColliderContacts(Collider2D* collider, int32_t state);
    // Erases the collider's records without exit messages; queued ones are cut.
    void RemoveColliderContacts(Collider2D* collider);
    void RemoveRigidbodyContacts(Rigidbody2D* rigidbody);
    // After the world step: the trigger pairs in which neither body is dynamic. The library
    // drops such pairs before it asks the contact filter, so they get no contact of its own;
    // this pass finds them by overlap and reports them as the library's callbacks would.
    void UpdateNonDynamicTriggerPairs(b2World& world);
    // After the step, with immediate destruction refused by the caller.
    void DispatchContacts();

    // The record of a pair, or null (tests and queries).
    const ContactEntry2D* FindContact(Collider2D* a, Collider2D* b);
    size_t GetContactCount() const { return m_Pairs.GetCount(); }
    void Clear();

  private:
    // The record side of BeginContact and EndContact, for a pair of fixtures.
    void BeginPair(b2Fixture* fixtureA, b2Fixture* fixtureB);
    void EndPair(b2Fixture* fixtureA, b2Fixture* fixtureB);

    // One touching pair of fixture children found by UpdateNonDynamicTriggerPairs (the lower
    // fixture address first). Fixtures go only through Collider2D::DestroyFixtures, which marks
    // or removes the collider's records: the same calls drop its pairs here.
    struct OwnPair
    {
        b2Fixture* fixtureA;
        int32_t childA;
        b2Fixture* fixtureB;
        int32_t childB;
        bool operator<(const OwnPair& other) const;
        bool operator==(const OwnPair& other) const;
    };
    void ForgetOwnPairs(const Collider2D* collider);
    std::vector<OwnPair> m_OwnPairs;

    struct PairKey
    {
        Collider2D* first; // the one with the smaller instance ID
        Collider2D* second;
        bool operator==(const PairKey& other) const { return first == other.first && second == other.second; }
    };
    static PairKey MakeKey(Collider2D* a, Collider2D* b);

    // The pair records: open addressing with quadratic probing over a power-of-two table of at
    // least 32 slots, doubled when more than half full and halved when less than a fifth is
    // used; erased slots become tombstones until the next resize. Iteration goes by slot index
    // and stays valid across erasure (only insertion resizes).
    class PairMap
    {
      public:
        ContactEntry2D* Find(const PairKey& key);
        // The record of the pair, inserted empty (state 0) when missing.
        ContactEntry2D& FindOrInsert(const PairKey& key);
        size_t GetSlotCount() const { return m_Slots.size(); }
        bool IsUsed(size_t slot) const { return m_Slots[slot].state == kUsed; }
        ContactEntry2D& At(size_t slot) { return m_Slots[slot].entry; }
        void EraseAt(size_t slot);
        void Erase(ContactEntry2D* entry);
        size_t GetCount() const { return m_Count; }
        void Clear();
        // Called where no iteration is under way.
        void ShrinkIfSparse();

      private:
        enum SlotState : uint8_t
        {
            kEmpty,
            kUsed,
            kErased,
        };
        struct Slot
        {
            ContactEntry2D entry;
            PairKey key{nullptr, nullptr};
            uint8_t state = kEmpty;
        };
        static size_t Hash(const PairKey& key);
        size_t FindSlot(const PairKey& key) const; // SIZE_MAX when missing
        void Rehash(size_t slotCount);

        std::vector<Slot> m_Slots;
        size_t m_Count = 0;
        size_t m_Erased = 0;
    };

    PairMap m_Pairs;
    dynamic_array<ContactEntry2D> m_Queue;
};

// The contact filter: at least one dynamic body or one trigger, both colliders enabled, and
// layers the collision matrix lets touch.
class ContactFilter2D : public b2ContactFilter
{
  public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};
