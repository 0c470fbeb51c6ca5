/*
 * Turns the window's pointer and key events into simulated touches, engine key states and typed
 * text. The event source set by InstallWindowEvents polls the window and passes each event but a
 * close to HandleWindowEvent, which scales its position to points and hands it to the method for
 * its kind. The pointer methods share m_Down, m_SecondFinger and the last position, so a finger
 * that began gets one end or one cancel, not both. Keys hold no state here: a press sets the
 * engine's key and then may type.
 */
#include "Classes/WindowInput.h"

#include <X11/keysym.h> // the keysyms the window reports; nothing of Xlib is called here

#include <cstdio>

#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Platform/Display/DisplayLink.h"
#include "Platform/GL/GLContext.h"
#include "Platform/Time/Ticks.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/TextInput.h"
#include "Runtime/Core/Input/InputManager.h"

namespace
{
constexpr int kFingerButton = 1;
constexpr int32_t kFirstFinger = 0, kSecondFinger = 1;
} // namespace

// Reflects a point through the centre of the view: in a view of 320 by 480, (100, 80) becomes
// (220, 400). With no view the size counts as zero and the result is (-x, -y).
void WindowInput::Mirror(float x, float y, float& mx, float& my) const
{
    const VantuView* view = GetMainVantuView();
    const float w = view ? view->GetBounds().width : 0.0f, h = view ? view->GetBounds().height : 0.0f;
    mx = w - x;
    my = h - y;
}

void WindowInput::MouseButton(int button, bool down, float x, float y, bool modifier, double timestamp)
{
    // A press while down or a release while up is dropped. This also swallows the release that
    // follows a Cancel, whose touches are already over.
    if (button != kFingerButton || down == m_Down)
        return;
    m_Down = down;
    m_X = x;
    m_Y = y;
    float mx = 0.0f, my = 0.0f;
    Mirror(x, y, mx, my);
    if (down)
    {
        // The modifier is read only at the press. Letting go of it during the drag keeps the
        // second finger, and pressing it later adds none.
        m_SecondFinger = modifier;
        m_Touches.Send(kFirstFinger, Platform::kTouchPhaseBegan, x, y, timestamp);
        if (m_SecondFinger)
            m_Touches.Send(kSecondFinger, Platform::kTouchPhaseBegan, mx, my, timestamp);
        return;
    }
    m_Touches.Send(kFirstFinger, Platform::kTouchPhaseEnded, x, y, timestamp);
    if (m_SecondFinger)
        m_Touches.Send(kSecondFinger, Platform::kTouchPhaseEnded, mx, my, timestamp);
    // Cleared only after the second finger's end was sent, because that send depends on it.
    m_SecondFinger = false;
}

void WindowInput::MouseMove(float x, float y, double timestamp)
{
    // An unchanged position sends nothing, so a moved touch has always moved since the last one
    // sent.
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

// The fingers are cancelled at the last position stored by a press or a move. Motion after this is
// ignored until a new press, even if the button is still held.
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

// Letters, keypad digits and function keys are runs of consecutive keysyms and are mapped by
// offset: XK_KP_5 gives 256 + 5 = 261, XK_F5 gives 282 + 4 = 286. The remaining keys are looked up
// in the table.
int32_t KeyCodeFromKeysym(uint32_t keysym)
{
    // Printable ASCII keys are their own codes, letters as the lower-case letter.
    if (keysym >= 'A' && keysym <= 'Z')
        return int32_t(keysym - 'A' + 'a');
    if (keysym >= 0x20 && keysym <= 0x7e)
        return int32_t(keysym);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return 256 + int32_t(keysym - XK_KP_0);
    if (keysym >= XK_F1 && keysym <= XK_F15)
        return 282 + int32_t(keysym - XK_F1);
    // The keypad's keysyms without Num Lock share the codes of its digits: XK_KP_Begin is 261,
    // like XK_KP_5. A key therefore keeps its code when Num Lock changes between its press and its
    // release.
    static const struct
    {
        uint32_t keysym;
        int32_t code;
    } kKeys[] = {
        {XK_BackSpace, 8},     {XK_Tab, 9},           {XK_Clear, 12},      {XK_Return, 13},
        {XK_Pause, 19},        {XK_Escape, 27},       {XK_Delete, 127},    {XK_KP_Insert, 256},
        {XK_KP_End, 257},      {XK_KP_Down, 258},     {XK_KP_Next, 259},   {XK_KP_Left, 260},
        {XK_KP_Begin, 261},    {XK_KP_Right, 262},    {XK_KP_Home, 263},   {XK_KP_Up, 264},
        {XK_KP_Prior, 265},    {XK_KP_Decimal, 266},  {XK_KP_Delete, 266}, {XK_KP_Divide, 267},
        {XK_KP_Multiply, 268}, {XK_KP_Subtract, 269}, {XK_KP_Add, 270},    {XK_KP_Enter, 271},
        {XK_KP_Equal, 272},    {XK_Up, 273},          {XK_Down, 274},      {XK_Right, 275},
        {XK_Left, 276},        {XK_Insert, 277},      {XK_Home, 278},      {XK_End, 279},
        {XK_Prior, 280},       {XK_Next, 281},        {XK_Num_Lock, 300},  {XK_Caps_Lock, 301},
        {XK_Scroll_Lock, 302}, {XK_Shift_R, 303},     {XK_Shift_L, 304},   {XK_Control_R, 305},
        {XK_Control_L, 306},   {XK_Alt_R, 307},       {XK_Alt_L, 308},     {XK_Meta_R, 309},
        {XK_Meta_L, 310},      {XK_Super_L, 311},     {XK_Super_R, 312},   {XK_Mode_switch, 313},
        {XK_Multi_key, 314},   {XK_Help, 315},        {XK_Print, 316},     {XK_Sys_Req, 317},
        {XK_Break, 318},       {XK_Menu, 319},        {XK_Undo, 322},
    };
    for (const auto& key : kKeys)
        if (key.keysym == keysym)
            return key.code;
    return 0;
}

void WindowInput::Key(uint32_t keysym, bool down, const std::string& text)
{
    // A keysym with code 0, or a missing input manager, skips only the key state; the text below
    // is still typed.
    if (const int32_t code = KeyCodeFromKeysym(keysym))
        if (InputManager* input = GetInputManager())
            input->SetKeyState(code, down);
    if (!down)
        return;
    // Both Return keys type the same, though their codes differ (13 and 271). These keys and
    // BackSpace are matched before the text, so text that arrives with them is not typed as
    // characters.
    if (keysym == XK_Return || keysym == XK_KP_Enter)
        KeyReturn();
    else if (keysym == XK_BackSpace)
        KeyBackspace();
    else if (!text.empty())
        KeyText(text);
}

void WindowInput::HandleWindowEvent(const Platform::GLWindowEvent& event, double timestamp)
{
    // The window shows the engine view's surface at one pixel a pixel: a window pixel is the
    // view's size over the window's of a point.
    const VantuView* view = GetMainVantuView();
    // A 320 point view in a 640 pixel window gives 0.5, so pixel 100 is point 50. A window size of
    // zero, or no view, gives a factor of 1 and avoids a division by zero. The view is asked at
    // each event, so a changed size counts at once.
    const float sx = view && event.width ? view->GetBounds().width / float(event.width) : 1.0f;
    const float sy = view && event.height ? view->GetBounds().height / float(event.height) : 1.0f;
    const float x = event.x * sx, y = event.y * sy;
    switch (event.kind)
    {
    case Platform::GLWindowEvent::kButton:
        MouseButton(event.button, event.down, x, y, event.modifier, timestamp);
        break;
    case Platform::GLWindowEvent::kMotion:
        MouseMove(x, y, timestamp);
        break;
    case Platform::GLWindowEvent::kLeave:
        Cancel(timestamp);
        break;
    case Platform::GLWindowEvent::kKey:
        Key(event.keysym, event.down, event.text);
        break;
    case Platform::GLWindowEvent::kClose:
        break; // the application's to answer
    }
}

namespace
{
// The clock touches are stamped with: the display link's, which a fixed frame time steps.
double WindowEventTime()
{
    Platform::Application& application = Platform::Application::Shared();
    if (const Platform::DisplayLink* link = application.GetDisplayLink())
        return link->GetTimestamp();
    return Platform::GetTimeSinceStartup();
}
} // namespace

// The source keeps the bare pointer, so the input must outlive it: call this with null before the
// input is destroyed.
void InstallWindowEvents(WindowInput* input)
{
    Platform::Application& application = Platform::Application::Shared();
    if (!input)
    {
        application.SetEventSource(nullptr);
        return;
    }
    application.SetEventSource(
        [input]
        {
            Platform::Application& app = Platform::Application::Shared();
            const bool connected = Platform::PollGLWindowEvents(
                [input, &app](const Platform::GLWindowEvent& event)
                {
                    // One poll can deliver several events; those behind a close that ended the
                    // application are dropped.
                    if (app.HasExited())
                        return;
                    if (event.kind == Platform::GLWindowEvent::kClose)
                        app.Terminate(0);
                    else
                        input->HandleWindowEvent(event, WindowEventTime());
                });
            // A failed poll after the application has exited is not reported, so the exit status
            // already given stands.
            if (!connected && !app.HasExited())
            {
                fprintf(stderr, "vantu-player: %s: the player ends\n",
                        Platform::GetGLPlatformError().c_str());
                app.Terminate(1);
            }
        });
}
