// Texture assets against plain baselines in the same run: PNG and JPEG bytes decoded into a 2D
// texture against the libraries called directly into a buffer (the overhead of our glue and the
// texture's storage), and 500 textures of mixed sizes packed into an atlas against one plain copy
// of their pixels into a buffer of the atlas's size, with the atlas's fill ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureDecoding.h"
#include "Runtime/Shaders/Textures/TexturePacker.h"

#include "ImageBenchFixtures.h"

using namespace ImageBenchFixtures;

namespace
{
constexpr int kSize = kImageSize;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void EnsureClasses()
{
    static const bool done = InitializeEngineClasses(RegisterAllClasses);
    (void)done;
    // No device here: the texture size limit is that of a device that takes these images.
    GetGraphicsCaps().maxTextureSize = 4096;
}

Texture2D* NewTexture()
{
    EnsureClasses();
    Object* object = Object::Produce(ClassID_Texture2D, 0, kMemTexture, kCreateObjectDefault);
    object->Reset();
    return static_cast<Texture2D*>(object);
}

template <class Ours, class Direct> void Compare(benchmark::State& state, Ours ours, Direct direct)
{
    double ourTime = 0, directTime = 0;
    // Interleaved, so that the ratio does not depend on the machine's load.
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        if (!ours())
        {
            state.SkipWithError("ours failed");
            return;
        }
        ourTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        direct();
        directTime += Seconds(start);
    }
    const double n = (double)state.iterations();
    state.counters["ours_ms"] = 1e3 * ourTime / n;
    state.counters["baseline_ms"] = 1e3 * directTime / n;
    state.counters["ours_over_baseline"] = directTime > 0 ? ourTime / directTime : 0;
}

void BM_DecodePngIntoTexture(benchmark::State& state)
{
    const std::vector<uint8_t> png = MakePng();
    Texture2D* texture = NewTexture();
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> compressionBuffer;
    Compare(
        state, [&] { return LoadPNGIntoTexture(*texture, png.data(), png.size(), false, compressionBuffer); },
        [&] { benchmark::DoNotOptimize(DirectPng(png, pixels)); });
    Object::Delete(texture);
}
BENCHMARK(BM_DecodePngIntoTexture)->Unit(benchmark::kMillisecond);

void BM_DecodeJpegIntoTexture(benchmark::State& state)
{
    const std::vector<uint8_t> jpeg = MakeJpeg();
    Texture2D* texture = NewTexture();
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> compressionBuffer;
    Compare(
        state,
        [&] { return LoadJPEGIntoTexture(*texture, jpeg.data(), jpeg.size(), false, compressionBuffer); },
        [&] { benchmark::DoNotOptimize(DirectJpeg(jpeg, pixels)); });
    Object::Delete(texture);
}
BENCHMARK(BM_DecodeJpegIntoTexture)->Unit(benchmark::kMillisecond);

void BM_PackAtlas500(benchmark::State& state)
{
    // Mixed sizes from 4 to 128 on each edge, the same every run.
    std::vector<Texture2D*> textures;
    uint32_t seed = 12345;
    uint64_t area = 0;
    for (int i = 0; i < 500; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const int w = 4 << ((seed >> 8) % 6), h = 4 << ((seed >> 16) % 6);
        Texture2D* texture = NewTexture();
        texture->InitTexture(w, h, kTexFormatARGB32, 0, 1, 0);
        memset(texture->GetRawImageData(), i & 0xFF, texture->GetRawImageDataSize());
        textures.push_back(texture);
        area += uint64_t(w) * h;
    }
    Texture2D* atlas = NewTexture();
    std::vector<Rectf> rects(textures.size());
    std::vector<uint8_t> plain;
    Compare(
        state,
        [&]
        {
            return PackTextureAtlas(atlas, 2048, int(textures.size()), textures.data(), rects.data(), 0,
                                    false, false);
        },
        [&]
        {
            // The baseline: the same pixels copied once, row by row, into a buffer of the atlas's size.
            plain.assign(atlas->GetRawImageDataSize(), 0);
            size_t offset = 0;
            for (Texture2D* texture : textures)
            {
                const size_t bytes = texture->GetRawImageDataSize();
                memcpy(plain.data() + (offset % (plain.size() - bytes)), texture->GetRawImageData(), bytes);
                offset += bytes;
            }
            benchmark::DoNotOptimize(plain.data());
        });
    state.counters["atlas_width"] = atlas->GetDataWidth();
    state.counters["atlas_height"] = atlas->GetDataHeight();
    double packed = 0;
    for (const Rectf& rect : rects)
        packed += double(rect.width) * rect.height;
    state.counters["fill_ratio"] = packed;
    state.counters["input_over_atlas_area"] =
        double(area) / (double(atlas->GetDataWidth()) * atlas->GetDataHeight());
    for (Texture2D* texture : textures)
        Object::Delete(texture);
    Object::Delete(atlas);
}
BENCHMARK(BM_PackAtlas500)->Unit(benchmark::kMillisecond);
} // namespace
