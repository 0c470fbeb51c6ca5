// The reachability scan against the full collection it rides on: a state is created (a full
// collection with a heap walk), the statics are scanned and the state freed, with the heap
// holding the given number of engine objects in a static array. "overhead" is the scan's time
// over a plain full collection's, both measured in the same iteration.
#include <benchmark/benchmark.h>

#include <chrono>

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-gc.h>

#include "Runtime/Mono/Liveness/vantu_liveness.h"

namespace
{
MonoClass* g_Fixtures;
MonoClass* g_EngineObject;

// The runtime starts once per process, on the first run.
bool StartRuntime()
{
    static const bool started = []
    {
        mono_set_dirs("/usr/lib", "/etc");
        mono_config_parse(nullptr);
        MonoDomain* domain = mono_jit_init_version("Liveness Bench", "v4.0.30319");
        if (!domain)
            return false;
        InitializeLivenessScan();
        MonoAssembly* assembly = mono_domain_assembly_open(domain, VANTU_LIVENESS_FIXTURES);
        if (!assembly)
            return false;
        MonoImage* image = mono_assembly_get_image(assembly);
        g_Fixtures = mono_class_from_name(image, "LivenessFixtures", "Fixtures");
        g_EngineObject = mono_class_from_name(image, "LivenessFixtures", "EngineObject");
        return g_Fixtures && g_EngineObject;
    }();
    return started;
}

void HoldMany(int count)
{
    void* args[] = {&count};
    mono_runtime_invoke(mono_class_get_method_from_name(g_Fixtures, "HoldMany", 1), nullptr, args, nullptr);
}

void CountReported(void**, int count, void* total)
{
    *static_cast<int64_t*>(total) += count;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ScanStaticsAgainstFullCollection(benchmark::State& state)
{
    if (!StartRuntime())
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    const int objects = int(state.range(0));
    HoldMany(objects);
    double scanTime = 0, collectTime = 0;
    int64_t reported = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        mono_gc_collect(mono_gc_max_generation());
        collectTime += Seconds(start);

        start = std::chrono::steady_clock::now();
        LivenessState* scan = liveness_state_new(g_EngineObject, uint32_t(objects), CountReported, &reported);
        liveness_scan_statics(scan);
        liveness_state_free(scan);
        scanTime += Seconds(start);
    }
    state.counters["overhead"] = collectTime > 0 ? scanTime / collectTime : 0;
    state.counters["reported"] = double(reported) / double(state.iterations());
}
BENCHMARK(BM_ScanStaticsAgainstFullCollection)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
} // namespace
