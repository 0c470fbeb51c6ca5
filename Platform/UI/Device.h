#pragma once
// The device the application runs on and its main screen, as the platform layer asks them:
// the hardware model string, the device's name, the system's name and version, the vendor
// identifier, the interface idiom, the physical device orientation with its change
// notification, and the main screen's bounds in points with its scale. On this machine the
// device is a stand-in: one of a list of phone and tablet models, chosen before launch, whose
// screen size may be overridden. The name comes from the machine's host name.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/UI/View.h"

namespace Platform
{
// The notification posted on the default centre when the device orientation changes while
// orientation notifications are being generated; the object is null.
extern const char* const kDeviceOrientationDidChangeNotification;

enum UserInterfaceIdiom
{
    kUserInterfaceIdiomPhone = 0,
    kUserInterfaceIdiomPad = 1,
};

struct DeviceModel
{
    const char* machine; // the hardware model string, e.g. "iPhone5,2"
    uint32_t pixelWidth; // the screen in portrait, pixels
    uint32_t pixelHeight;
    float scale; // pixels per point
};

// Every model the stand-in can be; the first is the default.
const std::vector<DeviceModel>& GetDeviceModels();

// Chooses the stand-in before launch: a model of the list, and optionally a screen size in
// pixels (0 keeps the model's). False for a machine string that is not in the list.
bool SetDeviceModel(const std::string& machine);
void SetScreenPixelSize(uint32_t width, uint32_t height);
// The system version the device reports ("7.1" by default).
void SetSystemVersion(const std::string& version);

class Device
{
  public:
    static Device& Current();
    const std::string& GetModelMachine() const { return m_Machine; }
    std::string GetName() const;
    std::string GetSystemName() const { return "iPhone OS"; }
    const std::string& GetSystemVersion() const { return m_SystemVersion; }
    // Stable for the life of the process.
    const std::string& GetIdentifierForVendor();
    UserInterfaceIdiom GetUserInterfaceIdiom() const;

    bool IsGeneratingDeviceOrientationNotifications() const { return m_GeneratesOrientation; }
    void BeginGeneratingDeviceOrientationNotifications() { m_GeneratesOrientation = true; }
    void EndGeneratingDeviceOrientationNotifications() { m_GeneratesOrientation = false; }
    // 0 unknown, 1..4 as the interface orientations.
    int32_t GetOrientation() const { return m_Orientation; }
    // The user turns the device: posts the change notification when notifications are on.
    void SetOrientation(int32_t orientation);

  private:
    friend bool SetDeviceModel(const std::string&);
    friend void SetSystemVersion(const std::string&);
    std::string m_Machine = "iPhone5,2";
    std::string m_SystemVersion = "7.1";
    std::string m_VendorIdentifier;
    bool m_GeneratesOrientation = false;
    int32_t m_Orientation = 1;
};

class Screen
{
  public:
    static Screen& Main();
    // In points, origin 0.
    Rect GetBounds() const;
    float GetScale() const;
};

// Compares two version texts part by part as numbers ("4.10" is above "4.9"): -1, 0 or 1.
int CompareVersionsNumerically(const std::string& a, const std::string& b);
} // namespace Platform
