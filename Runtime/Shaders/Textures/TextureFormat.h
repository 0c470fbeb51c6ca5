#pragma once
// Texture formats and dimensions with the size rules of images and mip chains. Every piece of
// code that deals in pixels asks here: row and image sizes, mip counts and offsets, the level
// closest to a wanted size and the size a texture takes on the device.
#include <cstdint>

#include "Runtime/GfxDevice/TextureUploadFormats.h"

enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatLumAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatPVRTC_RGB_2BPP = 30,
    kTexFormatPVRTC_RGBA_2BPP = 31,
    kTexFormatPVRTC_RGB_4BPP = 32,
    kTexFormatPVRTC_RGBA_4BPP = 33,
    kTexFormatETC1_RGB = 34,
    kTexFormatATC_RGB = 35,
    kTexFormatATC_RGBA = 36,
    kTexFormatForeignCompressed38 = 38,
    kTexFormatForeignCompressed39 = 39,
    kTexFormatForeignCompressed40 = 40,
    kTexFormatEAC_R11 = 41,
    kTexFormatEAC_R11_Signed = 42,
    kTexFormatEAC_RG11 = 43,
    kTexFormatEAC_RG11_Signed = 44,
    kTexFormatETC2_RGB8 = 45,
    kTexFormatETC2_RGB8_A1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
};

bool IsValidTextureFormat(int format);
bool IsCompressedTextureFormat(int format);
// Bytes per pixel of an uncompressed format; 0 for compressed and invalid ones.
int GetBytesFromTextureFormat(int format);
// Block alignment of device sizes (4 for the 4x4 block families, else 1).
int GetTextureFormatBlockAlignment(int format);
// Smallest edge that the software decoding of a mip level produces.
int GetTextureFormatMinimumEdge(int format);

int GetRowSize(int width, int format);
// Byte size of one level. Computed in 64 bits: content files may ask for anything.
int64_t CalculateImageSize(int width, int height, int format);
int CalculateMipMapCount3D(int width, int height, int depth);
int64_t CalculateMipMapOffset(int width, int height, int format, int mipLevel);
int64_t CalculateImageMipMapSize(int width, int height, int format);
int CalculateClosestMipLevel(int width, int height, int wantedWidth, int wantedHeight);
// Device size of one edge for the device's non-power-of-two support level (0 none,
// 1 restricted, 2 full).
int GetGLSize(int size, bool hasMipMap, int format, int npotSupport);
bool IsPowerOfTwo(int value);
int NextPowerOfTwo(int value);
int HighestBit(uint32_t value);
