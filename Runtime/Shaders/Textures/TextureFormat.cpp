/*
 * Sizes, offsets and mip counts are worked out from dimensions and a format number alone, with no
 * state kept. CalculateImageSize is the base: mip offsets add it up level by level, and the size
 * of a whole chain is the offset just past its last level. Unknown formats and empty images give
 * zero rather than an error, so callers must check for it.
 */
#include "Runtime/Shaders/Textures/TextureFormat.h"

#include <algorithm>

bool IsValidTextureFormat(int format)
{
    return (format >= 1 && format <= 14) || (format >= 30 && format <= 36) || (format >= 38 && format <= 59);
}

bool IsCompressedTextureFormat(int format)
{
    // 37 lies inside the range but is no valid format. 38 to 40 count as compressed although their
    // image size is 0.
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 59 && format != 37);
}

int GetBytesFromTextureFormat(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatLumAlpha16:
    case kTexFormatRGBA4444:
        return 2;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        return 4;
    case kTexFormatARGBFloat:
        return 16;
    default:
        // Compressed formats end here too, so GetRowSize gives 0 for them.
        return 0;
    }
}

int GetTextureFormatBlockAlignment(int format)
{
    if ((format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47))
        return 4;
    return 1;
}

int GetTextureFormatMinimumEdge(int format)
{
    // Two blocks per edge, the least the PVRTC decoder works with: 2 * 8 pixels here, 2 * 4 below.
    if (format == kTexFormatPVRTC_RGB_2BPP || format == kTexFormatPVRTC_RGBA_2BPP)
        return 16;
    if (format == kTexFormatPVRTC_RGB_4BPP || format == kTexFormatPVRTC_RGBA_4BPP)
        return 8;
    return GetTextureFormatBlockAlignment(format);
}

int GetRowSize(int width, int format)
{
    return width * GetBytesFromTextureFormat(format);
}

static int AstcBlockEdge(int format)
{
    static const int edges[6] = {4, 5, 6, 8, 10, 12};
    if (format >= 48 && format <= 53)
        return edges[format - 48];
    // Both ASTC ranges share one table: 50 and 56 each give 6. 0 means the format is not ASTC.
    if (format >= 54 && format <= 59)
        return edges[format - 54];
    return 0;
}

int64_t CalculateImageSize(int width, int height, int format)
{
    const int64_t w = std::max(width, 0), h = std::max(height, 0);
    // Partial blocks count as whole: 5x5 takes 2 * 2 blocks, 32 bytes in DXT1.
    const int64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB:
        return blocks * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA:
        return blocks * 16;
    case kTexFormatPVRTC_RGB_4BPP:
    case kTexFormatPVRTC_RGBA_4BPP:
        // Small levels are padded to 2x2 blocks: 4x4 gives 32 bits * 8 rows, 32 bytes.
        return ((w < 8 ? 32 : 4 * w) * std::max<int64_t>(h, 8) + 7) / 8;
    case kTexFormatPVRTC_RGB_2BPP:
    case kTexFormatPVRTC_RGBA_2BPP:
        return ((w < 16 ? 32 : 2 * w) * std::max<int64_t>(h, 8) + 7) / 8;
    case kTexFormatETC1_RGB:
    case kTexFormatEAC_R11:
    case kTexFormatEAC_R11_Signed:
    case kTexFormatETC2_RGB8:
    case kTexFormatETC2_RGB8_A1:
        // An edge below 4 still costs a full block: 1x1 takes 16 bits * 4 rows, 8 bytes.
        return ((w < 4 ? 16 : 4 * w) * std::max<int64_t>(h, 4) + 7) / 8;
    case kTexFormatEAC_RG11:
    case kTexFormatEAC_RG11_Signed:
    case kTexFormatETC2_RGBA8:
        return ((w < 4 ? 32 : 8 * w) * std::max<int64_t>(h, 4) + 7) / 8;
    case 38:
    case 39:
    case 40:
        return 0;
    default:
        break;
    }
    // An ASTC block is 16 bytes whatever area it covers: 10x10 in 6x6 blocks takes 4 blocks, 64
    // bytes.
    if (int n = AstcBlockEdge(format))
        return ((w + n - 1) / n) * ((h + n - 1) / n) * 16;
    return h * w * GetBytesFromTextureFormat(format);
}

int HighestBit(uint32_t value)
{
    int bit = -1;
    while (value)
    {
        value >>= 1;
        ++bit;
    }
    return bit;
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    const int m = std::max(std::max(width, height), depth);
    // The longest edge decides: 5 has highest bit 2, so 3 levels (5, 2, 1).
    return m > 0 ? HighestBit((uint32_t)m) + 1 : 1;
}

int64_t CalculateMipMapOffset(int width, int height, int format, int mipLevel)
{
    if (width <= 0 || height <= 0 || mipLevel <= 0)
        return 0;
    int64_t offset = 0;
    // Edges halve rounding down and stay at least 1. The cap of 32 keeps the shift within the
    // width of an int.
    for (int i = 0; i < mipLevel && i < 32; ++i)
        offset += CalculateImageSize(std::max(1, width >> i), std::max(1, height >> i), format);
    return offset;
}

int64_t CalculateImageMipMapSize(int width, int height, int format)
{
    return CalculateMipMapOffset(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

int CalculateClosestMipLevel(int width, int height, int wantedWidth, int wantedHeight)
{
    auto lg = [](int v) { return v > 0 ? HighestBit((uint32_t)v) : 0; };
    // The edge that must shrink more wins: 256x256 for a wanted 64x128 gives max(2, 1) = 2. A
    // larger wanted size gives level 0.
    return std::max(0, std::max(lg(width) - lg(wantedWidth), lg(height) - lg(wantedHeight)));
}

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

int NextPowerOfTwo(int value)
{
    if (value <= 1)
        return 1;
    int p = 1;
    // Stops at 2^30 so the shift never reaches the sign bit; larger values get 2^30 back.
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

int GetGLSize(int size, bool hasMipMap, int format, int npotSupport)
{
    // Edges beyond any texture size (damaged data) are limited before rounding, so that the
    // rounding cannot overflow.
    size = std::clamp(size, 0, 1 << 24);
    const int align = GetTextureFormatBlockAlignment(format);
    size = (size + align - 1) / align * align;
    if (IsCompressedTextureFormat(format) && npotSupport <= 1)
        size = NextPowerOfTwo(size);
    // With mips only full support keeps an odd size: an uncompressed edge of 100 at level 1 stays
    // 100 without mips and becomes 128 with them.
    const bool keep = hasMipMap ? npotSupport == 2 : npotSupport > 0;
    return keep ? size : NextPowerOfTwo(size);
}
