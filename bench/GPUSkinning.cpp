// Skinning 10,000 vertices (position and normal, two bones each, 32 bones) per frame on the GPU
// by transform feedback (bone upload, the skinning pass and waiting for it) against the CPU
// skinning kernel, wall time per frame on the software rasteriser.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GfxDevice/GLESTestContext.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/Core/Memory/SkinningKernels.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GLES30/TransformFeedbackSkinningInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Both paths skin the same source vertices with the same bone matrices in every iteration, one
// after the other. The source data is handed to the device once during setup, so the GPU side pays
// per frame for the bones, the skinning pass and the wait. Its results go to the buffer in
// g_Target, which the device finds through the Target callback, while the CPU kernel writes to a
// plain vector.
constexpr int kVertices = 10000;
constexpr int kBones = 32;
GLuint g_Target = 0;

// Ignores its argument, which lets the benchmark do without a real VBO: the address 0x1 given to
// SetDestVBO is only a non-null marker and must not be dereferenced.
GLuint Target(VBO*)
{
    return g_Target;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SkinTenThousandVertices(benchmark::State& state)
{
    // The 3.0 device needs a 3.0 context; the override is read when the display is made.
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    GLESTestContext* context = GLESTestContext::Get();
    if (!context || !context->MakeFramebuffer(16, 16) || GetGLESContextMajorVersion() < 3)
    {
        state.SkipWithError("no OpenGL ES 3.0 context");
        return;
    }
    const char* temporary = getenv("TMPDIR");
    Platform::SetUserDomainRoot(std::string(temporary ? temporary : "/tmp") + "/vantu-bench-gpu-skinning");
    std::unique_ptr<GfxDevice> device(CreateGfxDeviceGLES30());

    // Six floats per vertex, the position and then the normal, make the 24 bytes passed to
    // SetStride.
    std::vector<float> vertices(size_t(kVertices) * 6);
    std::vector<BoneInfluence2> influences(kVertices);
    for (int v = 0; v < kVertices; ++v)
    {
        float* p = &vertices[size_t(v) * 6];
        // Vertices form a flat grid of 100 per row with normals along z: vertex 250 is at (50, 2,
        // 0).
        p[0] = float(v % 100), p[1] = float(v / 100), p[2] = 0, p[3] = 0, p[4] = 0, p[5] = 1;
        // The weights add up to 1, and the second bone wraps around: vertex 31 uses bones 31 and
        // 0.
        influences[size_t(v)] = {{0.75f, 0.25f}, {v % kBones, (v + 1) % kBones}};
    }
    std::vector<Matrix4x4f> bones(kBones);
    glGenBuffers(1, &g_Target);
    glBindBuffer(GL_ARRAY_BUFFER, g_Target);
    // Room for 10,000 skinned vertices of 24 bytes, 240,000 bytes in all. No data is supplied,
    // because the skinning pass fills the buffer.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * 4), nullptr, GL_DYNAMIC_COPY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    SetSkinningTargetBufferGetter(Target);
    GPUSkinningInfo* info = device->CreateGPUSkinningInfo();
    info->SetVertexCount(kVertices);
    info->SetChannelMap(1 | 2);
    info->SetStride(24);
    info->SetBonesPerVertex(2);
    info->SetDestVBO(reinterpret_cast<VBO*>(0x1));
    device->UpdateSkinSourceData(info, vertices.data(), influences.data(), true);
    std::vector<float> output(vertices.size());

    double gpuTime = 0, cpuTime = 0;
    int frame = 0;
    for (auto _ : state)
    {
        // The bones move every frame, so neither path can profit from an earlier result. They are
        // computed before the clock starts.
        for (int b = 0; b < kBones; ++b)
            bones[size_t(b)].SetTranslate(Vector3f(std::sin(float(frame + b)), 0, 0));
        ++frame;
        auto start = std::chrono::steady_clock::now();
        device->UpdateSkinBonePoses(info, kBones, bones.data());
        device->SkinOnGPU(info, true);
        // Without this wait the clock could stop while the skinning pass is still queued.
        glFinish();
        gpuTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        // The table is indexed by bones per vertex and then by channels, so both indices must
        // match the layout of influences and vertices. The third argument is the end of the
        // source, 60,000 floats on.
        SkinVertices[kSkinTwoBones][kSkinPositionNormal](bones.data(), vertices.data(),
                                                         vertices.data() + vertices.size(), influences.data(),
                                                         output.data());
        benchmark::DoNotOptimize(output.data());
        cpuTime += Seconds(start);
    }
    const double frames = double(state.iterations());
    state.counters["gpu_ms_per_frame"] = 1e3 * gpuTime / frames;
    state.counters["cpu_ms_per_frame"] = 1e3 * cpuTime / frames;
    state.counters["cpu_over_gpu"] = gpuTime > 0 ? cpuTime / gpuTime : 0;

    // The skinning info goes back to the device that made it, and the getter is cleared before the
    // buffer it names is deleted.
    device->DeleteGPUSkinningInfo(info);
    SetSkinningTargetBufferGetter(nullptr);
    glDeleteBuffers(1, &g_Target);
    device.reset();
    GetGraphicsCaps().ResetToDefaults();
    Platform::SetUserDomainRoot("");
}
BENCHMARK(BM_SkinTenThousandVertices)->Unit(benchmark::kMillisecond);
} // namespace
