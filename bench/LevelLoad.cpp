// Loading a generated level of N game objects (each with its transform; every tenth transform a
// root, the others below the previous root) as the player does: a level operation read on the
// loading thread, activated on the main thread (the previous scene unloaded, the objects
// registered and awoken, the unused assets collected), and the scene destroyed again. Load and
// destroy are timed separately, per game object, in wall and process CPU time; the baseline in
// the same run makes and destroys the same hierarchy from code. "load_vs_code" and
// "destroy_vs_code" are the ratios; the goal is about 1 µs of CPU per game object for the load,
// the same at 10k and at 100k. The load's CPU time is also split between the main thread
// (activation) and the others (the loading thread's reading), and its page faults are counted:
// memory the loading thread's heap handed back and must fault in again shows there.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Loading/LevelActivation.h"
#include "Runtime/Player/Loading/PreloadLevelOperation.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Loading/UnusedAssetCollector.h"
#include "Runtime/Player/Serialize/PersistentManager.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/TypeTreeJson.h"

namespace
{
std::string MakeSources(int pairs)
{
    std::string text = "{\"objects\": [\n";
    for (int i = 0; i < pairs; ++i)
    {
        const int gameObject = 2 * i + 1, transform = 2 * i + 2;
        const int father = i % 10 == 0 ? 0 : 2 * (i - i % 10) + 2;
        std::string children;
        if (i % 10 == 0)
            for (int child = i + 1; child < i + 10 && child < pairs; ++child)
                children += (children.empty() ? "" : ", ") + std::string("{\"m_FileID\": 0, \"m_PathID\": ") +
                            std::to_string(2 * child + 2) + "}";
        char entry[1024];
        snprintf(
            entry, sizeof(entry),
            "{\"pathID\": %d, \"class\": \"GameObject\", \"fields\": {\"m_Component\": [{\"first\": 4, "
            "\"second\": {\"m_FileID\": 0, \"m_PathID\": %d}}], \"m_Name\": \"Object %d\", "
            "\"m_IsActive\": true}},\n"
            "{\"pathID\": %d, \"class\": \"Transform\", \"fields\": {\"m_GameObject\": {\"m_FileID\": 0, "
            "\"m_PathID\": %d}, \"m_LocalPosition\": {\"x\": %d, \"y\": 0.5, \"z\": -2}, "
            "\"m_Children\": [%s], \"m_Father\": {\"m_FileID\": 0, \"m_PathID\": %d}}}%s\n",
            gameObject, transform, i, transform, gameObject, i, children.c_str(), father,
            i + 1 < pairs ? "," : "");
        text += entry;
    }
    return text + "]}\n";
}

// The level file of that many game objects, written once into the temporary folder. The name
// carries the process's ID: two runs at once (two checkouts, or a run beside one under a
// profiler) would otherwise rewrite and remove each other's file while it loads.
std::string LevelPath(int pairs)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vantu-bench-level-" + std::to_string(getpid()) + "-" + std::to_string(pairs)))
                                 .string();
    dynamic_array<uint8_t> bytes;
    std::vector<std::string> errors;
    if (!BuildSerializedFileBytes(MakeSources(pairs), "level.json", bytes, errors) ||
        !WriteWholeFile(bytes.data(), bytes.size(), path))
    {
        fprintf(stderr, "%s\n", errors.empty() ? "the level could not be written" : errors[0].c_str());
        abort();
    }
    return path;
}

double Seconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return double(time.tv_sec) + 1e-9 * double(time.tv_nsec);
}

struct Clocks
{
    std::chrono::steady_clock::time_point wall;
    double cpu, mainCpu;
    long faults;
    static Clocks Now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return Clocks{std::chrono::steady_clock::now(), Seconds(CLOCK_PROCESS_CPUTIME_ID),
                      Seconds(CLOCK_THREAD_CPUTIME_ID), usage.ru_minflt + usage.ru_majflt};
    }
};

struct Spent
{
    double wall = 0, cpu = 0, mainCpu = 0, faults = 0;
    void Add(const Clocks& from, const Clocks& to)
    {
        wall += std::chrono::duration<double>(to.wall - from.wall).count();
        cpu += to.cpu - from.cpu;
        mainCpu += to.mainCpu - from.mainCpu;
        faults += double(to.faults - from.faults);
    }
};

// The "UnloadTime" line of every unload would drown the benchmark's output.
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

void MakeFromCode(int pairs)
{
    Transform* root = nullptr;
    for (int i = 0; i < pairs; ++i)
    {
        Vantu::GameObject* gameObject = CreateGameObject("Object", "Transform", nullptr);
        Transform* transform = gameObject->GetTransform();
        if (i % 10 == 0)
            root = transform;
        else
            transform->SetParent(root);
    }
}

void StartEngineOnce()
{
    static const bool ready = []
    {
        InitializeEngineClasses(RegisterAllClasses);
        CreatePersistentManager();
        InstallUnusedAssetCollector();
        return true;
    }();
    (void)ready;
}

void BM_LevelLoad(benchmark::State& state)
{
    StartEngineOnce();
    const int pairs = int(state.range(0));
    const std::string path = LevelPath(pairs);
    SetConsolePrintHook(&QuietConsole);
    PreloadManager& loading = GetLoadingOperationManager();
    Spent load, destroy, make, unmake;
    for (auto _ : state)
    {
        const Clocks start = Clocks::Now();
        PreloadLevelOperation* operation =
            LoadLevelOperation(path, "", 1, PreloadLevelOperation::kLoadLevel, true);
        loading.WaitForAllAsyncOperationsToComplete();
        const Clocks loaded = Clocks::Now();
        const bool done = operation->IsDone();
        operation->Release();
        UnloadCurrentScene();
        const Clocks unloaded = Clocks::Now();
        MakeFromCode(pairs);
        const Clocks made = Clocks::Now();
        UnloadCurrentScene();
        const Clocks unmade = Clocks::Now();
        if (!done)
        {
            state.SkipWithError("the level did not load");
            break;
        }
        load.Add(start, loaded);
        destroy.Add(loaded, unloaded);
        make.Add(unloaded, made);
        unmake.Add(made, unmade);
    }
    SetConsolePrintHook(nullptr);
    std::filesystem::remove(path);
    const double perObject = 1e6 / (double(state.iterations()) * pairs);
    state.counters["game_objects"] = pairs;
    state.counters["load_us"] = load.wall * perObject;
    state.counters["load_cpu_us"] = load.cpu * perObject;
    state.counters["load_main_cpu_us"] = load.mainCpu * perObject;
    state.counters["load_thread_cpu_us"] = (load.cpu - load.mainCpu) * perObject;
    state.counters["load_faults"] = load.faults * perObject * 1e-6;
    state.counters["code_faults"] = make.faults * perObject * 1e-6;
    state.counters["destroy_us"] = destroy.wall * perObject;
    state.counters["destroy_cpu_us"] = destroy.cpu * perObject;
    state.counters["code_make_us"] = make.wall * perObject;
    state.counters["code_destroy_us"] = unmake.wall * perObject;
    state.counters["load_vs_code"] = make.wall > 0 ? load.wall / make.wall : 0;
    state.counters["destroy_vs_code"] = unmake.wall > 0 ? destroy.wall / unmake.wall : 0;
}
BENCHMARK(BM_LevelLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Building the same level's serialized file from its text sources, as the content tool does.
// The counters give the time per game object; the goal is about the same at 10k, 50k and 100k
// (a linear build) and no more than the baseline in the same run: parsing the same text into
// a Json with the tool's own parser. "build_vs_parse" is the ratio.
void BM_ContentBuild(benchmark::State& state)
{
    StartEngineOnce();
    const int pairs = int(state.range(0));
    const std::string sources = MakeSources(pairs);
    dynamic_array<uint8_t> bytes;
    double seconds = 0, parseSeconds = 0;
    for (auto _ : state)
    {
        std::vector<std::string> errors;
        const auto start = std::chrono::steady_clock::now();
        if (!BuildSerializedFileBytes(sources, "level.json", bytes, errors))
        {
            state.SkipWithError("the level could not be built");
            return;
        }
        const auto built = std::chrono::steady_clock::now();
        {
            const Json parsed = Json::parse(sources);
            benchmark::DoNotOptimize(parsed.size());
        }
        seconds += std::chrono::duration<double>(built - start).count();
        parseSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - built).count();
    }
    const double perObject = 1e6 / (double(state.iterations()) * pairs);
    state.counters["us_per_object"] = seconds * perObject;
    state.counters["parse_us_per_object"] = parseSeconds * perObject;
    state.counters["build_vs_parse"] = parseSeconds > 0 ? seconds / parseSeconds : 0;
}
BENCHMARK(BM_ContentBuild)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
