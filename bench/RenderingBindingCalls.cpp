// Rendering calls through the bindings, in the started runtime, each against a managed baseline
// of the same loop in one run: Mesh.vertices of 10000 positions set (against Array.Copy into a
// managed array of that size) and read (against cloning it), and renderer.material on 1000 mesh
// renderers once a frame (against reading 1000 references of a managed array). Counters are
// nanoseconds per call and "ratio" the binding's time over the baseline's.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Classes/Registration/RegisterClasses.h"
#include "ManagedHost/ManagedTestRuntime.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
// False when the method is missing or raised.
bool Invoke(MonoClass* klass, const char* name, void* argument)
{
    MonoMethod* method = mono_class_get_method_from_name(klass, name, argument ? 1 : 0);
    if (!method)
        return false;
    void* arguments[] = {argument};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, nullptr, argument ? arguments : nullptr, &exception);
    return !exception;
}

MonoClass* StartRuntime()
{
    static MonoClass* bench = []() -> MonoClass*
    {
        InitializeEngineClasses(RegisterAllClasses);
        if (!StartManagedTestRuntime(VANTU_DATA_DIR, "VantuEngineTests.dll"))
            return nullptr;
        MonoClass* klass = mono_class_from_name(GetManagedTestManager()->GetAssemblyImage(2),
                                                "VantuTests.Fixtures", "RenderingBench");
        if (!klass || !Invoke(klass, "Setup", nullptr))
            return nullptr;
        // A plain material the renderers share; each then makes its own copy once.
        Object* material = Object::Produce(ClassID_Material, 0, kMemBaseObject, kCreateObjectDefault);
        if (!material)
            return nullptr;
        material->Reset();
        material->AwakeAfterLoad(0);
        return Invoke(klass, "UseMaterial", GetScriptingWrapper(material)) ? klass : nullptr;
    }();
    return bench;
}

// Seconds for one call of the loop method with count iterations.
double TimeLoop(MonoClass* klass, const char* name, int32_t count)
{
    MonoMethod* method = mono_class_get_method_from_name(klass, name, 1);
    void* arguments[] = {&count};
    MonoObject* exception = nullptr;
    const auto start = std::chrono::steady_clock::now();
    mono_runtime_invoke(method, nullptr, arguments, &exception);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// callsPerIteration: how many binding calls one iteration of the loop makes.
void Compare(benchmark::State& state, const char* binding, const char* baseline, int32_t count,
             int32_t callsPerIteration)
{
    MonoClass* klass = StartRuntime();
    if (!klass)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    // Compiled (and the renderers' own materials made) before timing.
    TimeLoop(klass, binding, 1);
    TimeLoop(klass, baseline, 1);
    double bindingTime = 0, baselineTime = 0;
    for (auto _ : state)
    {
        bindingTime += TimeLoop(klass, binding, count);
        baselineTime += TimeLoop(klass, baseline, count);
    }
    const double calls = double(count) * double(callsPerIteration) * double(state.iterations());
    state.counters["binding_ns"] = 1e9 * bindingTime / calls;
    state.counters["baseline_ns"] = 1e9 * baselineTime / calls;
    state.counters["ratio"] = baselineTime > 0 ? bindingTime / baselineTime : 0;
}

void BM_MeshVerticesSet10kAgainstManagedCopy(benchmark::State& state)
{
    Compare(state, "SetVertices", "CopyIntoManagedArray", 200, 1);
}
BENCHMARK(BM_MeshVerticesSet10kAgainstManagedCopy)->Unit(benchmark::kMillisecond);

void BM_MeshVerticesGet10kAgainstManagedClone(benchmark::State& state)
{
    Compare(state, "GetVertices", "CloneManagedArray", 200, 1);
}
BENCHMARK(BM_MeshVerticesGet10kAgainstManagedClone)->Unit(benchmark::kMillisecond);

void BM_RendererMaterialOn1000PerFrameAgainstManagedReads(benchmark::State& state)
{
    Compare(state, "OwnMaterialPerFrame", "ManagedReferencesPerFrame", 20, 1000);
}
BENCHMARK(BM_RendererMaterialOn1000PerFrameAgainstManagedReads)->Unit(benchmark::kMillisecond);
} // namespace
