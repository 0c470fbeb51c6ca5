// Skinning 10,000 vertices (position and normal, four bones each, 32 bones) per frame: the
// engine's CPU deformation job against a plain reference loop that blends the four matrices
// and transforms each vertex, in the same run. Reports both times and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Memory/SkinningKernels.h"
#include "Runtime/Rendering/SkinJob.h"

namespace
{
constexpr int kVertices = 10000;
constexpr int kBones = 32;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Vertices are six packed floats, position then normal, in both buffers. Every influence must
// index a valid bone, as nothing is checked here.
void ReferenceSkin(const Matrix4x4f* bones, const float* in, const BoneInfluence4* influences, float* out,
                   int count)
{
    for (int v = 0; v < count; ++v)
    {
        const BoneInfluence4& inf = influences[v];
        float m[16];
        // Blending the matrices first means one transform per vertex instead of four. All 16
        // elements are blended, though the transform below reads only the upper three rows.
        for (int e = 0; e < 16; ++e)
            m[e] = bones[inf.boneIndex[0]].m_Data[e] * inf.weight[0] + bones[inf.boneIndex[1]].m_Data[e] * inf.weight[1] +
                   bones[inf.boneIndex[2]].m_Data[e] * inf.weight[2] + bones[inf.boneIndex[3]].m_Data[e] * inf.weight[3];
        const float* p = in + v * 6;
        float* o = out + v * 6;
        for (int r = 0; r < 3; ++r)
        {
            // Elements are stored by column, so m[12 + r] is the translation. It is added to the
            // position and left out of the normal, which is a direction. The normal is not
            // rescaled afterwards.
            o[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
            o[3 + r] = m[r] * p[3] + m[4 + r] * p[4] + m[8 + r] * p[5];
        }
    }
}

void BM_SkinTenThousandVerticesFourBones(benchmark::State& state)
{
    std::vector<float> vertices(size_t(kVertices) * 6);
    std::vector<BoneInfluence4> influences(kVertices);
    for (int v = 0; v < kVertices; ++v)
    {
        float* p = &vertices[size_t(v) * 6];
        // Vertex 257 lands at (57, 2, 0). The normal (0, 0.6, 0.8) has unit length.
        p[0] = float(v % 100), p[1] = float(v / 100), p[2] = 0, p[3] = 0, p[4] = 0.6f, p[5] = 0.8f;
        // The weights sum to 1, and the offsets 0, 1, 7 and 13 pick four different bones, wrapping
        // at the end: vertex 31 uses bones 31, 0, 6 and 12.
        influences[size_t(v)] = {{0.4f, 0.3f, 0.2f, 0.1f},
                                 {v % kBones, (v + 1) % kBones, (v + 7) % kBones, (v + 13) % kBones}};
    }
    std::vector<float> engineOut(vertices.size()), referenceOut(vertices.size());
    // The info is given raw pointers into the vectors above, so these must not be resized or
    // destroyed while it is in use.
    SkinMeshInfo info;
    info.bonesPerVertex = 4;
    info.compactSkin = influences.data();
    info.boneCount = kBones;
    info.inVertices = vertices.data();
    info.outVertices = engineOut.data();
    // 24 bytes are the six floats of a vertex, and the normal starts after the three position
    // floats, at byte 12.
    info.inStride = info.outStride = 24;
    info.normalOffset = 12;
    info.skinNormals = true;
    info.vertexCount = kVertices;
    info.AllocateBuffers();

    double engineTime = 0, referenceTime = 0;
    int frame = 0;
    for (auto _ : state)
    {
        // Each frame gets a new pose, set before the clock starts. Both skinners then read the
        // same cachedPose, so their work is comparable.
        for (int b = 0; b < kBones; ++b)
            info.cachedPose[b].SetTranslate(Vector3f(std::sin(float(frame + b)), 0, 0));
        ++frame;
        auto start = std::chrono::steady_clock::now();
        DeformSkinnedMesh(info);
        benchmark::DoNotOptimize(engineOut.data());
        engineTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        ReferenceSkin(info.cachedPose, vertices.data(), influences.data(), referenceOut.data(), kVertices);
        benchmark::DoNotOptimize(referenceOut.data());
        referenceTime += Seconds(start);
    }
    const double frames = double(state.iterations());
    // Total seconds become mean milliseconds per frame: 0.5 s over 1000 frames gives 0.5.
    state.counters["engine_ms"] = 1e3 * engineTime / frames;
    state.counters["reference_ms"] = 1e3 * referenceTime / frames;
    state.counters["engine_over_reference"] = referenceTime > 0 ? engineTime / referenceTime : 0;
    info.FreeBuffers();
}
BENCHMARK(BM_SkinTenThousandVerticesFourBones)->Unit(benchmark::kMillisecond);
} // namespace
