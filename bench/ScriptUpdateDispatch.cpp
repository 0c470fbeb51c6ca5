// Update dispatch to 10k script components of one class with a trivial Update, per call, four
// ways in one run:
// - engine: the behaviour manager's update pass, each behaviour calling its script's Update
//   through the script cache's method table and the invocation object;
// - invoke: a bare native loop of mono_runtime_invoke on the same methods and instances;
// - thunk: a bare native loop through the runtime's unmanaged thunk of the same method (the
//   fastest call from native code the runtime offers);
// - managed: one managed static method that calls Update on the same instances (the floor).
// "engine_over_invoke" is the engine's overhead on top of the runtime's own call (goal: below
// 1.2), "engine_over_thunk" the same against the thunk; "engine_over_managed" is what crossing
// from native code costs per call in all.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "ManagedHost/ManagedTestRuntime.h"
#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Classes/Registration/RegisterClasses.h"

namespace
{
constexpr int kScriptCount = 10000;

struct Population
{
    MonoClass* klass = nullptr;
    MonoMethod* update = nullptr;
    void (*thunk)(MonoObject*, MonoException**) = nullptr;
    MonoMethod* updateAll = nullptr;
    MonoClassField* updates = nullptr;
    // A handle on a CountingUpdate[] of the instances: the collector may move them.
    uint32_t instances = 0;
};

MonoArray* Instances(const Population& population)
{
    return reinterpret_cast<MonoArray*>(mono_gchandle_get_target(population.instances));
}

Population* MakePopulation()
{
    InitializeEngineClasses(RegisterAllClasses);
    if (!StartManagedTestRuntime(VANTU_DATA_DIR, "VantuEngineTests.dll"))
        return nullptr;
    Population* population = new Population;
    population->klass = mono_class_from_name(GetManagedTestManager()->GetAssemblyImage(2),
                                             "VantuTests.Fixtures", "CountingUpdate");
    if (!population->klass)
        return nullptr;
    population->update = mono_class_get_method_from_name(population->klass, "Update", 0);
    if (population->update)
        population->thunk = reinterpret_cast<void (*)(MonoObject*, MonoException**)>(
            mono_method_get_unmanaged_thunk(population->update));
    population->updateAll = mono_class_get_method_from_name(population->klass, "UpdateAll", 1);
    population->updates = mono_class_get_field_from_name(population->klass, "updates");
    MonoArray* all = mono_array_new(mono_domain_get(), population->klass, kScriptCount);
    population->instances = mono_gchandle_new(reinterpret_cast<MonoObject*>(all), false);
    for (int i = 0; i < kScriptCount; ++i)
    {
        std::string error;
        Vantu::GameObject* gameObject = CreateGameObject("Scripted", "Transform", nullptr);
        auto* behaviour = static_cast<MonoBehaviour*>(
            AddComponent(*gameObject, ClassID_MonoBehaviour, ToScriptingClass(population->klass), &error));
        if (!behaviour || !behaviour->GetInstance())
            return nullptr;
        mono_array_setref(Instances(*population), i, behaviour->GetInstance());
    }
    // The first pass runs each script's first-call step and integrates the pending list.
    GetBehaviourManager().Update();
    return population;
}

Population* GetPopulation()
{
    static Population* population = MakePopulation();
    return population;
}

void EnginePass(const Population&)
{
    GetBehaviourManager().Update();
}

void InvokeLoop(const Population& population)
{
    MonoArray* all = Instances(population);
    for (int i = 0; i < kScriptCount; ++i)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(population.update, mono_array_get(all, MonoObject*, i), nullptr, &exception);
    }
}

void ThunkLoop(const Population& population)
{
    MonoArray* all = Instances(population);
    for (int i = 0; i < kScriptCount; ++i)
    {
        MonoException* exception = nullptr;
        population.thunk(mono_array_get(all, MonoObject*, i), &exception);
    }
}

void ManagedLoop(const Population& population)
{
    void* arguments[] = {Instances(population)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(population.updateAll, nullptr, arguments, &exception);
}

double TimeOf(void (*pass)(const Population&), const Population& population, int repeats)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        pass(population);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int32_t UpdatesOfFirst(const Population& population)
{
    int32_t updates = 0;
    mono_field_get_value(mono_array_get(Instances(population), MonoObject*, 0), population.updates, &updates);
    return updates;
}

// The four ways interleaved, so that the ratios do not depend on the machine's load.
void BM_ScriptUpdateDispatch(benchmark::State& state)
{
    Population* population = GetPopulation();
    if (!population || !population->update || !population->thunk || !population->updateAll ||
        !population->updates)
    {
        state.SkipWithError("the script population could not be made");
        return;
    }
    const int kRepeats = 10;
    double engine = 0, invoke = 0, thunk = 0, managed = 0;
    const int32_t updatesBefore = UpdatesOfFirst(*population);
    for (auto _ : state)
    {
        engine += TimeOf(&EnginePass, *population, kRepeats);
        invoke += TimeOf(&InvokeLoop, *population, kRepeats);
        thunk += TimeOf(&ThunkLoop, *population, kRepeats);
        managed += TimeOf(&ManagedLoop, *population, kRepeats);
    }
    // Each way must really have called every Update.
    const int64_t expected = int64_t(state.iterations()) * kRepeats * 4;
    if (UpdatesOfFirst(*population) - updatesBefore != expected)
        state.SkipWithError("a pass did not call Update");
    const double calls = double(state.iterations()) * kRepeats * kScriptCount;
    state.counters["engine_ns"] = 1e9 * engine / calls;
    state.counters["invoke_ns"] = 1e9 * invoke / calls;
    state.counters["thunk_ns"] = 1e9 * thunk / calls;
    state.counters["managed_ns"] = 1e9 * managed / calls;
    state.counters["engine_over_invoke"] = invoke > 0 ? engine / invoke : 0;
    state.counters["engine_over_thunk"] = thunk > 0 ? engine / thunk : 0;
    state.counters["engine_over_managed"] = managed > 0 ? engine / managed : 0;
}
BENCHMARK(BM_ScriptUpdateDispatch)->Unit(benchmark::kMillisecond);
} // namespace
