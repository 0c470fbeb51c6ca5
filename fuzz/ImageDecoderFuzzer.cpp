// Fuzz target of the image entry: any bytes taken as a PNG or JPEG file held in memory, decoded
// under the player's own size limit (the largest texture the driver takes) and under a
// 1024-pixel limit, with damage tolerated as the player does and refused as the content tool
// does, and (when the first byte says so) as a compressed texture level whose format and size
// come from the first bytes. Whatever the bytes: an image or the error image with a false
// answer, never a crash, an overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzEngine.h"
#include "Runtime/Shaders/Textures/ImageDecoder.h"
#include "Runtime/Shaders/Textures/TextureDecompression.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    // The maximum texture size the player's driver reports.
    constexpr int kPlayerMaxTextureSize = 16384;
    Image image;
    LoadMemoryImageIntoImage(image, data, size, kPlayerMaxTextureSize);
    LoadMemoryImageIntoImage(image, data, size, 1024);
    LoadJPEGIntoImage(image, data, size, kPlayerMaxTextureSize, kImageDamageRefused);
    LoadPNGIntoImage(image, data, size, kPlayerMaxTextureSize, kImageDamageRefused);
    if (size >= 4 && data[0] == 'C')
    {
        static const int kFormats[] = {30, 31, 32, 33, 45, 46, 47};
        const int format = kFormats[data[1] % 7];
        const int width = 1 + data[2] % 64, height = 1 + data[3] % 64;
        // The level as the format's size rule gives it, filled from the rest of the input.
        std::vector<uint8_t> level((size_t)CalculateImageSize(width, height, format));
        for (size_t i = 0; i < level.size() && 4 + i < size; ++i)
            level[i] = data[4 + i];
        std::vector<uint8_t> pixels((size_t)width * height * 4);
        DecompressNativeTextureFormat(format, width, height, level.data(), width, height, pixels.data());
    }
    return 0;
}
