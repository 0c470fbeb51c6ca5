// One frame of 100 000 particles: the particle system's update (gravity, lifetimes, integration
// in sub-steps) followed by the render-time pass and facing-quad geometry into a vertex block,
// against a plain struct-of-arrays loop that only moves positions by velocities. Reported per
// particle, with the ratio of both in the same run. The quads are the renderer's 52-byte
// vertices.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleRenderArrays.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
constexpr int kParticles = 100000;
constexpr float kFrame = 1.0f / 60.0f;

struct Scene
{
    ParticleSystem* system = nullptr;
    ParticleRenderArrays arrays;
    std::vector<uint8_t> vertices;
    ParticleQuadContext context;
    ParticleQuadSettings settings;
};

// With modules: the same particles also take a force, a speed limit, a collision test against
// a plane far below them and a texture-sheet position at each draw.
Scene& GetScene(bool modules = false)
{
    static Scene plainScene, moduleScene;
    static bool classes = false;
    Scene& scene = modules ? moduleScene : plainScene;
    if (scene.system)
        return scene;
    if (!classes)
        InitializeEngineClasses(RegisterAllClasses);
    classes = true;
    auto* system = static_cast<ParticleSystem*>(
        Object::Produce(ClassID_ParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    system->Reset();
    system->GetSettings().randomSeed = 1;
    system->m_InitialModule.maxNumParticles = kParticles;
    system->m_InitialModule.startLifetime.SetScalar(100000.0f);
    system->m_EmissionModule.rate.SetScalar(0.0f);
    EmissionModule& e = system->m_EmissionModule;
    e.burstCount = 2;
    e.burstTimes[0] = e.burstTimes[1] = 0.0f;
    e.burstCounts[0] = e.burstCounts[1] = kParticles / 2;
    if (modules)
    {
        system->m_ForceModule->SetEnabled(true);
        system->m_ClampVelocityModule->SetEnabled(true);
        system->m_ClampVelocityModule->magnitude.SetScalar(3.0f);
        system->m_ClampVelocityModule->dampen = 0.5f;
        system->m_UVModule->SetEnabled(true);
        system->m_UVModule->tilesX = system->m_UVModule->tilesY = 4;
        auto* floor = static_cast<Transform*>(
            Object::Produce(ClassID_Transform, 0, kMemBaseObject, kCreateObjectDefault));
        floor->Reset();
        floor->SetPosition(Vector3f(0, -1000, 0));
        system->m_CollisionModule->SetEnabled(true);
        system->m_CollisionModule->planes[0] = PPtr<Transform>(floor);
    }
    system->GetState().playing = true;
    system->UpdateNow(0.02f, false, false, 0);
    if (modules)
        system->m_CollisionModule->PreparePlanes(system->GetSettings(), system->GetState());
    scene.system = system;
    scene.arrays.Allocate(kParticles, modules);
    scene.vertices.resize(size_t(kParticles) * kParticleQuadSize);
    BuildParticleQuadContext(scene.context, Matrix4x4f(), Vector3f(), 10.0f, true, 0.3f, 1, 1, false,
                             kParticleFacingQuad, scene.settings);
    return scene;
}

void ParticleFrame(Scene& scene)
{
    ParticleSystem& system = *scene.system;
    system.RunUpdate(kFrame, false, false, 0);
    const size_t n = system.GetParticleCount();
    system.ApplyRenderModules(system.GetParticles(), scene.arrays, 0, n);
    const Matrix4x4f identity;
    GenerateParticleQuads(scene.vertices.data(), scene.context, scene.settings, system.GetParticles(),
                          scene.arrays, 0, n, identity, identity, kParticleFacingQuad);
    benchmark::DoNotOptimize(scene.vertices.data());
}

struct Plain
{
    std::vector<float> px, py, pz, vx, vy, vz;
};

Plain& GetPlain()
{
    static Plain plain;
    if (!plain.px.empty())
        return plain;
    for (auto* array : {&plain.px, &plain.py, &plain.pz, &plain.vx, &plain.vy, &plain.vz})
        array->assign(kParticles, 0.0f);
    for (int i = 0; i < kParticles; ++i)
        plain.vz[size_t(i)] = 1.0f + float(i % 7) * 0.1f;
    return plain;
}

void PlainFrame(Plain& p)
{
    for (size_t i = 0; i < size_t(kParticles); ++i)
    {
        p.px[i] += p.vx[i] * kFrame;
        p.py[i] += p.vy[i] * kFrame;
        p.pz[i] += p.vz[i] * kFrame;
    }
    benchmark::DoNotOptimize(p.pz.data());
}

void UpdateAndMesh(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        ParticleFrame(scene);
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(UpdateAndMesh)->Name("ParticleUpdate/UpdateAndMesh")->Unit(benchmark::kMillisecond);

void PlainLoop(benchmark::State& state)
{
    Plain& plain = GetPlain();
    for (auto _ : state)
        PlainFrame(plain);
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(PlainLoop)->Name("ParticleUpdate/PlainStructOfArraysLoop")->Unit(benchmark::kMillisecond);

// Both sides in the same run, so the ratio does not depend on the machine's load between runs.
void ParticleUpdateRatio(benchmark::State& state)
{
    Scene& scene = GetScene();
    Plain& plain = GetPlain();
    double particles = 0, loop = 0;
    int frames = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i)
            ParticleFrame(scene);
        auto middle = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i)
            PlainFrame(plain);
        auto end = std::chrono::steady_clock::now();
        particles += std::chrono::duration<double>(middle - start).count();
        loop += std::chrono::duration<double>(end - middle).count();
        frames += 5;
    }
    state.counters["ns_per_particle"] = particles * 1e9 / (double(frames) * kParticles);
    state.counters["plain_ns_per_particle"] = loop * 1e9 / (double(frames) * kParticles);
    state.counters["particles_over_plain_loop"] = particles / loop;
}
BENCHMARK(ParticleUpdateRatio)->Name("ParticleUpdate/Ratio")->Unit(benchmark::kMillisecond);

// The modules' share: a frame with force, limit, plane collision and sheet against the same
// frame without them and against the plain loop, all in one run.
void ParticleModulesRatio(benchmark::State& state)
{
    Scene& bare = GetScene(false);
    Scene& full = GetScene(true);
    Plain& plain = GetPlain();
    double withModules = 0, without = 0, loop = 0;
    int frames = 0;
    for (auto _ : state)
    {
        auto a = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i)
            ParticleFrame(full);
        auto b = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i)
            ParticleFrame(bare);
        auto c = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i)
            PlainFrame(plain);
        auto d = std::chrono::steady_clock::now();
        withModules += std::chrono::duration<double>(b - a).count();
        without += std::chrono::duration<double>(c - b).count();
        loop += std::chrono::duration<double>(d - c).count();
        frames += 5;
    }
    state.counters["modules_ns_per_particle"] = withModules * 1e9 / (double(frames) * kParticles);
    state.counters["modules_over_bare_update"] = withModules / without;
    state.counters["modules_over_plain_loop"] = withModules / loop;
}
BENCHMARK(ParticleModulesRatio)->Name("ParticleUpdate/ModulesRatio")->Unit(benchmark::kMillisecond);

// The worst a system's stored settings can ask of one update (a speed that needs more steps than
// an update advances, a rate that fills the particle limit every step, the shortest life), in a
// frame of the largest time step, against a plain system's frame: what the engine's limits leave
// of a hostile system's cost.
ParticleSystem* MakeLoneSystem(bool hostile)
{
    auto* system = static_cast<ParticleSystem*>(
        Object::Produce(ClassID_ParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    system->Reset();
    system->GetSettings().randomSeed = 1;
    system->m_ShapeModule.SetEnabled(false);
    system->m_EmissionModule.rate.SetScalar(hostile ? 1e9f : 10.0f);
    if (hostile)
    {
        system->GetSettings().speed = 1e6f;
        system->m_InitialModule.maxNumParticles = ParticleSystem::kMaxParticles;
        system->m_InitialModule.startLifetime.SetScalar(0.05f);
    }
    system->GetState().playing = true;
    return system;
}

void HostileUpdateRatio(benchmark::State& state)
{
    GetScene();
    static ParticleSystem* hostile = MakeLoneSystem(true);
    static ParticleSystem* plain = MakeLoneSystem(false);
    const float frame = 1.0f / 3.0f;
    double worst = 0, normal = 0;
    for (auto _ : state)
    {
        auto a = std::chrono::steady_clock::now();
        hostile->RunUpdate(frame, false, false, 0);
        auto b = std::chrono::steady_clock::now();
        plain->RunUpdate(frame, false, false, 0);
        auto c = std::chrono::steady_clock::now();
        worst += std::chrono::duration<double>(b - a).count();
        normal += std::chrono::duration<double>(c - b).count();
    }
    state.counters["hostile_ms_per_update"] = worst * 1e3 / double(state.iterations());
    state.counters["hostile_over_plain_update"] = worst / normal;
}
BENCHMARK(HostileUpdateRatio)->Name("ParticleUpdate/HostileUpdateRatio")->Unit(benchmark::kMillisecond);
} // namespace
