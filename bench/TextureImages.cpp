// Image work of the textures against plain baselines in the same run: decoding a 1024x1024 PNG
// and JPEG through our glue against the libraries called directly into a buffer, and the mip
// chain of a 1024x1024 RGBA32 image against a plain 2x2 box-filter loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>


#include "ImageBenchFixtures.h"

using namespace ImageBenchFixtures;

namespace
{
// Measures PNG decoding, JPEG decoding and mip generation, each against a direct baseline on the
// same input. Every benchmark prepares its data first and hands two callables to one comparison
// loop, which times them in turn and publishes the means and their ratio. The first callable
// reports success as a bool, and a failure ends the benchmark before its counters are written.
constexpr int kSize = kImageSize;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Ours, class Direct>
void Compare(benchmark::State& state, const char* name, Ours ours, Direct direct)
{
    double ourTime = 0, directTime = 0;
    // Interleaved, so that the ratio does not depend on the machine's load.
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        if (!ours())
        {
            state.SkipWithError("our decoder failed");
            return;
        }
        ourTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        direct();
        directTime += Seconds(start);
    }
    const double n = (double)state.iterations();
    state.counters[std::string(name) + "_ms"] = 1e3 * ourTime / n;
    state.counters["baseline_ms"] = 1e3 * directTime / n;
    state.counters["ours_over_baseline"] = directTime > 0 ? ourTime / directTime : 0;
}

void BM_DecodePng(benchmark::State& state)
{
    const std::vector<uint8_t> png = MakePng();
    // The outputs live outside the timed callables, so constructing and destroying them is not
    // part of either time.
    Image image;
    std::vector<uint8_t> pixels;
    Compare(
        state, "ours", [&] { return LoadPNGIntoImage(image, png.data(), png.size(), 4096); },
        [&] { benchmark::DoNotOptimize(DirectPng(png, pixels)); });
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state)
{
    const std::vector<uint8_t> jpeg = MakeJpeg();
    Image image;
    std::vector<uint8_t> pixels;
    Compare(
        state, "ours", [&] { return LoadJPEGIntoImage(image, jpeg.data(), jpeg.size(), 4096); },
        [&] { benchmark::DoNotOptimize(DirectJpeg(jpeg, pixels)); });
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

// Writes each level straight after the one it was made from, so the buffer must hold the whole
// chain at 4 bytes per pixel. A 4x2 image fills 32 bytes, its 2x1 level starts at 32 and its 1x1
// level at 40. The top level is read but not written.
void BoxFilterChain(uint8_t* pixels, int width, int height)
{
    uint8_t* level = pixels;
    while (width > 1 || height > 1)
    {
        const int nw = width > 1 ? width / 2 : 1, nh = height > 1 ? height / 2 : 1;
        uint8_t* next = level + (size_t)width * height * 4;
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
            {
                // The clamp matters once a side has shrunk to 1: both samples then fall on the
                // same row or column, and the average stays correct.
                const int x0 = 2 * x, x1 = std::min(2 * x + 1, width - 1), y0 = 2 * y,
                          y1 = std::min(2 * y + 1, height - 1);
                // Adding 2 before the shift rounds to nearest: 10, 11, 11, 11 sum to 43, and 45 >>
                // 2 gives 11 where plain truncation would give 10.
                for (int c = 0; c < 4; ++c)
                    next[(y * nw + x) * 4 + c] =
                        (uint8_t)((level[(y0 * width + x0) * 4 + c] + level[(y0 * width + x1) * 4 + c] +
                                   level[(y1 * width + x0) * 4 + c] + level[(y1 * width + x1) * 4 + c] + 2) >>
                                  2);
            }
        level = next;
        width = nw;
        height = nh;
    }
}

void BM_MipGeneration(benchmark::State& state)
{
    std::vector<uint8_t> chain((size_t)CalculateImageMipMapSize(kSize, kSize, kTexFormatRGBA32));
    // Fills the top level alone; the levels below it are output.
    for (size_t i = 0; i < (size_t)kSize * kSize * 4; ++i)
        chain[i] = (uint8_t)(i * 31 >> 3);
    Compare(
        state, "ours",
        [&]
        {
            CreateMipMap(chain.data(), kSize, kSize, 1, kTexFormatRGBA32);
            // There is no result to test here, so success is reported to satisfy the comparison
            // loop.
            return true;
        },
        [&] { BoxFilterChain(chain.data(), kSize, kSize); });
}
BENCHMARK(BM_MipGeneration)->Unit(benchmark::kMillisecond);
} // namespace
