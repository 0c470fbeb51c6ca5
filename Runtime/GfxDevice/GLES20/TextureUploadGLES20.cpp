#include "Runtime/GfxDevice/GLES20/TextureUploadGLES20.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/TextureUploadScratch.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GLES20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"

namespace
{
struct FormatRowGLES2
{
    GLenum format;
    GLenum sRGBFormat;
    GLenum type; // 0 for compressed
    int fallback;
};

constexpr int kRGBA32 = 4;

FormatRowGLES2 RowOf(int format)
{
    switch (format)
    {
    case 1: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, kRGBA32};
    case 2: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, kRGBA32};
    case 3: return {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, kRGBA32};
    case 4: return {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, kRGBA32};
    case 5: return {0, 0, 0, kRGBA32};
    case 6: return {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_HALF_FLOAT_OES, kRGBA32};
    case 7: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kRGBA32};
    case 8: return {0, 0, 0, 3};
    case 9: return {0, 0, 0, 1};
    case 10: return {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_NV, 0, kRGBA32};
    case 11: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_NV, 0, kRGBA32};
    case 12: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_NV, 0, kRGBA32};
    case 13: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, kRGBA32};
    case 14: return {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, kRGBA32};
    case 30: return {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, kRGBA32};
    case 31: return {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, kRGBA32};
    case 32: return {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, kRGBA32};
    case 33: return {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, kRGBA32};
    case 34: return {GL_ETC1_RGB8_OES, 0, 0, kRGBA32};
    case 35: return {GL_ATC_RGB_AMD, 0, 0, kRGBA32};
    case 36: return {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, kRGBA32};
    default: return {0, 0, 0, kRGBA32};
    }
}

bool Supported(int format)
{
    return format >= 0 && format < kTextureFormatCount && GetGraphicsCaps().supportsTextureFormat[format];
}

void BindForUpload(GfxDevice& device, TextureID texture, TextureDimension dimension)
{
    GetGLTextureNameGLES(texture);
    device.SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
    GLES_CHK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
}

using Scratch = TextureUploadScratch;

// Float texels are 32-bit floats: the driver takes halves, and the fallback takes bytes.
const uint8_t* PrepareFloatLevel(int uploadFormat, const uint8_t* source, int width, int height, Scratch& scratch)
{
    const int64_t texels = int64_t(width) * height * 4;
    if (uploadFormat == 6)
    {
        uint8_t* halves = scratch.Get(texels * 2);
        if (!halves)
            return nullptr;
        for (int64_t i = 0; i < texels; ++i)
        {
            float value;
            std::memcpy(&value, source + i * 4, 4);
            const uint16_t half = FloatToHalf(value);
            std::memcpy(halves + i * 2, &half, 2);
        }
        return halves;
    }
    uint8_t* bytes = scratch.Get(texels);
    if (!bytes)
        return nullptr;
    for (int64_t i = 0; i < texels; ++i)
    {
        float value;
        std::memcpy(&value, source + i * 4, 4);
        value = value != value ? 0.0f : std::min(std::max(value, 0.0f), 1.0f);
        bytes[i] = uint8_t(value * 255.0f + 0.5f);
    }
    return bytes;
}

// Recorded difference: the images' conversion has no pixel layout for LumAlpha16, so through it
// a LumAlpha16 texture would never go up (lost data); its Alpha8 fallback keeps each pixel's
// alpha byte.
bool ConvertLevel(const uint8_t* source, int format, uint8_t* destination, int uploadFormat, int width, int height)
{
    if (format == 9 && uploadFormat == 1)
    {
        for (int64_t i = 0, n = int64_t(width) * height; i < n; ++i)
            destination[i] = source[i * 2 + 1];
        return true;
    }
    return ConvertUploadPixels(source, format, destination, uploadFormat, width, height);
}

// The sRGB column only where the driver has sRGB textures.
bool UseSRGBColumn(uint32_t options)
{
    // Recorded difference: without the capability the driver refuses the sRGB formats, and the
    // texture would be lost (drawn black); it goes up in the linear column instead.
    return IsUploadSRGB(options) && GetGraphicsCaps().hasSRGB;
}

// The pixels one level goes up with, in the upload format; null when nothing may go up.
const uint8_t* PrepareLevel(const UploadFormatChoiceGLES2& choice, int format, const uint8_t* source, int width,
                            int height, int level, bool swapDXT, Scratch& scratch, int& outWidth, int& outHeight)
{
    outWidth = width;
    outHeight = height;
    if (choice.decompress)
    {
        // Decoders write whole 4x4 blocks.
        const int w = std::max(width, 4), h = std::max(height, 4);
        uint8_t* pixels = scratch.Get(int64_t(w) * h * 4);
        if (!pixels)
            return nullptr;
        TextureDecompressor decode = GetTextureDecompressor();
        if (!decode || !decode(format, width, height, source, w, h, pixels))
        {
            std::string message = "Decompressing level " + std::to_string(level) + " failed!";
            ErrorString(message.c_str());
            std::memset(pixels, 0, size_t(w) * h * 4);
        }
        // The decoder's rows are padded to whole blocks; the level goes up at its own size,
        // so the rows are packed (moving forward in place is safe: they only shrink).
        if (w != width)
            for (int y = 1; y < height; ++y)
                std::memmove(pixels + size_t(y) * width * 4, pixels + size_t(y) * w * 4, size_t(width) * 4);
        if (swapDXT)
            for (int i = 0; i < width * height; ++i)
                std::reverse(pixels + i * 4, pixels + i * 4 + 4);
        return pixels;
    }
    if (choice.compressed)
    {
        // The block size the driver reads may exceed the level's bytes by the image-size rule
        // (odd ETC sizes): the driver then reads a zero-padded copy, never past the data.
        int glSize = 0;
        GetCompressedImageInfoGLES2(format, width, height, false, glSize);
        const int64_t bytes = GetUploadImageSize(width, height, format);
        if (glSize <= bytes)
            return source;
        uint8_t* padded = scratch.Get(glSize);
        if (!padded)
            return nullptr;
        std::memcpy(padded, source, size_t(bytes));
        return padded;
    }
    if (format == 6)
        return PrepareFloatLevel(choice.uploadFormat, source, width, height, scratch);
    if (choice.uploadFormat != format)
    {
        const int64_t bytes = GetUploadImageSize(width, height, choice.uploadFormat);
        uint8_t* pixels = scratch.Get(bytes);
        if (!pixels || !ConvertLevel(source, format, pixels, choice.uploadFormat, width, height))
            return nullptr;
        return pixels;
    }
    return source;
}

// Uploads one level; false when the format has no GL format in the column in use.
bool UploadLevel(GLenum target, int glLevel, const UploadFormatChoiceGLES2& choice, bool sRGB, int width, int height,
                 const uint8_t* pixels)
{
    const FormatRowGLES2 row = RowOf(choice.uploadFormat);
    const GLenum glFormat = sRGB ? row.sRGBFormat : row.format;
    if (!glFormat)
    {
        std::string message = "Format not supported: " + std::to_string(unsigned(choice.uploadFormat)) + "!";
        ErrorString(message.c_str());
        return false;
    }
    if (choice.compressed)
    {
        int size = 0;
        GetCompressedImageInfoGLES2(choice.uploadFormat, width, height, sRGB, size);
        GLES_CHK(glCompressedTexImage2D(target, glLevel, glFormat, width, height, 0, size, pixels));
    }
    else
    {
        const GLenum internal = choice.uploadFormat == 14 ? GL_RGBA : glFormat;
        GLES_CHK(glTexImage2D(target, glLevel, GLint(internal), width, height, 0, glFormat, row.type, pixels));
    }
    return true;
}

void ReportTextureSize(TextureID texture, int64_t bytes)
{
    UnregisterAllocationSite(uintptr_t(texture));
    RegisterAllocationSite(uintptr_t(texture), int(std::min<int64_t>(bytes, INT32_MAX)), 0, __FILE__, __LINE__);
}
} // namespace

UploadFormatChoiceGLES2 ChooseUploadFormatGLES2(int format)
{
    UploadFormatChoiceGLES2 choice;
    const bool compressed = IsCompressedUploadFormat(format);
    if (RowOf(format).format && Supported(format))
    {
        choice.uploadFormat = format;
        choice.compressed = compressed;
        return choice;
    }
    choice.uploadFormat = RowOf(format).fallback;
    if (compressed)
    {
        choice.decompress = true;
        // The families this device knows by name; it calls ETC1 plain "ETC" and says nothing
        // of the later families.
        const std::string family = GetCompressedFormatFamilyName(format);
        if (family == "ETC1")
            PrintConsole("WARNING: ETC texture format is not supported, decompressing texture\n");
        else if (family == "PVRTC" || family == "DXT" || family == "ATC")
            PrintConsole("WARNING: %s texture format is not supported, decompressing texture\n",
                         family.c_str());
    }
    return choice;
}

GLenum GetCompressedImageInfoGLES2(int format, int width, int height, bool sRGB, int& outSize)
{
    const int blocks = ((width + 3) / 4) * ((height + 3) / 4);
    switch (format)
    {
    case 10:
    case 35:
    case 34: outSize = blocks * 8; break;
    case 11:
    case 12:
    case 36: outSize = blocks * 16; break;
    case 30:
    case 31: outSize = (std::max(width, 16) * 2 * std::max(height, 8) + 7) / 8; break;
    case 32:
    case 33: outSize = (std::max(width, 8) * 4 * std::max(height, 8) + 7) / 8; break;
    default: outSize = 0; break;
    }
    const FormatRowGLES2 row = RowOf(format);
    return sRGB ? row.sRGBFormat : row.format;
}

int64_t UploadTexture2DGLES2(GfxDevice& device, TextureID texture, TextureDimension dimension, const uint8_t* data,
                             int dataSize, int width, int height, int format, int mipCount, uint32_t options)
{
    if (dimension != kTexDim2D)
    {
        std::string message = "Incorrect texture dimension! (dimension = " + std::to_string(int(dimension)) + ")";
        ErrorString(message.c_str());
        return 0;
    }
    if (!data || width <= 0 || height <= 0 || mipCount < 0)
        return 0;
    const UploadFormatChoiceGLES2 choice = ChooseUploadFormatGLES2(format);
    if (choice.decompress && !GetTextureDecompressor())
    {
        ErrorString("Texture format needs software decoding, which is not available: nothing uploaded");
        return 0;
    }
    BindForUpload(device, texture, dimension);
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const bool sRGB = UseSRGBColumn(options);
    const int last = mipCount - 1;
    const int skip = std::min(GetUploadSkipLevels(options), std::max(last, 0));
    if (mipCount == 0)
    {
        ReportTextureSize(texture, 0);
        return 0;
    }
    if (format == 11 || format == 12)
        if (choice.decompress)
            PrintConsole("swapping DXT channels\n");
    Scratch scratch;
    int64_t total = 0, offset = 0;
    int dropped = 0, uploaded = 0;
    bool failed = false;
    int w = width, h = height;
    for (int level = 0; level <= last; ++level)
    {
        const int64_t bytes = GetUploadImageSize(w, h, format);
        total += bytes;
        // Data shorter than its levels claim stops the upload rather than read past it.
        const bool present = dataSize < 0 || offset + bytes <= int64_t(dataSize);
        if (!failed && present && level >= skip)
        {
            if (w > caps.maxTextureSize || h > caps.maxTextureSize)
                ++dropped;
            else
            {
                int uw = 0, uh = 0;
                const uint8_t* pixels = PrepareLevel(choice, format, data + offset, w, h, level,
                                                     format == 11 || format == 12, scratch, uw, uh);
                if (!pixels || !UploadLevel(GL_TEXTURE_2D, level - skip - dropped, choice, sRGB, uw, uh, pixels))
                    failed = true;
                else
                    ++uploaded;
            }
        }
        if (!present)
            failed = true;
        if (caps.gles.flushAfterTextureUpload)
            GLES_CHK(glFlush());
        offset += bytes;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    // The highest level is the last one that went up: skipped and dropped levels would
    // otherwise leave the texture incomplete.
    if (caps.hasMipMaxLevel)
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(uploaded - 1, 0)));
    ReportTextureSize(texture, total);
    return total;
}

int64_t UploadTextureCubeGLES2(GfxDevice& device, TextureID texture, const uint8_t* data, int faceDataSize, int size,
                               int format, int mipCount, uint32_t options)
{
    if (!data || size <= 0 || mipCount <= 0 || faceDataSize <= 0)
        return 0;
    const UploadFormatChoiceGLES2 choice = ChooseUploadFormatGLES2(format);
    if (choice.decompress && !GetTextureDecompressor())
    {
        ErrorString("Texture format needs software decoding, which is not available: nothing uploaded");
        return 0;
    }
    BindForUpload(device, texture, kTexDimCUBE);
    const bool sRGB = UseSRGBColumn(options);
    Scratch scratch;
    int64_t total = 0;
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* faceData = data + int64_t(face) * faceDataSize;
        int64_t offset = 0;
        int edge = size;
        for (int level = 0; level < mipCount; ++level)
        {
            const int64_t bytes = GetUploadImageSize(edge, edge, format);
            total += bytes;
            if (offset + bytes > faceDataSize)
                break;
            int uw = 0, uh = 0;
            const uint8_t* pixels = PrepareLevel(choice, format, faceData + offset, edge, edge, level, false, scratch,
                                                 uw, uh);
            if (!pixels || !UploadLevel(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level, choice, sRGB, uw, uh,
                                        pixels))
                return total;
            if (GetGraphicsCaps().gles.flushAfterTextureUpload)
                GLES_CHK(glFlush());
            offset += bytes;
            edge = std::max(edge / 2, 1);
        }
    }
    ReportTextureSize(texture, total);
    return total;
}

void UploadTextureSubData2DGLES2(GfxDevice& device, TextureID texture, const uint8_t* data, int mipLevel, int x, int y,
                                 int width, int height, int format, int colorSpace)
{
    if (LookupTextureIDMap(texture) == 0 || !data || width <= 0 || height <= 0)
        return;
    const UploadFormatChoiceGLES2 choice = ChooseUploadFormatGLES2(format);
    if (choice.compressed || choice.decompress)
    {
        ErrorString("Sub-image updates take uncompressed formats only");
        return;
    }
    BindForUpload(device, texture, kTexDim2D);
    GLES_CHK(glActiveTexture(GL_TEXTURE0));
    Scratch scratch;
    const uint8_t* pixels = data;
    if (choice.uploadFormat != format)
    {
        uint8_t* converted = scratch.Get(GetUploadImageSize(width, height, choice.uploadFormat));
        if (!converted || !ConvertLevel(data, format, converted, choice.uploadFormat, width, height))
            return;
        pixels = converted;
    }
    // The column of the full upload: the driver takes a region only in the texture's own format.
    const FormatRowGLES2 row = RowOf(choice.uploadFormat);
    const GLenum glFormat = UseSRGBColumn(MakeTextureUploadOptions(0, colorSpace)) ? row.sRGBFormat : row.format;
    GLES_CHK(glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, glFormat, row.type, pixels));
    if (GetGraphicsCaps().gles.flushAfterTextureUpload)
        GLES_CHK(glFlush());
}

bool ReadbackImageGLES2(GfxDevice& device, ImageReference& image, int x, int y, int width, int height,
                        int destX, int destY)
{
    ImagePixels target;
    const ImagePixelsAccessor accessor = GetImagePixelsAccessor();
    if (!accessor || !accessor(image, target) || !target.pixels)
    {
        ErrorString("ReadbackImage: the image's pixels cannot be reached");
        return false;
    }
    int bytesPerPixel = 0;
    switch (target.format)
    {
    case 1:
        bytesPerPixel = 1;
        break;
    case 3:
        bytesPerPixel = 3;
        break;
    case 4:
    case 5:
        bytesPerPixel = 4;
        break;
    case 7:
        bytesPerPixel = 2;
        break;
    default:
        return false;
    }
    // The region must lie inside the image: the read writes straight into its rows.
    if (width <= 0 || height <= 0 || destX < 0 || destY < 0 || int64_t(destX) + width > target.width ||
        int64_t(destY) + height > target.height || target.rowBytes < target.width * bytesPerPixel)
    {
        ErrorString("ReadbackImage: the region does not fit the image");
        return false;
    }
    ApplyRenderTargets(device);
    GLint framebuffer = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer));
    GLES_CHK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    uint8_t* destination = target.pixels + int64_t(destY) * target.rowBytes + int64_t(destX) * bytesPerPixel;

    const FormatRowGLES2 row = RowOf(target.format);
    GLint readFormat = 0, readType = 0;
    GLES_CHK(glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat));
    GLES_CHK(glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType));
    // Rows are packed tightly: a straight read needs the image's rows to be exactly as long.
    if (row.format && GLenum(readFormat) == row.format && GLenum(readType) == row.type &&
        width == target.width && target.rowBytes == width * bytesPerPixel)
        GLES_CHK(glReadPixels(x, y, width, height, row.format, row.type, destination));
    else
    {
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        GLES_CHK(glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data()));
        const ImagePixels source{kRGBA32, width, height, width * 4, rgba.data()};
        ImagePixels converted{target.format, width, height, target.rowBytes, destination};
        // Without the images' blit the pixels never reach the image: not answered as read.
        const TextureImageBlitter blit = GetTextureImageBlitter();
        if (!blit || !blit(converted, source))
        {
            GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer)));
            ErrorString("ReadbackImage: the pixels cannot be converted to the image's format");
            return false;
        }
    }
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer)));
    return true;
}
