#include "ObjectTestSupport.h"

#include <map>
#include <vector>

#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/ObjectAwakeQueue.h"
#include "Runtime/Core/Objects/ScriptAssetInterface.h"

namespace
{
// Objects kept out of the instance-ID map, so that awakening each one goes through the
// persistent manager: the order of its loads is the order of the awakening.
struct AwakeOrderRecorder : PersistentManagerInterface
{
    // Every request is recorded, even one for an unknown ID, which then yields null.
    Object* LoadObject(int32_t instanceID) override
    {
        order.push_back(instanceID);
        std::map<int32_t, Object*>::iterator found = objects.find(instanceID);
        return found == objects.end() ? nullptr : found->second;
    }
    std::map<int32_t, Object*> objects;
    std::vector<int32_t> order;
};

struct ScriptOrders : ScriptAssetInterface
{
    // A component without an entry counts as order 0, so negative entries run before it and
    // positive ones after it.
    int32_t GetScriptExecutionOrder(Object& scriptComponent) override
    {
        std::map<int32_t, int32_t>::iterator found = orders.find(scriptComponent.GetInstanceID());
        return found == orders.end() ? 0 : found->second;
    }
    std::map<int32_t, int32_t> orders;
};

struct ObjectAwakeQueueTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        SetPersistentManagerInterface(&recorder);
    }
    void TearDown() override
    {
        // A test's ScriptOrders is a local that no longer exists at this point, so the installed
        // pointer is cleared before any object is deleted.
        SetScriptAssetInterface(nullptr);
        for (auto& [instanceID, object] : recorder.objects)
            Object::Delete(object);
        ObjectFixture::TearDown();
    }
    // Not registered: only the recorder finds it.
    Object* MakeUnregistered(int32_t classID, int32_t instanceID)
    {
        // The creation flag keeps the object out of the ID map. The recorder's map then holds the
        // pointer for TearDown, so IDs must differ within a test: a repeated one would overwrite
        // the first pointer and that object would never be deleted.
        Object* object = Object::Produce(classID, instanceID, kMemBaseObject, kCreateObjectFromNonMainThread);
        recorder.objects[instanceID] = object;
        return object;
    }

    // The loads of the last pass: ordering by script first resolves each script component once
    // to ask for its order.
    std::vector<int32_t> AwakeningOrder() const
    {
        // Holds only after a pass that loaded every queued object, since the count is taken from
        // the queue as it is now. With 4 objects queued and 8 loads recorded, the result is loads
        // 5 to 8.
        const size_t count = queue.Size();
        return std::vector<int32_t>(recorder.order.end() - count, recorder.order.end());
    }

    AwakeOrderRecorder recorder;
    ObjectAwakeQueue queue{kMemTempAlloc};
};
} // namespace

TEST_F(ObjectAwakeQueueTests, BucketsFollowTheClass)
{
    // Both rigidbody classes share one bucket, and Canvas has its own although other components go
    // in with the game objects. Material and TextAsset stand for plain assets.
    const std::pair<int32_t, int> cases[] = {
        {ClassID_Animator, ObjectAwakeQueue::kAnimatorBucket},
        {ClassID_MonoBehaviour, ObjectAwakeQueue::kScriptsBucket},
        {ClassID_TerrainData, ObjectAwakeQueue::kTerrainDataBucket},
        {ClassID_Rigidbody, ObjectAwakeQueue::kRigidbodyBucket},
        {ClassID_Rigidbody2D, ObjectAwakeQueue::kRigidbodyBucket},
        {ClassID_GameObject, ObjectAwakeQueue::kGameObjectsAndComponentsBucket},
        {ClassID_Canvas, ObjectAwakeQueue::kCanvasBucket},
        {ClassID_BoxCollider, ObjectAwakeQueue::kGameObjectsAndComponentsBucket},
        {ClassID_Transform, ObjectAwakeQueue::kGameObjectsAndComponentsBucket},
        {ClassID_TagManager, ObjectAwakeQueue::kManagersBucket},
        {ClassID_RenderSettings, ObjectAwakeQueue::kManagersBucket},
        {ClassID_Material, ObjectAwakeQueue::kAssetsBucket},
        {ClassID_TextAsset, ObjectAwakeQueue::kAssetsBucket},
    };
    for (const auto& [classID, bucket] : cases)
        EXPECT_EQ(ObjectAwakeQueue::BucketForClass(classID), bucket) << Object::ClassIDToString(classID);
}

TEST_F(ObjectAwakeQueueTests, ManagersThenAssetsThenSceneObjectsThenScripts)
{
    // The IDs rise in the order of adding while the expected order is the exact reverse, so
    // neither insertion order nor ID order could pass for bucket order.
    queue.Add(*MakeUnregistered(ClassID_MonoBehaviour, 50002));
    queue.Add(*MakeUnregistered(ClassID_Transform, 50004));
    queue.Add(*MakeUnregistered(ClassID_Material, 50006));
    queue.Add(*MakeUnregistered(ClassID_RenderSettings, 50008));
    EXPECT_EQ(queue.Size(), 4u);
    queue.AwakeFromLoad(3);
    // Every object is checked before the first awakens, then awakened: two passes.
    EXPECT_EQ(recorder.order.size(), 8u);
    EXPECT_EQ(AwakeningOrder(), (std::vector<int32_t>{50008, 50006, 50004, 50002}));
    EXPECT_EQ(GetStandInRecord(recorder.objects[50002])->awakeModes, std::vector<int32_t>{3});
    EXPECT_EQ(GetStandInRecord(recorder.objects[50008])->awakeModes, std::vector<int32_t>{3});

    // Awakening does not empty the queue: the same four objects are awakened again, which is why
    // the material's record ends as 3 followed by 8.
    queue.AwakeInScriptOrder(8);
    EXPECT_EQ(AwakeningOrder(), (std::vector<int32_t>{50008, 50006, 50004, 50002}));
    EXPECT_EQ(GetStandInRecord(recorder.objects[50006])->awakeModes, (std::vector<int32_t>{3, 8}));
}

TEST_F(ObjectAwakeQueueTests, ScriptOrderAgainstInstanceIDOrder)
{
    ScriptOrders orders;
    SetScriptAssetInterface(&orders);
    for (int32_t instanceID : {50002, 50004, 50006})
        queue.Add(*MakeUnregistered(ClassID_MonoBehaviour, instanceID));
    // The higher ID is added first, so that order of adding and order by ID give different results
    // for the two materials.
    queue.Add(*MakeUnregistered(ClassID_Material, 50010));
    queue.Add(*MakeUnregistered(ClassID_Material, 50008));

    // Equal orders: the higher ID first by script order, the lower first by ID order. Other
    // buckets keep the order of adding in script order and are sorted by ID otherwise.
    queue.AwakeInScriptOrder(4);
    EXPECT_EQ(AwakeningOrder(), (std::vector<int32_t>{50010, 50008, 50006, 50004, 50002}));
    // This pass sorts the stored entries themselves. The next script-order pass therefore sees the
    // materials as 50008, 50010, no longer in the order they were added.
    queue.AwakeFromLoad(3);
    EXPECT_EQ(AwakeningOrder(), (std::vector<int32_t>{50008, 50010, 50002, 50004, 50006}));

    // 50004 has no entry and counts as 0, so the orders are -5, 0 and 10 and the scripts run as
    // 50006, 50004, 50002.
    orders.orders[50006] = -5;
    orders.orders[50002] = 10;
    queue.AwakeInScriptOrder(4);
    EXPECT_EQ(AwakeningOrder(), (std::vector<int32_t>{50008, 50010, 50006, 50004, 50002}));

    EXPECT_EQ(GetScriptExecutionOrder(50006), -5);
    EXPECT_EQ(GetScriptExecutionOrder(50010), 0); // not a script component
    EXPECT_TRUE(CompareByScriptExecutionOrder(50006, 50004));
    // The free comparison breaks ties the opposite way from the queue's script-order pass, which
    // puts the higher ID first.
    EXPECT_TRUE(CompareByScriptExecutionOrder(50004, 50010)); // equal orders: the lower ID
    EXPECT_FALSE(CompareByScriptExecutionOrder(50010, 50004));
    SetScriptAssetInterface(nullptr);
    // The entry of -5 is still in the map, but without an interface nothing asks for it.
    EXPECT_EQ(GetScriptExecutionOrder(50006), 0); // no scripting host: no script
}

TEST_F(ObjectAwakeQueueTests, DestroyedEntriesAreSkipped)
{
    // With no manager to fall back on, an ID resolves only if its object is still registered.
    SetPersistentManagerInterface(nullptr);
    Object* kept = Make(ClassID_Material);
    Object* destroyed = Make(ClassID_Material);
    // The destroyed object is queued ahead of the kept one, so the pass has to get past the dead
    // entry to reach the live one.
    queue.Add(*destroyed);
    queue.Add(*kept);
    Object::Delete(destroyed);
    queue.AwakeFromLoad(3);
    EXPECT_EQ(GetStandInRecord(kept)->awakeModes, std::vector<int32_t>{3});
}

TEST_F(ObjectAwakeQueueTests, RegisterObjectsEntersEveryObjectAndClearEmpties)
{
    Object* script = MakeUnregistered(ClassID_MonoBehaviour, 50002);
    Object* material = MakeUnregistered(ClassID_Material, 50004);
    queue.Add(*script);
    queue.Add(*material);
    // Confirms that the objects start outside the ID map; otherwise the lookups after
    // RegisterObjects would prove nothing.
    EXPECT_EQ(Object::IDToPointer(50002), nullptr);
    queue.RegisterObjects();
    EXPECT_EQ(Object::IDToPointer(50002), script);
    EXPECT_EQ(Object::IDToPointer(50004), material);
    EXPECT_EQ(material->GetClassIDFromFlags(), ClassID_Material);

    queue.ClearBucket(ObjectAwakeQueue::kScriptsBucket);
    EXPECT_EQ(queue.Size(), 1u);
    queue.Clear();
    // Clearing drops the entries but not the objects: the material is still alive, and its empty
    // record shows that this pass had nothing to awaken.
    queue.AwakeFromLoad(3);
    EXPECT_TRUE(GetStandInRecord(material)->awakeModes.empty());
}
