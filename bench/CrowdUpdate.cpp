// One crowd step of 100 and 1000 agents walking back and forth across a floor, with one slice
// (no worker threads) and sliced over the machine's workers, against a plain loop that only
// moves the same number of points. Reported per agent.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Navigation/AgentCrowd.h"
#include "Tools/ContentTool/NavMeshSource.h"

namespace
{
constexpr float kFrame = 1.0f / 30.0f;
// The floor's side must match the 16 squares of 4 units that Floor lays along each axis.
constexpr float kSide = 64.0f;

// The query and the crowd both refer to the mesh, which is held by raw pointer, so FreeScene must
// be called to release it, and in its order.
struct CrowdScene
{
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    AgentCrowd crowd;
    std::vector<int32_t> handles;
    int frame = 0;
};

NavSourceSet Floor()
{
    NavSourceSet set;
    set.tileWidth = set.tileDepth = kSide;
    NavSourceTile tile;
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
        {
            NavSourcePolygon square;
            const float x0 = float(x) * 4.0f, z0 = float(z) * 4.0f;
            // Neighbouring squares compute identical corner coordinates: the square at x = 3 ends
            // at 16, where the one at x = 4 begins.
            square.vertices = {{x0, 0, z0}, {x0, 0, z0 + 4}, {x0 + 4, 0, z0 + 4}, {x0 + 4, 0, z0}};
            tile.polygons.push_back(square);
        }
    set.tiles.push_back(tile);
    return set;
}

// Each agent keeps its current z and is sent to one of 31 x positions, 2 units apart. Forward
// targets run from 62 down to 2, mirroring the start columns, so paths cross in the middle; back
// targets run from 2 up to 62, the start columns again.
void SendAll(CrowdScene& scene, bool back)
{
    const float extents[3] = {1, 1, 1};
    dtQueryFilter filter;
    for (size_t i = 0; i < scene.handles.size(); ++i)
    {
        const float* p = scene.crowd.agentOf(scene.handles[i])->position;
        const float target[3] = {back ? 2.0f + float(i % 31) * 2.0f : kSide - 2.0f - float(i % 31) * 2.0f, 0, p[2]};
        NavPolyRef ref = 0;
        float nearest[3];
        // The target is snapped to the mesh within the extents, and the crowd is given the polygon
        // together with the snapped point.
        scene.query->findNearestPoly(target, extents, filter, &ref, nearest);
        scene.crowd.requestMoveTarget(scene.handles[i], ref, nearest);
    }
}

void MakeScene(CrowdScene& scene, int agents)
{
    std::vector<uint8_t> bytes;
    std::string error;
    WriteNavTileSet(Floor(), bytes, error);
    scene.mesh = createNavMesh();
    // The mesh is filled before the query is created on it and the crowd is bound to it.
    scene.mesh->initFromSetData(bytes.data(), bytes.size());
    scene.query = createNavMeshQuery(scene.mesh, 2048);
    scene.crowd.initCrowd(4, 100);
    scene.crowd.bindNavMesh(scene.mesh, 5.0f);
    const int columns = 31;
    for (int i = 0; i < agents; ++i)
    {
        // Agent 40 is in column 9, row 1, and starts at (20, 0, 3). The 31 by 32 grid has 992
        // places, so with 1000 agents the last eight start on top of the first eight.
        const float at[3] = {2.0f + float(i % columns) * 2.0f, 0, 1.0f + float((i / columns) % 32) * 2.0f};
        int32_t handle = -1;
        if (scene.crowd.addAgent(handle, at, CrowdAgentSettings()))
            scene.handles.push_back(handle);
    }
    SendAll(scene, false);
}

// Teardown reverses the set-up: agents leave first, the crowd is reset, then the query goes, and
// the mesh last because the others were built on it.
void FreeScene(CrowdScene& scene)
{
    for (int32_t& handle : scene.handles)
        scene.crowd.removeAgent(handle);
    scene.crowd.initCrowd(0, 0);
    destroyNavMeshQuery(scene.query);
    destroyNavMesh(scene.mesh);
}

void CrowdStep(benchmark::State& state)
{
    const int agents = int(state.range(0));
    const bool sliced = state.range(1) != 0;
    // The scheduler is created before the scene and destroyed after it, so it exists for every
    // crowd update.
    if (sliced)
        CreateJobScheduler();
    CrowdScene scene;
    MakeScene(scene, agents);
    // MakeScene sends the agents forward; step 300 sends them back (300 / 300 = 1, odd) and step
    // 600 forward again.
    for (auto _ : state)
    {
        // Turned round every 10 seconds, so that they keep walking.
        if (++scene.frame % 300 == 0)
            SendAll(scene, (scene.frame / 300) % 2 == 1);
        scene.crowd.update(kFrame);
    }
    state.counters["slices"] = double(scene.crowd.lastSliceCount());
    // The inverted rate is time per agent step: 200 steps of 1000 agents in 2 s give 10
    // microseconds.
    state.counters["per_agent"] =
        benchmark::Counter(double(state.iterations()) * agents, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    FreeScene(scene);
    if (sliced)
        DestroyJobScheduler();
}
BENCHMARK(CrowdStep)
    ->Name("CrowdUpdate/Step")
    ->ArgNames({"agents", "sliced"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The baseline: the same number of points moved by their velocities, nothing else.
void PlainStep(benchmark::State& state)
{
    const int agents = int(state.range(0));
    std::vector<float> position(size_t(agents) * 3, 0.0f), velocity(size_t(agents) * 3, 1.0f);
    for (auto _ : state)
    {
        // Three floats per agent, so dividing by agents below gives the cost of a whole point.
        for (size_t i = 0; i < position.size(); ++i)
            position[i] += velocity[i] * kFrame;
        benchmark::DoNotOptimize(position.data());
    }
    state.counters["per_agent"] =
        benchmark::Counter(double(state.iterations()) * agents, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlainStep)->Name("CrowdUpdate/PlainPointLoop")->ArgNames({"agents"})->Arg(100)->Arg(1000);
} // namespace
