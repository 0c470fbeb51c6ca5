#include "iOS/InputTestSupport.h"

#include <algorithm>

#include "Runtime/Core/Input/InputEvent.h"
#include "Runtime/Core/Input/KeyNames.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/iOS/GameControllers.h"
#include "Runtime/iOS/MotionSensors.h"
#include "Runtime/iOS/TouchTable.h"

void InputFixture::SetUp()
{
    ObjectFixture::SetUp();
    InitializeKeyNames();
    input = static_cast<InputManager*>(Make(ClassID_InputManager));
    GlobalManagerTable::SetSlot(kInputManagerSlot, input);
    m_SavedScreen = GetScreenState();
    GetScreenState().width = 640;
    GetScreenState().height = 960;
    view.SetBounds(Platform::Rect{0, 0, 320, 480});
    ResetMouseEmulationForTests();
    ResetTouchTable();
    if (InputEventQueue* queue = GetInputEventQueue())
        queue->Clear();
}

void InputFixture::TearDown()
{
    ResetTouchTable();
    ResetMouseEmulationForTests();
    ResetGameControllersForTests();
    Platform::DisconnectAllGameControllers();
    Platform::SetGameControllerFrameworkPresent(true);
    ResetMotionStateForTests();
    if (InputEventQueue* queue = GetInputEventQueue())
        queue->Clear();
    GetScreenState() = m_SavedScreen;
    GlobalManagerTable::SetSlot(kInputManagerSlot, nullptr);
    ObjectFixture::TearDown();
}

Platform::Touch* InputFixture::Finger(float x, float y, double t, Platform::View* in)
{
    fingers.push_back(std::make_unique<Platform::Touch>());
    Platform::Touch* touch = fingers.back().get();
    touch->view = in ? in : &view;
    const Platform::Point origin = Platform::GetViewOriginInWindow(touch->view);
    touch->windowLocation = touch->previousWindowLocation = {x + origin.x, y + origin.y};
    touch->timestamp = t;
    touch->phase = Platform::kTouchPhaseBegan;
    return touch;
}

void InputFixture::Move(Platform::Touch* touch, int32_t phase, float x, float y, double t)
{
    const Platform::Point origin = Platform::GetViewOriginInWindow(touch->view);
    touch->previousWindowLocation = touch->windowLocation;
    touch->windowLocation = {x + origin.x, y + origin.y};
    touch->phase = phase;
    touch->timestamp = t;
}

void InputFixture::Send(const std::vector<Platform::Touch*>& touches)
{
    for (Platform::Touch* touch : touches)
        if (std::find(down.begin(), down.end(), touch) == down.end())
            down.push_back(touch);
    const int32_t phase = touches.empty() ? Platform::kTouchPhaseMoved : touches.front()->phase;
    switch (phase)
    {
    case Platform::kTouchPhaseBegan:
        TouchesBegan(touches, down);
        break;
    case Platform::kTouchPhaseEnded:
        TouchesEnded(touches, down);
        break;
    case Platform::kTouchPhaseCancelled:
        TouchesCancelled(touches, down);
        break;
    default:
        TouchesMoved(touches, down);
    }
    // Lifted fingers leave the platform's set after the event that ended them.
    for (Platform::Touch* touch : touches)
        if (touch->phase == Platform::kTouchPhaseEnded || touch->phase == Platform::kTouchPhaseCancelled)
            down.erase(std::remove(down.begin(), down.end(), touch), down.end());
}

void InputFixture::Frame()
{
    input->NewInputFrame();
    if (InputEventQueue* queue = GetInputEventQueue())
        queue->Clear();
    AgeTouchesAndUpdateInput();
}

std::vector<Touch> InputFixture::Visible()
{
    std::vector<Touch> touches(GetTouchCount());
    for (uint32_t i = 0; i < touches.size(); ++i)
        EXPECT_EQ(GetTouch(i, &touches[i]), 1);
    return touches;
}
