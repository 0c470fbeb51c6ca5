// One player-loop frame with the engine's classes, managers and persistent manager in place
// but nothing in the scene, against the same frame with 1000 active game objects that each
// hold only a Transform. Such objects take part in no step of the frame, so the ratio shows
// what a passive scene costs the loop (the goal is close to 1). Nothing loads, so neither frame
// pauses for the loading thread; the main thread's processor time is compared as well.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <vector>

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Player/Serialize/PersistentManager.h"
#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Player/Startup/PlayerLoop.h"

namespace
{
constexpr int kGameObjectCount = 1000;
constexpr int kFramesPerSample = 10;

void AddManager(int32_t classID, int slot)
{
    Object* manager = Object::Produce(classID, 0, kMemManager, kCreateObjectDefault);
    ResetAndAwake(*manager);
    GlobalManagerTable::SetSlot(slot, static_cast<GameManager*>(manager));
}

// The engine as the player has it before its first frame, without graphics: classes,
// messages, the persistent manager and the managers the loop reads.
void EnsureEngine()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    InitializeEngineClasses(RegisterAllClasses);
    BuildMessageTables();
    CreatePersistentManager();
    AddManager(ClassID_TimeManager, kTimeManagerSlot);
    AddManager(ClassID_InputManager, kInputManagerSlot);
    AddManager(ClassID_DelayedCallManager, kDelayedCallManagerSlot);
    AddManager(ClassID_BuildSettings, kBuildSettingsSlot);
    // Past the frames that follow the clock's reset.
    for (int i = 0; i < 3; ++i)
        PlayerLoop(false, true, nullptr);
}

std::vector<Vantu::GameObject*> CreateScene()
{
    std::vector<Vantu::GameObject*> scene;
    for (int i = 0; i < kGameObjectCount; ++i)
        scene.push_back(CreateGameObject("Passive", "Transform", nullptr));
    return scene;
}

void DestroyScene(std::vector<Vantu::GameObject*>& scene)
{
    for (Vantu::GameObject* gameObject : scene)
        DestroyGameObjectHierarchy(*gameObject);
    scene.clear();
}

void RunFrame()
{
    benchmark::DoNotOptimize(PlayerLoop(false, true, nullptr));
}

double ThreadProcessorSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct FrameTimes
{
    double wall = 0;
    double processor = 0;
};

void TimeFrames(int frames, FrameTimes& times)
{
    const double processorStart = ThreadProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        RunFrame();
    times.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    times.processor += ThreadProcessorSeconds() - processorStart;
}

void EmptyFrame(benchmark::State& state)
{
    EnsureEngine();
    for (auto _ : state)
        RunFrame();
}
BENCHMARK(EmptyFrame)->Name("PlayerLoop/EmptyFrame")->Unit(benchmark::kMicrosecond);

void FrameWithGameObjects(benchmark::State& state)
{
    EnsureEngine();
    std::vector<Vantu::GameObject*> scene = CreateScene();
    for (auto _ : state)
        RunFrame();
    DestroyScene(scene);
}
BENCHMARK(FrameWithGameObjects)->Name("PlayerLoop/Frame1000GameObjects")->Unit(benchmark::kMicrosecond);

// Both frames in the same run, interleaved, so the ratio does not depend on the machine's load.
void GameObjectsOverEmpty(benchmark::State& state)
{
    EnsureEngine();
    FrameTimes empty, populated;
    for (auto _ : state)
    {
        TimeFrames(kFramesPerSample, empty);
        state.PauseTiming();
        std::vector<Vantu::GameObject*> scene = CreateScene();
        state.ResumeTiming();
        TimeFrames(kFramesPerSample, populated);
        state.PauseTiming();
        DestroyScene(scene);
        state.ResumeTiming();
    }
    const double frames = double(state.iterations()) * kFramesPerSample;
    state.counters["empty_us_per_frame"] = empty.wall / frames * 1e6;
    state.counters["populated_us_per_frame"] = populated.wall / frames * 1e6;
    state.counters["populated_over_empty"] = populated.wall / empty.wall;
    state.counters["empty_cpu_us_per_frame"] = empty.processor / frames * 1e6;
    state.counters["populated_cpu_us_per_frame"] = populated.processor / frames * 1e6;
    state.counters["populated_over_empty_cpu"] = populated.processor / empty.processor;
}
BENCHMARK(GameObjectsOverEmpty)->Name("PlayerLoop/GameObjectsOverEmpty")->Unit(benchmark::kMillisecond);
} // namespace
