/*
 * Turns one frame of joystick, mouse or key input into an axis's value and rawValue. Update picks
 * the source by type and applies inversion around it, so the three helpers work in uninverted
 * terms. The joystick and mouse helpers compute value afresh, while UpdateKeys moves last frame's
 * value, which is why the earlier inversion must be undone first.
 */
#include "Runtime/Core/Input/InputAxis.h"

#include <cmath>

#include "Runtime/Core/Input/InputManager.h"

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value is inverted at the end of every update: undo last frame's inversion.
    if (invert)
        value = -value;
    switch (type)
    {
    case kJoystickAxis:
        UpdateJoystick(input);
        break;
    case kMouseMovementAxis:
        UpdateMouse(input);
        break;
    case kKeyOrButtonAxis:
        UpdateKeys(input, deltaTime);
        break;
    default:
        break;
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

void InputAxis::UpdateJoystick(const InputManager& input)
{
    rawValue = input.GetJoystickAxis(joyNum, axis);
    const float v = rawValue * sensitivity;
    // The dead zone applies after sensitivity, and the rest is stretched to start at 0: with dead
    // 0.2, a v of 0.6 gives 0.4 / 0.8 = 0.5.
    const float live = 1.0f - dead;
    if (v > 1.0f)
        value = 1.0f;
    else if (v < -1.0f)
        value = -1.0f;
    else if (-dead < v && v < dead)
        value = 0.0f;
    else if (!(live > 0.0f))
        value = 0.0f; // a dead zone of 1 or more leaves nothing to rescale
    else if (v > 0.0f)
        value = (v - dead) / live;
    else
        value = -((-v - dead) / live);
}

void InputAxis::UpdateMouse(const InputManager& input)
{
    rawValue = input.GetMouseDelta(axis == 0 ? 0 : axis == 1 ? 1 : 2);
    // Not clamped to -1..1, unlike the other two sources.
    value = rawValue * sensitivity;
}

void InputAxis::UpdateKeys(const InputManager& input, float deltaTime)
{
    const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
    const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
    rawValue = 0.0f;
    if (positive && negative)
        return; // both held: the value stays
    if (positive)
    {
        // Snapping spends this frame on reaching 0; the rise starts with the next update.
        if (snap && value < 0.0f)
            value = 0.0f;
        else
        {
            // With sensitivity and gravity 3 and a 0.1 s frame, -0.8 goes to -0.5 and then, still
            // negative, to -0.2.
            value += sensitivity * deltaTime;
            // Still coming back from the other side: gravity helps.
            if (value < 0.0f)
                value += gravity * deltaTime;
        }
        if (value > 1.0f)
            value = 1.0f;
        rawValue = 1.0f;
    }
    else if (negative)
    {
        if (snap && value > 0.0f)
            value = 0.0f;
        else
        {
            value -= sensitivity * deltaTime;
            if (value > 0.0f)
                value -= gravity * deltaTime;
        }
        if (value < -1.0f)
            value = -1.0f;
        rawValue = -1.0f;
    }
    else if (gravity != 0.0f)
    {
        // Back towards 0 without crossing it.
        const float fall = gravity * deltaTime;
        // A value of 0.1 with a fall of 0.3 stops at 0. With zero gravity this branch is not
        // entered and the value stays after release.
        if (value > 0.0f)
            value = value - fall < 0.0f ? 0.0f : value - fall;
        else if (value < 0.0f)
            value = value + fall > 0.0f ? 0.0f : value + fall;
    }
}
