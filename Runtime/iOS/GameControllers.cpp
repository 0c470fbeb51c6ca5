#include "Runtime/iOS/GameControllers.h"

#include <cmath>
#include <cstdio>

#include "Classes/VantuAppController.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/iOS/MotionSensors.h"

namespace
{
const Platform::GameControllerClass* g_ControllerClass = nullptr;
bool g_FrameworkLookedFor = false;
uint8_t g_ControllerPauseFlags[4] = {0, 0, 0, 0};
LocationServiceState g_Location;

// The any-joystick button keys of one poll of every controller: down when some controller holds
// the button, so that a later controller with the button up does not hide an earlier one's press.
constexpr int kJoystickButtonCount = 20;
bool g_PollingControllers = false;
int8_t g_AnyJoystickButton[kJoystickButtonCount]; // -1 not reported this poll, else 0 or 1

void SetInputKeyState(int32_t code, bool down)
{
    if (InputManager* input = GetInputManager())
        input->SetKeyState(code, down);
}

template <class Profile> void SetSharedButtons(int joystick, const Profile& pad)
{
    SetJoystickButton(joystick, 4, pad.dpad.up.pressed);
    SetJoystickButton(joystick, 5, pad.dpad.right.pressed);
    SetJoystickButton(joystick, 6, pad.dpad.down.pressed);
    SetJoystickButton(joystick, 7, pad.dpad.left.pressed);
    SetJoystickButton(joystick, 14, pad.buttonA.pressed);
    SetJoystickButton(joystick, 13, pad.buttonB.pressed);
    SetJoystickButton(joystick, 12, pad.buttonY.pressed);
    SetJoystickButton(joystick, 15, pad.buttonX.pressed);
    SetJoystickButton(joystick, 8, pad.leftShoulder.pressed);
    SetJoystickButton(joystick, 9, pad.rightShoulder.pressed);
}

void PollController(int joystick, Platform::GameController& controller)
{
    if (!controller.GetControllerPausedHandler())
        controller.SetControllerPausedHandler(ControllerPausedHandler);
    if (const Platform::ExtendedGamepad* pad = controller.GetExtendedGamepad())
    {
        SetJoystickAxis(joystick, 0, pad->leftThumbstick.xAxis.value);
        SetJoystickAxis(joystick, 1, -pad->leftThumbstick.yAxis.value);
        SetJoystickAxis(joystick, 2, pad->rightThumbstick.xAxis.value);
        SetJoystickAxis(joystick, 3, -pad->rightThumbstick.yAxis.value);
        SetSharedButtons(joystick, *pad);
        SetJoystickButton(joystick, 10, pad->leftTrigger.pressed);
        SetJoystickButton(joystick, 11, pad->rightTrigger.pressed);
    }
    else
    {
        const Platform::Gamepad& standard = *controller.GetGamepad();
        SetJoystickAxis(joystick, 0, standard.dpad.xAxis.value);
        SetJoystickAxis(joystick, 1, -standard.dpad.yAxis.value);
        SetSharedButtons(joystick, standard);
    }
    const int index = joystick - 1;
    if (index < 4)
    {
        SetJoystickButton(joystick, 0, g_ControllerPauseFlags[index]);
        g_ControllerPauseFlags[index] = 0;
    }
    else
        SetJoystickButton(joystick, 0, 0);
}

// The compensated heading: turned by the orientation's offset, kept in [0, 360).
float CompensateHeading(double heading, int32_t orientation)
{
    const double offset = orientation == 2   ? -180.0
                          : orientation == 3 ? -270.0
                          : orientation == 4 ? -90.0
                                             : 0.0;
    return float(std::fmod(heading + 360.0 + offset, 360.0));
}
} // namespace

void LoadGameControllerFramework()
{
    if (g_FrameworkLookedFor)
        return;
    const Platform::GameControllerClass* found =
        Platform::LoadGameControllerClass("/System/Library/Frameworks/GameController.framework");
    g_ControllerClass = found && found->controllers ? found : nullptr;
    g_FrameworkLookedFor = true;
}

void UpdateGameControllers()
{
    if (!g_ControllerClass)
        return;
    for (int8_t& state : g_AnyJoystickButton)
        state = -1;
    g_PollingControllers = true;
    std::vector<Platform::GameController*> list = g_ControllerClass->controllers();
    for (int joystick = 1; size_t(joystick - 1) < list.size(); ++joystick)
    {
        if (list[joystick - 1])
            PollController(joystick, *list[joystick - 1]);
        list = g_ControllerClass->controllers();
    }
    g_PollingControllers = false;
    char name[64];
    for (int button = 0; button < kJoystickButtonCount; ++button)
        if (g_AnyJoystickButton[button] >= 0)
        {
            snprintf(name, sizeof(name), "joystick button %d", button);
            SetInputKeyState(KeyCodeFromName(name), g_AnyJoystickButton[button] != 0);
        }
}

void ControllerPausedHandler(Platform::GameController& controller)
{
    if (!g_ControllerClass)
        return;
    const std::vector<Platform::GameController*> list = g_ControllerClass->controllers();
    for (size_t i = 0; i < list.size() && i < 4; ++i)
        if (list[i] == &controller)
            g_ControllerPauseFlags[i] ^= 1;
}

int32_t KeyCodeFromName(const char* name)
{
    return name ? KeyNameToCode(name) : 0;
}

void SetJoystickButton(int joystick, int button, int pressed)
{
    char name[64];
    snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    SetInputKeyState(KeyCodeFromName(name), pressed != 0);
    if (g_PollingControllers && button >= 0 && button < kJoystickButtonCount)
    {
        if (g_AnyJoystickButton[button] < 1)
            g_AnyJoystickButton[button] = pressed != 0 ? 1 : 0;
        return;
    }
    snprintf(name, sizeof(name), "joystick button %d", button);
    SetInputKeyState(KeyCodeFromName(name), pressed != 0);
}

void SetJoystickAxis(int joystick, int axis, float value)
{
    if (InputManager* input = GetInputManager())
        input->SetJoystickAxis(joystick, axis, value);
}

void ResetGameControllersForTests()
{
    g_ControllerClass = nullptr;
    g_FrameworkLookedFor = false;
    for (uint8_t& flag : g_ControllerPauseFlags)
        flag = 0;
    g_Location = LocationServiceState();
}

LocationServiceState& GetLocationServiceState()
{
    return g_Location;
}

void LocationServiceDelegate::DidUpdateToLocation(const Platform::Location& location,
                                                  const Platform::Location*)
{
    g_Location.locationStatus = kLocationServiceRunning;
    g_Location.lastLocation = {
        location.timestamp,       float(location.latitude),           float(location.longitude),
        float(location.altitude), float(location.horizontalAccuracy), float(location.verticalAccuracy)};
}

void LocationServiceDelegate::DidUpdateHeading(const Platform::Heading& heading)
{
    g_Location.headingStatus = kLocationServiceRunning;
    const bool compensate = GetCompensateSensors();
    const int32_t orientation = GetScreenOrientationFromView();
    const AccelerationVector raw = CompensateSensorVector(
        {float(heading.x), float(heading.y), float(heading.z)}, orientation, compensate);
    LastHeadingRecord& last = g_Location.lastHeading;
    last.magneticHeading =
        compensate ? CompensateHeading(heading.magneticHeading, orientation) : float(heading.magneticHeading);
    last.trueHeading =
        compensate ? CompensateHeading(heading.trueHeading, orientation) : float(heading.trueHeading);
    last.x = raw.x;
    last.y = raw.y;
    last.z = float(heading.z);
    last.timestamp = heading.timestamp;
}

void LocationServiceDelegate::DidFailWithError(int)
{
    g_Location.locationStatus = kLocationServiceFailed;
    g_Location.headingStatus = kLocationServiceFailed;
}
