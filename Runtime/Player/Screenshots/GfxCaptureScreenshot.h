#pragma once
// The one graphics-device operation screenshots need: reading a rectangle of the current frame
// back into RGBA32 pixels. The graphics device installs its implementation when it starts;
// until then the default reads nothing and fails.
#include <cstdint>

class GfxCaptureScreenshotInterface
{
  public:
    virtual ~GfxCaptureScreenshotInterface() = default;
    // Fills width * height * 4 bytes at rgba; false when nothing could be read.
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) { return false; }
};

// Never null.
GfxCaptureScreenshotInterface& GetGfxCaptureScreenshotInterface();
// Null restores the default.
void SetGfxCaptureScreenshotInterface(GfxCaptureScreenshotInterface* device);
