#include <gtest/gtest.h>

#include "Runtime/Core/Input/KeyNames.h"
#include "Runtime/iOS/GameControllers.h"
#include "iOS/InputTestSupport.h"

namespace
{
struct GameControllersTests : InputFixture
{
    bool Key(const char* name) { return input->GetKey(KeyNameToCode(name)); }
};
} // namespace

TEST_F(GameControllersTests, ControllersBecomeJoysticks)
{
    Platform::GameController& first = Platform::ConnectGameController(true);
    Platform::GameController& second = Platform::ConnectGameController(true);
    Platform::GameController& third = Platform::ConnectGameController(false);
    LoadGameControllerFramework();
    first.GetExtendedGamepad()->leftThumbstick.yAxis.value = 1.0f;
    first.GetExtendedGamepad()->rightTrigger.pressed = true;
    second.GetExtendedGamepad()->buttonA.pressed = true;
    third.GetGamepad()->dpad.xAxis.value = 0.5f;
    Frame();
    EXPECT_EQ(input->GetJoystickAxis(1, 1), -1.0f);
    EXPECT_TRUE(Key("joystick 1 button 11"));
    EXPECT_TRUE(Key("joystick 2 button 14"));
    // The any-joystick key is down while some controller holds the button: the third's released
    // button does not hide the second's press.
    EXPECT_TRUE(Key("joystick button 14"));
    EXPECT_FALSE(input->GetKeyUp(KeyNameToCode("joystick button 14")));
    EXPECT_FALSE(input->GetKeyUp(KeyNameToCode("joystick 2 button 14")));
    EXPECT_EQ(input->GetJoystickAxis(3, 0), 0.5f);
    // A standard pad never writes the extended axes and buttons.
    input->SetJoystickAxis(3, 2, 0.25f);
    input->SetKeyState(KeyNameToCode("joystick 3 button 10"), true);
    Frame();
    EXPECT_EQ(input->GetJoystickAxis(3, 2), 0.25f);
    EXPECT_TRUE(Key("joystick 3 button 10"));
    EXPECT_TRUE(first.GetControllerPausedHandler() != nullptr);

    // The pause button: held for exactly one frame; two presses between frames cancel out.
    first.PressPause();
    Frame();
    EXPECT_TRUE(Key("joystick 1 button 0"));
    Frame();
    EXPECT_FALSE(Key("joystick 1 button 0"));
    first.PressPause();
    first.PressPause();
    Frame();
    EXPECT_FALSE(Key("joystick 1 button 0"));
}

TEST_F(GameControllersTests, WithoutTheFrameworkNothingIsPolled)
{
    Platform::SetGameControllerFrameworkPresent(false);
    Platform::ConnectGameController(true).GetExtendedGamepad()->buttonA.pressed = true;
    LoadGameControllerFramework();
    // Asked once: the framework arriving later is not seen.
    Platform::SetGameControllerFrameworkPresent(true);
    LoadGameControllerFramework();
    Frame();
    EXPECT_FALSE(Key("joystick 1 button 14"));
    EXPECT_EQ(KeyCodeFromName("joystick 99 button 1"), 0);
}

TEST_F(GameControllersTests, LocationAndHeading)
{
    LocationServiceDelegate delegate;
    LocationServiceState& state = GetLocationServiceState();
    EXPECT_EQ(state.distanceFilter, 500.0f);
    Platform::Location where;
    where.timestamp = 1700000000.5;
    where.latitude = 47.5;
    where.altitude = 400.0;
    delegate.DidUpdateToLocation(where, nullptr);
    EXPECT_EQ(state.locationStatus, kLocationServiceRunning);
    EXPECT_EQ(state.lastLocation.timestamp, 1700000000.5);
    EXPECT_EQ(state.lastLocation.latitude, 47.5f);
    delegate.DidFailWithError(1);
    EXPECT_EQ(state.locationStatus, kLocationServiceFailed);
    EXPECT_EQ(state.headingStatus, kLocationServiceFailed);
    EXPECT_EQ(state.lastLocation.altitude, 400.0f);
    EXPECT_FALSE(delegate.ShouldDisplayHeadingCalibration());

    // Portrait (no engine view here): the heading is kept as it is, up to the turn into [0, 360).
    Platform::Heading heading;
    heading.magneticHeading = 10.0;
    heading.trueHeading = 350.0;
    heading.x = 1.0;
    heading.z = 3.0;
    delegate.DidUpdateHeading(heading);
    EXPECT_EQ(state.headingStatus, kLocationServiceRunning);
    EXPECT_EQ(state.lastHeading.magneticHeading, 10.0f);
    EXPECT_EQ(state.lastHeading.trueHeading, 350.0f);
    EXPECT_EQ(state.lastHeading.x, 1.0f);
    EXPECT_EQ(state.lastHeading.z, 3.0f);
}
