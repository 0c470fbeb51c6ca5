// The skeletal sprite animation's per-frame mesh work for 50 characters of 30 bones, in the started
// runtime: every frame a trigger frame rewrites every bone's quad corners and texture region and a
// new base colour recolours every bone, written into each character's mesh as the component does,
// against a plain managed loop transforming the same quads into arrays. Counters are microseconds
// per character and frame, and "ratio" the component's time over the plain loop's.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Classes/Registration/RegisterClasses.h"
#include "ManagedHost/ManagedTestRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
constexpr int kCharacters = 50;

MonoClass* StartRuntime()
{
    static MonoClass* bench = []() -> MonoClass*
    {
        InitializeEngineClasses(RegisterAllClasses);
        if (!StartManagedTestRuntime(VANTU_DATA_DIR, "VantuEngineTests.dll"))
            return nullptr;
        MonoClass* klass = mono_class_from_name(GetManagedTestManager()->GetAssemblyImage(2),
                                                "VantuTests.Fixtures", "SpriteAnimationBench");
        MonoMethod* setup = klass ? mono_class_get_method_from_name(klass, "Setup", 0) : nullptr;
        if (!setup)
            return nullptr;
        MonoObject* exception = nullptr;
        mono_runtime_invoke(setup, nullptr, nullptr, &exception);
        return exception ? nullptr : klass;
    }();
    return bench;
}

double TimeFrames(MonoClass* klass, const char* name, int32_t frames)
{
    MonoMethod* method = mono_class_get_method_from_name(klass, name, 1);
    void* arguments[] = {&frames};
    MonoObject* exception = nullptr;
    const auto start = std::chrono::steady_clock::now();
    mono_runtime_invoke(method, nullptr, arguments, &exception);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SpriteMeshOf50CharactersAgainstPlainQuadLoop(benchmark::State& state)
{
    MonoClass* klass = StartRuntime();
    if (!klass)
    {
        state.SkipWithError("the managed runtime or the benchmark's characters did not start");
        return;
    }
    constexpr int32_t kFrames = 20;
    TimeFrames(klass, "BuildMeshes", 2);
    TimeFrames(klass, "PlainQuads", 2);
    double componentTime = 0, plainTime = 0;
    for (auto _ : state)
    {
        componentTime += TimeFrames(klass, "BuildMeshes", kFrames);
        plainTime += TimeFrames(klass, "PlainQuads", kFrames);
    }
    const double perCharacter = double(kFrames) * kCharacters * double(state.iterations());
    state.counters["component_us"] = 1e6 * componentTime / perCharacter;
    state.counters["plain_us"] = 1e6 * plainTime / perCharacter;
    state.counters["ratio"] = plainTime > 0 ? componentTime / plainTime : 0;
}
BENCHMARK(BM_SpriteMeshOf50CharactersAgainstPlainQuadLoop)->Unit(benchmark::kMillisecond);
} // namespace
