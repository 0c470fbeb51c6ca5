/*
 * Keeps raw key, mouse and joystick state and derives the named axis values from it. SetKeyState
 * records both the held state and this frame's press and release edges; ProcessInput merges the
 * joysticks and then updates the axes, whose stored values GetAxis searches. NewInputFrame drops
 * only what belongs to one frame, so it has to run after the frame's readers. ResetInputState also
 * forgets held keys and axis values.
 */
#include "Runtime/Core/Input/InputManager.h"

#include <cmath>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"

namespace
{
// Accepts code 0, which the query check below refuses: state stored for 0 is kept but cannot be
// read back through GetKey and its siblings.
bool IsKeyCode(int32_t code)
{
    return code >= 0 && code < kKeyCodeCount;
}

// Code 0 is "no key": never held, pressed or released.
bool IsQueryableKey(int32_t code)
{
    return code > 0 && code < kKeyCodeCount;
}

bool IsJoystickAxis(int joystick, int axisIndex)
{
    return joystick >= 0 && joystick < kJoystickCount && axisIndex >= 0 && axisIndex < kJoystickAxisCount;
}

struct DefaultAxis
{
    const char* name;
    int32_t type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
    int32_t axis;
};

// Horizontal, Vertical, Fire1 to Fire3 and Jump each have two rows, one for keyboard or mouse and
// one for the joystick. Both become separate axes of the same name, and GetAxis chooses between
// them by magnitude.
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", kKeyOrButtonAxis, "right", "left", "d", "a", 3.0f, 0.001f, 3.0f, true, false, 0},
    {"Vertical", kKeyOrButtonAxis, "up", "down", "w", "s", 3.0f, 0.001f, 3.0f, true, false, 0},
    {"Fire1", kKeyOrButtonAxis, "left ctrl", "", "mouse 0", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire2", kKeyOrButtonAxis, "left alt", "", "mouse 1", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire3", kKeyOrButtonAxis, "left cmd", "", "mouse 2", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Jump", kKeyOrButtonAxis, "space", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Mouse X", kMouseMovementAxis, "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, 0},
    {"Mouse Y", kMouseMovementAxis, "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, 1},
    {"Mouse ScrollWheel", kMouseMovementAxis, "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, 2},
    {"Horizontal", kJoystickAxis, "", "", "", "", 0.0f, 0.19f, 1.0f, false, false, 0},
    {"Vertical", kJoystickAxis, "", "", "", "", 0.0f, 0.19f, 1.0f, false, true, 1},
    {"Fire1", kKeyOrButtonAxis, "joystick button 0", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire2", kKeyOrButtonAxis, "joystick button 1", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire3", kKeyOrButtonAxis, "joystick button 2", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Jump", kKeyOrButtonAxis, "joystick button 3", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
};

// Key names are resolved to codes here, once. If the key tables do not exist yet, each button
// becomes 0 and stays that way until the axes are rebuilt.
InputAxis MakeAxis(const DefaultAxis& entry)
{
    InputAxis axis;
    axis.m_Name = entry.name;
    axis.type = entry.type;
    axis.positiveButton = KeyNameToCode(entry.positive);
    axis.negativeButton = KeyNameToCode(entry.negative);
    axis.altPositiveButton = KeyNameToCode(entry.altPositive);
    axis.altNegativeButton = KeyNameToCode(entry.altNegative);
    axis.gravity = entry.gravity;
    axis.dead = entry.dead;
    axis.sensitivity = entry.sensitivity;
    axis.snap = entry.snap;
    axis.invert = entry.invert;
    axis.axis = entry.axis;
    return axis;
}
} // namespace

InputManager::InputManager(MemoryLabel label) : GlobalGameManager(label), m_Axes(kMemInput)
{
    InstallDefaultAxes();
}

void InputManager::InstallDefaultAxes()
{
    // Appends without clearing, so a caller that already has axes must empty the list first, as
    // Reset does.
    for (const DefaultAxis& entry : kDefaultAxes)
        m_Axes.push_back(MakeAxis(entry));
}

void InputManager::Reset()
{
    m_Axes.clear();
    m_CompositionString.clear();
    InstallDefaultAxes();
}

void InputManager::SetKeyState(int32_t code, bool down)
{
    if (!IsKeyCode(code))
        return;
    // The old state is read before it is overwritten, because only a change makes an edge: a
    // repeated "down" for a held key sets no new press. Down and up within one frame leave both
    // edge bits set and the key not held.
    const bool held = m_CurrentKeyState[code];
    if (down && !held)
        m_ThisFrameKeyDown.set(code);
    else if (!down && held)
        m_ThisFrameKeyUp.set(code);
    m_CurrentKeyState[code] = down;
}

void InputManager::SetJoystickAxis(int joystick, int axisIndex, float value)
{
    if (IsJoystickAxis(joystick, axisIndex))
        m_JoystickPos[joystick][axisIndex] = value;
}

float InputManager::GetJoystickAxis(int joystick, int axisIndex) const
{
    return IsJoystickAxis(joystick, axisIndex) ? m_JoystickPos[joystick][axisIndex] : 0.0f;
}

bool InputManager::GetKey(int32_t code) const
{
    return IsQueryableKey(code) && (m_CurrentKeyState[code] || m_ThisFrameKeyDown[code]);
}

bool InputManager::GetKeyDown(int32_t code) const
{
    return IsQueryableKey(code) && m_ThisFrameKeyDown[code];
}

bool InputManager::GetKeyUp(int32_t code) const
{
    return IsQueryableKey(code) && m_ThisFrameKeyUp[code];
}

bool InputManager::GetMouseButton(int button) const
{
    // The range check keeps neighbouring codes out: button 2 maps to 323 + 2 = 325, but button 7
    // would give 330, the first joystick button.
    return button >= 0 && button < kMouseButtonCount && GetKey(kMouseButtonKeyCode + button);
}

bool InputManager::GetMouseButtonDown(int button) const
{
    return button >= 0 && button < kMouseButtonCount && GetKeyDown(kMouseButtonKeyCode + button);
}

bool InputManager::GetMouseButtonUp(int button) const
{
    return button >= 0 && button < kMouseButtonCount && GetKeyUp(kMouseButtonKeyCode + button);
}

void InputManager::ProcessInput()
{
    // Joystick 0 answers for whichever joystick is pushed furthest on each axis.
    for (int axisIndex = 0; axisIndex < kJoystickAxisCount; ++axisIndex)
    {
        // Compares magnitudes but keeps the sign: 0.5 on joystick 1 and -0.8 on joystick 3 give
        // -0.8. On a tie the lower joystick number wins. The result overwrites slot 0, so a value
        // set for joystick 0 from outside lasts only until the next call. This runs before the
        // axis updates so that they see the merged positions of this frame.
        float strongest = 0.0f;
        for (int joystick = 1; joystick < kJoystickCount; ++joystick)
        {
            const float value = m_JoystickPos[joystick][axisIndex];
            if (std::fabs(value) > std::fabs(strongest))
                strongest = value;
        }
        m_JoystickPos[0][axisIndex] = strongest;
    }

    const TimeManager* time = GetTimeManager();
    // Without a time manager the axes are still updated, with a time step of 0.
    const float deltaTime = time ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

float InputManager::GetAxis(const std::string& name) const
{
    float result = 0.0f;
    // The test is strict, so the first of two equally strong axes wins, and the sign survives: 0.4
    // and -0.9 under one name give -0.9.
    for (const InputAxis& axis : m_Axes)
        if (axis.m_Name == name && std::fabs(axis.value) > std::fabs(result))
            result = axis.value;
    return result;
}

// Held keys, joystick positions and the mouse position carry over to the next frame; only edges,
// movement and typed text are cleared.
void InputManager::NewInputFrame()
{
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    m_MouseDelta[0] = m_MouseDelta[1] = m_MouseDelta[2] = 0.0f;
    m_InputString.clear();
}

void InputManager::ResetInputState()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    // Held keys are dropped without a release edge, so GetKeyUp does not report them. A later
    // "down" for a key that was held counts as a new press.
    m_CurrentKeyState.reset();
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    for (float(&joystick)[kJoystickAxisCount] : m_JoystickPos)
        for (float& value : joystick)
            value = 0.0f;
    m_MouseDelta[0] = m_MouseDelta[1] = m_MouseDelta[2] = 0.0f;
}

InputManager* GetInputManager()
{
    return static_cast<InputManager*>(GlobalManagerTable::GetSlot(kInputManagerSlot));
}

void RegisterClass_InputManager()
{
    RegisterClassCallbacks(ClassID_InputManager, &RegisterObjectClass<InputManager>, &InitializeKeyNames,
                           nullptr, &CleanupKeyNames);
}
