// The vertex-transform and skinning kernels against a naive per-vertex matrix multiply
// (Matrix4x4f::MultiplyPoint3 / MultiplyVector3, with the skin matrix blended element by
// element). Each iteration runs both on the same data; "speedup" is naive time / kernel time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/SkinningKernels.h"
#include "Runtime/Core/Memory/VertexTransformKernels.h"

namespace
{
// Runs the optimised transform and skinning kernels and a plain loop over the same generated
// vertices, and reports the time per vertex of both. Inputs come from a fixed-seed generator and
// simple matrices, so they repeat from run to run. Each benchmark packs its data in the layout the
// kernel table expects, wraps both versions as callables and passes them to one timing loop. The
// two write to separate output buffers of equal size, whose contents are not compared.
constexpr size_t kVertexCount = 8192;
constexpr int kBoneCount = 32;

std::vector<float> Floats(size_t count)
{
    std::vector<float> v(count);
    uint32_t state = 12345;
    for (float& f : v)
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state convert to float exactly, and the result lies in [-2, 2). A
        // shifted state of 2^23 gives 0.5 * 4 - 2 = 0.
        f = float(state >> 8) / float(1u << 24) * 4.0f - 2.0f;
    }
    return v;
}

Matrix4x4f SomeMatrix(int i)
{
    Matrix4x4f m;
    // The quaternion holds the half angle, so matrix i turns by 0.2 * i radians about y; matrix 3
    // turns by 0.6. Sine and cosine of the same angle keep it at unit length.
    const float angle = 0.1f * float(i);
    m.SetTRS(Vector3f(float(i), 1, -2), Quaternionf(0, std::sin(angle), 0, std::cos(angle)),
             Vector3f(1, 2, 1));
    return m;
}

template <class Kernel, class Naive>
void CompareWithNaive(benchmark::State& state, Kernel kernel, Naive naive)
{
    using Clock = std::chrono::steady_clock;
    double kernelSeconds = 0.0, naiveSeconds = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        kernel();
        // Makes the compiler treat the output as read before the clock is taken, so the writes
        // can't be dropped or moved past the reading.
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        naive();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double k = std::chrono::duration<double>(t1 - t0).count();
        kernelSeconds += k;
        naiveSeconds += std::chrono::duration<double>(t2 - t1).count();
        // The benchmark's own time is the kernel's; the naive loop shows up in the counters alone.
        state.SetIterationTime(k);
    }
    const double vertices = double(state.iterations()) * double(kVertexCount);
    state.counters["kernel_ns_per_vertex"] = kernelSeconds / vertices * 1e9;
    state.counters["naive_ns_per_vertex"] = naiveSeconds / vertices * 1e9;
    state.counters["speedup"] = naiveSeconds / kernelSeconds;
}

// Interleaved dynamic-batching source: position, normal, colour + one UV set (12 bytes),
// tangent.
void TransformVerticesVsNaive(benchmark::State& state, int row)
{
    // Within the 56 bytes, position is at 0, normal at 12, the extra data at 24 and tangent at 36.
    // The tangent ends at 52, and the last 4 bytes are read by neither the naive loop nor its
    // output.
    constexpr int kStride = 56, kExtra = 24, kTangent = 36, kExtraBytes = 12;
    const std::vector<float> floats = Floats(kVertexCount * kStride / 4);
    const uint8_t* source = reinterpret_cast<const uint8_t*>(floats.data());
    // Row 0 writes position and extra data, row 1 adds the normal and row 2 also the tangent,
    // which makes 24, 36 or 52 bytes per vertex.
    const size_t outSize = 12 + (row >= 1 ? 12 : 0) + kExtraBytes + (row == 2 ? 16 : 0);
    std::vector<uint8_t> out(kVertexCount * outSize), naiveOut(out.size());
    const Matrix4x4f m = SomeMatrix(3);

    auto kernel = [&]
    {
        // The second index is the size of the extra data in 4-byte words, here 3.
        TransformVertices[row][kExtraBytes / 4](source, source + kVertexCount * kStride, source + kExtra, m,
                                                out.data(), kStride, source + kTangent);
    };
    auto naive = [&]
    {
        uint8_t* o = naiveOut.data();
        for (size_t i = 0; i < kVertexCount; ++i)
        {
            const uint8_t* v = source + i * kStride;
            Vector3f p, n;
            std::memcpy(&p, v, 12);
            const Vector3f tp = m.MultiplyPoint3(p);
            std::memcpy(o, &tp, 12);
            o += 12;
            if (row >= 1)
            {
                std::memcpy(&n, v + 12, 12);
                const Vector3f tn = m.MultiplyVector3(n);
                std::memcpy(o, &tn, 12);
                o += 12;
            }
            // Copied as raw bytes: colour and uv pass through untransformed, between the normal
            // and the tangent.
            std::memcpy(o, v + kExtra, kExtraBytes);
            o += kExtraBytes;
            if (row == 2)
            {
                float t[4];
                std::memcpy(t, v + kTangent, 16);
                const Vector3f tt = m.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
                std::memcpy(o, &tt, 12);
                // The fourth tangent component is carried over unchanged; the matrix applies to
                // the first three.
                std::memcpy(o + 12, t + 3, 4);
                o += 16;
            }
        }
    };
    CompareWithNaive(state, kernel, naive);
}

template <int kBones> void SkinVsNaiveT(benchmark::State& state, int layout)
{
    const int floatsPerVertex = layout == kSkinPosition ? 3 : layout == kSkinPositionNormal ? 6 : 10;
    const std::vector<float> source = Floats(kVertexCount * floatsPerVertex);
    std::vector<float> out(source.size()), naiveOut(source.size());
    std::vector<Matrix4x4f> bones(kBoneCount);
    for (int i = 0; i < kBoneCount; ++i)
        bones[i] = SomeMatrix(i);

    // A single-bone record is just the index. Otherwise all weights come first and then all
    // indices, so two bones take four words: weight, weight, index, index.
    const size_t recordFloats = kBones == 1 ? 1 : 2 * kBones;
    std::vector<uint32_t> records(kVertexCount * recordFloats);
    for (size_t v = 0; v < kVertexCount; ++v)
        for (int k = 0; k < kBones; ++k)
        {
            // The step of 5 keeps the bones of one vertex distinct: vertex 5 uses 3, 8, 13 and 18
            // when it has four. The remainder keeps every index below kBoneCount.
            const int32_t index = int32_t((v * 7 + size_t(k) * 5) % kBoneCount);
            // Equal weights add up to 1, so the blended matrix is a true average of its bones.
            const float weight = 1.0f / float(kBones);
            if (kBones == 1)
                std::memcpy(&records[v], &index, 4);
            else
            {
                // Weights and indices share one array of 32-bit words, so the float's bits are
                // copied rather than its value converted.
                std::memcpy(&records[v * recordFloats + k], &weight, 4);
                std::memcpy(&records[v * recordFloats + kBones + k], &index, 4);
            }
        }
    const int variant = kBones == 1 ? kSkinOneBone : kBones == 2 ? kSkinTwoBones : kSkinFourBones;

    auto kernel = [&]
    {
        SkinVertices[variant][layout](bones.data(), source.data(), source.data() + source.size(),
                                      records.data(), out.data());
    };
    auto naive = [&]
    {
        for (size_t v = 0; v < kVertexCount; ++v)
        {
            const uint32_t* record = &records[v * recordFloats];
            Matrix4x4f blend;
            if (kBones == 1)
                blend = bones[record[0]];
            else
            {
                // The weighted bones are added up in place, so the sum has to start from zero.
                for (int e = 0; e < 16; ++e)
                    blend[e] = 0.0f;
                for (int k = 0; k < kBones; ++k)
                {
                    float weight;
                    std::memcpy(&weight, &record[k], 4);
                    const Matrix4x4f& bone = bones[record[kBones + k]];
                    for (int e = 0; e < 16; ++e)
                        blend[e] += bone[e] * weight;
                }
            }
            const float* in = &source[v * floatsPerVertex];
            float* o = &naiveOut[v * floatsPerVertex];
            const Vector3f p = blend.MultiplyPoint3(Vector3f(in[0], in[1], in[2]));
            std::memcpy(o, &p, 12);
            // Depends on the order of the layout constants: the tangent layout must compare
            // greater than the normal one to get its normal written as well.
            if (layout >= kSkinPositionNormal)
            {
                const Vector3f n = blend.MultiplyVector3(Vector3f(in[3], in[4], in[5]));
                std::memcpy(o + 3, &n, 12);
            }
            if (layout == kSkinPositionNormalTangent)
            {
                const Vector3f t = blend.MultiplyVector3(Vector3f(in[6], in[7], in[8]));
                std::memcpy(o + 6, &t, 12);
                o[9] = in[9];
            }
        }
    };
    CompareWithNaive(state, kernel, naive);
}

// Turns the run-time bone count into a template argument. Any count other than 1 or 2 runs the
// four-bone version.
void SkinVsNaive(benchmark::State& state, int bones, int layout)
{
    if (bones == 1)
        SkinVsNaiveT<1>(state, layout);
    else if (bones == 2)
        SkinVsNaiveT<2>(state, layout);
    else
        SkinVsNaiveT<4>(state, layout);
}
} // namespace

// The last argument is the row of the kernel table, which also decides the attributes that the
// naive loop writes.
BENCHMARK_CAPTURE(TransformVerticesVsNaive, Position, 0)->UseManualTime();
BENCHMARK_CAPTURE(TransformVerticesVsNaive, PositionNormal, 1)->UseManualTime();
BENCHMARK_CAPTURE(TransformVerticesVsNaive, PositionNormalTangent, 2)->UseManualTime();
BENCHMARK_CAPTURE(SkinVsNaive, OneBonePositionNormal, 1, kSkinPositionNormal)->UseManualTime();
BENCHMARK_CAPTURE(SkinVsNaive, TwoBonesPositionNormal, 2, kSkinPositionNormal)->UseManualTime();
BENCHMARK_CAPTURE(SkinVsNaive, FourBonesPositionNormal, 4, kSkinPositionNormal)->UseManualTime();
BENCHMARK_CAPTURE(SkinVsNaive, FourBonesPositionNormalTangent, 4, kSkinPositionNormalTangent)
    ->UseManualTime();

