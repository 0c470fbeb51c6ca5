#pragma once
// How the engine's graphics, settings and screen manager and the platform layer's classes meet
// on the rendering side: the creation of the graphics device for the main display's context,
// the hook through which the device reports a finished frame, and small accessors over the
// player and quality settings and the screen manager. Main thread only.
#include <cstdint>

class GfxDevice;

// The main display's context is made and made current, the render window takes its rendering
// size, then the device of its API is made: 3.0 on an API 3 context, 2.0 on API 2. Null when no
// context can be made.
GfxDevice* CreateGLESGfxDevice();
// Where the OpenGL ES 3.0 device comes from (null restores the platform's own 3.0 device).
typedef GfxDevice* (*GLES30DeviceFactory)();
void SetGLES30DeviceFactory(GLES30DeviceFactory factory);

// The per-frame record handed to the presentation; nothing on this platform reads it.
struct VantuFrameStats
{
    uint32_t words[29];
};
static_assert(sizeof(VantuFrameStats) == 29 * 4, "the frame record is 29 words");

// Words 0 to 13 and 18: the player loop's frame-timing record; 14 to 17: the device's draw
// counters; the rest 0.
void FillFrameStats(VantuFrameStats& stats);
void PresentFrameHook();
// The 3.0 device's two int hooks forward here with the device; nothing to do on this platform.
void PlatformGfxHookA(GfxDevice& device, int value);
void PlatformGfxHookB(GfxDevice& device, int value);
// Always null: other displays are reached through their screens.
void* GetDisplayByIndex(int index);
int ActivateDisplay();

// Always 1; the outputs are the main window, the requested rendering size and the API.
int CreateMainDisplayContext(void** window, int* width, int* height, int* api);

void FinishGfxDeviceRendering();
void RequestMainDisplayResolution(uint32_t width, uint32_t height);
void GetSystemSurfaceSize(uint32_t& width, uint32_t& height);
void NotifySurfaceSizeChanged(uint32_t width, uint32_t height, int32_t orientation);
void NotifyRenderingResolutionChanged(uint32_t width, uint32_t height);
bool IsOrientationEnabled(uint32_t orientationBits);
int GetRequestedOrientation();
bool GetUse32BitDisplayBuffer();
bool GetUse24BitDepthBuffer();
bool GetUseOSAutorotation();
int GetTargetResolution();
int GetAccelerometerFrequency();
// "antiAliasing" of the current quality level, else the default; clamped to 0..4.
int GetQualityAntiAliasing(int defaultValue);
