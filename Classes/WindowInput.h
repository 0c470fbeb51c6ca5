#pragma once
// The desktop window's mouse and keyboard as the phone's input: the mouse is a finger (button
// 1 down, moves while held, up), and holding the modifier key when the button goes down adds a
// second finger mirrored through the centre of the engine view (a pinch or a turn); keys go to
// the engine's input as key codes, as the keys of an input script do, and also type into the
// on-screen keyboard while it is open. The window hands its events here in points of the
// engine view, origin top left. Main thread only.
#include <cstdint>
#include <string>

#include "Classes/SimulatedTouches.h"

namespace Platform
{
struct GLWindowEvent;
}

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
    // A key of the window (its X keysym, unshifted): its key code goes down or up in the
    // engine's input; a key going down also types `text`, Return or BackSpace into an open
    // on-screen keyboard.
    void Key(uint32_t keysym, bool down, const std::string& text);
    // One event of the window, in its pixels: positions become points of the engine view.
    void HandleWindowEvent(const Platform::GLWindowEvent& event, double timestamp);

  private:
    void Mirror(float x, float y, float& mx, float& my) const;
    SimulatedTouches m_Touches;
    bool m_Down = false;
    bool m_SecondFinger = false;
    float m_X = 0.0f, m_Y = 0.0f;
};

// The engine's key code of an X keysym; 0 for a key the engine has no code for.
int32_t KeyCodeFromKeysym(uint32_t keysym);

// Window mode: the window's events reach the application from every turn of its run loop. The
// window's close terminates the application as a quit does (status 0); a lost connection to the
// X server prints one line on standard error and terminates it with status 1. Null uninstalls.
void InstallWindowEvents(WindowInput* input);
