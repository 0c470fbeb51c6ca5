#include "Classes/SimulatedTouches.h"

#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"

Platform::TouchSet SimulatedTouches::AllTouches() const
{
    Platform::TouchSet all;
    for (const auto& finger : m_Fingers)
        all.push_back(finger.second.get());
    return all;
}

bool SimulatedTouches::Send(int32_t finger, int32_t phase, float x, float y, double timestamp)
{
    VantuView* view = GetMainVantuView();
    if (!view)
        return false;
    if (phase == Platform::kTouchPhaseBegan && IsDown(finger))
    {
        const Platform::Point at = m_Fingers[finger]->LocationInView(view);
        Send(finger, Platform::kTouchPhaseEnded, at.x, at.y, timestamp);
    }
    if (phase != Platform::kTouchPhaseBegan && !IsDown(finger))
        return false;
    std::unique_ptr<Platform::Touch>& touch = m_Fingers[finger];
    const Platform::Point origin = Platform::GetViewOriginInWindow(view);
    const Platform::Point point = {origin.x + x, origin.y + y};
    if (!touch)
    {
        touch = std::make_unique<Platform::Touch>();
        touch->view = view;
        touch->windowLocation = point;
    }
    touch->previousWindowLocation = touch->windowLocation;
    touch->windowLocation = point;
    touch->phase = phase;
    touch->timestamp = timestamp;
    const Platform::TouchSet touches = {touch.get()};
    const Platform::TouchEvent event = {AllTouches()};
    switch (phase)
    {
    case Platform::kTouchPhaseBegan:
        view->TouchesBegan(touches, event);
        break;
    case Platform::kTouchPhaseEnded:
        view->TouchesEnded(touches, event);
        break;
    case Platform::kTouchPhaseCancelled:
        view->TouchesCancelled(touches, event);
        break;
    default:
        view->TouchesMoved(touches, event);
    }
    if (phase == Platform::kTouchPhaseEnded || phase == Platform::kTouchPhaseCancelled)
        m_Fingers.erase(finger);
    return true;
}
