#pragma once
// The pixels a screenshot carries from the capture to the writer thread.
#include <cstddef>
#include <cstdint>

enum ScreenshotTextureFormat
{
    kScreenshotRGB24 = 3,
    kScreenshotRGBA32 = 4,
};

struct ScreenshotImage
{
    int width = 0;
    int height = 0;
    int format = kScreenshotRGBA32;
    uint8_t* pixels = nullptr; // under the texture memory label
};

// Null pixels when the size is not positive or too large.
ScreenshotImage* CreateScreenshotImage(int width, int height);
void DestroyScreenshotImage(ScreenshotImage* image);
// Drops the alpha channel in place.
void ConvertScreenshotToRGB24(ScreenshotImage& image);
// Encodes the RGB24 image as PNG and writes the whole file; false on any failure.
bool WriteScreenshotPNG(const ScreenshotImage& image, const char* path);
