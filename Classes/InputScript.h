#pragma once
// A script of input events by frame number, for exact replays: one event a line,
//
//   FRAME touch began|moved|stationary|ended|cancelled FINGER X Y   (points of the engine view)
//   FRAME key down|up CODE|NAME        (a key code, or a key name such as "left ctrl")
//   FRAME accel X Y Z                  (an accelerometer sample, in g)
//   FRAME text TEXT                    (typed into the on-screen keyboard; the rest of the line)
//   FRAME keyboard return|backspace|done|cancel
//   FRAME controller N button a|b|x|y|up|down|left|right|l1|r1|l2|r2 down|up
//   FRAME controller N axis lx|ly|rx|ry VALUE                      (-1 to 1)
//   FRAME controller N pause
//   FRAME resign|active|background|foreground|memory-warning
//
// FRAME counts display-link calls from 1: an event of frame N happens right before frame N
// runs. Frames never go backwards from one line to the next; events of one frame run in line
// order. A touch lies on the screen or near it. Lines that are blank or start with "#" are
// skipped. Controllers N (1 to 4) connect at
// their first mention, as extended gamepads.
#include <cstdint>
#include <string>
#include <vector>

// Controllers a script may name, 1 to this.
constexpr int kInputScriptControllerCount = 4;

struct InputScriptEvent
{
    enum Kind
    {
        kTouch,
        kKey,
        kAcceleration,
        kText,
        kKeyboard,
        kControllerButton,
        kControllerAxis,
        kControllerPause,
        kLifecycle,
    };
    int64_t frame = 0;
    Kind kind = kTouch;
    int32_t phase = 0;   // touch phase; key and button: 1 down, 0 up; lifecycle: the event
    int32_t id = 0;      // finger, key code, controller number
    std::string element; // button, axis or keyboard action name; text
    float values[3] = {0, 0, 0};
    int lineNumber = 0;
};

// The events in line order; false with "line N: problem" in error for the first malformed line.
bool ParseInputScript(const std::string& text, std::vector<InputScriptEvent>& events, std::string& error);

// Plays the events into the application: installs itself as the display-link call hook and
// schedules the lifecycle events. The frame time, when above 0, stamps samples and touches;
// otherwise the platform clock does.
class InputScriptPlayer
{
  public:
    // The events in frame order, as the parser gives them.
    explicit InputScriptPlayer(std::vector<InputScriptEvent> events, double frameTime);
    ~InputScriptPlayer();
    void Install();
    // Everything of frame `call`.
    void BeforeFrame(uint64_t call);

  private:
    struct State;
    std::vector<InputScriptEvent> m_Events;
    size_t m_Next = 0;
    double m_FrameTime;
    State* m_State;
};
