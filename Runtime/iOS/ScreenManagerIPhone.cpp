#include "Runtime/iOS/ScreenManagerIPhone.h"

#include <utility>

#include "Classes/VantuAppController.h"
#include "Platform/UI/Application.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/iOS/DeviceInformation.h"
#include "Runtime/iOS/ScriptPlatformServices.h"

namespace
{
ScreenManagerIPhone* g_ScreenManager = nullptr;

// Swaps the requested size when its shape does not match orientation o (portrait 1 and 2
// want height above width, landscape 3 and 4 width above height); 0 and 5 leave it.
void TurnRequestedSizeTo(int32_t o)
{
    ScreenState& s = GetScreenState();
    if (s.requestedWidth < 1 || s.requestedHeight < 1)
        return;
    const bool portrait = o == 1 || o == 2;
    const bool landscape = o == 3 || o == 4;
    if ((portrait && s.requestedHeight < s.requestedWidth) ||
        (landscape && s.requestedWidth < s.requestedHeight))
        std::swap(s.requestedWidth, s.requestedHeight);
}
} // namespace

ScreenState& GetScreenState()
{
    static ScreenState state;
    return state;
}

ScreenManagerIPhone::ScreenManagerIPhone() = default;

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullScreen,
                                            int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreen, refreshRate);
    ScreenState& s = GetScreenState();
    const int32_t o = s.requestedOrientation == 5 ? s.orientation : s.requestedOrientation;
    const bool swap = width >= 1 && height >= 1 &&
                      (((o == 3 || o == 4) && width < height) || ((o == 1 || o == 2) && height < width));
    s.requestedWidth = swap ? height : width;
    s.requestedHeight = swap ? width : height;
}

bool ScreenManagerIPhone::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    return true;
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    const ScreenState& s = GetScreenState();
    return {s.width, s.height, 60};
}

int32_t ScreenManagerIPhone::GetScreenTimeout() const
{
    return IsIdleTimerActive() ? 15 : -1;
}

void ScreenManagerIPhone::SetScreenTimeout(int32_t timeout)
{
    SetIdleTimerActive(timeout != -1);
}

int ScreenManagerIPhone::GetWidth()
{
    return GetScreenState().width;
}

int ScreenManagerIPhone::GetHeight()
{
    return GetScreenState().height;
}

float ScreenManagerIPhone::GetDPI() const
{
    return ScreenDPI();
}

void ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    ScreenManager::RequestOrientation(orientation);
    GetScreenState().requestedOrientation = orientation;
    TurnRequestedSizeTo(orientation);
}

int32_t ScreenManagerIPhone::GetScreenOrientation() const
{
    return GetScreenState().orientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    PrintConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ScreenManagerIPhone::OrientationsChanged()
{
    AttemptRotationToDeviceOrientation();
}

ScreenManagerIPhone* GetScreenManager()
{
    return g_ScreenManager;
}

void InitScreenManager()
{
    ReleaseScreenManager();
    g_ScreenManager = new ScreenManagerIPhone();
    SetScreenManagerInterface(g_ScreenManager);
    InstallScriptPlatformServices();
}

void ReleaseScreenManager()
{
    if (!g_ScreenManager)
        return;
    RemoveScriptPlatformServices();
    SetScreenManagerInterface(nullptr);
    delete g_ScreenManager;
    g_ScreenManager = nullptr;
}

void UpdateSurfaceSizeAndOrientation(uint32_t surfaceWidth, uint32_t surfaceHeight, int32_t orientation)
{
    ScreenState& s = GetScreenState();
    s.surfaceWidth = surfaceWidth;
    s.surfaceHeight = surfaceHeight;
    int32_t o = orientation;
    if ((o == 1 || o == 2) && surfaceHeight < surfaceWidth)
        o = o == 1 ? 3 : 4;
    else if ((o == 3 || o == 4) && surfaceWidth < surfaceHeight)
        o = o == 3 ? 2 : 1;
    s.orientation = o;
    TurnRequestedSizeTo(o);
    s.width = s.requestedWidth > 0 ? s.requestedWidth : int32_t(surfaceWidth);
    s.height = s.requestedHeight > 0 ? s.requestedHeight : int32_t(surfaceHeight);
}

void UpdateRenderingResolution(uint32_t width, uint32_t height)
{
    ScreenState& s = GetScreenState();
    s.width = int32_t(width);
    s.height = int32_t(height);
    if (CameraManager* cameras = GetCameraManagerPtr())
        cameras->SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
}

bool IsIdleTimerActive()
{
    return !Platform::Application::Shared().IsIdleTimerDisabled();
}

void SetIdleTimerActive(bool active)
{
    Platform::Application::Shared().SetIdleTimerDisabled(!active);
}
