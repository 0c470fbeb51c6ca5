#include "Runtime/Player/Screenshots/ScreenshotImage.h"
#include <png.h>
#include <zlib.h>
#include <string>
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// 16 x 4096 per side bounds a super-sized shot of a large window; beyond that the allocation
// would be unreasonable.
constexpr int64_t kMaxScreenshotPixels = int64_t(1) << 30;

void AppendToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

// Encoding happens in memory so that the file is written whole or not at all.
bool EncodePNG(const ScreenshotImage& image, std::string& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, AppendToBuffer, FlushNothing);
    // Speed over size, as for the player's own screenshots: the fastest level, one cheap filter
    // and run-length matching.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are stored in the order the device delivered them.
    for (int row = 0; row < image.height; ++row)
        png_write_row(png, image.pixels + size_t(row) * image.width * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

ScreenshotImage* CreateScreenshotImage(int width, int height)
{
    auto* image = new ScreenshotImage;
    image->width = width;
    image->height = height;
    if (width > 0 && height > 0 && int64_t(width) * height <= kMaxScreenshotPixels)
        image->pixels = static_cast<uint8_t*>(VANTU_MALLOC(kMemTexture, size_t(width) * height * 4));
    return image;
}

void DestroyScreenshotImage(ScreenshotImage* image)
{
    if (!image)
        return;
    VANTU_FREE(kMemTexture, image->pixels);
    delete image;
}

void ConvertScreenshotToRGB24(ScreenshotImage& image)
{
    if (image.format != kScreenshotRGBA32 || !image.pixels)
        return;
    size_t count = size_t(image.width) * image.height;
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            image.pixels[i * 3 + c] = image.pixels[i * 4 + c];
    image.format = kScreenshotRGB24;
}

bool WriteScreenshotPNG(const ScreenshotImage& image, const char* path)
{
    if (image.format != kScreenshotRGB24 || !image.pixels)
        return false;
    std::string encoded;
    if (!EncodePNG(image, encoded))
        return false;
    return WriteWholeFile(encoded.data(), encoded.size(), path);
}
