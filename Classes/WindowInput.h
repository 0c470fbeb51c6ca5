#pragma once
// The desktop window's mouse and keyboard as the phone's input: the mouse is a finger (button
// 1 down, moves while held, up), and holding the modifier key when the button goes down adds a
// second finger mirrored through the centre of the engine view (a pinch or a turn); keys type
// into the on-screen keyboard while it is open. The window hands its events here in points of
// the engine view, origin top left. Main thread only.
#include <string>

#include "Classes/SimulatedTouches.h"

class WindowInput
{
  public:
    // Buttons other than 1 are not fingers.
    void MouseButton(int button, bool down, float x, float y, bool modifier, double timestamp);
    void MouseMove(float x, float y, double timestamp);
    // False when no on-screen keyboard is open: the keys are not the keyboard's then.
    bool KeyText(const std::string& text);
    bool KeyReturn();
    bool KeyBackspace();
    // Both fingers lift, as when the window loses the pointer.
    void Cancel(double timestamp);

  private:
    void Mirror(float x, float y, float& mx, float& my) const;
    SimulatedTouches m_Touches;
    bool m_Down = false;
    bool m_SecondFinger = false;
    float m_X = 0.0f, m_Y = 0.0f;
};
