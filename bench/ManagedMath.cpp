// The managed math values against plain floats, in the started runtime:
// - 1M Vector3 additions and 1M Quaternion * Vector3 rotations, each against the same loop on
//   plain float locals (the additions also against float fields of an object);
//   "vector_over_plain" is the value types' cost (goal: at most 1.2);
// - Quaternion.Slerp and Quaternion.Euler through their internal calls, in ns per call, against
//   a managed loop of the same length that only adds floats.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Classes/Registration/RegisterClasses.h"
#include "ManagedHost/ManagedTestRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
constexpr int kCount = 1000000;

MonoClass* GetFixtures()
{
    static MonoClass* klass = []() -> MonoClass*
    {
        InitializeEngineClasses(RegisterAllClasses);
        if (!StartManagedTestRuntime(VANTU_DATA_DIR, "VantuEngineTests.dll"))
            return nullptr;
        return mono_class_from_name(GetManagedTestManager()->GetAssemblyImage(2), "VantuTests.Fixtures",
                                    "MathBenchFixtures");
    }();
    return klass;
}

MonoMethod* Loop(const char* name)
{
    MonoClass* klass = GetFixtures();
    return klass ? mono_class_get_method_from_name(klass, name, 1) : nullptr;
}

// Seconds for one managed loop of kCount steps; the first call compiles it.
double TimeLoop(MonoMethod* method, float* result)
{
    int count = kCount;
    void* arguments[] = {&count};
    MonoObject* exception = nullptr;
    const auto start = std::chrono::steady_clock::now();
    MonoObject* boxed = mono_runtime_invoke(method, nullptr, arguments, &exception);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *result = boxed && !exception ? *static_cast<float*>(mono_object_unbox(boxed)) : 0.0f;
    return seconds;
}

// The two loops interleaved, so that the ratio does not depend on the machine's load.
void CompareLoops(benchmark::State& state, const char* valueLoop, const char* plainLoop)
{
    MonoMethod* value = Loop(valueLoop);
    MonoMethod* plain = Loop(plainLoop);
    if (!value || !plain)
    {
        state.SkipWithError("the benchmark fixtures are missing");
        return;
    }
    float valueResult = 0, plainResult = 0;
    TimeLoop(value, &valueResult);
    TimeLoop(plain, &plainResult);
    double valueSeconds = 0, plainSeconds = 0;
    for (auto _ : state)
    {
        valueSeconds += TimeLoop(value, &valueResult);
        plainSeconds += TimeLoop(plain, &plainResult);
    }
    // Both loops do the same arithmetic, so they must agree.
    if (valueResult != plainResult)
        state.SkipWithError("the two loops computed different results");
    const double steps = double(state.iterations()) * kCount;
    state.counters["vector_ns"] = 1e9 * valueSeconds / steps;
    state.counters["plain_ns"] = 1e9 * plainSeconds / steps;
    state.counters["vector_over_plain"] = plainSeconds > 0 ? valueSeconds / plainSeconds : 0;
}

void BM_Vector3Addition(benchmark::State& state)
{
    CompareLoops(state, "AddVectors", "AddPlain");
}
BENCHMARK(BM_Vector3Addition)->Unit(benchmark::kMillisecond);

// The same additions with the floats in an object's fields instead of locals.
void BM_Vector3AdditionAgainstFields(benchmark::State& state)
{
    CompareLoops(state, "AddVectors", "AddFields");
}
BENCHMARK(BM_Vector3AdditionAgainstFields)->Unit(benchmark::kMillisecond);

void BM_QuaternionRotation(benchmark::State& state)
{
    CompareLoops(state, "RotateVectors", "RotatePlain");
}
BENCHMARK(BM_QuaternionRotation)->Unit(benchmark::kMillisecond);

// ns per internal call, with the managed loop around it.
void TimeBinding(benchmark::State& state, const char* loop)
{
    MonoMethod* method = Loop(loop);
    MonoMethod* baseline = Loop("AddPlain");
    if (!method || !baseline)
    {
        state.SkipWithError("the benchmark fixtures are missing");
        return;
    }
    float result = 0;
    TimeLoop(method, &result);
    double seconds = 0, baselineSeconds = 0;
    for (auto _ : state)
    {
        seconds += TimeLoop(method, &result);
        baselineSeconds += TimeLoop(baseline, &result);
    }
    const double calls = double(state.iterations()) * kCount;
    state.counters["ns_per_call"] = 1e9 * seconds / calls;
    state.counters["plain_loop_ns"] = 1e9 * baselineSeconds / calls;
    state.counters["call_over_plain"] = baselineSeconds > 0 ? seconds / baselineSeconds : 0;
}

void BM_QuaternionSlerpBinding(benchmark::State& state)
{
    TimeBinding(state, "Slerps");
}
BENCHMARK(BM_QuaternionSlerpBinding)->Unit(benchmark::kMillisecond);

void BM_QuaternionEulerBinding(benchmark::State& state)
{
    TimeBinding(state, "Eulers");
}
BENCHMARK(BM_QuaternionEulerBinding)->Unit(benchmark::kMillisecond);
} // namespace
