#include "Runtime/Core/Objects/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/Core/Objects/Object.h"

AwakeFromLoadQueue::AwakeFromLoadQueue(MemoryLabel label)
{
    for (dynamic_array<Item>& bucket : m_Buckets)
        bucket = dynamic_array<Item>(label);
}

int AwakeFromLoadQueue::BucketForClass(int32_t classID)
{
    if (Object::IsDerivedFrom(classID, ClassID_GameManager))
        return kManagersBucket;
    if (Object::IsDerivedFrom(classID, ClassID_MonoBehaviour))
        return kScriptsBucket;
    if (Object::IsDerivedFrom(classID, ClassID_Rigidbody) ||
        Object::IsDerivedFrom(classID, ClassID_Rigidbody2D))
        return kRigidbodyBucket;
    if (Object::IsDerivedFrom(classID, ClassID_Canvas))
        return kCanvasBucket;
    if (Object::IsDerivedFrom(classID, ClassID_Animator))
        return kAnimatorBucket;
    if (Object::IsDerivedFrom(classID, ClassID_TerrainData))
        return kTerrainDataBucket;
    if (Object::IsDerivedFrom(classID, ClassID_GameObject) ||
        Object::IsDerivedFrom(classID, ClassID_Component))
        return kGameObjectsAndComponentsBucket;
    return kAssetsBucket;
}

void AwakeFromLoadQueue::Reserve(size_t count)
{
    m_Buckets[kGameObjectsAndComponentsBucket].reserve(count);
}

void AwakeFromLoadQueue::Add(Object& object)
{
    m_Buckets[BucketForClass(object.GetClassID())].push_back(Item{&object, object.GetInstanceID()});
}

size_t AwakeFromLoadQueue::Size() const
{
    size_t size = 0;
    for (const dynamic_array<Item>& bucket : m_Buckets)
        size += bucket.size();
    return size;
}

void AwakeFromLoadQueue::AwakeAll(int32_t awakeMode)
{
    dynamic_array<Item>& scripts = m_Buckets[kScriptsBucket];
    std::stable_sort(scripts.begin(), scripts.end(),
                     [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
    for (dynamic_array<Item>& bucket : m_Buckets)
    {
        // An awakening may add to the queue or destroy queued objects: the length is read
        // again each step and only objects still registered under their ID are awakened.
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            const Item item = bucket[i];
            if (item.instanceID != 0 && Object::IDToPointerUnlocked(item.instanceID) == item.object)
                item.object->AwakeAfterLoad(awakeMode);
        }
    }
}

void AwakeFromLoadQueue::Clear()
{
    for (dynamic_array<Item>& bucket : m_Buckets)
        bucket.clear();
}
