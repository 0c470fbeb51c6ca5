// Redundant render-state sets through the GLES 2.0 device against the same number of raw GL
// state calls: the device's state cache must make a set of the current state nearly free.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "GfxDevice/GLESTestContext.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
constexpr int kSets = 10000;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RedundantStateSets(benchmark::State& state)
{
    GLESTestContext* context = GLESTestContext::Get();
    if (!context || !context->MakeFramebuffer(16, 16))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    // The device's program cache folder goes to a temporary folder, not the user's.
    const char* temporary = getenv("TMPDIR");
    Platform::SetUserDomainRoot(std::string(temporary ? temporary : "/tmp") + "/vantu-bench-state-filtering");
    std::unique_ptr<GfxDevice> device(CreateGLES20GfxDevice());
    GfxBlendState blendDesc;
    blendDesc.srcBlend = kBlendSrcAlpha;
    blendDesc.dstBlend = kBlendOneMinusSrcAlpha;
    GfxDepthState depthDesc;
    GfxRasterState rasterDesc;
    const DeviceBlendState* blend = device->CreateBlendState(blendDesc);
    const DeviceDepthState* depth = device->CreateDepthState(depthDesc);
    const DeviceRasterState* raster = device->CreateRasterState(rasterDesc);
    double deviceTime = 0, rawTime = 0;
    // Interleaved, so that the ratio does not depend on the machine's load.
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSets; ++i)
        {
            device->SetBlendState(blend, 0.0f);
            device->SetDepthState(depth);
            device->SetRasterState(raster);
        }
        deviceTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSets; ++i)
        {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glCullFace(GL_BACK);
        }
        rawTime += Seconds(start);
    }
    const double sets = double(state.iterations()) * kSets;
    state.counters["device_ns_per_set"] = 1e9 * deviceTime / sets;
    state.counters["raw_gl_ns_per_set"] = 1e9 * rawTime / sets;
    state.counters["raw_over_device"] = deviceTime > 0 ? rawTime / deviceTime : 0;
    GetGraphicsCaps().ResetToDefaults();
    Platform::SetUserDomainRoot("");
}
BENCHMARK(BM_RedundantStateSets)->Unit(benchmark::kMillisecond);
} // namespace
