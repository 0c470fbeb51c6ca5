// Assigning instance IDs to a file's worth of object locations: the remapper, whose two maps
// take their nodes from one fixed-block pool, against the same two maps on the general
// allocator. Each round assigns IDs to 20000 new locations and then drops them all, as a file
// whose objects are loaded and later forgotten. "speedup" is the general maps' time over the
// remapper's, both measured in the same iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Player/Serialize/Remapper.h"

namespace
{
constexpr int kLocations = 20000;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RemapperRound(int round)
{
    Remapper remapper;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLocations; ++i)
        benchmark::DoNotOptimize(remapper.GetOrAssign(ObjectLocation{round & 7, i + 1}));
    dynamic_array<int32_t> removed(kMemTempAlloc);
    remapper.RemoveFile(round & 7, removed);
    return Seconds(start);
}

double GeneralMapsRound(int round)
{
    std::map<ObjectLocation, int32_t> locationToID;
    std::map<int32_t, ObjectLocation> idToLocation;
    int32_t highest = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLocations; ++i)
    {
        const ObjectLocation location{round & 7, i + 1};
        auto inserted = locationToID.insert(std::make_pair(location, 0));
        if (inserted.second)
        {
            highest += 2;
            inserted.first->second = highest;
            idToLocation.insert(std::make_pair(highest, location));
        }
        benchmark::DoNotOptimize(inserted.first->second);
    }
    locationToID.clear();
    idToLocation.clear();
    return Seconds(start);
}

void RemapperVersusGeneralMaps(benchmark::State& state)
{
    double remapperSeconds = 0, generalSeconds = 0;
    int round = 0;
    for (auto _ : state)
    {
        generalSeconds += GeneralMapsRound(round);
        const double seconds = RemapperRound(round);
        remapperSeconds += seconds;
        state.SetIterationTime(seconds);
        ++round;
    }
    const double locations = double(state.iterations()) * kLocations;
    state.counters["remapper_ns_per_location"] = remapperSeconds * 1e9 / locations;
    state.counters["general_ns_per_location"] = generalSeconds * 1e9 / locations;
    state.counters["speedup"] = generalSeconds / remapperSeconds;
}
BENCHMARK(RemapperVersusGeneralMaps)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
} // namespace

