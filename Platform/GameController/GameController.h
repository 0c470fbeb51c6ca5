#pragma once
// Game controllers as the platform's controller framework reports them: a list of connected
// controllers, each with an extended profile (two thumbsticks, a direction pad, four face
// buttons, two shoulders and two triggers) or only the standard one (no thumbsticks, no
// triggers), and a handler the platform calls when the controller's pause button is pressed.
// The framework is optional on a device: it is looked up by path at run time, and the stand-in
// device may be set to be without it. Controllers are connected by whoever drives the
// stand-in (a script of input events, a test).
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform
{
struct ControllerButtonInput
{
    float value = 0.0f;
    bool pressed = false;
};

struct ControllerAxisInput
{
    float value = 0.0f; // -1 to 1
};

struct ControllerDirectionPad
{
    ControllerAxisInput xAxis, yAxis;
    ControllerButtonInput up, down, left, right;
};

struct Gamepad
{
    ControllerDirectionPad dpad;
    ControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    ControllerButtonInput leftShoulder, rightShoulder;
};

struct ExtendedGamepad
{
    ControllerDirectionPad dpad;
    ControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    ControllerButtonInput leftShoulder, rightShoulder;
    ControllerDirectionPad leftThumbstick, rightThumbstick;
    ControllerButtonInput leftTrigger, rightTrigger;
};

class GameController
{
  public:
    typedef std::function<void(GameController&)> PausedHandler;

    explicit GameController(bool extended) : m_Extended(extended) {}
    // Null when the controller has no such profile; an extended controller has both.
    ExtendedGamepad* GetExtendedGamepad() { return m_Extended ? &m_ExtendedGamepad : nullptr; }
    Gamepad* GetGamepad() { return &m_Gamepad; }
    const PausedHandler& GetControllerPausedHandler() const { return m_PausedHandler; }
    void SetControllerPausedHandler(PausedHandler handler) { m_PausedHandler = std::move(handler); }
    // The user presses the pause button.
    void PressPause()
    {
        if (m_PausedHandler)
            m_PausedHandler(*this);
    }

  private:
    bool m_Extended;
    ExtendedGamepad m_ExtendedGamepad;
    Gamepad m_Gamepad;
    PausedHandler m_PausedHandler;
};

// The framework's controller class, found at a path: null when the device has no framework.
struct GameControllerClass
{
    // The connected controllers in the platform's order.
    std::vector<GameController*> (*controllers)() = nullptr;
};
const GameControllerClass* LoadGameControllerClass(const std::string& frameworkPath);

// The stand-in device's framework and its connected controllers.
void SetGameControllerFrameworkPresent(bool present);
// Appends a controller; it stays connected until removed. Returns it.
GameController& ConnectGameController(bool extended);
void DisconnectAllGameControllers();
std::vector<GameController*> GetConnectedGameControllers();
} // namespace Platform
