#pragma once
// The input state scripts read: keys and mouse buttons held, pressed or released this frame,
// the mouse, joystick axes, the text typed this frame, the named virtual axes of the main data
// file, and the quit request. The platform layer writes raw state as it arrives; the player
// loop turns it into axis values once per frame (ProcessInput) and clears the per-frame state
// at the end of the frame (NewInputFrame). Main thread only; no locks.
#include <bitset>
#include <cstdint>
#include <string>

#include "Runtime/Core/Input/InputAxis.h"
#include "Runtime/Core/Input/KeyNames.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

constexpr int kJoystickCount = 12; // joystick 0 combines all the others
constexpr int kJoystickAxisCount = 20;

class InputManager : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(InputManager, GlobalGameManager)
  public:
    typedef std::bitset<kKeyCodeCount> KeySet;

    // Starts with the default axes (the key names must exist).
    explicit InputManager(MemoryLabel label);

    void CheckConsistency() override { ResetInputState(); }
    // Back to the default axes.
    void Reset() override;

    // Raw input from the platform layer. Key codes outside 0 to 569 are ignored.
    void SetKeyState(int32_t code, bool down);
    void SetJoystickAxis(int joystick, int axisIndex, float value);
    // 0 for indices outside the joysticks and their axes.
    float GetJoystickAxis(int joystick, int axisIndex) const;
    void SetMousePosition(float x, float y)
    {
        m_MousePosition[0] = x;
        m_MousePosition[1] = y;
    }
    void SetMouseDelta(float x, float y, float wheel)
    {
        m_MouseDelta[0] = x;
        m_MouseDelta[1] = y;
        m_MouseDelta[2] = wheel;
    }

    // Once per frame, after the time update, while the simulation runs.
    void ProcessInput();
    // At the end of every frame.
    void NewInputFrame();
    void ResetInputState();

    // A key pressed and released within one frame counts as held for that frame. Codes
    // outside the table answer false.
    bool GetKey(int32_t code) const;
    bool GetKeyDown(int32_t code) const;
    bool GetKeyUp(int32_t code) const;
    // Buttons 0 to 6; others answer false.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    // The value of largest magnitude among the axes of that name; 0 when there is none.
    float GetAxis(const std::string& name) const;

    float GetMousePositionX() const { return m_MousePosition[0]; }
    float GetMousePositionY() const { return m_MousePosition[1]; }
    // Index 0 x, 1 y, 2 the wheel.
    float GetMouseDelta(int index) const { return index >= 0 && index < 3 ? m_MouseDelta[index] : 0.0f; }
    // What the platform's keyboard typed since the end of the last frame, in order: text as it
    // came, "\b" for a backspace and "\n" for the return key. Emptied by NewInputFrame.
    void AddInputString(const std::string& text) { m_InputString += text; }
    const std::string& GetInputString() const { return m_InputString; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionCursorPos(float x, float y)
    {
        m_CompositionCursorPos[0] = x;
        m_CompositionCursorPos[1] = y;
    }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    // Set while a GUI text field has the keyboard.
    uint8_t GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input ? 1 : 0; }

    // After a frame in which a quit was requested the platform layer ends the player.
    void RequestQuit() { m_ShouldQuit = 1; }
    void CancelQuit() { m_ShouldQuit = 0; }
    bool ShouldQuit() const { return m_ShouldQuit != 0; }

    dynamic_array<InputAxis>& GetAxes() { return m_Axes; }
    const dynamic_array<InputAxis>& GetAxes() const { return m_Axes; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TransferVector(transfer, m_Axes, "m_Axes", 0x800);
    }

  private:
    void InstallDefaultAxes();

    dynamic_array<InputAxis> m_Axes;
    KeySet m_CurrentKeyState;
    KeySet m_ThisFrameKeyDown;
    KeySet m_ThisFrameKeyUp;
    float m_MouseDelta[3] = {};
    float m_MousePosition[2] = {};
    float m_JoystickPos[kJoystickCount][kJoystickAxisCount] = {};
    // No input method composes text on this platform: the composition string stays empty.
    std::string m_InputString;
    std::string m_CompositionString;
    float m_CompositionCursorPos[2] = {};
    uint8_t m_TextFieldInput = 0;
    int32_t m_IMECompositionMode = 0;
    uint8_t m_ShouldQuit = 0;
};

// The manager in its global-manager slot, or null before the managers exist.
InputManager* GetInputManager();

// Class-list stub: the class's hooks create and destroy the key-name tables.
void RegisterClass_InputManager();
