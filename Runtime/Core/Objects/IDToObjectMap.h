#pragma once
// The engine-wide map from instance ID to live object. Open addressing (a dense hash map) with
// Robert Jenkins' 32-bit integer mix: instance IDs are consecutive even numbers, which the mix
// spreads over the buckets.
#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <functional>
#include <utility>

#include "Runtime/Core/Objects/RegistryAllocator.h"

class Object;

struct InstanceIDHash
{
    size_t operator()(int32_t key) const
    {
        uint32_t a = uint32_t(key);
        a = (a + 0x7ED55D16) + (a << 12);
        a = (a ^ 0xC761C23C) ^ (a >> 19);
        a = (a + 0x165667B1) + (a << 5);
        a = (a + 0xD3A2646C) ^ (a << 9);
        a = (a + 0xFD7046C5) + (a << 3);
        a = (a ^ 0xB55A4F09) ^ (a >> 16);
        return a;
    }
};

typedef google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                               RegistryAllocator<std::pair<const int32_t, Object*>>>
    IDToObjectMap;

// Never valid instance IDs: every ID handed out is even and not -2.
constexpr int32_t kIDToObjectMapEmptyKey = -1;
constexpr int32_t kIDToObjectMapDeletedKey = -2;
// Created large so that loading a scene does not rehash again and again.
constexpr size_t kIDToObjectMapInitialBuckets = 131072;

// A map with the engine's keys and its initial bucket count.
IDToObjectMap* CreateIDToObjectMap();
