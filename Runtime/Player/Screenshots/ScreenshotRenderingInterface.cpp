#include "Runtime/Player/Screenshots/ScreenshotRenderingInterface.h"

namespace
{
ScreenshotRenderingInterface g_NoRendering;
ScreenshotRenderingInterface* g_Rendering = nullptr;
} // namespace

ScreenshotRenderingInterface& GetScreenshotRenderingInterface()
{
    return g_Rendering ? *g_Rendering : g_NoRendering;
}

void SetScreenshotRenderingInterface(ScreenshotRenderingInterface* rendering)
{
    g_Rendering = rendering;
}
