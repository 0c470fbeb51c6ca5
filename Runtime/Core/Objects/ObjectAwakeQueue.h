#pragma once
// Objects that come into existence together (loaded from content files, integrated from the
// loading thread, copied as a clone, switched on with their game object) are awoken through
// this queue, so that each kind finds what it depends on: managers first, then assets, rigid
// bodies before the colliders that attach to them, the scene's objects, script components
// last. The queue is a local of its owner: filled, optionally registered, awoken, destroyed.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;

struct AwakeQueueEntry
{
    Object* object;
    int32_t instanceID;
    int32_t classID; // the class bits of the object's flags when it was added
};

class ObjectAwakeQueue
{
  public:
    enum Bucket
    {
        kManagersBucket = 0,
        kAssetsBucket = 1,
        kRigidbodyBucket = 2,
        kCanvasBucket = 3,
        kGameObjectsAndComponentsBucket = 4,
        kAnimatorBucket = 5,
        kTerrainDataBucket = 6,
        kScriptsBucket = 7,
        kBucketCount = 8,
    };

    explicit ObjectAwakeQueue(MemoryLabel label);

    // The named classes are matched exactly (a subclass with its own ID falls through to the
    // component and manager tests), the last two by derivation.
    static int BucketForClass(int32_t classID);

    // Room for `count` entries in every bucket but the managers', which stay small.
    void Reserve(size_t count);
    void Add(Object& object);
    size_t Size() const;
    const dynamic_array<AwakeQueueEntry>& GetBucket(int bucket) const { return m_Buckets[bucket]; }

    // Enters every queued object into the instance-ID map under one hold of the object-registry
    // lock, so that the queue's objects appear there together.
    void RegisterObjects();

    // Every bucket in order, each sorted by instance ID.
    void AwakeFromLoad(int32_t awakeMode);
    void AwakeBucket(int bucket, int32_t awakeMode);
    // Every bucket in the order entries were added, except the scripts: by execution order,
    // and among equal orders the higher instance ID first.
    void AwakeInScriptOrder(int32_t awakeMode);

    // Empty the bucket(s) and free their memory.
    void ClearBucket(int bucket);
    void Clear();

  private:
    // Entries go through their instance ID, so an object destroyed since it was added is
    // skipped. An awakening may add entries: the length is read again at every step.
    void AwakeEntries(int bucket, int32_t awakeMode);
    // The entry's object, or null when it is gone.
    Object* Resolve(const AwakeQueueEntry& entry) const;
    // The consistency check of every queued object, before the first awakening.
    void CheckAll();

    dynamic_array<AwakeQueueEntry> m_Buckets[kBucketCount];
    // Leading entries of each bucket already checked by CheckAll (sorting keeps them leading:
    // nothing is added between the check and the awakening).
    size_t m_CheckedCount[kBucketCount] = {};
    // Set when RegisterObjects entered every entry's object under its ID and the count of
    // destroyed objects was m_DestroyedWhenRegistered: while nothing is destroyed and nothing is
    // added, each entry's pointer is what its ID resolves to, and no lookup is needed.
    bool m_AllRegistered = false;
    uint32_t m_DestroyedWhenRegistered = 0;
};

void AwakeFromLoadObject(Object& object, int32_t awakeMode);
// The execution order of the script of a script component; 0 for anything else, and for a
// script component without script.
int32_t GetScriptExecutionOrder(int32_t instanceID);
// Lower execution order first; for equal orders the lower instance ID first.
bool CompareByScriptExecutionOrder(int32_t instanceIDA, int32_t instanceIDB);
