#pragma once
// Texture upload of the OpenGL ES 3.0 device: the formats a 3.0 context takes natively go up
// unchanged, a few are converted to a format it takes, and compressed formats the driver lacks
// are decoded in software (through the decoder hook of TextureUploadFormats.h).
#include <cstdint>

#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

enum UploadKindGLES3
{
    kUploadNone = 0,
    kUploadNative = 1,
    kUploadConvert = 2,
    kUploadCompressed = 3,
};

struct UploadFormatGLES3
{
    int kind = kUploadNone;
    GLenum internalFormat = 0;
    GLenum sRGBInternalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    int convertTo = 0; // for kUploadConvert
};

// The 3.0 device's row for a texture format.
UploadFormatGLES3 GetUploadFormatGLES3(int format);
// The byte size the driver takes for one compressed level (whole blocks).
int64_t GetCompressedLevelSizeGLES3(int format, int width, int height);

// The level uploaders, one per path a format takes. Each uploads the level count of levels
// from width x height down (edges halved, at least 1) to the target, reading the source levels
// one after another from data, and answers the bytes it gave to OpenGL.
// Decoded in software into RGBA (GL_SRGB8_ALPHA8 when sRGB): both edges rounded up to 4.
int64_t UploadDecompressedLevels(GLenum target, int format, bool sRGB, int width, int height, int levelCount,
                                 const uint8_t* data);
int64_t UploadCompressedLevels(GLenum target, int format, bool sRGB, int width, int height, int levelCount,
                               const uint8_t* data);
// Converted from format into targetFormat first.
int64_t UploadConvertedLevels(GLenum target, int format, int targetFormat, bool sRGB, int width, int height,
                              int levelCount, const uint8_t* data);
int64_t UploadNativeLevels(GLenum target, int format, bool sRGB, int width, int height, int levelCount,
                           const uint8_t* data);

// The device's upload entry points; each answers the bytes reported to the allocation tracker.
int64_t UploadTexture2DGLES3(GfxDevice& device, TextureID texture, TextureDimension dimension,
                             const uint8_t* data, int dataSize, int width, int height, int format,
                             int mipCount, uint32_t options);
int64_t UploadTextureCubeGLES3(GfxDevice& device, TextureID texture, const uint8_t* data, int faceDataSize,
                               int size, int format, int mipCount, uint32_t options);
void UploadTextureSubData2DGLES3(GfxDevice& device, TextureID texture, const uint8_t* data, int mipLevel,
                                 int x, int y, int width, int height, int format);
int64_t UploadTexture3DGLES3(GfxDevice& device, TextureID texture, const uint8_t* data, int width, int height,
                             int depth, int format, int mipCount);
