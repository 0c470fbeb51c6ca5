#pragma once
// Game controllers and the location service on the input side. Every connected controller is
// polled once per frame into the input manager's joystick keys and axes (controller i is
// joystick i + 1; the any-joystick key of a button follows the last controller polled); the
// pause button toggles a per-controller flag that becomes button 0 for one frame.
// LocationServiceDelegate keeps the latest location and heading (turned by the interface
// orientation while sensor compensation is on) and the service's status. Main thread only.
#include <cstdint>

#include "Platform/GameController/GameController.h"
#include "Platform/Location/LocationManager.h"

void LoadGameControllerFramework();
void UpdateGameControllers();
void ControllerPausedHandler(Platform::GameController& controller);
// Any non-zero `pressed` counts as pressed.
void SetJoystickButton(int joystick, int button, int pressed);
void SetJoystickAxis(int joystick, int axis, float value);
// The input manager's key code of the name; 0 for a name it does not know.
int32_t KeyCodeFromName(const char* name);
// Forgets the framework lookup and the pause flags, for tests.
void ResetGameControllersForTests();

struct LastLocationRecord
{
    double timestamp;
    float latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy;
};

struct LastHeadingRecord
{
    float magneticHeading, trueHeading;
    float x, y, z;
    double timestamp;
};

enum LocationServiceStatus : int32_t
{
    kLocationServiceStopped = 0,
    kLocationServiceRunning = 2,
    kLocationServiceFailed = 3,
};

struct LocationServiceState
{
    int32_t locationStatus = kLocationServiceStopped;
    int32_t headingStatus = kLocationServiceStopped;
    float desiredAccuracy = float(Platform::kLocationAccuracyKilometer);
    float distanceFilter = 500.0f;
    LastLocationRecord lastLocation = {};
    LastHeadingRecord lastHeading = {};
};
LocationServiceState& GetLocationServiceState();

class LocationServiceDelegate : public Platform::LocationManagerDelegate
{
  public:
    void DidUpdateToLocation(const Platform::Location& location, const Platform::Location* from) override;
    void DidUpdateHeading(const Platform::Heading& heading) override;
    // Never: the platform's calibration panel is not shown.
    bool ShouldDisplayHeadingCalibration() override { return false; }
    void DidFailWithError(int error) override;
};
