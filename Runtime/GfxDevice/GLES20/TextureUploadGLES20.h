#pragma once
// Texture upload of the OpenGL ES 2.0 device: each texture format goes up natively, or is
// converted to its fallback format, or decoded in software when the driver lacks it.
#include <cstdint>

#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class ImageReference;

struct UploadFormatChoiceGLES2
{
    int uploadFormat = 0;
    bool compressed = false; // uploaded compressed
    bool decompress = false; // decoded in software first
};
// The format a texture format goes up as, printing the decompression warning where one applies.
UploadFormatChoiceGLES2 ChooseUploadFormatGLES2(int format);
// The GL format and the byte size glCompressedTexImage2D takes for one compressed level.
GLenum GetCompressedImageInfoGLES2(int format, int width, int height, bool sRGB, int& outSize);

// The device's upload entry points; each answers the bytes reported to the allocation tracker.
int64_t UploadTexture2DGLES2(GfxDevice& device, TextureID texture, TextureDimension dimension, const uint8_t* data,
                             int dataSize, int width, int height, int format, int mipCount, uint32_t options);
int64_t UploadTextureCubeGLES2(GfxDevice& device, TextureID texture, const uint8_t* data, int faceDataSize, int size,
                               int format, int mipCount, uint32_t options);
void UploadTextureSubData2DGLES2(GfxDevice& device, TextureID texture, const uint8_t* data, int mipLevel, int x,
                                 int y, int width, int height, int format, int colorSpace);

// Reads width x height pixels at (x, y) of the bound render target into the image at (destX,
// destY). Alpha8, RGB24, RGBA32, ARGB32 and RGB565 images can be read; false for any other
// format, a region outside the image, or no way to reach the image's pixels.
bool ReadbackImageGLES2(GfxDevice& device, ImageReference& image, int x, int y, int width, int height,
                        int destX, int destY);
