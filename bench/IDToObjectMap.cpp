// Instance-ID lookup with 100k live objects: the engine's map against std::unordered_map with
// the same keys (even negative run-time IDs), looked up in a shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Objects/IDToObjectMap.h"

namespace
{
// Three benchmarks share one set of keys, made-up object pointers and lookup order. The first two
// time a single find per iteration, one for each container; the third times whole passes over both
// and reports their ratio. Every key looked up was inserted before timing, so the results are
// dereferenced without a check against end().
constexpr int kLiveObjects = 100000;

std::vector<int32_t> MakeKeys()
{
    std::vector<int32_t> keys;
    // Runs from -12 down to -200010 in steps of two, so no key repeats and entry i belongs to
    // FakeObject(i).
    for (int i = 0; i < kLiveObjects; ++i)
        keys.push_back(-12 - 2 * i);
    return keys;
}

std::vector<int32_t> ShuffledLookups(const std::vector<int32_t>& keys)
{
    std::vector<int32_t> order = keys;
    // The fixed seed gives each benchmark the same order, so the containers are compared on equal
    // access patterns.
    std::shuffle(order.begin(), order.end(), std::mt19937(1234));
    return order;
}

Object* FakeObject(int i)
{
    // Adding one keeps the first pointer from being null: 0 gives 64, 2 gives 192. The addresses
    // are only stored and compared as values, never dereferenced.
    return reinterpret_cast<Object*>(uintptr_t(i + 1) * 64);
}

void IDToObjectMapLookup(benchmark::State& state)
{
    std::vector<int32_t> keys = MakeKeys();
    IDToObjectMap* map = CreateIDToObjectMap();
    for (int i = 0; i < kLiveObjects; ++i)
        map->insert(IDToObjectMap::value_type(keys[i], FakeObject(i)));
    std::vector<int32_t> order = ShuffledLookups(keys);
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map->find(order[next])->second);
        // Wraps to the first key after the last, since the iteration count may exceed the number
        // of keys.
        next = next + 1 == order.size() ? 0 : next + 1;
    }
    // The destructor has to run before MemoryFree, which gets only the address and a label.
    map->~IDToObjectMap();
    MemoryFree(map, kMemBaseObject);
}
BENCHMARK(IDToObjectMapLookup);

void UnorderedMapLookup(benchmark::State& state)
{
    std::vector<int32_t> keys = MakeKeys();
    std::unordered_map<int, Object*> map;
    for (int i = 0; i < kLiveObjects; ++i)
        map.emplace(keys[i], FakeObject(i));
    std::vector<int32_t> order = ShuffledLookups(keys);
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(order[next])->second);
        next = next + 1 == order.size() ? 0 : next + 1;
    }
}
BENCHMARK(UnorderedMapLookup);

// Both in one run: the speed-up of the engine's map, as a counter.
void LookupSpeedup(benchmark::State& state)
{
    std::vector<int32_t> keys = MakeKeys();
    IDToObjectMap* engine = CreateIDToObjectMap();
    std::unordered_map<int, Object*> baseline;
    for (int i = 0; i < kLiveObjects; ++i)
    {
        engine->insert(IDToObjectMap::value_type(keys[i], FakeObject(i)));
        baseline.emplace(keys[i], FakeObject(i));
    }
    std::vector<int32_t> order = ShuffledLookups(keys);
    double engineTime = 0, baselineTime = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (int32_t key : order)
            benchmark::DoNotOptimize(engine->find(key)->second);
        auto middle = std::chrono::steady_clock::now();
        for (int32_t key : order)
            benchmark::DoNotOptimize(baseline.find(key)->second);
        auto end = std::chrono::steady_clock::now();
        engineTime += std::chrono::duration<double>(middle - start).count();
        baselineTime += std::chrono::duration<double>(end - middle).count();
    }
    // Above 1 the engine's map is faster: 3 ms against 1.5 ms gives 2.
    state.counters["speedup_vs_unordered_map"] = baselineTime / engineTime;
    engine->~IDToObjectMap();
    MemoryFree(engine, kMemBaseObject);
}
BENCHMARK(LookupSpeedup)->Unit(benchmark::kMillisecond);
} // namespace

