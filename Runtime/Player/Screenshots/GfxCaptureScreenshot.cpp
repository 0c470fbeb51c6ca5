#include "Runtime/Player/Screenshots/GfxCaptureScreenshot.h"

namespace
{
GfxCaptureScreenshotInterface g_NoDevice;
GfxCaptureScreenshotInterface* g_Device = nullptr;
} // namespace

GfxCaptureScreenshotInterface& GetGfxCaptureScreenshotInterface()
{
    return g_Device ? *g_Device : g_NoDevice;
}

void SetGfxCaptureScreenshotInterface(GfxCaptureScreenshotInterface* device)
{
    g_Device = device;
}
