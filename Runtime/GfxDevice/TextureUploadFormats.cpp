/*
 * Answers size and family questions about numbered texture formats and converts pixels through a
 * function installed from outside. The decompressor, the pixel accessor and the blitter are slots
 * that stay null until set, so callers of the getters have to expect null. Sizes of uncompressed
 * images and row lengths both rest on GetUploadFormatBytesPerPixel.
 */
#include "Runtime/GfxDevice/TextureUploadFormats.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Core/Utilities/Log.h"

namespace
{
std::atomic<TextureDecompressor> g_Decompressor{nullptr};

// Two runs of six formats share one list of block edges: 50 and 56 both give 6. Outside them 0
// tells the caller to size the image another way.
int AstcEdge(int format)
{
    static const int edges[6] = {4, 5, 6, 8, 10, 12};
    if (format >= 48 && format <= 53)
        return edges[format - 48];
    if (format >= 54 && format <= 59)
        return edges[format - 54];
    return 0;
}
} // namespace

void SetTextureDecompressor(TextureDecompressor decompressor)
{
    g_Decompressor = decompressor;
}

TextureDecompressor GetTextureDecompressor()
{
    return g_Decompressor;
}

namespace
{
// A plain pointer, unlike the two atomic slots, so it should be set before other threads read it.
ImagePixelsAccessor g_ImagePixelsAccessor = nullptr;
}

void SetImagePixelsAccessor(ImagePixelsAccessor accessor)
{
    g_ImagePixelsAccessor = accessor;
}

ImagePixelsAccessor GetImagePixelsAccessor()
{
    return g_ImagePixelsAccessor;
}

namespace
{
std::atomic<TextureImageBlitter> g_ImageBlitter{nullptr};
}

void SetTextureImageBlitter(TextureImageBlitter blitter)
{
    g_ImageBlitter = blitter;
}

TextureImageBlitter GetTextureImageBlitter()
{
    return g_ImageBlitter;
}

bool IsCompressedUploadFormat(int format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) || (format >= 38 && format <= 59);
}

int GetUploadFormatBytesPerPixel(int format)
{
    switch (format)
    {
    case 1: return 1;
    case 2:
    case 7:
    case 9:
    case 13: return 2;
    case 3:
    case 8: return 3;
    case 4:
    case 5:
    case 14: return 4;
    case 6: return 16;
    default: return 0;
    }
}

// Negative sizes count as 0, and 64-bit arithmetic keeps large images from overflowing.
int64_t GetUploadImageSize(int width, int height, int format)
{
    const int64_t w = std::max(width, 0), h = std::max(height, 0);
    // Partial blocks count whole: 5 by 5 pixels take 2 * 2 = 4 blocks, 32 bytes in format 10.
    const int64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    switch (format)
    {
    case 10:
    case 35: return blocks * 8;
    case 11:
    case 12:
    case 36: return blocks * 16;
    // These cases count bits, raise small images to a minimum size and round up to bytes. A 4 by 4
    // image in format 32 counts as 32 * 8 = 256 bits, 32 bytes.
    case 32:
    case 33: return ((w < 8 ? 32 : 4 * w) * std::max<int64_t>(h, 8) + 7) / 8;
    case 30:
    case 31: return ((w < 16 ? 32 : 2 * w) * std::max<int64_t>(h, 8) + 7) / 8;
    case 34:
    case 41:
    case 42:
    case 45:
    case 46: return ((w < 4 ? 16 : 4 * w) * std::max<int64_t>(h, 4) + 7) / 8;
    case 43:
    case 44:
    case 47: return ((w < 4 ? 32 : 8 * w) * std::max<int64_t>(h, 4) + 7) / 8;
    default: break;
    }
    // Every block takes 16 bytes whatever its edge: 10 by 10 pixels with edge 6 make 2 * 2 blocks,
    // 64 bytes.
    if (const int edge = AstcEdge(format))
        return ((w + edge - 1) / edge) * ((h + edge - 1) / edge) * 16;
    return w * h * GetUploadFormatBytesPerPixel(format);
}

bool ConvertUploadPixels(const uint8_t* source, int sourceFormat, uint8_t* destination, int destinationFormat,
                         int width, int height)
{
    // Read once, so the check and the call use the same function even if another thread replaces
    // it between them.
    const TextureImageBlitter blit = GetTextureImageBlitter();
    if (!blit)
    {
        ErrorString("Texture pixels need converting, which is not available");
        return false;
    }
    // Rows are described as tightly packed, 30 bytes for 10 pixels of format 3, so both buffers
    // need that layout. The cast is needed because the pixel field is not const.
    const ImagePixels from{sourceFormat, width, height, width * GetUploadFormatBytesPerPixel(sourceFormat),
                           const_cast<uint8_t*>(source)};
    ImagePixels to{destinationFormat, width, height, width * GetUploadFormatBytesPerPixel(destinationFormat),
                   destination};
    return blit(to, from);
}

const char* GetCompressedFormatFamilyName(int format)
{
    if (format >= 10 && format <= 12)
        return "DXT";
    if (format >= 30 && format <= 33)
        return "PVRTC";
    if (format == 34)
        return "ETC1";
    if (format == 35 || format == 36)
        return "ATC";
    if (format >= 41 && format <= 44)
        return "EAC";
    if (format >= 45 && format <= 47)
        return "ETC2";
    return "UNKNOWN";
}
