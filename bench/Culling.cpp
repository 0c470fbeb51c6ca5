// Frustum culling of renderer bounds: the scene cull (planes, layer mask, per-layer distances,
// visible entries) over 10k and 100k boxes against a plain loop that tests the same boxes
// against the same six planes and counts them. Both report the time per renderer; the ratio
// is the cost of the cull's bookkeeping, and equal times per renderer at both sizes show the
// cost grows linearly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/SceneRegistry.h"

namespace
{
class StillRenderer : public BaseRenderer
{
  public:
    StillRenderer() : BaseRenderer(0) { m_TransformDirty = m_BoundsDirty = false; }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    Vantu::Material* GetMaterial(int) const override { return nullptr; }
};

// Boxes on a grid around the view: about a quarter of them inside.
struct Scene
{
    std::vector<AABB> bounds;
    std::vector<SceneEntry> entries;
    std::vector<StillRenderer> renderers;
    CullSetup setup;

    explicit Scene(int count) : renderers(size_t(count))
    {
        for (int i = 0; i < count; ++i)
        {
            const float x = float(i % 100) - 50, y = float((i / 100) % 100) - 50,
                        z = float(i / 10000) * 4 - 20;
            bounds.push_back(AABB(Vector3f(x, y, z + 30), Vector3f(0.5f, 0.5f, 0.5f)));
            SceneEntry entry;
            entry.renderer = &renderers[size_t(i)];
            entries.push_back(entry);
        }
        Matrix4x4f projection, view;
        projection.SetPerspective(60, 1, 0.3f, 1000);
        view.SetScale(Vector3f(1, 1, -1));
        MultiplyMatrices4x4(&projection, &view, &setup.worldToClip);
        ExtractProjectionPlanes(setup.worldToClip, setup.planes);
        setup.planeCount = 6;
        setup.cullingMask = ~0u;
        setup.layerCullMode = kLayerCullPlanar;
        for (float& d : setup.layerDistances)
            d = 1000;
        setup.lists[kDynamicRenderers] = {bounds.data(), entries.data(), count};
    }
};

void BM_CullScene(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    CullOutput output;
    size_t visible = 0;
    for (auto _ : state)
    {
        CullScene(scene.setup, output);
        visible = output.visibleEntries.size();
        benchmark::DoNotOptimize(output.visibleEntries.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["visible"] = double(visible);
    state.counters["ns_per_renderer"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

size_t PlainBoxLoop(const Scene& scene)
{
    size_t visible = 0;
    for (const AABB& box : scene.bounds)
    {
        bool inside = true;
        for (int p = 0; p < 6 && inside; ++p)
        {
            const Plane& plane = scene.setup.planes[p];
            const Vector3f& n = plane.normal;
            inside = Dot(n, box.m_Center) + plane.distance + std::fabs(n.x) * box.m_Extent.x +
                         std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z >=
                     0;
        }
        visible += inside;
    }
    benchmark::DoNotOptimize(visible);
    return visible;
}

void BM_PlainBoxLoop(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    size_t visible = 0;
    for (auto _ : state)
        visible = PlainBoxLoop(scene);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["visible"] = double(visible);
    state.counters["ns_per_renderer"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Both in turn in one run, so that the ratio does not follow this machine's load from one run to
// the next.
void BM_CullOverPlainLoop(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    CullOutput output;
    double cull = 0, plain = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 4; ++i)
        {
            CullScene(scene.setup, output);
            benchmark::DoNotOptimize(output.visibleEntries.data());
        }
        const auto middle = std::chrono::steady_clock::now();
        for (int i = 0; i < 4; ++i)
            PlainBoxLoop(scene);
        const auto end = std::chrono::steady_clock::now();
        cull += std::chrono::duration<double>(middle - start).count();
        plain += std::chrono::duration<double>(end - middle).count();
    }
    const double boxes = double(state.iterations()) * 4 * double(state.range(0));
    state.counters["cull_ns_per_renderer"] = cull * 1e9 / boxes;
    state.counters["plain_ns_per_renderer"] = plain * 1e9 / boxes;
    state.counters["ratio"] = cull / plain;
}
} // namespace

BENCHMARK(BM_PlainBoxLoop)->Arg(10000)->Arg(100000);
BENCHMARK(BM_CullScene)->Arg(10000)->Arg(100000);
BENCHMARK(BM_CullOverPlainLoop)->Arg(10000)->Arg(100000);
