/*
 * Feeds scripted events to the platform layer right before the frame they are written for. Install
 * hands the lifecycle events to the application and hooks BeforeFrame into the display link; from
 * then on a cursor moves through the ordered list and sends the current frame's events to touches,
 * keys, motion, keyboard or controllers. The code relies on ParseInputScript for value ranges,
 * such as controller numbers and button names.
 */
#include "Classes/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "Classes/SimulatedTouches.h"
#include "Classes/UI/Keyboard.h"
#include "Platform/GameController/GameController.h"
#include "Platform/Motion/MotionManager.h"
#include "Platform/Time/Ticks.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/TextInput.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/KeyNames.h"
#include "Runtime/iOS/MotionSensors.h"

namespace
{
constexpr int kMaxControllers = kInputScriptControllerCount;

int IndexOf(const std::string& word, std::initializer_list<const char*> names)
{
    int index = 0;
    for (const char* name : names)
    {
        if (word == name)
            return index;
        ++index;
    }
    return -1;
}

Platform::ControllerButtonInput* ButtonOf(Platform::ExtendedGamepad& pad, const std::string& name)
{
    Platform::ControllerButtonInput* buttons[] = {&pad.buttonA,       &pad.buttonB,     &pad.buttonX,
                                                  &pad.buttonY,       &pad.dpad.up,     &pad.dpad.down,
                                                  &pad.dpad.left,     &pad.dpad.right,  &pad.leftShoulder,
                                                  &pad.rightShoulder, &pad.leftTrigger, &pad.rightTrigger};
    // The names stand in the order of the array above, since the index found picks the button:
    // "l1" is 8, the left shoulder. ParseLine accepts the same names, so BeforeFrame uses the
    // result without a null test.
    const int index =
        IndexOf(name, {"a", "b", "x", "y", "up", "down", "left", "right", "l1", "r1", "l2", "r2"});
    return index >= 0 ? buttons[index] : nullptr;
}
} // namespace

struct InputScriptPlayer::State
{
    SimulatedTouches touches;
    // Null until connected, and filled from the front without gaps. The player does not delete
    // them itself.
    Platform::GameController* controllers[kMaxControllers] = {};
};

InputScriptPlayer::InputScriptPlayer(std::vector<InputScriptEvent> events, double frameTime)
    : m_Events(std::move(events)), m_FrameTime(frameTime), m_State(new State)
{
}

InputScriptPlayer::~InputScriptPlayer()
{
    // The hook holds a bare `this`, so it has to go before the state it uses is deleted.
    Platform::Application::Shared().SetDisplayLinkCallHook(nullptr);
    // The controllers it connected go with it.
    for (Platform::GameController* controller : m_State->controllers)
        if (controller)
        {
            Platform::DisconnectAllGameControllers();
            break;
        }
    delete m_State;
}

void InputScriptPlayer::Install()
{
    Platform::Application& application = Platform::Application::Shared();
    for (const InputScriptEvent& event : m_Events)
        if (event.kind == InputScriptEvent::kLifecycle)
            application.ScheduleEvent(Platform::ApplicationEvent(event.phase), uint64_t(event.frame));
    application.SetDisplayLinkCallHook([this](uint64_t call) { BeforeFrame(call); });
}

void InputScriptPlayer::BeforeFrame(uint64_t call)
{
    // With a fixed step the time follows from the frame number, so replays get equal stamps: call
    // 50 at 0.02 gives 1.0 second.
    const double now = m_FrameTime > 0.0 ? double(call) * m_FrameTime : Platform::GetTimeSinceStartup();
    // Set by an acceleration event, so that one wait after the loop covers all samples of the
    // frame.
    bool sampled = false;
    // m_Next keeps its place between calls, and the loop stops at the first later frame, which is
    // why the events must be in frame order. If the calls jump from 2 to 5, an event of frame 3 is
    // passed over and those of frame 5 run.
    for (; m_Next < m_Events.size() && uint64_t(m_Events[m_Next].frame) <= call; ++m_Next)
    {
        const InputScriptEvent& event = m_Events[m_Next];
        if (uint64_t(event.frame) < call)
            continue; // a frame the player did not reach in time (paused): its events are dropped
        switch (event.kind)
        {
        case InputScriptEvent::kTouch:
            m_State->touches.Send(event.id, event.phase, event.values[0], event.values[1], now);
            break;
        case InputScriptEvent::kKey:
            // Without an input manager the key event is dropped, not kept for later.
            if (InputManager* input = GetInputManager())
                input->SetKeyState(event.id, event.phase == 1);
            break;
        case InputScriptEvent::kAcceleration:
        {
            Platform::AccelerometerData sample;
            sample.acceleration = {event.values[0], event.values[1], event.values[2]};
            sample.timestamp = now;
            Platform::MotionManager::FeedAccelerometerSample(sample);
            sampled = true;
            break;
        }
        case InputScriptEvent::kText:
            Platform::SoftwareKeyboard::TypeText(event.element);
            break;
        case InputScriptEvent::kKeyboard:
            // Done and cancel are what remains after the first two tests: toolbar button 0 is
            // done, 1 is cancel, and the tap is dropped while no keyboard delegate exists.
            if (event.element == "return")
                Platform::SoftwareKeyboard::PressReturn();
            else if (event.element == "backspace")
                Platform::SoftwareKeyboard::Backspace();
            else if (KeyboardDelegate::Exists())
                KeyboardDelegate::Instance().GetToolbar().Tap(event.element == "done" ? 0 : 1);
            break;
        case InputScriptEvent::kControllerButton:
        case InputScriptEvent::kControllerAxis:
        case InputScriptEvent::kControllerPause:
        {
            // A reference to the slot, still null at a first mention; the loop below fills it, as
            // its last step is slot id - 1. A script that names controller 3 first connects 1, 2
            // and 3.
            Platform::GameController*& controller = m_State->controllers[event.id - 1];
            // Controllers connect in the order of their numbers, as joysticks 1 to 4.
            for (int i = 0; i < event.id; ++i)
                if (!m_State->controllers[i])
                    m_State->controllers[i] = &Platform::ConnectGameController(true);
            Platform::ExtendedGamepad& pad = *controller->GetExtendedGamepad();
            if (event.kind == InputScriptEvent::kControllerPause)
                controller->PressPause();
            else if (event.kind == InputScriptEvent::kControllerButton)
                ButtonOf(pad, event.element)->pressed = event.phase == 1;
            else
            {
                Platform::ControllerDirectionPad& stick =
                    event.element[0] == 'l' ? pad.leftThumbstick : pad.rightThumbstick;
                (event.element[1] == 'x' ? stick.xAxis : stick.yAxis).value = event.values[0];
            }
            break;
        }
        case InputScriptEvent::kLifecycle:
            break; // scheduled with the application
        }
    }
    // The samples are stored by the sensors' thread before the frame reads them.
    if (sampled)
        WaitForMotionSamples();
}
