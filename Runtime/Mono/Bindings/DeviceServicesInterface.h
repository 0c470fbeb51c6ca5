#pragma once
// What the scripts' Screen, SystemInfo and iPhone classes need of the platform layer beyond
// the screen size that the core's screen manager interface gives: the current resolution, the
// resolution and full-screen requests, the density, the system and graphics device texts and
// the device's identity. The platform layer installs its answers at start-up; until then the
// default knows the screen size only and answers empty texts, zeros and false.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Core/Utilities/ScreenManagerInterface.h"

struct ScriptResolution
{
    int32_t width;
    int32_t height;
    int32_t refreshRate;
};

class DeviceServicesInterface
{
  public:
    virtual ~DeviceServicesInterface() = default;
    virtual ScriptResolution GetCurrentResolution()
    {
        return {GetScreenManagerInterface().GetWidth(), GetScreenManagerInterface().GetHeight(), 0};
    }
    // Stored and applied by the screen manager between frames.
    virtual void RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) {}
    virtual float GetDPI() { return 0.0f; }
    // The screen manager's stored full-screen flag.
    virtual bool IsFullScreen() { return false; }
    // Stored as the screen manager's pending request; only called with a value that differs
    // from IsFullScreen.
    virtual void RequestSetFullscreen(bool fullScreen) {}

    // System name, one blank, system version.
    virtual std::string GetOperatingSystem() { return ""; }
    virtual std::string GetGraphicsDeviceVersion() { return ""; }
    virtual int32_t GetGraphicsShaderLevel() { return 0; }
    virtual std::string GetDeviceUniqueIdentifier() { return ""; }
    virtual std::string GetDeviceName() { return ""; }
    virtual std::string GetDeviceModel() { return ""; }
    virtual int32_t GetDeviceGeneration() { return 0; }
};

// Never null.
DeviceServicesInterface& GetDeviceServicesInterface();
// Null restores the default.
void SetDeviceServicesInterface(DeviceServicesInterface* implementation);
