/*
 * Describes pixel memory as views, hands them to the blitter for copying, conversion and scaling,
 * and does by hand the work that needs no blitter: single pixels, border padding and compressed
 * blocks. A view keeps its pixel pointer only when its size is positive and its format blittable,
 * so the functions that take views test that pointer alone and quietly do nothing when it is null.
 * An owning image adds a heap block that can outlive the view's pointer and can be larger than the
 * current picture needs. Mip creation builds on both, wrapping each level in temporary views. The
 * compressed-block functions work on raw pointers and count in whole blocks.
 */
#include "Runtime/Shaders/Textures/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"

namespace
{
// Gate for keeping a pixel pointer. A format accepted here also needs a layout in
// TextureFormatToPixelLayout, or its images would reach the blitter with an all-zero one.
bool IsBlittableFormat(int format)
{
    return (format >= 1 && format <= 8) || format == 13 || format == 14;
}

// The blitter's pixel layout of a texture format; all zero (which the blitter does not handle)
// for a format without one. Multi-byte pixels are little-endian words.
PixelLayout TextureFormatToPixelLayout(int format)
{
    PixelLayout layout;
    switch (format)
    {
    case kTexFormatAlpha8:
        layout.Init(8, 0, 0, 0, 0xFF, kLayoutLuminance | kLayoutInteger);
        break;
    case kTexFormatARGB4444:
        layout.Init(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kLayoutInteger);
        break;
    case kTexFormatRGB24:
        layout.Init(24, 0x0000FF, 0x00FF00, 0xFF0000, 0, kLayoutInteger);
        break;
    case kTexFormatRGBA32:
        layout.Init(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, kLayoutInteger);
        break;
    case kTexFormatARGB32:
        // The masks apply to a little-endian word, so the lowest mask is the first byte in memory:
        // alpha is byte 0 and blue byte 3, the same order SetImagePixel writes for this format.
        layout.Init(32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, kLayoutInteger);
        break;
    case kTexFormatARGBFloat:
        // Channel index bits, float only: such images can only be copied.
        layout.Init(128, 2, 4, 8, 1, kLayoutFloat);
        break;
    case kTexFormatRGB565:
        layout.Init(16, 0xF800, 0x07E0, 0x001F, 0, kLayoutInteger);
        break;
    case kTexFormatBGR24:
        layout.Init(24, 0xFF0000, 0x00FF00, 0x0000FF, 0, kLayoutInteger);
        break;
    case kTexFormatRGBA4444:
        layout.Init(16, 0xF000, 0x0F00, 0x00F0, 0x000F, kLayoutInteger);
        break;
    case kTexFormatBGRA32:
        layout.Init(32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000, kLayoutInteger);
        break;
    default:
        break;
    }
    return layout;
}

BlitSurface ToBlitSurface(const ImageReference& image)
{
    BlitSurface surface;
    surface.Init(image.GetWidth(), image.GetHeight(), image.GetRowBytes(),
                 TextureFormatToPixelLayout(image.GetFormat()), image.GetImageData());
    return surface;
}
} // namespace

void ImageReference::Init(int format, int width, int height, int rowBytes, void* pixels)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    // Format, size and pitch are stored even when the pointer is dropped, so a view without pixels
    // still reports what it was asked to describe.
    m_Image = (pixels && width > 0 && height > 0 && IsBlittableFormat(format)) ? (uint8_t*)pixels : nullptr;
}

// Returns a view into the same pixels, not a copy, so it is valid only as long as they are. It
// keeps the parent's pitch, because its rows are still that far apart.
ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    ImageReference clipped;
    if (!m_Image)
    {
        clipped.m_Format = m_Format;
        return clipped;
    }
    // The origin is clamped first so that the remaining size cannot be negative. In an image 10
    // wide, x = 8 with width = 5 gives width 2; x = 12 becomes 10 with width 0, and Init then
    // drops the pointer.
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
    BlitSurface to = ToBlitSurface(destination);
    BlitSurfaces(to, ToBlitSurface(source), int(mode));
}

void ImageReference::BlitImageAt(ImageReference& destination, int x, int y, const ImageReference& source)
{
    if (!destination.m_Image || !source.m_Image)
        return;
    BlitSurface to = ToBlitSurface(destination);
    BlitSurfaceAt(to, x, y, ToBlitSurface(source));
}

// Wraps both descriptions in views, so the size and format checks of Init decide the result; on
// false the destination pixels are untouched.
bool BlitImagePixels(ImagePixels& destination, const ImagePixels& source)
{
    ImageReference to(destination.width, destination.height, destination.rowBytes, destination.format,
                      destination.pixels);
    const ImageReference from(source.width, source.height, source.rowBytes, source.format, source.pixels);
    if (!to.GetImageData() || !from.GetImageData())
        return false;
    ImageReference::BlitImage(to, from, kBlitNoScale);
    return true;
}

Image::Image(int width, int height, int format)
{
    SetImage(width, height, format, true);
}

// Frees m_Owned rather than m_Image, which is null whenever a block is kept under an unusable
// description.
Image::~Image()
{
    if (m_Owned)
        VANTU_FREE(kMemTexture, m_Owned);
}

// Sets the description and makes the block fit it. Old pixels are not carried over: a new block
// starts uninitialised and a reused one keeps its stale bytes. If the allocation fails, the size
// is still recorded but GetImageData() returns null, so callers must check it.
void Image::SetImage(int width, int height, int format, bool shrinkAllowed)
{
    // Computed in 64 bits so that a huge width cannot overflow before it is tested against the int
    // that holds the pitch.
    const int64_t rowBytes = (int64_t)std::max(width, 0) * GetBytesFromTextureFormat(format);
    const bool usable = width > 0 && height > 0 && IsBlittableFormat(format) && rowBytes <= INT32_MAX;
    const int64_t size = usable ? rowBytes * height + 16 : 0;
    // Without shrinkAllowed a block that is large enough is reused. RGBA32 at 4x4 takes 4 * 16 +
    // 16 = 80 bytes; going to 2x2 needs 32 and keeps the 80. With shrinkAllowed any difference in
    // size reallocates, and an unusable description, whose size is 0, frees the block.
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

// Converts or scales the current pixels into a new description. An identical description returns
// early and leaves the pixels as they are.
void Image::ReformatImage(int width, int height, int format, BlitMode mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    // The blit needs source and destination alive together, so the result goes into a second
    // image. After the swap, target holds the old block and its destructor frees it. If target got
    // no memory, the blit does nothing and this image ends up without pixels.
    Image target(width, height, format);
    BlitImage(target, *this, mode);
    std::swap(m_Owned, target.m_Owned);
    std::swap(m_AllocatedSize, target.m_AllocatedSize);
    // The swap exchanged only the blocks; the inherited view still points at the old one until it
    // is set again here.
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
        // The remainder of a negative number is negative or zero in C++, hence the correction
        // below: with w = 4, x = -1 stays -1 and becomes 3, while x = 5 becomes 1.
        x %= w;
        y %= h;
        if (x < 0)
            x += w;
        if (y < 0)
            y += h;
    }
    auto channel = [](float c, float max) -> unsigned
    {
        // NaN is the one value not equal to itself; it is caught here because converting it to an
        // integer is undefined. Otherwise adding 0.5 rounds to nearest: 0.5 * 255 + 0.5 = 128.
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
        // Scaled from the float colour again rather than from the 8-bit values, so rounding
        // happens once. Full red gives 31 << 11 = 0xF800, stored low byte first.
        const unsigned word = channel(color.r, 31) << 11 | channel(color.g, 63) << 5 | channel(color.b, 31);
        p[0] = (uint8_t)word;
        p[1] = (uint8_t)(word >> 8);
        break;
    }
    // Other formats, including some the blitter can handle, report an error and leave the pixel
    // unchanged.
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
    // Columns go before rows so that the row repeated below is already padded to full width, which
    // also fills the corner. With 3x2 used of 4x4, column 3 of rows 0 and 1 copies column 2, then
    // rows 2 and 3 copy row 1.
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = usedWidth; x < w; ++x)
            memcpy(row + x * bpp, row + (usedWidth - 1) * bpp, bpp);
    }
    for (int y = usedHeight; y < h; ++y)
        memcpy(image.GetRowPtr(y), image.GetRowPtr(usedHeight - 1), (size_t)w * bpp);
}

// Levels are packed without gaps, each computed from the one before it. RGBA32 at 4x4x1 has level
// 0 at byte 0, level 1 at 64 and level 2 at 80.
void CreateMipMap(uint8_t* pixels, int width, int height, int depth, int format)
{
    const int bpp = GetBytesFromTextureFormat(format);
    if (!pixels || bpp == 0 || width <= 0 || height <= 0 || depth <= 0)
        return;
    const int levels = CalculateMipMapCount3D(width, height, depth);
    uint8_t* level = pixels;
    // Scratch for the second source slice of a volume. Slices only get smaller down the chain, so
    // with shrinking disallowed the first block serves all levels.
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
            // A volume also halves in depth: target slice k blends source slices 2k and 2k + 1.
            // Since nd is depth / 2 rounded down, 2k + 1 stays in range; at depth 5 the two target
            // slices use slices 0 to 3 and slice 4 is not read.
            if (depth > 1)
            {
                slice.SetImage(nw, nh, format, false);
                ImageReference src2(width, height, width * bpp, format, level + sliceSize * (2 * k + 1));
                ImageReference::BlitImage(slice, src2, kBlitBilinearScale);
                // Both slices have a pitch of exactly nw * bpp, which lets one flat loop run over
                // them.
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
    // Indexed by the distance from the 4x4 kind, so the enumerators of both ASTC ranges must stay
    // consecutive and in this order: an offset of 2 means 6x6.
    static const int astc[6] = {4, 5, 6, 8, 10, 12};
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGB_12x12)
        return {astc[format - kTexFormatASTC_RGB_4x4], astc[format - kTexFormatASTC_RGB_4x4], 16};
    if (format >= kTexFormatASTC_RGBA_4x4 && format <= kTexFormatASTC_RGBA_12x12)
        return {astc[format - kTexFormatASTC_RGBA_4x4], astc[format - kTexFormatASTC_RGBA_4x4], 16};
    // Any format not matched above is also given 4x4 blocks of 16 bytes.
    return {4, 4, 16};
}

void CopyCompressedBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                          uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroFill)
{
    if (!source || !destination || sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 ||
        destinationHeight <= 0)
        return;
    const BlockFootprint block = CompressedBlockFootprint(format);
    // Sizes round up to whole blocks, so a 1x1 level still takes one. DXT1 from 8x8 into 16x16 has
    // rows of 16 and 32 bytes, and 2 of 4 block rows: each copied row gets 16 bytes cleared after
    // it, then the last 64 bytes are cleared. Without zeroFill those areas keep their contents.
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

// Source blocks are packed at the source's own width while destination rows follow
// destinationWidth. Nothing is clipped, so the destination must have room for every source block.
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
            // A DXT5 block is 8 bytes of alpha followed by 8 of colour. All ones makes both alpha
            // endpoints 255 and every index 7, which decodes as 255: fully opaque.
            memset(d, 0xFF, 8);
            memcpy(d + 8, source + ((int64_t)by * blocksX + bx) * 8, 8);
        }
}
