#include "Runtime/Shaders/Textures/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
bool IsBlittableFormat(int format)
{
    return (format >= 1 && format <= 8) || format == 13 || format == 14;
}

struct RGBA8
{
    uint8_t r, g, b, a;
};

inline uint8_t Expand4(unsigned v)
{
    return (uint8_t)(v * 17);
}
inline uint8_t Expand5(unsigned v)
{
    return (uint8_t)((v << 3) | (v >> 2));
}
inline uint8_t Expand6(unsigned v)
{
    return (uint8_t)((v << 2) | (v >> 4));
}
inline unsigned Reduce(unsigned v, unsigned max)
{
    return (v * max + 127) / 255;
}
inline uint8_t FloatToByte(float f)
{
    if (!(f > 0.0f))
        return 0;
    return (uint8_t)(std::min(f, 1.0f) * 255.0f + 0.5f);
}

RGBA8 ReadPixel(const uint8_t* p, int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return {255, 255, 255, p[0]};
    case kTexFormatARGB4444:
    {
        unsigned w = p[0] | (p[1] << 8);
        return {Expand4((w >> 8) & 15), Expand4((w >> 4) & 15), Expand4(w & 15), Expand4(w >> 12)};
    }
    case kTexFormatRGBA4444:
    {
        unsigned w = p[0] | (p[1] << 8);
        return {Expand4(w >> 12), Expand4((w >> 8) & 15), Expand4((w >> 4) & 15), Expand4(w & 15)};
    }
    case kTexFormatRGB565:
    {
        unsigned w = p[0] | (p[1] << 8);
        return {Expand5(w >> 11), Expand6((w >> 5) & 63), Expand5(w & 31), 255};
    }
    case kTexFormatRGB24:
        return {p[0], p[1], p[2], 255};
    case kTexFormatBGR24:
        return {p[2], p[1], p[0], 255};
    case kTexFormatRGBA32:
        return {p[0], p[1], p[2], p[3]};
    case kTexFormatARGB32:
        return {p[1], p[2], p[3], p[0]};
    case kTexFormatBGRA32:
        return {p[2], p[1], p[0], p[3]};
    case kTexFormatARGBFloat:
    {
        float f[4];
        memcpy(f, p, sizeof f);
        return {FloatToByte(f[1]), FloatToByte(f[2]), FloatToByte(f[3]), FloatToByte(f[0])};
    }
    default:
        return {0, 0, 0, 0};
    }
}

void WritePixel(uint8_t* p, int format, RGBA8 c)
{
    auto word = [p](unsigned w)
    {
        p[0] = (uint8_t)w;
        p[1] = (uint8_t)(w >> 8);
    };
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = c.a;
        break;
    case kTexFormatARGB4444:
        word(Reduce(c.a, 15) << 12 | Reduce(c.r, 15) << 8 | Reduce(c.g, 15) << 4 | Reduce(c.b, 15));
        break;
    case kTexFormatRGBA4444:
        word(Reduce(c.r, 15) << 12 | Reduce(c.g, 15) << 8 | Reduce(c.b, 15) << 4 | Reduce(c.a, 15));
        break;
    case kTexFormatRGB565:
        word(Reduce(c.r, 31) << 11 | Reduce(c.g, 63) << 5 | Reduce(c.b, 31));
        break;
    case kTexFormatRGB24:
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
        break;
    case kTexFormatBGR24:
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
        break;
    case kTexFormatRGBA32:
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        break;
    case kTexFormatARGB32:
        p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b;
        break;
    case kTexFormatBGRA32:
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
        break;
    case kTexFormatARGBFloat:
    {
        float f[4] = {c.a / 255.0f, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
        memcpy(p, f, sizeof f);
        break;
    }
    default:
        break;
    }
}

// One row of a copy between equal sizes; same formats copy bytes.
void CopyRow(uint8_t* d, int dFormat, const uint8_t* s, int sFormat, int width)
{
    const int db = GetBytesFromTextureFormat(dFormat), sb = GetBytesFromTextureFormat(sFormat);
    if (dFormat == sFormat)
    {
        memcpy(d, s, (size_t)width * db);
        return;
    }
    for (int x = 0; x < width; ++x)
        WritePixel(d + x * db, dFormat, ReadPixel(s + x * sb, sFormat));
}

void BlitScaled(ImageReference& dst, const ImageReference& src, bool bilinear)
{
    const int dw = dst.GetWidth(), dh = dst.GetHeight(), sw = src.GetWidth(), sh = src.GetHeight();
    const int db = GetBytesFromTextureFormat(dst.GetFormat()),
              sb = GetBytesFromTextureFormat(src.GetFormat());
    const float fx = (float)sw / dw, fy = (float)sh / dh;
    for (int y = 0; y < dh; ++y)
    {
        uint8_t* row = dst.GetRowPtr(y);
        if (!bilinear)
        {
            const uint8_t* srow = src.GetRowPtr(std::min(sh - 1, (int)(y * fy)));
            for (int x = 0; x < dw; ++x)
                WritePixel(row + x * db, dst.GetFormat(),
                           ReadPixel(srow + std::min(sw - 1, (int)(x * fx)) * sb, src.GetFormat()));
            continue;
        }
        // Sample at the destination pixel's centre: halving averages 2x2 blocks exactly.
        const float syf = std::max(0.0f, (y + 0.5f) * fy - 0.5f);
        const int y0 = std::min(sh - 1, (int)syf), y1 = std::min(sh - 1, y0 + 1);
        const int wy = (int)((syf - y0) * 256.0f);
        const uint8_t *r0 = src.GetRowPtr(y0), *r1 = src.GetRowPtr(y1);
        for (int x = 0; x < dw; ++x)
        {
            const float sxf = std::max(0.0f, (x + 0.5f) * fx - 0.5f);
            const int x0 = std::min(sw - 1, (int)sxf), x1 = std::min(sw - 1, x0 + 1);
            const int wx = (int)((sxf - x0) * 256.0f);
            const RGBA8 a = ReadPixel(r0 + x0 * sb, src.GetFormat()),
                        b = ReadPixel(r0 + x1 * sb, src.GetFormat());
            const RGBA8 c = ReadPixel(r1 + x0 * sb, src.GetFormat()),
                        d = ReadPixel(r1 + x1 * sb, src.GetFormat());
            auto mix = [wx, wy](int p, int q, int r, int s)
            {
                const int top = p * (256 - wx) + q * wx, bottom = r * (256 - wx) + s * wx;
                return (uint8_t)((top * (256 - wy) + bottom * wy + 32768) >> 16);
            };
            WritePixel(row + x * db, dst.GetFormat(),
                       {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b),
                        mix(a.a, b.a, c.a, d.a)});
        }
    }
}
// Halving between equal formats of whole bytes per channel: the bilinear sample at each
// destination centre is exactly the rounded average of a 2x2 block, computed per byte.
bool IsByteChannelFormat(int format)
{
    return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatBGR24 ||
           format == kTexFormatRGBA32 || format == kTexFormatARGB32 || format == kTexFormatBGRA32;
}

bool IsHalving(int source, int destination)
{
    return source == 2 * destination || (source == 1 && destination == 1);
}

void BoxHalve(ImageReference& dst, const ImageReference& src)
{
    const int bpp = GetBytesFromTextureFormat(src.GetFormat());
    const int sw = src.GetWidth(), sh = src.GetHeight();
    for (int y = 0; y < dst.GetHeight(); ++y)
    {
        const uint8_t* r0 = src.GetRowPtr(std::min(2 * y, sh - 1));
        const uint8_t* r1 = src.GetRowPtr(std::min(2 * y + 1, sh - 1));
        uint8_t* out = dst.GetRowPtr(y);
        for (int x = 0; x < dst.GetWidth(); ++x)
        {
            const int a = std::min(2 * x, sw - 1) * bpp, b = std::min(2 * x + 1, sw - 1) * bpp;
            for (int c = 0; c < bpp; ++c)
                out[x * bpp + c] = (uint8_t)((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) >> 2);
        }
    }
}
} // namespace

void ImageReference::Init(int format, int width, int height, int rowBytes, void* pixels)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    m_Image = (pixels && width > 0 && height > 0 && IsBlittableFormat(format)) ? (uint8_t*)pixels : nullptr;
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    ImageReference clipped;
    if (!m_Image)
    {
        clipped.m_Format = m_Format;
        return clipped;
    }
    x = std::clamp(x, 0, m_Width);
    y = std::clamp(y, 0, m_Height);
    width = std::max(0, std::min(width, m_Width - x));
    height = std::max(0, std::min(height, m_Height - y));
    clipped.Init(m_Format, width, height, m_RowBytes,
                 m_Image + (int64_t)y * m_RowBytes + (int64_t)x * GetBytesFromTextureFormat(m_Format));
    return clipped;
}

void ImageReference::BlitImage(ImageReference& destination, const ImageReference& source, BlitMode mode)
{
    if (!destination.m_Image || !source.m_Image)
        return;
    if (mode == kBlitNoScale ||
        (destination.m_Width == source.m_Width && destination.m_Height == source.m_Height))
    {
        const int w = std::min(destination.m_Width, source.m_Width);
        const int h = std::min(destination.m_Height, source.m_Height);
        for (int y = 0; y < h; ++y)
            CopyRow(destination.GetRowPtr(y), destination.m_Format, source.GetRowPtr(y), source.m_Format, w);
        return;
    }
    if (mode == kBlitBilinearScale && destination.m_Format == source.m_Format &&
        IsByteChannelFormat(source.m_Format) && IsHalving(source.m_Width, destination.m_Width) &&
        IsHalving(source.m_Height, destination.m_Height))
    {
        BoxHalve(destination, source);
        return;
    }
    BlitScaled(destination, source, mode == kBlitBilinearScale);
}

void ImageReference::BlitImageAt(ImageReference& destination, int x, int y, const ImageReference& source)
{
    ImageReference part = destination.ClipImage(x, y, source.m_Width, source.m_Height);
    BlitImage(part, source, kBlitNoScale);
}

Image::Image(int width, int height, int format)
{
    SetImage(width, height, format, true);
}

Image::~Image()
{
    if (m_Owned)
        VANTU_FREE(kMemTexture, m_Owned);
}

void Image::SetImage(int width, int height, int format, bool shrinkAllowed)
{
    const int64_t rowBytes = (int64_t)std::max(width, 0) * GetBytesFromTextureFormat(format);
    const bool usable = width > 0 && height > 0 && IsBlittableFormat(format) && rowBytes <= INT32_MAX;
    const int64_t size = usable ? rowBytes * height + 16 : 0;
    if (size != m_AllocatedSize && (shrinkAllowed || size > m_AllocatedSize))
    {
        if (m_Owned)
            VANTU_FREE(kMemTexture, m_Owned);
        m_Owned = nullptr;
        m_AllocatedSize = 0;
        if (usable)
        {
            m_Owned = (uint8_t*)VANTU_MALLOC_ALIGNED(kMemTexture, (size_t)size, 16);
            m_AllocatedSize = m_Owned ? size : 0;
        }
    }
    ImageReference::Init(format, width, height, (int)std::min<int64_t>(rowBytes, INT32_MAX), m_Owned);
}

void Image::ReformatImage(int width, int height, int format, BlitMode mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    Image target(width, height, format);
    BlitImage(target, *this, mode);
    std::swap(m_Owned, target.m_Owned);
    std::swap(m_AllocatedSize, target.m_AllocatedSize);
    ImageReference::Init(format, width, height, target.m_RowBytes, m_Owned);
}

void SetImagePixel(ImageReference& image, int x, int y, bool wrapClamp, const ColorRGBAf& color)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    if (!image.GetImageData() || w <= 0 || h <= 0)
        return;
    if (wrapClamp)
    {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
    }
    else
    {
        x %= w;
        y %= h;
        if (x < 0)
            x += w;
        if (y < 0)
            y += h;
    }
    auto channel = [](float c, float max) -> unsigned
    {
        if (c < 0.0f || !(c == c))
            return 0;
        return (unsigned)(std::min(c, 1.0f) * max + 0.5f);
    };
    uint8_t* p = image.GetRowPtr(y) + x * GetBytesFromTextureFormat(image.GetFormat());
    const unsigned r = channel(color.r, 255), g = channel(color.g, 255), b = channel(color.b, 255),
                   a = channel(color.a, 255);
    switch (image.GetFormat())
    {
    case kTexFormatAlpha8:
        p[0] = (uint8_t)a;
        break;
    case kTexFormatRGB24:
        p[0] = (uint8_t)r, p[1] = (uint8_t)g, p[2] = (uint8_t)b;
        break;
    case kTexFormatRGBA32:
        p[0] = (uint8_t)r, p[1] = (uint8_t)g, p[2] = (uint8_t)b, p[3] = (uint8_t)a;
        break;
    case kTexFormatARGB32:
        p[0] = (uint8_t)a, p[1] = (uint8_t)r, p[2] = (uint8_t)g, p[3] = (uint8_t)b;
        break;
    case kTexFormatRGB565:
    {
        const unsigned word = channel(color.r, 31) << 11 | channel(color.g, 63) << 5 | channel(color.b, 31);
        p[0] = (uint8_t)word;
        p[1] = (uint8_t)(word >> 8);
        break;
    }
    default:
        ErrorString("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8");
        break;
    }
}

void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    if (!image.GetImageData() || usedWidth <= 0 || usedHeight <= 0)
        return;
    usedWidth = std::min(usedWidth, w);
    usedHeight = std::min(usedHeight, h);
    const int bpp = GetBytesFromTextureFormat(image.GetFormat());
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = usedWidth; x < w; ++x)
            memcpy(row + x * bpp, row + (usedWidth - 1) * bpp, bpp);
    }
    for (int y = usedHeight; y < h; ++y)
        memcpy(image.GetRowPtr(y), image.GetRowPtr(usedHeight - 1), (size_t)w * bpp);
}

void CreateMipMap(uint8_t* pixels, int width, int height, int depth, int format)
{
    const int bpp = GetBytesFromTextureFormat(format);
    if (!pixels || bpp == 0 || width <= 0 || height <= 0 || depth <= 0)
        return;
    const int levels = CalculateMipMapCount3D(width, height, depth);
    uint8_t* level = pixels;
    Image slice;
    for (int i = 1; i < levels; ++i)
    {
        const int nw = std::max(1, width / 2), nh = std::max(1, height / 2), nd = std::max(1, depth / 2);
        const int64_t sliceSize = (int64_t)width * height * bpp, nextSliceSize = (int64_t)nw * nh * bpp;
        uint8_t* next = level + sliceSize * depth;
        for (int k = 0; k < nd; ++k)
        {
            ImageReference src(width, height, width * bpp, format,
                               level + sliceSize * (depth > 1 ? 2 * k : 0));
            ImageReference dst(nw, nh, nw * bpp, format, next + nextSliceSize * k);
            ImageReference::BlitImage(dst, src, kBlitBilinearScale);
            if (depth > 1)
            {
                slice.SetImage(nw, nh, format, false);
                ImageReference src2(width, height, width * bpp, format, level + sliceSize * (2 * k + 1));
                ImageReference::BlitImage(slice, src2, kBlitBilinearScale);
                uint8_t* d = dst.GetImageData();
                const uint8_t* s = slice.GetImageData();
                if (d && s)
                    for (int64_t b = 0; b < nextSliceSize; ++b)
                        d[b] = (uint8_t)((d[b] + s[b]) >> 1);
            }
        }
        level = next;
        width = nw;
        height = nh;
        depth = nd;
    }
}

BlockFootprint CompressedBlockFootprint(int format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC1_RGB:
    case kTexFormatATC_RGB:
    case kTexFormatEAC_R11:
    case kTexFormatEAC_R11_Signed:
    case kTexFormatETC2_RGB8:
    case kTexFormatETC2_RGB8_A1:
    case kTexFormatPVRTC_RGB_4BPP:
    case kTexFormatPVRTC_RGBA_4BPP:
        return {4, 4, 8};
    case kTexFormatPVRTC_RGB_2BPP:
    case kTexFormatPVRTC_RGBA_2BPP:
        return {8, 4, 8};
    default:
        break;
    }
    static const int astc[6] = {4, 5, 6, 8, 10, 12};
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGB_12x12)
        return {astc[format - kTexFormatASTC_RGB_4x4], astc[format - kTexFormatASTC_RGB_4x4], 16};
    if (format >= kTexFormatASTC_RGBA_4x4 && format <= kTexFormatASTC_RGBA_12x12)
        return {astc[format - kTexFormatASTC_RGBA_4x4], astc[format - kTexFormatASTC_RGBA_4x4], 16};
    return {4, 4, 16};
}

void CopyCompressedBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                          uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroFill)
{
    if (!source || !destination || sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 ||
        destinationHeight <= 0)
        return;
    const BlockFootprint block = CompressedBlockFootprint(format);
    const int64_t srcRow = (int64_t)((sourceWidth + block.width - 1) / block.width) * block.bytes;
    const int64_t dstRow = (int64_t)((destinationWidth + block.width - 1) / block.width) * block.bytes;
    const int64_t srcRows = (sourceHeight + block.height - 1) / block.height;
    const int64_t dstRows = (destinationHeight + block.height - 1) / block.height;
    // A source level larger than the destination (the closest stored level can be) is cut to
    // the destination's blocks: nothing is written past the destination level.
    const int64_t copy = std::min(srcRow, dstRow), rows = std::min(srcRows, dstRows);
    for (int64_t r = 0; r < rows; ++r)
    {
        memcpy(destination + r * dstRow, source + r * srcRow, (size_t)copy);
        if (zeroFill && dstRow > copy)
            memset(destination + r * dstRow + copy, 0, (size_t)(dstRow - copy));
    }
    if (zeroFill && dstRows > rows)
        memset(destination + rows * dstRow, 0, (size_t)((dstRows - rows) * dstRow));
}

void ExpandDXT1ToDXT5(const uint8_t* source, int width, int height, uint8_t* destination,
                      int destinationWidth)
{
    if (!source || !destination)
        return;
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const int64_t dstRow = (int64_t)((destinationWidth + 3) / 4) * 16;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            uint8_t* d = destination + by * dstRow + bx * 16;
            memset(d, 0xFF, 8);
            memcpy(d + 8, source + ((int64_t)by * blocksX + bx) * 8, 8);
        }
}
