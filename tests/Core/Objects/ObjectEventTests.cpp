/*
 * Checks how an object notifies its observers and how their entries return to a shared pool. The
 * callbacks are plain functions, so they report through a global pointer that the fixture aims at
 * its own list before each test. Several callbacks change the observer list or delete the sender
 * while a notification is still walking it. Pool figures are compared with a baseline taken at the
 * start of the test, since other objects may hold entries too.
 */
#include "ObjectTestSupport.h"

#include "Runtime/Core/Objects/EventManager.h"

namespace
{
struct Heard
{
    std::vector<std::pair<void*, int32_t>> calls;
};
// Must be set before any callback runs; Listen uses it without a check.
Heard* g_Heard = nullptr;

void Listen(void* userData, Object* sender, int32_t eventType)
{
    g_Heard->calls.push_back({userData, eventType});
}

void ListenAndLeave(void* userData, Object* sender, int32_t eventType)
{
    Listen(userData, sender, eventType);
    // Removes the very entry whose callback is running, so the walk must not depend on that entry
    // afterwards.
    sender->RemoveEventCallback(userData, &ListenAndLeave);
}

// Removes the entry whose user data is g_Victim, another observer of the same object.
void* g_Victim = nullptr;
void ListenAndRemoveAnother(void* userData, Object* sender, int32_t eventType)
{
    Listen(userData, sender, eventType);
    sender->RemoveEventCallback(g_Victim, &Listen);
}

// Destroys the object it observes, once.
void ListenAndDestroySender(void* userData, Object* sender, int32_t eventType)
{
    Listen(userData, sender, eventType);
    // Deleting the sender notifies this callback again with kWillDestroyEvent. Without the check
    // it would delete the same object a second time from within its own destruction.
    if (eventType != kWillDestroyEvent)
        Object::Delete(sender);
}

struct ObjectEventTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        g_Heard = &heard;
    }
    Heard heard;
    // Only the addresses matter: they serve as three distinct user data values.
    int a = 0, b = 0, c = 0;
};
} // namespace

TEST_F(ObjectEventTests, CallbacksRunNewestFirstAndRemovalTakesTheFirstMatch)
{
    Object* object = Make(ClassID_Mesh);
    object->AddEventCallback(&a, &Listen);
    object->AddEventCallback(&b, &Listen);
    object->AddEventCallback(&a, &Listen);
    EXPECT_TRUE(object->HasEventCallback(&b, &Listen));
    EXPECT_FALSE(object->HasEventCallback(&c, &Listen));
    object->InvokeEventCallbacks(kVisibilityChangedEvent);
    EXPECT_EQ(heard.calls, (std::vector<std::pair<void*, int32_t>>{{&a, 0}, {&b, 0}, {&a, 0}}));

    heard.calls.clear();
    // The newest of the two entries for a is the one removed. What remains is heard as b, a;
    // removing the oldest would have given a, b.
    object->RemoveEventCallback(&a, &Listen);
    object->RemoveEventCallback(&c, &Listen); // nothing matches
    object->InvokeEventCallbacks(kSceneEntryChangedEvent);
    EXPECT_EQ(heard.calls, (std::vector<std::pair<void*, int32_t>>{{&b, 1}, {&a, 1}}));
}

TEST_F(ObjectEventTests, DestructionTellsEveryObserverOnceAndReturnsTheEntries)
{
    EventManager& pool = *GetEventManager();
    const size_t inUse = pool.GetEntriesInUse();
    Object* object = Make(ClassID_Mesh);
    object->AddEventCallback(&a, &Listen);
    object->AddEventCallback(&a, &Listen);
    // The same observer was added twice and one removal takes just one entry, so a single
    // destruction call is left.
    object->RemoveEventCallback(&a, &Listen);
    Object::Delete(object);
    EXPECT_EQ(heard.calls, (std::vector<std::pair<void*, int32_t>>{{&a, kWillDestroyEvent}}));
    EXPECT_EQ(pool.GetEntriesInUse(), inUse);
}

TEST_F(ObjectEventTests, ObjectWithoutObserversLeavesThePoolAlone)
{
    EventManager& pool = *GetEventManager();
    const size_t chunks = pool.GetChunkCount(), inUse = pool.GetEntriesInUse();
    Object::Delete(Make(ClassID_Mesh));
    EXPECT_EQ(pool.GetChunkCount(), chunks);
    EXPECT_EQ(pool.GetEntriesInUse(), inUse);
}

TEST_F(ObjectEventTests, CallbackRemovingItselfDoesNotDisturbTheOthers)
{
    Object* object = Make(ClassID_Mesh);
    object->AddEventCallback(&a, &Listen);
    object->AddEventCallback(&b, &ListenAndLeave);
    object->AddEventCallback(&c, &Listen);
    object->InvokeEventCallbacks(kAnimatorClearedEvent);
    // The entry for b leaves during its own call, yet a, which comes after it in the walk, is
    // still reached.
    EXPECT_EQ(heard.calls, (std::vector<std::pair<void*, int32_t>>{{&c, 3}, {&b, 3}, {&a, 3}}));
    EXPECT_FALSE(object->HasEventCallback(&b, &ListenAndLeave));
}

TEST_F(ObjectEventTests, PoolGrowsByWholeChunksOfEntries)
{
    EventManager& pool = *GetEventManager();
    Object* object = Make(ClassID_Mesh);
    const size_t chunks = pool.GetChunkCount();
    const size_t perChunk = pool.GetEntriesPerChunk();
    EXPECT_EQ(perChunk, EventManager::kChunkSize / EventManager::kBlockSize);
    // One entry more than a chunk holds. If no entry was free beforehand this takes two new
    // chunks; if between one and a full chunk's worth were free, one is enough.
    for (size_t i = 0; i < perChunk + 1; ++i)
        object->AddEventCallback(&a, &Listen);
    EXPECT_GE(pool.GetChunkCount(), chunks + 1);
    EXPECT_LE(pool.GetChunkCount(), chunks + 2);
}

TEST_F(ObjectEventTests, CallbackRemovingAnotherEntryDuringTheWalkSkipsItSafely)
{
    EventManager& pool = *GetEventManager();
    const size_t inUse = pool.GetEntriesInUse();
    Object* object = Make(ClassID_Mesh);
    object->AddEventCallback(&a, &Listen);
    object->AddEventCallback(&b, &Listen);
    // Added last and so called first, which means b is removed before the walk gets to it.
    object->AddEventCallback(&c, &ListenAndRemoveAnother);
    g_Victim = &b;
    object->InvokeEventCallbacks(kVisibilityChangedEvent);
    // In the second round the callback asks to remove a null user data, which matches nothing, so
    // c and a both stay.
    g_Victim = nullptr;
    EXPECT_EQ(heard.calls, (std::vector<std::pair<void*, int32_t>>{{&c, 0}, {&a, 0}}));
    EXPECT_FALSE(object->HasEventCallback(&b, &Listen));
    // Two entries remain, for a and c: the one for b is back in the pool once the walk is over.
    EXPECT_EQ(pool.GetEntriesInUse(), inUse + 2);

    heard.calls.clear();
    object->InvokeEventCallbacks(kSceneEntryChangedEvent);
    EXPECT_EQ(heard.calls, (std::vector<std::pair<void*, int32_t>>{{&c, 1}, {&a, 1}}));
    Object::Delete(object);
    EXPECT_EQ(pool.GetEntriesInUse(), inUse);
}

TEST_F(ObjectEventTests, CallbackDestroyingTheSenderEndsTheWalk)
{
    EventManager& pool = *GetEventManager();
    const size_t inUse = pool.GetEntriesInUse();
    Object* object = Make(ClassID_Mesh);
    object->AddEventCallback(&a, &Listen);
    object->AddEventCallback(&b, &ListenAndDestroySender);
    // The object is gone when this returns. The callback for b deletes it, the deletion notifies b
    // and then a, and the outer walk must stop without reading the object or its entries again.
    object->InvokeEventCallbacks(kVisibilityChangedEvent);
    // Every observer hears of the destruction; the older one does not hear the first event.
    EXPECT_EQ(heard.calls, (std::vector<std::pair<void*, int32_t>>{
                               {&b, 0}, {&b, kWillDestroyEvent}, {&a, kWillDestroyEvent}}));
    EXPECT_EQ(pool.GetEntriesInUse(), inUse);
}
