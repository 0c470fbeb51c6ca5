#pragma once
// A named virtual axis ("Horizontal", "Fire1" ...): turns keys, mouse movement or a joystick
// axis into one value per frame. Key axes ramp with their sensitivity and fall back with their
// gravity, so the value carries over from frame to frame.
#include <cstdint>
#include <string>

#include "Runtime/Core/Input/KeyNames.h"
#include "Runtime/Core/Objects/TransferFlags.h"

class InputManager;

enum InputAxisType : int32_t
{
    kKeyOrButtonAxis = 0,
    kMouseMovementAxis = 1,
    kJoystickAxis = 2,
};

class InputAxis
{
  public:
    InputAxis() = default;
    virtual ~InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;

    // One frame: `deltaTime` is the time manager's (scaled) delta.
    virtual void Update(const InputManager& input, float deltaTime);

    static const char* GetTypeString() { return "InputAxis"; }

    // Buttons are stored by name and held by code: a name not in the key table reads as no
    // button, a code without a name writes as an empty name.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Name);
        TRANSFER(descriptiveName);
        TRANSFER(descriptiveNegativeName);
        TransferButton(transfer, negativeButton, "negativeButton");
        TransferButton(transfer, positiveButton, "positiveButton");
        TransferButton(transfer, altNegativeButton, "altNegativeButton");
        TransferButton(transfer, altPositiveButton, "altPositiveButton");
        TRANSFER(gravity);
        TRANSFER(dead);
        TRANSFER_WITH_FLAGS(sensitivity, 0x800);
        TRANSFER(snap);
        TRANSFER(invert);
        transfer.Align();
        TRANSFER_WITH_FLAGS(type, 0x800);
        TRANSFER(axis);
        TRANSFER(joyNum);
    }

    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;
    int32_t type = kKeyOrButtonAxis;
    float value = 0.0f;
    float rawValue = 0.0f; // -1, 0 or 1 for buttons, the unscaled input otherwise
    int32_t axis = 0;      // mouse: 0 x, 1 y, other the wheel; joystick: its axis index
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

  private:
    template <class TransferFunction>
    static void TransferButton(TransferFunction& transfer, int32_t& code, const char* name)
    {
        std::string keyName;
        if (!transfer.IsReading())
            keyName = KeyCodeToName(code);
        transfer.Transfer(keyName, name, 0x800);
        if (transfer.IsReading())
            code = KeyNameToCode(keyName);
    }

    void UpdateJoystick(const InputManager& input);
    void UpdateMouse(const InputManager& input);
    void UpdateKeys(const InputManager& input, float deltaTime);
};
