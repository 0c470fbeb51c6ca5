/*
 * Ties the engine's graphics device, player settings and screen state to the display code through
 * free functions. CreateGLESGfxDevice has the main display's context made first, sizes the render
 * window from it and then picks the device class by the context's API. Both device classes end a
 * frame in PresentFrameHook, which gathers the timing and draw counters into one record and hands
 * it to RequestPresent. The player settings accessors look the settings up on each call and give
 * false or 0 while there are none.
 */
#include "Classes/Vantu/EngineBridge.h"

#include <algorithm>
#include <cstring>

#include "Classes/Vantu/DisplayManager.h"
#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Platform/GL/GLContext.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/PlayerFrameStats.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

namespace
{
// The devices' frame presentation reports the finished frame through the hook. (The hook moves
// into the devices once they call it themselves.)
class PlatformGfxDeviceGLES20 : public GfxDeviceGLES20
{
  public:
    void PresentFrame() override
    {
        // The base class does its own part of the presentation first; the hook then reads the draw
        // counters and requests the present, so the two calls cannot be swapped.
        GfxDeviceGLES20::PresentFrame();
        PresentFrameHook();
    }
};

class PlatformGfxDeviceGLES30 : public GfxDeviceGLES30
{
  public:
    void PresentFrame() override
    {
        GfxDeviceGLES30::PresentFrame();
        PresentFrameHook();
    }
};

GfxDevice* CreatePlatformGfxDeviceGLES30()
{
    // Capabilities and hooks are in place before the constructor runs, so whatever it reads of
    // them is already set.
    InitGLES3Caps(GetGraphicsCaps());
    SetPlatformHooksGLES30(PlatformGfxHookA, PlatformGfxHookB);
    return new PlatformGfxDeviceGLES30();
}

// Never null, because SetGLES30DeviceFactory turns null into the platform's factory;
// CreateGLESGfxDevice therefore calls it without a test.
GLES30DeviceFactory g_GLES30Factory = CreatePlatformGfxDeviceGLES30;

const PlayerSettings* Settings()
{
    return GetPlayerSettingsPtr();
}
} // namespace

void SetGLES30DeviceFactory(GLES30DeviceFactory factory)
{
    g_GLES30Factory = factory ? factory : CreatePlatformGfxDeviceGLES30;
}

GfxDevice* CreateGLESGfxDevice()
{
    void* window = nullptr;
    int width = 0, height = 0, api = 0;
    if (!CreateMainDisplayContext(&window, &width, &height, &api))
        return nullptr;
    // The render manager is missing only in a build or a test that has no cameras; there is no
    // rectangle to set then, and reaching through the missing manager would crash.
    if (CameraManager* renderManager = GetCameraManagerPtr())
        renderManager->SetWindowRect(Rectf(0, 0, float(width), float(height)));
    // Only API 3 goes through the replaceable factory. The 2.0 device is made right here, so an
    // installed factory has no effect on it, and any other API gives null.
    if (api == 3)
        return g_GLES30Factory();
    if (api == 2)
    {
        InitGLES20Caps(GetGraphicsCaps());
        return new PlatformGfxDeviceGLES20();
    }
    return nullptr;
}

void FillFrameStats(VantuFrameStats& stats)
{
    // Clearing first leaves words 19 to 28 at 0, and words 14 to 17 as well while there is no
    // device.
    std::memset(&stats, 0, sizeof(stats));
    // Words 0 to 13: the loop's seven 64-bit phase sums, in their order and memory layout.
    const PlayerFrameStats& timing = GetPlayerFrameStats();
    // Seven 64-bit values fill 56 bytes, which is 14 words: phase n lands in words 2n and 2n+1, so
    // renderTicks, the last, takes words 12 and 13.
    const uint64_t phases[7] = {timing.fixedBehaviourTicks, timing.physicsTicks,  timing.behaviourTicks,
                                timing.delayedCallTicks,    timing.skinningTicks, timing.animationTicks,
                                timing.renderTicks};
    std::memcpy(&stats.words[0], phases, sizeof(phases));
    stats.words[18] = timing.fixedStepCount;
    if (GfxDevice* device = GetGfxDevice())
    {
        const GfxDeviceStats& frame = device->GetFrameStats();
        const auto& draw = frame.GetDrawStats();
        stats.words[14] = uint32_t(draw.calls);
        stats.words[15] = uint32_t(draw.triangles);
        stats.words[16] = uint32_t(draw.vertices);
        stats.words[17] = uint32_t(draw.batchedCalls);
    }
}

void PresentFrameHook()
{
    // The record lives on this stack frame, so the pointer given to RequestPresent is good only
    // for the length of that call.
    VantuFrameStats stats;
    FillFrameStats(stats);
    RequestPresent(&stats);
}

// The 3.0 device's two int hooks forward here; this platform has nothing to do for either.
void PlatformGfxHookA(GfxDevice&, int) {}

void PlatformGfxHookB(GfxDevice&, int) {}

void* GetDisplayByIndex(int)
{
    return nullptr;
}

int ActivateDisplay()
{
    return 0;
}

void FinishGfxDeviceRendering()
{
    if (GfxDevice* device = GetGfxDevice())
        device->FinishRendering();
}

void RequestMainDisplayResolution(uint32_t width, uint32_t height)
{
    PrintConsole("Requesting Resolution: %ux%u\n", width, height);
    if (ScreenManagerIPhone* screen = GetScreenManager())
        screen->RequestResolution(int32_t(width), int32_t(height), 1, -1);
}

void GetSystemSurfaceSize(uint32_t& width, uint32_t& height)
{
    const ScreenState& state = GetScreenState();
    width = state.surfaceWidth;
    height = state.surfaceHeight;
}

void NotifySurfaceSizeChanged(uint32_t width, uint32_t height, int32_t orientation)
{
    UpdateSurfaceSizeAndOrientation(width, height, orientation);
}

void NotifyRenderingResolutionChanged(uint32_t width, uint32_t height)
{
    UpdateRenderingResolution(width, height);
    if (CameraManager* cameras = GetCameraManagerPtr())
        cameras->SetWindowRect(Rectf(0, 0, float(width), float(height)));
}

bool IsOrientationEnabled(uint32_t orientationBits)
{
    const ScreenManagerIPhone* screen = GetScreenManager();
    // One shared bit is enough: asking for 0b0110 when 0b0010 is allowed gives true. A mask of 0
    // gives false.
    return screen && (screen->GetAllowedOrientations() & orientationBits) != 0;
}

int GetRequestedOrientation()
{
    const ScreenManagerIPhone* screen = GetScreenManager();
    return screen ? screen->GetRequestedOrientation() : 0;
}

bool GetUse32BitDisplayBuffer()
{
    return Settings() && Settings()->GetUse32BitDisplayBuffer();
}

bool GetUse24BitDepthBuffer()
{
    return Settings() && Settings()->GetUse24BitDepthBuffer();
}

bool GetUseOSAutorotation()
{
    return Settings() && Settings()->GetUseOSAutorotation();
}

int GetTargetResolution()
{
    return Settings() ? Settings()->GetTargetResolution() : 0;
}

int GetAccelerometerFrequency()
{
    return Settings() ? Settings()->GetAccelerometerFrequency() : 0;
}

int GetQualityAntiAliasing(int defaultValue)
{
    // The default passes through the clamp too, so 8 comes back as 4 and -1 as 0. An index outside
    // the levels keeps the default.
    int value = defaultValue;
    if (const QualitySettings* quality = GetQualitySettings())
    {
        const std::vector<QualitySetting>& levels = quality->GetLevels();
        const int current = quality->GetCurrentIndex();
        if (current >= 0 && current < int(levels.size()))
            value = levels[size_t(current)].antiAliasing;
    }
    return std::clamp(value, 0, 4);
}
