#pragma once
// The engine's screen manager on this platform. The screen belongs to the platform layer: this
// class changes no display, it keeps the process-wide screen record that the engine view and
// the rendering-surface code report into, answers the engine's and the scripts' queries from
// it, and turns every resolution request to the requested orientation (to the current one under
// automatic rotation). Orientation values: 1 portrait, 2 upside down, 3 landscape left,
// 4 landscape right, 5 automatic rotation (requested only); enabled orientations are a set of
// bits 1 << (value - 1).
//
// Main thread only.
#include <cstdint>

#include "Runtime/Shaders/Textures/ScreenManager.h"

struct ScreenState
{
    uint32_t surfaceWidth = 0; // the system surface last reported, pixels
    uint32_t surfaceHeight = 0;
    int32_t width = 0; // what the engine sees: the rendering resolution
    int32_t height = 0;
    int32_t requestedWidth = -1; // below 1: no request
    int32_t requestedHeight = -1;
    int32_t orientation = 0;
    int32_t requestedOrientation = 0;
};

// The one record; it lives for the process.
ScreenState& GetScreenState();

// The request fields, the enabled set and the requested orientation are the base's own.
class ScreenManagerIPhone : public ScreenManager
{
  public:
    ScreenManagerIPhone();

    // The base records the request, then it is stored turned to the requested orientation (the
    // current one under automatic rotation).
    void RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate) override;
    // Changes nothing here.
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override;
    Resolution GetCurrentResolution() const override;
    // 15 while the idle timer runs, -1 while it is disabled; -1 disables it, anything else
    // enables it.
    int32_t GetScreenTimeout() const override;
    void SetScreenTimeout(int32_t timeout) override;
    int GetWidth() override;
    int GetHeight() override;
    float GetDPI() const override;
    void RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override;
    // The orientation follows the surface: refused with a console line.
    void SetScreenOrientation(int32_t orientation) override;
    // Sets or clears the bits of the base's enabled set, then lets the platform re-check the
    // interface orientation.
    void SetAllowOrientation(uint32_t orientationBits, bool allowed)
    {
        SetIsOrientationEnabled(orientationBits, allowed);
    }
    uint32_t GetAllowedOrientations() const { return GetEnabledOrientations(); }
    int32_t GetRequestedOrientation() const { return GetRequestedOrientationValue(); }

    void SetMouseInsideScreen(bool inside) override { SetCursorInsideWindow(inside); }
    // The base's apply step: the request recorded last applies between frames.
    bool ApplyPendingResolutionChange() override { return Update(); }

  protected:
    void OrientationsChanged() override;
};

// The installed screen manager, or null outside the engine's life.
ScreenManagerIPhone* GetScreenManager();
void InitScreenManager();
void ReleaseScreenManager();

// The surface report of the engine view: the surface's pixel size and the view's orientation,
// corrected by the surface's shape.
void UpdateSurfaceSizeAndOrientation(uint32_t surfaceWidth, uint32_t surfaceHeight, int32_t orientation);
// The rendering size after the main surface was rebuilt.
void UpdateRenderingResolution(uint32_t width, uint32_t height);
bool IsIdleTimerActive();
void SetIdleTimerActive(bool active);
