#include "Runtime/Core/Objects/ObjectAwakeQueue.h"

#include <algorithm>

#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/ScriptAssetInterface.h"

ObjectAwakeQueue::ObjectAwakeQueue(MemoryLabel label)
{
    for (dynamic_array<AwakeQueueEntry>& bucket : m_Buckets)
        bucket = dynamic_array<AwakeQueueEntry>(label);
}

int ObjectAwakeQueue::BucketForClass(int32_t classID)
{
    switch (classID)
    {
    case ClassID_Animator:
        return kAnimatorBucket;
    case ClassID_MonoBehaviour:
        return kScriptsBucket;
    case ClassID_TerrainData:
        return kTerrainDataBucket;
    case ClassID_Rigidbody2D:
    case ClassID_Rigidbody:
        return kRigidbodyBucket;
    case ClassID_GameObject:
        return kGameObjectsAndComponentsBucket;
    case ClassID_Canvas:
        return kCanvasBucket;
    default:
        break;
    }
    if (Object::IsDerivedFrom(classID, ClassID_Component))
        return kGameObjectsAndComponentsBucket;
    if (Object::IsDerivedFrom(classID, ClassID_GameManager))
        return kManagersBucket;
    return kAssetsBucket;
}

void ObjectAwakeQueue::Reserve(size_t count)
{
    for (int bucket = kAssetsBucket; bucket < kBucketCount; ++bucket)
        m_Buckets[bucket].reserve(count);
}

void ObjectAwakeQueue::Add(Object& object)
{
    const int32_t classID = object.GetClassIDFromFlags();
    m_AllRegistered = false;
    m_Buckets[BucketForClass(classID)].push_back(AwakeQueueEntry{&object, object.GetInstanceID(), classID});
}

size_t ObjectAwakeQueue::Size() const
{
    size_t size = 0;
    for (const dynamic_array<AwakeQueueEntry>& bucket : m_Buckets)
        size += bucket.size();
    return size;
}

void ObjectAwakeQueue::RegisterObjects()
{
    LockObjectRegistry();
    // A level's objects come in at once: the map grows once for them all, not by doubling
    // again and again.
    Object::ReserveInIDMap(Size());
    bool all = true;
    for (const dynamic_array<AwakeQueueEntry>& bucket : m_Buckets)
        for (const AwakeQueueEntry& entry : bucket)
            all = Object::SetClassIDAndInsert(entry.object) && entry.instanceID != 0 &&
                  entry.object->GetInstanceID() == entry.instanceID && all;
    m_DestroyedWhenRegistered = GetDestroyedObjectCount();
    m_AllRegistered = all;
    UnlockObjectRegistry();
}

namespace
{
// Objects are visited in ID order, scattered in memory: the one a few entries on is asked for
// ahead of its turn. Only a hint: an entry whose object has gone is not read through.
constexpr size_t kPrefetchDistance = 4;

inline void PrefetchEntry(const dynamic_array<AwakeQueueEntry>& entries, size_t i)
{
    if (i + kPrefetchDistance < entries.size())
        __builtin_prefetch(entries[i + kPrefetchDistance].object);
}
} // namespace

Object* ObjectAwakeQueue::Resolve(const AwakeQueueEntry& entry) const
{
    if (m_AllRegistered && GetDestroyedObjectCount() == m_DestroyedWhenRegistered)
        return entry.object;
    return ResolveInstanceID(entry.instanceID);
}

void ObjectAwakeQueue::CheckAll()
{
    // Repairs of one object (a transform's child list, a parent cycle) must be in place before
    // any object of the set awakes: an awakening walks the hierarchy it links into.
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
    {
        dynamic_array<AwakeQueueEntry>& entries = m_Buckets[bucket];
        for (size_t i = 0; i < entries.size(); ++i)
        {
            PrefetchEntry(entries, i);
            if (Object* object = Resolve(entries[i]))
                object->CheckConsistency();
        }
        m_CheckedCount[bucket] = entries.size();
    }
}

void ObjectAwakeQueue::AwakeEntries(int bucket, int32_t awakeMode)
{
    dynamic_array<AwakeQueueEntry>& entries = m_Buckets[bucket];
    for (size_t i = 0; i < entries.size(); ++i)
    {
        PrefetchEntry(entries, i);
        Object* object = Resolve(entries[i]);
        if (!object)
            continue;
        if (i < m_CheckedCount[bucket])
            object->AwakeAfterLoad(awakeMode);
        else
            AwakeFromLoadObject(*object, awakeMode);
    }
    m_CheckedCount[bucket] = 0;
}

void ObjectAwakeQueue::AwakeBucket(int bucket, int32_t awakeMode)
{
    dynamic_array<AwakeQueueEntry>& entries = m_Buckets[bucket];
    std::sort(entries.begin(), entries.end(),
              [](const AwakeQueueEntry& a, const AwakeQueueEntry& b) { return a.instanceID < b.instanceID; });
    AwakeEntries(bucket, awakeMode);
}

void ObjectAwakeQueue::AwakeFromLoad(int32_t awakeMode)
{
    CheckAll();
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        AwakeBucket(bucket, awakeMode);
}

void ObjectAwakeQueue::AwakeInScriptOrder(int32_t awakeMode)
{
    // Each order is looked up once, not at every comparison.
    struct Keyed
    {
        int32_t order;
        AwakeQueueEntry entry;
    };
    CheckAll();
    dynamic_array<AwakeQueueEntry>& scripts = m_Buckets[kScriptsBucket];
    dynamic_array<Keyed> keyed(kMemTempAlloc);
    keyed.reserve(scripts.size());
    for (const AwakeQueueEntry& entry : scripts)
        keyed.push_back(Keyed{GetScriptExecutionOrder(entry.instanceID), entry});
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b)
              { return a.order != b.order ? a.order < b.order : a.entry.instanceID > b.entry.instanceID; });
    for (size_t i = 0; i < keyed.size(); ++i)
        scripts[i] = keyed[i].entry;

    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        AwakeEntries(bucket, awakeMode);
}

void ObjectAwakeQueue::ClearBucket(int bucket)
{
    // The other buckets' entries stay registered (the managers' bucket is cleared first).
    m_Buckets[bucket].clear_dealloc();
    m_CheckedCount[bucket] = 0;
}

void ObjectAwakeQueue::Clear()
{
    m_AllRegistered = false;
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        ClearBucket(bucket);
}

void AwakeFromLoadObject(Object& object, int32_t awakeMode)
{
    // The whole set is loaded by now: references between its objects can be repaired.
    object.CheckConsistency();
    object.AwakeAfterLoad(awakeMode);
}

int32_t GetScriptExecutionOrder(int32_t instanceID)
{
    Object* object = ResolveInstanceID(instanceID);
    if (!object || !object->IsDerivedFrom(ClassID_MonoBehaviour))
        return 0;
    return GetScriptAssetInterface().GetScriptExecutionOrder(*object);
}

bool CompareByScriptExecutionOrder(int32_t instanceIDA, int32_t instanceIDB)
{
    const int32_t orderA = GetScriptExecutionOrder(instanceIDA);
    const int32_t orderB = GetScriptExecutionOrder(instanceIDB);
    if (orderA != orderB)
        return orderA < orderB;
    return instanceIDA < instanceIDB;
}
