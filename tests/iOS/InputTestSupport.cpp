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
    engineView = std::make_unique<VantuView>(Platform::Rect{0, 0, 320, 480}, 2.0f);
    engineView->SetBounds(Platform::Rect{0, 0, 320, 480});
    GetScreenState().width = 640;
    GetScreenState().height = 960;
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
    engineView.reset();
    GetScreenState() = m_SavedScreen;
    GlobalManagerTable::SetSlot(kInputManagerSlot, nullptr);
    ObjectFixture::TearDown();
}

Platform::Touch* InputFixture::Finger(float x, float y, double t, Platform::View* in)
{
    fingers.push_back(std::make_unique<Platform::Touch>());
    Platform::Touch* touch = fingers.back().get();
    touch->view = in ? in : engineView.get();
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
    const Platform::TouchEvent event{down};
    switch (phase)
    {
    case Platform::kTouchPhaseBegan:
        engineView->TouchesBegan(touches, event);
        break;
    case Platform::kTouchPhaseEnded:
        engineView->TouchesEnded(touches, event);
        break;
    case Platform::kTouchPhaseCancelled:
        engineView->TouchesCancelled(touches, event);
        break;
    default:
        engineView->TouchesMoved(touches, event);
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
