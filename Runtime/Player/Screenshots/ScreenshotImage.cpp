#include "Runtime/Player/Screenshots/ScreenshotImage.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// 16 x 4096 per side bounds a super-sized shot of a large window; beyond that the allocation
// would be unreasonable.
constexpr int64_t kMaxScreenshotPixels = int64_t(1) << 30;

ScreenshotImageCodec g_DefaultCodec;
ScreenshotImageCodec* g_Codec = &g_DefaultCodec;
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

ScreenshotImageCodec& GetScreenshotImageCodec()
{
    return *g_Codec;
}

void SetScreenshotImageCodec(ScreenshotImageCodec* codec)
{
    g_Codec = codec ? codec : &g_DefaultCodec;
}

bool StoreScreenshotPNG(ScreenshotImage& image, const char* path)
{
    if (!image.pixels)
        return false;
    ScreenshotImageCodec& codec = GetScreenshotImageCodec();
    if (image.format != kScreenshotRGB24 && !codec.ConvertToRGB24(image))
        return false;
    std::vector<uint8_t> encoded;
    if (image.format != kScreenshotRGB24 || !codec.EncodePNG(image, encoded) || encoded.empty())
        return false;
    return WriteWholeFile(encoded.data(), encoded.size(), path);
}
