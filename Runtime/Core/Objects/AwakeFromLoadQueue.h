#pragma once
// The queue of objects to awaken after loading or activation: eight buckets, awakened in
// bucket order so that managers come before assets, rigid bodies before the colliders that
// attach to them, and scripts last. The persistent manager fills it when it integrates
// loaded objects; game-object activation fills it with the components it activates.
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;

class AwakeFromLoadQueue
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

    explicit AwakeFromLoadQueue(MemoryLabel label);

    static int BucketForClass(int32_t classID);
    void Reserve(size_t count);
    void Add(Object& object);
    size_t Size() const;
    // Every bucket in order, each object that is still alive through AwakeAfterLoad (mode).
    // Objects added while awakening are awakened in the same pass. Scripts go in instance-ID
    // order (the scripting host's execution order is not known to the core).
    void AwakeAll(int32_t awakeMode);
    void Clear();

  private:
    struct Item
    {
        Object* object;
        int32_t instanceID;
    };
    dynamic_array<Item> m_Buckets[kBucketCount];
};
