// Texture assets against plain baselines in the same run: PNG and JPEG bytes decoded into a 2D
// texture against the libraries called directly into a buffer (the overhead of our glue and the
// texture's storage), and 500 textures of mixed sizes packed into an atlas against one plain copy
// of their pixels into a buffer of the atlas's size, with the atlas's fill ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Shaders/Textures/ImageDecoder.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureDecoding.h"
#include "Runtime/Shaders/Textures/TexturePacker.h"

namespace
{
constexpr int kSize = 1024;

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

void FillPicture(Image& image)
{
    const int bpp = GetBytesFromTextureFormat(image.GetFormat());
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth() * bpp; ++x)
            image.GetRowPtr(y)[x] = (uint8_t)((x * 7 + y * 3 + ((x * y) >> 5)) & 0xFF);
}

std::vector<uint8_t> MakePng()
{
    Image picture(kSize, kSize, kTexFormatRGBA32);
    FillPicture(picture);
    std::vector<uint8_t> png;
    EncodeImagePNG(picture, png);
    return png;
}

std::vector<uint8_t> MakeJpeg()
{
    Image picture(kSize, kSize, kTexFormatRGB24);
    FillPicture(picture);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = kSize;
    info.image_height = kSize;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = picture.GetRowPtr((int)info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(out, out + outSize);
    free(out);
    return bytes;
}

bool DirectPng(const std::vector<uint8_t>& png, std::vector<uint8_t>& pixels)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return false;
    image.format = PNG_FORMAT_ARGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

bool DirectJpeg(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& pixels)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    pixels.resize((size_t)info.output_width * info.output_height * info.output_components);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row =
            pixels.data() + (size_t)info.output_scanline * info.output_width * info.output_components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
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
    Compare(
        state, [&] { return LoadPNGIntoTexture(*texture, png.data(), png.size()); },
        [&] { benchmark::DoNotOptimize(DirectPng(png, pixels)); });
    Object::Delete(texture);
}
BENCHMARK(BM_DecodePngIntoTexture)->Unit(benchmark::kMillisecond);

void BM_DecodeJpegIntoTexture(benchmark::State& state)
{
    const std::vector<uint8_t> jpeg = MakeJpeg();
    Texture2D* texture = NewTexture();
    std::vector<uint8_t> pixels;
    Compare(
        state, [&] { return LoadJPEGIntoTexture(*texture, jpeg.data(), jpeg.size()); },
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
