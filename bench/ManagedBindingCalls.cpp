// Script calls through the internal-call bindings, in the started runtime, each against a
// managed baseline of the same loop in one run: transform.position read and written through
// INTERNAL_get_/INTERNAL_set_ against a Vector3 field of a managed object, and
// GetComponent<T>() on a game object with 8 components (the match last) against a managed scan
// of an array of the same components. Counters are nanoseconds per call and "ratio" the
// binding's time over the baseline's.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Classes/Registration/RegisterClasses.h"
#include "ManagedHost/ManagedTestRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
constexpr int32_t kCalls = 100000;

MonoClass* StartRuntime()
{
    static MonoClass* bench = []() -> MonoClass*
    {
        InitializeEngineClasses(RegisterAllClasses);
        if (!StartManagedTestRuntime(VANTU_DATA_DIR, "VantuEngineTests.dll"))
            return nullptr;
        MonoClass* klass = mono_class_from_name(GetManagedTestManager()->GetAssemblyImage(2),
                                                "VantuTests.Fixtures", "BindingBench");
        MonoMethod* setup = klass ? mono_class_get_method_from_name(klass, "Setup", 0) : nullptr;
        if (!setup)
            return nullptr;
        MonoObject* exception = nullptr;
        mono_runtime_invoke(setup, nullptr, nullptr, &exception);
        return exception ? nullptr : klass;
    }();
    return bench;
}

// Seconds for one call of the loop method with kCalls iterations.
double TimeLoop(MonoClass* klass, const char* name)
{
    MonoMethod* method = mono_class_get_method_from_name(klass, name, 1);
    int32_t count = kCalls;
    void* arguments[] = {&count};
    MonoObject* exception = nullptr;
    const auto start = std::chrono::steady_clock::now();
    mono_runtime_invoke(method, nullptr, arguments, &exception);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Compare(benchmark::State& state, const char* binding, const char* baseline)
{
    MonoClass* klass = StartRuntime();
    if (!klass)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    // Compiled before timing.
    TimeLoop(klass, binding);
    TimeLoop(klass, baseline);
    double bindingTime = 0, baselineTime = 0;
    for (auto _ : state)
    {
        bindingTime += TimeLoop(klass, binding);
        baselineTime += TimeLoop(klass, baseline);
    }
    const double calls = double(kCalls) * double(state.iterations());
    state.counters["binding_ns"] = 1e9 * bindingTime / calls;
    state.counters["baseline_ns"] = 1e9 * baselineTime / calls;
    state.counters["ratio"] = baselineTime > 0 ? bindingTime / baselineTime : 0;
}

void BM_TransformPositionGetAgainstManagedField(benchmark::State& state)
{
    Compare(state, "GetPosition", "GetField");
}
BENCHMARK(BM_TransformPositionGetAgainstManagedField)->Unit(benchmark::kMillisecond);

void BM_TransformPositionSetAgainstManagedField(benchmark::State& state)
{
    Compare(state, "SetPosition", "SetField");
}
BENCHMARK(BM_TransformPositionSetAgainstManagedField)->Unit(benchmark::kMillisecond);

void BM_GetComponentOfEightAgainstManagedScan(benchmark::State& state)
{
    Compare(state, "GetComponentGeneric", "ScanManagedArray");
}
BENCHMARK(BM_GetComponentOfEightAgainstManagedScan)->Unit(benchmark::kMillisecond);
} // namespace
