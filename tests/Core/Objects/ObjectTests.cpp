/*
 * Exercises the object base class: producing objects, entering them in the ID map, finding,
 * collecting and deleting them, and the data packed into their flags word. Each test runs on
 * ObjectFixture with its own fake persistent manager, whose recorded detach calls show what
 * deletion told the files. Objects produced without Make are either deleted in the test or have
 * their ID added to created for the fixture to clean up.
 */
#include "ObjectTestSupport.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/EditorExtension.h"

namespace
{
struct ObjectTests : ObjectFixture
{
};

// Stands in for the scripting side and keeps the arguments of each call in order.
struct RecordingScripting : ScriptingWrapperInterface
{
    uint32_t ScriptingGCHandleNewPinned(ScriptingObjectPtr object) override
    {
        pinned.push_back(object);
        // An arbitrary fixed handle, recognisable when the object reports it and later frees it.
        return 77;
    }
    void ScriptingGCHandleFree(uint32_t handle) override { freed.push_back(handle); }
    void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, Object* object) override
    {
        cleared.push_back(wrapper);
        // The wrapper's pointer is only expected to be cleared here, never set to an object.
        EXPECT_EQ(object, nullptr);
    }
    std::vector<ScriptingObjectPtr> pinned, cleared;
    std::vector<uint32_t> freed;
};
} // namespace

TEST_F(ObjectTests, FlagsWordHoldsLabelHideFlagsPersistentBitAndClassID)
{
    // Uses a label other than the usual kMemBaseObject, so a lost label would show.
    Object* object = Object::Produce(ClassID_Transform, 0, kMemRenderer, kCreateObjectDefault);
    created.push_back(object->GetInstanceID());
    EXPECT_EQ(object->GetAllocationLabel(), kMemRenderer);
    EXPECT_EQ(object->GetClassIDFromFlags(), ClassID_Transform);
    EXPECT_STREQ(object->GetClassName(), "Transform");
    object->SetHideFlags(0x1F);
    // Only four bits are kept: 0x1F goes in and 0xF comes out, without spilling into the
    // neighbouring fields.
    EXPECT_EQ(object->GetHideFlags(), 0xFu);
    object->SetIsPersistent(true);
    EXPECT_TRUE(object->IsPersistent());
    // After the persistent bit has been set and cleared, the label, class and hide flags must read
    // as before.
    object->SetIsPersistent(false);
    EXPECT_EQ(object->GetAllocationLabel(), kMemRenderer);
    EXPECT_EQ(object->GetClassIDFromFlags(), ClassID_Transform);
    EXPECT_EQ(object->GetHideFlags(), 0xFu);
}

TEST_F(ObjectTests, ProduceModesRegisterAsTheirCallersNeed)
{
    Object* normal = Make(ClassID_GameObject);
    ASSERT_NE(normal, nullptr);
    EXPECT_LT(normal->GetInstanceID(), 0);
    EXPECT_EQ(normal->GetInstanceID() % 2, 0);
    EXPECT_EQ(Object::IDToPointer(normal->GetInstanceID()), normal);

    // The loading thread's objects with a given ID wait for their creator to register them.
    Object* threaded = Object::Produce(ClassID_Mesh, 5000, kMemBaseObject, kCreateObjectFromNonMainThread);
    EXPECT_EQ(threaded->GetInstanceID(), 5000);
    EXPECT_EQ(threaded->GetClassIDFromFlags(), ClassID_Mesh);
    // The object knows its ID already, but lookups miss it until it is inserted.
    EXPECT_EQ(Object::IDToPointer(5000), nullptr);
    Object::InsertInIDMapLocked(threaded);
    created.push_back(5000);
    EXPECT_EQ(Object::IDToPointer(5000), threaded);

    // The NoLock mode leaves locking to the caller, so the registry lock is held around both
    // calls.
    LockObjectRegistry();
    Object* noLock = Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    Object* noLockGiven = Object::Produce(ClassID_Mesh, 5002, kMemBaseObject, kCreateObjectDefaultNoLock);
    UnlockObjectRegistry();
    created.push_back(noLock->GetInstanceID());
    created.push_back(5002);
    // Run-time IDs count down in steps of two: if normal had -10, this one has -12. The objects
    // with given IDs in between use up none.
    EXPECT_EQ(noLock->GetInstanceID(), normal->GetInstanceID() - 2);
    EXPECT_EQ(Object::IDToPointer(noLock->GetInstanceID()), noLock);
    EXPECT_EQ(Object::IDToPointer(5002), noLockGiven);
}

TEST_F(ObjectTests, InsertingAPresentIDKeepsTheFirstObject)
{
    Object* first = Object::Produce(ClassID_Mesh, 6000, kMemBaseObject, kCreateObjectDefault);
    Object* second = Object::Produce(ClassID_Mesh, 6000, kMemBaseObject, kCreateObjectFromNonMainThread);
    // The ID is taken, so this insertion must leave the map unchanged.
    Object::InsertInIDMapLocked(second);
    EXPECT_EQ(Object::IDToPointer(6000), first);
    // The second object never entered the map, so it is destroyed directly; the ID still belongs
    // to the first until that is deleted.
    Object::DestroyAndFree(second);
    Object::Delete(first);
    EXPECT_EQ(Object::IDToPointer(6000), nullptr);
}

TEST_F(ObjectTests, SetClassIDAndInsertRewritesTheClassBits)
{
    Object* object = Object::Produce(ClassID_Mesh, 6100, kMemBaseObject, kCreateObjectFromNonMainThread);
    // Also enters the object in the map, which the non-main-thread mode had left undone.
    Object::SetClassIDAndInsert(object);
    created.push_back(6100);
    EXPECT_EQ(Object::IDToPointerUnlocked(6100), object);
    EXPECT_EQ(object->GetClassIDFromFlags(), ClassID_Mesh);
}

TEST_F(ObjectTests, FilterLoadedIDsKeepsOnlyIDsNotInMemory)
{
    Object* a = Make(ClassID_Mesh);
    int32_t ids[] = {a->GetInstanceID(), 424242, 0, 424244};
    Object::FilterLoadedIDs(ids, 4);
    // Loaded IDs are overwritten with 0 in place; the array is not compacted, so the other entries
    // keep their positions.
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 4), (std::vector<int32_t>{0, 424242, 0, 424244}));
}

TEST_F(ObjectTests, DeleteDetachesPersistentObjectsFromTheirFileFirst)
{
    int32_t id = persistentManager.AddFileObject("self", 3, ClassID_Mesh);
    Object* object = Object::Produce(ClassID_Mesh, id, kMemBaseObject, kCreateObjectDefault);
    // This flag is what makes Delete turn to the persistent manager.
    object->SetIsPersistent(true);
    Object::Delete(object);
    ASSERT_EQ(persistentManager.detachCalls.size(), 1u);
    // The true is the destroyInFile argument: Delete also asks for removal from the file.
    EXPECT_EQ(persistentManager.detachCalls[0], std::make_pair(id, true));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);

    // A run-time object has no file to be detached from.
    Object::Delete(Make(ClassID_Mesh));
    EXPECT_EQ(persistentManager.detachCalls.size(), 1u);
    // Deleting null must do nothing.
    Object::Delete(nullptr);
}

TEST_F(ObjectTests, DeleteByInstanceIDDetachesWithoutMarkingAndDestroysWhatIsLoaded)
{
    int32_t id = persistentManager.AddFileObject("self", 4, ClassID_Mesh);
    Object* object = Object::Produce(ClassID_Mesh, id, kMemBaseObject, kCreateObjectDefault);
    object->SetIsPersistent(true);
    Object::DeleteByInstanceID(id);
    // In contrast to Delete, the file is told false here, so its copy is not to be destroyed.
    EXPECT_EQ(persistentManager.detachCalls.back(), std::make_pair(id, false));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    Object::DeleteByInstanceID(id); // no longer loaded: only the file is told
    // Two calls, two detachments: destroying the loaded object in the first call did not report a
    // second one.
    EXPECT_EQ(persistentManager.detachCalls.size(), 2u);
}

TEST_F(ObjectTests, CollectObjectsOfClassCountsDerivedAndSortsByInstanceID)
{
    // A null output only counts. Taking the count first keeps the test independent of colliders
    // that already exist.
    int before = Object::CollectObjectsOfClass(ClassID_Collider2D, nullptr, false);
    Object* a = Make(ClassID_BoxCollider2D);
    Object* b = Make(ClassID_CircleCollider2D);
    Make(ClassID_Mesh);
    // The two collider kinds count through their base class, while the Mesh does not.
    EXPECT_EQ(Object::CollectObjectsOfClass(ClassID_Collider2D, nullptr, false), before + 2);
    dynamic_array<int32_t> ids;
    ids.push_back(12345); // kept in front: output is appended to
    EXPECT_EQ(Object::CollectObjectIDsOfClass(ClassID_Collider2D, &ids, true), before + 2);
    ASSERT_EQ(ids.size(), size_t(before + 3));
    EXPECT_EQ(ids[0], 12345);
    // Sorting must cover only the appended part: 12345 stays in front of the negative run-time
    // IDs, as in {12345, -12, -10}.
    EXPECT_TRUE(std::is_sorted(ids.begin() + 1, ids.end()));
    dynamic_array<Object*> objects;
    Object::CollectObjectsOfClass(ClassID_Collider2D, &objects, true);
    EXPECT_NE(std::find(objects.begin(), objects.end(), a), objects.end());
    EXPECT_NE(std::find(objects.begin(), objects.end(), b), objects.end());
}

TEST_F(ObjectTests, IDToObjectMapStartsWithItsBucketCountAndEngineKeys)
{
    const IDToObjectMap* map = Object::GetIDToObjectMap();
    ASSERT_NE(map, nullptr);
    // Deleting objects never shrinks it again.
    EXPECT_GE(map->bucket_count(), kIDToObjectMapInitialBuckets);
    // These two keys mark empty and erased buckets, so neither can serve as an instance ID.
    EXPECT_EQ(map->empty_key(), -1);
    EXPECT_EQ(map->deleted_key(), -2);
    IDToObjectMap* fresh = CreateIDToObjectMap();
    EXPECT_EQ(fresh->bucket_count(), kIDToObjectMapInitialBuckets);
    // The map lives in memory from the engine's allocator, so it is destroyed by hand and then
    // freed under its label.
    fresh->~IDToObjectMap();
    MemoryFree(fresh, kMemBaseObject);
    // The published mix.
    EXPECT_EQ(InstanceIDHash()(0), 0x6B4ED927u);
    EXPECT_NE(InstanceIDHash()(-12), InstanceIDHash()(-14));
}

TEST_F(ObjectTests, ScriptingWrapperIsPinnedAndReleasedWithItsObject)
{
    RecordingScripting scripting;
    SetScriptingWrapperInterface(&scripting);
    // A made-up address that is compared but never dereferenced.
    ScriptingObjectPtr wrapper = reinterpret_cast<ScriptingObjectPtr>(0x1000);
    Object* object = Make(ClassID_Mesh);
    object->SetCachedScriptingObject(wrapper);
    EXPECT_EQ(object->GetCachedScriptingObject(), wrapper);
    EXPECT_EQ(object->GetScriptingObjectHandle(), 77u);
    Object::Delete(object);
    // Comparing whole lists also proves that each call came exactly once.
    EXPECT_EQ(scripting.pinned, std::vector<ScriptingObjectPtr>{wrapper});
    EXPECT_EQ(scripting.cleared, std::vector<ScriptingObjectPtr>{wrapper});
    EXPECT_EQ(scripting.freed, std::vector<uint32_t>{77});
    // The recorder is a local, so it must be uninstalled before it goes out of scope.
    SetScriptingWrapperInterface(nullptr);
}

TEST_F(ObjectTests, DestroyImmediateFlagIsProcessWide)
{
    EXPECT_FALSE(IsDestroyImmediateDisallowed());
    SetDisallowDestroyImmediate(true);
    EXPECT_TRUE(IsDestroyImmediateDisallowed());
    // Restored for later tests, since the first expectation above needs the flag to be off.
    SetDisallowDestroyImmediate(false);
}
