// World-pose query at the bottom of a 10-deep transform hierarchy: the cached local-to-world
// matrix against computing it without the cache (the chain of local matrices multiplied
// upwards), and against refilling the cache after the chain was invalidated.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Transform/Transform.h"

namespace
{
// Times three ways to get the world matrix of the deepest transform in a chain: from the cache, by
// walking up the parents, and through a cache that has just been invalidated. The chain is built
// on first use and shared by all the benchmarks here, which never change its local poses. The
// three queries have one signature, so the same templates and timing helper can run each of them.
constexpr int kDepth = 10;

struct Hierarchy
{
    Transform* root = nullptr;
    Transform* leaf = nullptr;
};

Hierarchy& GetHierarchy()
{
    static Hierarchy hierarchy;
    // The leaf doubles as the "already built" mark and is assigned last, so the class registration
    // below runs once per process.
    if (hierarchy.leaf)
        return hierarchy;
    Object::StaticInitialize();
    EventManager::StaticInitialize();
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    InitializeAllClasses();
    CreateMessageHandler();
    CallClassInitializationHooks();
    BuildMessageTables();

    Transform* parent = nullptr;
    for (int level = 0; level < kDepth; ++level)
    {
        GameObject* gameObject = CreateBareGameObject(kAwakeCreatedFromCode, kMemBaseObject);
        Transform* transform = static_cast<Transform*>(
            Object::Produce(ClassID_Transform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        // The first level gets a null parent and becomes the root. The local pose is set after
        // parenting, so the values below are what each level ends up with relative to its parent.
        transform->SetParent(parent);
        transform->SetLocalPosition(Vector3f(1.0f, 0.5f * level, -2.0f));
        transform->SetLocalEulerAngles(Vector3f(10.0f * level, 20.0f, 5.0f));
        // Levels 0, 3, 6 and 9 scale by 1.5, which accumulates to about 5.06 at the leaf. The
        // scale is uniform at every level.
        transform->SetLocalScale(level % 3 == 0 ? Vector3f(1.5f, 1.5f, 1.5f) : Vector3f(1, 1, 1));
        gameObject->Activate();
        if (!parent)
            hierarchy.root = transform;
        parent = transform;
    }
    hierarchy.leaf = parent;
    return hierarchy;
}

// The unnamed parameter is there to match the signature shared by the queries.
void CachedQuery(Transform* leaf, Transform*)
{
    Matrix4x4f matrix;
    benchmark::DoNotOptimize(leaf->GetLocalToWorldMatrix(matrix));
    benchmark::DoNotOptimize(matrix);
}

void UncachedWalk(Transform* leaf, Transform*)
{
    // The scale outputs are required by the call but play no part in the comparison.
    Matrix4x4f world, scale;
    float uniformScale;
    benchmark::DoNotOptimize(leaf->CalculateTransformMatrixAndScale(world, scale, uniformScale));
    benchmark::DoNotOptimize(world);
}

void RefillAfterInvalidation(Transform* leaf, Transform* root)
{
    // Starting at the root makes the whole chain stale, so the query that follows has to rebuild
    // it. The cost of invalidating is part of the measured time.
    root->InvalidateHierarchyCaches();
    CachedQuery(leaf, root);
}

template <void (*Query)(Transform*, Transform*)> void WorldPose(benchmark::State& state)
{
    Hierarchy& hierarchy = GetHierarchy();
    for (auto _ : state)
        Query(hierarchy.leaf, hierarchy.root);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WorldPose<&CachedQuery>)->Name("WorldPose/Cached");
BENCHMARK(WorldPose<&UncachedWalk>)->Name("WorldPose/UncachedWalk");
BENCHMARK(WorldPose<&RefillAfterInvalidation>)->Name("WorldPose/RefillAfterInvalidation");

// Repeating the query between two clock readings spreads the cost of reading the clock, which
// would otherwise swamp a single cached lookup.
double TimeOf(void (*query)(Transform*, Transform*), const Hierarchy& hierarchy, int repeats)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        query(hierarchy.leaf, hierarchy.root);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both sides in the same run, so the ratio does not depend on the machine's load between runs.
void WorldPoseSpeedup(benchmark::State& state)
{
    Hierarchy& hierarchy = GetHierarchy();
    double cached = 0, uncached = 0, refill = 0;
    for (auto _ : state)
    {
        cached += TimeOf(&CachedQuery, hierarchy, 1000);
        uncached += TimeOf(&UncachedWalk, hierarchy, 1000);
        // Runs last and ends with a query, so the cached measurement of the next iteration starts
        // with a filled cache.
        refill += TimeOf(&RefillAfterInvalidation, hierarchy, 1000);
    }
    // Time ratios: 3 means that the walk took three times as long as the cached query.
    state.counters["cached_speedup_vs_uncached_walk"] = uncached / cached;
    state.counters["cached_speedup_vs_refill"] = refill / cached;
}
BENCHMARK(WorldPoseSpeedup)->Name("WorldPose/Speedup");
} // namespace

