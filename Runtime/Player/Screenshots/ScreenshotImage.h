#pragma once
// The pixels a screenshot carries from the capture to the writer thread, and the image codec
// that stores them.
#include <cstddef>
#include <cstdint>
#include <vector>

enum ScreenshotTextureFormat
{
    kScreenshotRGB24 = 3,
    kScreenshotRGBA32 = 4,
};

// Rows run bottom-up, as the graphics device reads them back: row 0 is the bottom of the window.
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

// The engine's image codec, which lives above the player: the graphics start-up installs it with
// the device. Until then the default converts and encodes nothing, and every store fails.
class ScreenshotImageCodec
{
  public:
    virtual ~ScreenshotImageCodec() = default;
    // Drops the alpha channel of an RGBA32 image in place; the image becomes RGB24.
    virtual bool ConvertToRGB24(ScreenshotImage& image) { return false; }
    // The PNG encoding of an RGB24 image, top of the window first.
    virtual bool EncodePNG(const ScreenshotImage& image, std::vector<uint8_t>& png) { return false; }
};

// Never null.
ScreenshotImageCodec& GetScreenshotImageCodec();
// Null restores the default.
void SetScreenshotImageCodec(ScreenshotImageCodec* codec);

// Converts the image to RGB24, encodes it as PNG and writes the whole file; false on any failure.
bool StoreScreenshotPNG(ScreenshotImage& image, const char* path);
