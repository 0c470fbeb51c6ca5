// A 640x1136 screenshot as the player writes it: our PNG encoding of a game-like RGBA frame
// against zlib compressing the same bytes at its fastest level, in the same run. The frame has
// what the game draws: a vertical gradient, flat tiles with edges, and a textured band.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include <zlib.h>

#include "Runtime/Shaders/Textures/ImageDecoder.h"

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 1136;

void FillFrame(Image& frame)
{
    for (int y = 0; y < kHeight; ++y)
    {
        uint8_t* row = frame.GetRowPtr(y);
        for (int x = 0; x < kWidth; ++x)
        {
            uint8_t* p = row + x * 4;
            const bool tile = (x / 80 + y / 80) % 3 == 0 && x % 80 > 4 && y % 80 > 4;
            // A sprite-like band: detail that repeats along the row.
            const uint8_t grain = y > 900 && y < 1000 ? uint8_t((x * x + y) % 29) : 0;
            p[0] = tile ? 220 : uint8_t(y * 255 / kHeight + grain);
            p[1] = tile ? 90 : uint8_t(80 + grain);
            p[2] = tile ? 40 : uint8_t(255 - y * 200 / kHeight);
            p[3] = 255;
        }
    }
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ScreenshotEncode(benchmark::State& state)
{
    Image frame(kWidth, kHeight, kTexFormatRGBA32);
    FillFrame(frame);
    std::vector<uint8_t> png;
    std::vector<uint8_t> deflated(compressBound(uLong(kWidth * kHeight * 4)));
    double ours = 0, zlib = 0;
    // Interleaved, so that the ratio does not depend on the machine's load.
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        if (!EncodeImagePNG(frame, png))
        {
            state.SkipWithError("the encoder failed");
            return;
        }
        ours += Seconds(start);
        start = std::chrono::steady_clock::now();
        uLongf length = uLongf(deflated.size());
        compress2(deflated.data(), &length, frame.GetImageData(), uLong(kWidth * kHeight * 4), 1);
        benchmark::DoNotOptimize(length);
        zlib += Seconds(start);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000.0;
    state.counters["zlib1_ms"] = zlib / n * 1000.0;
    state.counters["ratio"] = ours / zlib;
    state.counters["png_kb"] = double(png.size()) / 1024.0;
}
BENCHMARK(BM_ScreenshotEncode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace
