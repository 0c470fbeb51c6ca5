#include "Classes/WindowInput.h"

#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Platform/UI/TextInput.h"

namespace
{
constexpr int kFingerButton = 1;
constexpr int32_t kFirstFinger = 0, kSecondFinger = 1;
} // namespace

void WindowInput::Mirror(float x, float y, float& mx, float& my) const
{
    const VantuView* view = GetMainVantuView();
    const float w = view ? view->GetBounds().width : 0.0f, h = view ? view->GetBounds().height : 0.0f;
    mx = w - x;
    my = h - y;
}

void WindowInput::MouseButton(int button, bool down, float x, float y, bool modifier, double timestamp)
{
    if (button != kFingerButton || down == m_Down)
        return;
    m_Down = down;
    m_X = x;
    m_Y = y;
    float mx = 0.0f, my = 0.0f;
    Mirror(x, y, mx, my);
    if (down)
    {
        m_SecondFinger = modifier;
        m_Touches.Send(kFirstFinger, Platform::kTouchPhaseBegan, x, y, timestamp);
        if (m_SecondFinger)
            m_Touches.Send(kSecondFinger, Platform::kTouchPhaseBegan, mx, my, timestamp);
        return;
    }
    m_Touches.Send(kFirstFinger, Platform::kTouchPhaseEnded, x, y, timestamp);
    if (m_SecondFinger)
        m_Touches.Send(kSecondFinger, Platform::kTouchPhaseEnded, mx, my, timestamp);
    m_SecondFinger = false;
}

void WindowInput::MouseMove(float x, float y, double timestamp)
{
    if (!m_Down || (x == m_X && y == m_Y))
        return;
    m_X = x;
    m_Y = y;
    m_Touches.Send(kFirstFinger, Platform::kTouchPhaseMoved, x, y, timestamp);
    if (m_SecondFinger)
    {
        float mx = 0.0f, my = 0.0f;
        Mirror(x, y, mx, my);
        m_Touches.Send(kSecondFinger, Platform::kTouchPhaseMoved, mx, my, timestamp);
    }
}

void WindowInput::Cancel(double timestamp)
{
    if (!m_Down)
        return;
    float mx = 0.0f, my = 0.0f;
    Mirror(m_X, m_Y, mx, my);
    m_Touches.Send(kFirstFinger, Platform::kTouchPhaseCancelled, m_X, m_Y, timestamp);
    if (m_SecondFinger)
        m_Touches.Send(kSecondFinger, Platform::kTouchPhaseCancelled, mx, my, timestamp);
    m_Down = m_SecondFinger = false;
}

bool WindowInput::KeyText(const std::string& text)
{
    return Platform::SoftwareKeyboard::TypeText(text);
}

bool WindowInput::KeyReturn()
{
    return Platform::SoftwareKeyboard::PressReturn();
}

bool WindowInput::KeyBackspace()
{
    return Platform::SoftwareKeyboard::Backspace();
}
