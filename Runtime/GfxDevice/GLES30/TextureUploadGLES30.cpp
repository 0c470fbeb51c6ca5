/*
 * Turns texture data in memory into the levels of a GL ES 3.0 texture: 2D, cube, volume or a
 * rectangle of an existing 2D level. An entry point looks up the format's row, stops before
 * touching the texture if it cannot go up, prints the path's warning and binds the texture. The
 * row then picks decoding in software, handing over compressed blocks, converting to another
 * format or uploading as stored. Each path walks the levels in order, stepping the source by its
 * stored size while counting what it uploads. Whole-texture uploads end by setting the highest
 * level and recording the count under the texture's identity.
 */
#include "Runtime/GfxDevice/GLES30/TextureUploadGLES30.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/TextureUploadScratch.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"

namespace
{
// Both values index the table of GetUploadFormatGLES3: 4 is its GL_RGBA8 row, 6 its GL_RGBA16F
// row, the one native row whose source texels need narrowing first.
constexpr int kRGBA32 = 4;
constexpr int kARGBFloat = 6;

// An sRGB value of 0 means the format has no sRGB counterpart; the uploaders then use the linear
// internal format even when sRGB is asked for.
UploadFormatGLES3 Native(GLenum internal, GLenum sRGB, GLenum format, GLenum type)
{
    UploadFormatGLES3 row;
    row.kind = kUploadNative;
    row.internalFormat = internal;
    row.sRGBInternalFormat = sRGB;
    row.format = format;
    row.type = type;
    return row;
}

// The row carries no GL enums of its own: the uploaders look up the target's row for them. The
// target must therefore have a native row, as 3 and 4 do.
UploadFormatGLES3 Convert(int target)
{
    UploadFormatGLES3 row;
    row.kind = kUploadConvert;
    row.convertTo = target;
    return row;
}

// Format and type stay unset because glCompressedTexImage2D takes only an internal format and a
// byte count.
UploadFormatGLES3 Compressed(GLenum internal, GLenum sRGB = 0)
{
    UploadFormatGLES3 row;
    row.kind = kUploadCompressed;
    row.internalFormat = internal;
    row.sRGBInternalFormat = sRGB;
    return row;
}

bool Supported(int format)
{
    // The range test comes first, so a format number outside the table never indexes the
    // capability array.
    return format >= 0 && format < kTextureFormatCount && GetGraphicsCaps().supportsTextureFormat[format];
}

// What a format goes up as: a format without a row that the blitter knows is converted to
// RGBA32 rather than handed to GL as format 0 (which only raises a GL error).
UploadFormatGLES3 EffectiveRow(int format)
{
    UploadFormatGLES3 row = GetUploadFormatGLES3(format);
    // A compressed format without a row is left as it is, so that RefuseUpload reports it instead
    // of the pixel converter being given blocks.
    if (row.kind == kUploadNone && !IsCompressedUploadFormat(format) &&
        GetUploadFormatBytesPerPixel(format) > 0)
        return Convert(kRGBA32);
    return row;
}

bool Decompresses(const UploadFormatGLES3& row, int format)
{
    // The row's kind is still kUploadCompressed when this is true, so callers have to ask this
    // before they test the kind, or the driver would be handed blocks it cannot read.
    return row.kind == kUploadCompressed && !Supported(format);
}

// Prints the warning of the path a format takes, once per upload.
void Warn(const UploadFormatGLES3& row, int format)
{
    if (Decompresses(row, format))
        PrintConsole("WARNING: %s compressed texture format not supported, decompressing!\n",
                     GetCompressedFormatFamilyName(format));
    else if (row.kind == kUploadConvert)
        PrintConsole("WARNING: no native support for texture format %d, converting to %d!\n", format,
                     row.convertTo);
}

void BindForUpload(GfxDevice& device, TextureID texture, TextureDimension dimension)
{
    GetGLTextureNameGLES(texture);
    device.SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
    // Source rows are tightly packed. With GL's default alignment of 4, an RGB row 3 pixels wide
    // (9 bytes) would be read as 12 and the image would shear.
    GLES_CHK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
}

void ReportTextureSize(TextureID texture, int64_t bytes)
{
    // The record of an earlier upload is dropped first, so the texture is listed with its latest
    // size only.
    UnregisterAllocationSite(uintptr_t(texture));
    // The size is recorded as an int, so a larger 64-bit count is clamped: 3,000,000,000 bytes are
    // recorded as 2,147,483,647.
    RegisterAllocationSite(uintptr_t(texture), int(std::min<int64_t>(bytes, INT32_MAX)), 0, __FILE__,
                           __LINE__);
}

using Scratch = TextureUploadScratch;

// Float texels are held as 32-bit floats; the half-float texture takes halves.
const uint8_t* ToHalves(const uint8_t* source, int64_t texels, Scratch& scratch)
{
    // Four channels of two bytes per texel: an 8x4 level has 32 texels, so 512 bytes of floats
    // become 256 bytes of halves. The result lives in the scratch, which has to outlast the GL
    // call.
    uint8_t* halves = scratch.Get(texels * 4 * 2);
    if (!halves)
        return nullptr;
    for (int64_t i = 0; i < texels * 4; ++i)
    {
        float value;
        // Copied byte by byte because the source pointer carries no guarantee of float alignment.
        std::memcpy(&value, source + i * 4, 4);
        const uint16_t half = FloatToHalf(value);
        std::memcpy(halves + i * 2, &half, 2);
    }
    return halves;
}

// Decodes one level into RGBA with both edges rounded up to whole blocks; false (and a zero
// level) when decoding fails.
bool Decode(int format, int width, int height, const uint8_t* source, int roundedWidth, int roundedHeight,
            uint8_t* destination)
{
    TextureDecompressor decode = GetTextureDecompressor();
    if (decode && decode(format, width, height, source, roundedWidth, roundedHeight, destination))
        return true;
    // The callers' buffer is reused from level to level, so without this a failed level could show
    // pixels of the one before it.
    std::memset(destination, 0, size_t(roundedWidth) * size_t(roundedHeight) * 4);
    return false;
}

int RoundUp4(int value)
{
    // Adding 3 and clearing the low two bits gives the next multiple of 4: 5 becomes 8, while 4
    // stays 4 and 1 becomes 4.
    return (value + 3) & ~3;
}

// The level as the driver reads it when the level's bytes hold fewer whole blocks than it
// expects (odd-sized levels of some formats): a zero-padded copy, never memory past the data.
const uint8_t* PadCompressed(int format, int width, int height, const uint8_t* source, Scratch& scratch,
                             int64_t& outSize)
{
    // outSize is the byte count for the GL call and is set on every path. It can differ from the
    // bytes stored in the source, which is why callers step their data by GetUploadImageSize and
    // not by this value.
    outSize = GetCompressedLevelSizeGLES3(format, width, height);
    const int64_t bytes = GetUploadImageSize(width, height, format);
    if (outSize <= bytes)
        return source;
    uint8_t* padded = scratch.Get(outSize);
    if (padded)
        std::memcpy(padded, source, size_t(bytes));
    return padded;
}

// The uploader of a format's path: decoded, compressed, converted or native.
int64_t UploadLevels(const UploadFormatGLES3& row, int format, bool sRGB, GLenum target, int width,
                     int height, int levelCount, const uint8_t* data)
{
    // This test has to precede the kUploadCompressed one: a format to be decoded has that kind as
    // well.
    if (Decompresses(row, format))
        return UploadDecompressedLevels(target, format, sRGB, width, height, levelCount, data);
    if (row.kind == kUploadCompressed)
        return UploadCompressedLevels(target, format, sRGB, width, height, levelCount, data);
    if (row.kind == kUploadConvert)
        return UploadConvertedLevels(target, format, row.convertTo, sRGB, width, height, levelCount, data);
    if (row.kind == kUploadNative)
        return UploadNativeLevels(target, format, sRGB, width, height, levelCount, data);
    return 0;
}

// How many of the levels from the base level on lie wholly inside the data (a negative size
// is not checked): data shorter than its levels claim stops the upload rather than be read past.
int LevelsInData(int format, int width, int height, int levelCount, int64_t dataSize)
{
    if (dataSize < 0)
        return levelCount;
    int64_t offset = 0;
    for (int level = 0; level < levelCount; ++level)
    {
        offset += GetUploadImageSize(std::max(1, width >> level), std::max(1, height >> level), format);
        // An exact fit passes. At 4 bytes a pixel, a 4x4 chain needs 64, 16 and 4 bytes; with 80
        // bytes of data the running total reaches 64, 80 and then 84, so two levels are returned.
        if (offset > dataSize)
            return level;
    }
    return levelCount;
}

// Reports why a format cannot go up at all; false when it can.
bool RefuseUpload(const UploadFormatGLES3& row, int format)
{
    if (row.kind == kUploadNone)
    {
        // The cast makes a negative format print as a large number: -1 appears as 4294967295.
        std::string message = "Format not supported: " + std::to_string(unsigned(format)) + "!";
        ErrorString(message.c_str());
        return true;
    }
    // Without a decoder, Decode would fill each level with zeros; refusing here leaves the
    // texture's present contents alone.
    if (Decompresses(row, format) && !GetTextureDecompressor())
    {
        ErrorString("Texture format needs software decoding, which is not available: nothing uploaded");
        return true;
    }
    return false;
}
} // namespace

// The single table of how each format goes up. The numbers are the engine's format values, and
// several may share one GL format. A compressed row added here also needs its block size in
// GetCompressedLevelSizeGLES3.
UploadFormatGLES3 GetUploadFormatGLES3(int format)
{
    switch (format)
    {
    case 1:
        // An unsized format: ES 3.0 defines no sized alpha or luminance-alpha format, so the
        // internal format repeats the pixel format here and in row 9.
        return Native(GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE);
    case 2:
        return Native(GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    case 3:
        return Native(GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE);
    case 4:
        return Native(GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE);
    case 5:
        return Convert(kRGBA32);
    case 6:
        // The type is half float although the source holds 32-bit floats: each native upload path
        // passes this format through ToHalves first.
        return Native(GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT);
    case 7:
        return Native(GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    case 8:
        return Convert(3);
    case 9:
        return Native(GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE);
    case 10:
        return Compressed(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_NV);
    case 11:
        return Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_NV);
    case 12:
        return Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_NV);
    case 13:
        return Native(GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    case 30:
        // The compressed rows from here on name no sRGB counterpart, so they go up with the same
        // internal format whether or not sRGB is asked for.
        return Compressed(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG);
    case 31:
        return Compressed(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG);
    case 32:
        return Compressed(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG);
    case 33:
        return Compressed(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG);
    case 34:
        return Compressed(GL_COMPRESSED_RGB8_ETC2);
    case 35:
        return Compressed(GL_ATC_RGB_AMD);
    case 36:
        return Compressed(GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD);
    case 37:
        return Convert(kRGBA32);
    case 41:
        return Compressed(GL_COMPRESSED_R11_EAC);
    case 42:
        return Compressed(GL_COMPRESSED_SIGNED_R11_EAC);
    case 43:
        return Compressed(GL_COMPRESSED_RG11_EAC);
    case 44:
        return Compressed(GL_COMPRESSED_SIGNED_RG11_EAC);
    case 45:
        return Compressed(GL_COMPRESSED_RGB8_ETC2);
    case 46:
        return Compressed(GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2);
    case 47:
        return Compressed(GL_COMPRESSED_RGBA8_ETC2_EAC);
    default:
        break;
    }
    // Two runs of six formats share the same six block sizes: 48 and 54 both give index 0 (4x4),
    // and 59 gives 11 % 6 = 5 (12x12).
    if (format >= 48 && format <= 59)
    {
        static const GLenum kASTC[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                                        GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                                        GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
        return Compressed(kASTC[(format - 48) % 6]);
    }
    // An empty row means the table does not know the format; EffectiveRow may still turn it into a
    // conversion, otherwise RefuseUpload reports it.
    return UploadFormatGLES3();
}

// The byte count GL expects for one level, computed from the block layout. It covers each format
// that has a compressed row; the 0 for other formats would be passed to GL as the image size if a
// new row were forgotten here.
int64_t GetCompressedLevelSizeGLES3(int format, int width, int height)
{
    // Partial blocks count as whole ones: 10x6 with 4x4 blocks of 8 bytes is 3 * 2 * 8 = 48 bytes.
    // The products are 64-bit so that large levels do not overflow.
    auto blocks = [&](int edge, int bytes)
    { return int64_t((width + edge - 1) / edge) * int64_t((height + edge - 1) / edge) * bytes; };
    switch (format)
    {
    case 10:
    case 34:
    case 35:
    case 41:
    case 42:
    case 45:
    case 46:
        return blocks(4, 8);
    case 11:
    case 12:
    case 36:
    case 43:
    case 44:
    case 47:
        return blocks(4, 16);
    case 30:
    case 31:
        // PVRTC levels have a minimum stored size, 16x8 at 2 bits a pixel and 8x8 at 4 bits. A 1x1
        // level therefore still takes 256 bits, or 32 bytes, in both.
        return (int64_t(std::max(width, 16)) * 2 * std::max(height, 8) + 7) / 8;
    case 32:
    case 33:
        return (int64_t(std::max(width, 8)) * 4 * std::max(height, 8) + 7) / 8;
    default:
        break;
    }
    if (format >= 48 && format <= 59)
    {
        // The order must match the kASTC table above, as both are indexed alike. Every ASTC block
        // takes 16 bytes whatever its edge, so 10x10 pixels in 5x5 blocks take 64 bytes.
        static const int kEdges[6] = {4, 5, 6, 8, 10, 12};
        return blocks(kEdges[(format - 48) % 6], 16);
    }
    return 0;
}

int64_t UploadDecompressedLevels(GLenum target, int format, bool sRGB, int width, int height, int levelCount,
                                 const uint8_t* data)
{
    if (!data || width <= 0 || height <= 0 || levelCount <= 0)
        return 0;
    // One buffer of the base level's rounded size serves every level.
    Scratch scratch;
    // Later levels never round to more than the base level, so once this request succeeds the
    // requests in the loop are not checked again.
    if (!scratch.Get(int64_t(RoundUp4(width)) * RoundUp4(height) * 4))
        return 0;
    int64_t given = 0;
    for (int level = 0; level < levelCount; ++level)
    {
        const int lw = std::max(1, width >> level), lh = std::max(1, height >> level);
        const int w = RoundUp4(lw), h = RoundUp4(lh);
        uint8_t* pixels = scratch.Get(int64_t(w) * h * 4);
        // A failed level is reported but still goes up, as zeros, so the chain has no gap and the
        // levels after it are still decoded.
        if (!Decode(format, lw, lh, data, w, h, pixels))
        {
            std::string message = "Decompressing level " + std::to_string(level) + " failed!";
            ErrorString(message.c_str());
        }
        // The decoded rows are whole blocks wide; the level goes up at its own size.
        GLES_CHK(glPixelStorei(GL_UNPACK_ROW_LENGTH, w));
        // For a 6x6 level decoded to 8x8, GL reads 6 texels of each row and steps 8 to the next;
        // the last two rows are not read.
        GLES_CHK(glTexImage2D(target, level, GLint(sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8), lw, lh, 0, GL_RGBA,
                              GL_UNSIGNED_BYTE, pixels));
        // The row length is context state: left set, it would make the next upload step through
        // its rows at this level's width.
        GLES_CHK(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
        given += int64_t(w) * h * 4;
        // The source moves by the encoded size of the level, not by the decoded size that was just
        // counted.
        data += GetUploadImageSize(lw, lh, format);
    }
    return given;
}

int64_t UploadCompressedLevels(GLenum target, int format, bool sRGB, int width, int height, int levelCount,
                               const uint8_t* data)
{
    if (!data || width <= 0 || height <= 0 || levelCount <= 0)
        return 0;
    const UploadFormatGLES3 row = GetUploadFormatGLES3(format);
    const GLenum internal = sRGB && row.sRGBInternalFormat ? row.sRGBInternalFormat : row.internalFormat;
    Scratch scratch;
    int64_t given = 0;
    for (int level = 0; level < levelCount; ++level)
    {
        const int lw = std::max(1, width >> level), lh = std::max(1, height >> level);
        int64_t size = 0;
        const uint8_t* blocks = PadCompressed(format, lw, lh, data, scratch, size);
        if (!blocks)
            break;
        // GL rejects the call when the size differs from what it computes for the format and
        // dimensions, hence the size from PadCompressed rather than the stored one.
        GLES_CHK(glCompressedTexImage2D(target, level, internal, lw, lh, 0, GLsizei(size), blocks));
        given += size;
        // Steps by the stored size: a padded level has fewer bytes in the source than were handed
        // to GL, and stepping by the larger size would misplace the next level.
        data += GetUploadImageSize(lw, lh, format);
    }
    return given;
}

int64_t UploadConvertedLevels(GLenum target, int format, int targetFormat, bool sRGB, int width, int height,
                              int levelCount, const uint8_t* data)
{
    if (!data || width <= 0 || height <= 0 || levelCount <= 0)
        return 0;
    // The GL enums, sRGB counterpart included, come from the target's row, since the source
    // format's own row has none.
    const UploadFormatGLES3 to = GetUploadFormatGLES3(targetFormat);
    const GLenum internal = sRGB && to.sRGBInternalFormat ? to.sRGBInternalFormat : to.internalFormat;
    // One buffer of the base level in the target format serves every level.
    Scratch scratch;
    if (!scratch.Get(GetUploadImageSize(width, height, targetFormat)))
        return 0;
    int64_t given = 0;
    for (int level = 0; level < levelCount; ++level)
    {
        const int lw = std::max(1, width >> level), lh = std::max(1, height >> level);
        const int64_t bytes = GetUploadImageSize(lw, lh, targetFormat);
        uint8_t* pixels = scratch.Get(bytes);
        // A level that cannot be converted ends the loop; the count returned covers the levels
        // already uploaded.
        if (!ConvertUploadPixels(data, format, pixels, targetFormat, lw, lh))
            break;
        GLES_CHK(glTexImage2D(target, level, GLint(internal), lw, lh, 0, to.format, to.type, pixels));
        given += bytes;
        data += GetUploadImageSize(lw, lh, format);
    }
    return given;
}

int64_t UploadNativeLevels(GLenum target, int format, bool sRGB, int width, int height, int levelCount,
                           const uint8_t* data)
{
    if (!data || width <= 0 || height <= 0 || levelCount <= 0)
        return 0;
    const UploadFormatGLES3 row = GetUploadFormatGLES3(format);
    const GLenum internal = sRGB && row.sRGBInternalFormat ? row.sRGBInternalFormat : row.internalFormat;
    Scratch scratch;
    int64_t given = 0;
    for (int level = 0; level < levelCount; ++level)
    {
        const int lw = std::max(1, width >> level), lh = std::max(1, height >> level);
        const int64_t bytes = GetUploadImageSize(lw, lh, format);
        const uint8_t* pixels = format == kARGBFloat ? ToHalves(data, int64_t(lw) * lh, scratch) : data;
        if (!pixels)
            break;
        GLES_CHK(glTexImage2D(target, level, GLint(internal), lw, lh, 0, row.format, row.type, pixels));
        given += bytes;
        // Moves past the level as stored, which for format 6 means the 32-bit floats and not the
        // halves that went up.
        data += bytes;
    }
    return given;
}

// Uploads a chain of levels, leaving out the largest ones when the options ask for it; the first
// level kept becomes GL level 0. A negative dataSize turns the length check off, so the data must
// then hold all the levels.
int64_t UploadTexture2DGLES3(GfxDevice& device, TextureID texture, TextureDimension dimension,
                             const uint8_t* data, int dataSize, int width, int height, int format,
                             int mipCount, uint32_t options)
{
    if (!data || width <= 0 || height <= 0 || mipCount <= 0)
        return 0;
    const UploadFormatGLES3 row = EffectiveRow(format);
    if (RefuseUpload(row, format))
        return 0;
    Warn(row, format);
    BindForUpload(device, texture, dimension);
    // Skipping every level would leave nothing: the last level always goes up.
    const int skip = std::min(GetUploadSkipLevels(options), mipCount - 1);
    int64_t offset = 0;
    int w = width, h = height;
    for (int level = 0; level < skip; ++level)
    {
        // The skipped levels are still present in the data and have to be stepped over. At 4 bytes
        // a pixel, skipping two levels of a 256x256 texture gives an offset of 262144 + 65536 =
        // 327680, and w and h end at 64.
        offset += GetUploadImageSize(w, h, format);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    // The -1 carries "not checked" on to LevelsInData; a checked size is clamped at 0 so that a
    // shortfall cannot be mistaken for it.
    const int64_t left = dataSize >= 0 ? std::max<int64_t>(int64_t(dataSize) - offset, 0) : -1;
    const int levels =
        dataSize >= 0 && offset > dataSize ? 0 : LevelsInData(format, w, h, mipCount - skip, left);
    // data + offset is formed only when at least one level fits, so no pointer beyond the data is
    // made.
    const int64_t counted = levels > 0 ? UploadLevels(row, format, IsUploadSRGB(options), GL_TEXTURE_2D, w, h,
                                                      levels, data + offset)
                                       : 0;
    // The highest level is the last one that went up, so that the chain is complete.
    GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(levels - 1, 0)));
    ReportTextureSize(texture, counted);
    return counted;
}

// Expects six faces one after another, each with its whole level chain and faceDataSize bytes
// long. Unlike the 2D upload, this one requires a positive size, because it is also the distance
// between faces.
int64_t UploadTextureCubeGLES3(GfxDevice& device, TextureID texture, const uint8_t* data, int faceDataSize,
                               int size, int format, int mipCount, uint32_t options)
{
    if (!data || size <= 0 || mipCount <= 0 || faceDataSize <= 0)
        return 0;
    const UploadFormatGLES3 row = EffectiveRow(format);
    if (RefuseUpload(row, format))
        return 0;
    Warn(row, format);
    BindForUpload(device, texture, kTexDimCUBE);
    // Measured against one face and applied to all six: a cube texture is complete only if its
    // faces have the same levels.
    const int levels = LevelsInData(format, size, size, mipCount, faceDataSize);
    int64_t counted = 0;
    // GL numbers the face targets consecutively, so the data's face order is +X, -X, +Y, -Y, +Z,
    // -Z.
    for (int face = 0; face < 6 && levels > 0; ++face)
        counted +=
            UploadLevels(row, format, IsUploadSRGB(options), GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                         size, size, levels, data + int64_t(face) * faceDataSize);
    GLES_CHK(glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, std::max(levels - 1, 0)));
    ReportTextureSize(texture, counted);
    return counted;
}

// Replaces a rectangle of a level that already has storage. The data must be in the format the
// texture was uploaded with, so that the same path is taken and the pixels match that storage.
void UploadTextureSubData2DGLES3(GfxDevice& device, TextureID texture, const uint8_t* data, int mipLevel,
                                 int x, int y, int width, int height, int format)
{
    // An identity without a GL texture behind it is ignored without a message, as there is no
    // storage to update.
    if (LookupTextureIDMap(texture) == 0 || !data || width <= 0 || height <= 0)
        return;
    const UploadFormatGLES3 row = EffectiveRow(format);
    if (RefuseUpload(row, format))
        return;
    Warn(row, format);
    BindForUpload(device, texture, kTexDim2D);
    Scratch scratch;
    if (Decompresses(row, format))
    {
        const int w = RoundUp4(width), h = RoundUp4(height);
        uint8_t* pixels = scratch.Get(int64_t(w) * h * 4);
        if (!pixels)
            return;
        // Unlike a full upload, which sends zeros for a failed level, a failed decode here uploads
        // nothing.
        if (!Decode(format, width, height, data, w, h, pixels))
        {
            ErrorString("Decompressing texture data failed!");
            return; // the texture keeps what it held
        }
        GLES_CHK(glPixelStorei(GL_UNPACK_ROW_LENGTH, w));
        GLES_CHK(
            glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels));
        GLES_CHK(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
        return;
    }
    if (row.kind == kUploadCompressed)
    {
        int64_t size = 0;
        // The rectangle is sized as if it were a level of its own; GL also requires it to lie on
        // block boundaries of the compressed level.
        const uint8_t* blocks = PadCompressed(format, width, height, data, scratch, size);
        if (blocks)
            GLES_CHK(glCompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height,
                                               row.internalFormat, GLsizei(size), blocks));
        return;
    }
    if (row.kind == kUploadConvert)
    {
        const UploadFormatGLES3 to = GetUploadFormatGLES3(row.convertTo);
        uint8_t* pixels = scratch.Get(GetUploadImageSize(width, height, row.convertTo));
        if (pixels && ConvertUploadPixels(data, format, pixels, row.convertTo, width, height))
            GLES_CHK(
                glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, to.format, to.type, pixels));
        return;
    }
    const uint8_t* pixels = format == kARGBFloat ? ToHalves(data, int64_t(width) * height, scratch) : data;
    if (pixels)
        GLES_CHK(glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.format, row.type, pixels));
}

// No data size is passed, so the data must hold all mipCount levels with all their slices. There
// is no sRGB option either: the linear internal format is used.
int64_t UploadTexture3DGLES3(GfxDevice& device, TextureID texture, const uint8_t* data, int width, int height,
                             int depth, int format, int mipCount)
{
    if (!data || width <= 0 || height <= 0 || depth <= 0 || mipCount <= 0)
        return 0;
    const UploadFormatGLES3 row = EffectiveRow(format);
    // Tested before RefuseUpload and without asking for a decoder, so a compressed volume is
    // turned down even where its 2D counterpart would be decoded.
    if (row.kind == kUploadCompressed)
    {
        // Nothing is uploaded, but the texture is still made a volume with its level range.
        ErrorString("Compressed 3D textures are not supported!");
        BindForUpload(device, texture, kTexDim3D);
        GLES_CHK(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, mipCount - 1));
        ReportTextureSize(texture, 0);
        return 0;
    }
    if (RefuseUpload(row, format))
        return 0;
    Warn(row, format);
    BindForUpload(device, texture, kTexDim3D);
    // From here on, uploadFormat and its row describe what GL receives, while format still
    // describes the source. For format 5 these are 4 and 5; without a conversion they are equal.
    const int uploadFormat = row.kind == kUploadConvert ? row.convertTo : format;
    const UploadFormatGLES3 to = row.kind == kUploadConvert ? GetUploadFormatGLES3(row.convertTo) : row;
    Scratch scratch;
    // Two separate totals: counted adds up sizes in the uploaded format, offset in the source
    // format. They drift apart when a conversion changes the pixel size.
    int64_t counted = 0, offset = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        // Depth halves along with the other edges, down to 1: 32x32x4 is followed by 16x16x2,
        // 8x8x1 and 4x4x1.
        const int w = std::max(1, width >> level), h = std::max(1, height >> level),
                  d = std::max(1, depth >> level);
        const uint8_t* source = data + offset;
        const uint8_t* pixels = source;
        // The slices follow one another: the level converts as one image of h * d rows.
        if (row.kind == kUploadConvert)
        {
            // One slice's size times the depth, as the whole level is converted in a single call.
            uint8_t* converted = scratch.Get(GetUploadImageSize(w, h, uploadFormat) * d);
            if (!converted || !ConvertUploadPixels(source, format, converted, uploadFormat, w, h * d))
                break;
            pixels = converted;
        }
        else if (format == kARGBFloat)
            pixels = ToHalves(source, int64_t(w) * h * d, scratch);
        if (!pixels)
            break;
        GLES_CHK(glTexImage3D(GL_TEXTURE_3D, level, GLint(to.internalFormat), w, h, d, 0, to.format, to.type,
                              pixels));
        counted += GetUploadImageSize(w, h, uploadFormat) * d;
        offset += GetUploadImageSize(w, h, format) * d;
    }
    GLES_CHK(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, mipCount - 1));
    ReportTextureSize(texture, counted);
    return counted;
}
