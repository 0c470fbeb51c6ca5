// The blitter converting a 1024x1024 RGBA32 image to RGB565 and ARGB4444, against a plain
// per-pixel loop doing the same conversion, interleaved in one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Blitter.h"

namespace
{
// Times two ways of packing the same pixels into 16 bits and checks that they agree bit for bit.
// Each registered benchmark hands Compare a known layout and the plain loop that packs to it;
// Compare fills one source, runs both conversions in every iteration and sums their times
// separately. A new pair needs a loop that matches its layout exactly, since one differing pixel
// fails the run.
constexpr int kSize = 1024;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The RGBA32 texture layout: red in the first byte.
PixelLayout RGBA32()
{
    PixelLayout layout;
    layout.Init(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, kLayoutInteger);
    return layout;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue without rounding: 0xFF804020 gives 0x2000 |
// 0x0200 | 0x0010 = 0x2210, and alpha is dropped.
void PlainTo565(const uint32_t* source, uint16_t* destination, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const uint32_t p = source[i];
        destination[i] = uint16_t(((p & 0xF8) << 8) | ((p >> 5) & 0x07E0) | ((p >> 19) & 0x1F));
    }
}

void PlainTo4444(const uint32_t* source, uint16_t* destination, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const uint32_t p = source[i];
        // Each channel keeps its high nibble, in the order alpha, red, green, blue: 0xFF804020
        // becomes 0xF248.
        destination[i] = uint16_t(((p >> 16) & 0xF000) | ((p << 4) & 0x0F00) | ((p >> 8) & 0x00F0) |
                                  ((p >> 20) & 0x000F));
    }
}

void Compare(benchmark::State& state, int known, void (*plain)(const uint32_t*, uint16_t*, int))
{
    std::vector<uint32_t> source(size_t(kSize) * kSize);
    // The multiplier is odd, so all 1048576 pixels differ after wrapping to 32 bits.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint32_t(i * 2654435761u);
    std::vector<uint16_t> ours(source.size()), baseline(source.size());
    BlitSurface from, to;
    // Row strides are in bytes: 4096 here and 2048 for the 16-bit target.
    from.Init(kSize, kSize, kSize * 4, RGBA32(), source.data());
    to.Init(kSize, kSize, kSize * 2, GetKnownPixelLayout(known), ours.data());
    double ourTime = 0, plainTime = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        BlitSurfaces(to, from, kBlitNoScale);
        benchmark::DoNotOptimize(ours.data());
        ourTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        plain(source.data(), baseline.data(), int(source.size()));
        benchmark::DoNotOptimize(baseline.data());
        plainTime += Seconds(start);
    }
    // Checked after the loop, outside both timed sections, on the output of the last iteration.
    if (ours != baseline)
        state.SkipWithError("the blitter and the plain loop disagree");
    const double n = double(state.iterations());
    state.counters["blitter_ms"] = 1e3 * ourTime / n;
    state.counters["plain_loop_ms"] = 1e3 * plainTime / n;
    state.counters["blitter_over_plain"] = plainTime > 0 ? ourTime / plainTime : 0;
}

void BM_RGBA32ToRGB565(benchmark::State& state)
{
    Compare(state, kLayoutRGB565, PlainTo565);
}
BENCHMARK(BM_RGBA32ToRGB565)->Unit(benchmark::kMillisecond);

void BM_RGBA32ToARGB4444(benchmark::State& state)
{
    Compare(state, kLayoutARGB4444, PlainTo4444);
}
BENCHMARK(BM_RGBA32ToARGB4444)->Unit(benchmark::kMillisecond);
} // namespace
