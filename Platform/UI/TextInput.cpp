/*
 * Keeps one first responder and one keyboard state, shared by the text inputs and
 * SoftwareKeyboard. Taking focus queues the show for a later run loop turn, while resigning hides
 * at once; a generation counter ties the two together by voiding queued shows that are out of
 * date. Typed keys go to the observer first, then to the first responder if there is one.
 */
#include "Platform/UI/TextInput.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Application.h"

namespace Platform
{
const char* const kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

namespace
{
TextInput* g_FirstResponder = nullptr;
bool g_TextInputVisible = false;
Rect g_Frame;
// Bumped on every change, so that a show scheduled before a resign does nothing.
uint64_t g_Generation = 0;
KeyboardNotificationInfo g_Info;
SoftwareKeyboard::TypingObserver g_TypingObserver = nullptr;

void Typed(const std::string& typed)
{
    if (g_TypingObserver)
        g_TypingObserver(typed);
}

Rect DefaultKeyboardFrame()
{
    const Window* window = Application::Shared().GetKeyWindow();
    const Rect bounds = window ? window->GetBounds() : Rect{0, 0, 320, 480};
    // A 320 by 568 window gives y 352 and height 216; 568 by 320 gives y 158 and height 162.
    const float height = bounds.width > bounds.height ? 162.0f : 216.0f;
    return {0.0f, bounds.height - height, bounds.width, height};
}

void Post(const char* name)
{
    // g_Info is one static object rewritten by each post, so a receiver must copy the frame to
    // keep it.
    g_Info.hasEndFrame = true;
    g_Info.endFrame = g_Frame;
    NotificationCenter::Default().Post(name, nullptr, &g_Info);
}
} // namespace

bool TextInput::BecomeFirstResponder()
{
    if (g_FirstResponder == this)
        return true;
    // The old input resigns first, so a visible keyboard posts its will-hide before the new show
    // is queued.
    if (g_FirstResponder)
        g_FirstResponder->ResignFirstResponder();
    g_FirstResponder = this;
    const uint64_t generation = ++g_Generation;
    Application::Shared().PerformOnNextTurn(
        [generation]
        {
            // If 5 was captured and a resign has since made the counter 6, this show is stale and
            // posts nothing.
            if (generation != g_Generation || !g_FirstResponder)
                return;
            g_TextInputVisible = true;
            g_Frame = DefaultKeyboardFrame();
            Post(kKeyboardDidShowNotification);
            Post(kKeyboardDidChangeFrameNotification);
        });
    return true;
}

bool TextInput::ResignFirstResponder()
{
    if (g_FirstResponder != this)
        return false;
    // Cleared before the post, so observers of the will-hide already find no first responder.
    g_FirstResponder = nullptr;
    ++g_Generation;
    if (g_TextInputVisible)
    {
        g_TextInputVisible = false;
        Post(kKeyboardWillHideNotification);
    }
    return true;
}

bool TextInput::IsFirstResponder() const
{
    return g_FirstResponder == this;
}

bool Toolbar::Tap(int32_t systemItem)
{
    for (const BarButtonItem& item : items)
        if (item.systemItem == systemItem && item.action)
        {
            // The action may change the items: call a copy.
            std::function<void()> action = item.action;
            action();
            // Returns at once because the action may have changed the items, leaving the loop's
            // iterators invalid.
            return true;
        }
    return false;
}

TextInput* SoftwareKeyboard::GetFirstResponder()
{
    return g_FirstResponder;
}

bool SoftwareKeyboard::IsVisible()
{
    return g_TextInputVisible;
}

Rect SoftwareKeyboard::GetFrame()
{
    return g_Frame;
}

bool SoftwareKeyboard::TypeText(const std::string& text)
{
    Typed(text);
    if (!g_FirstResponder)
        return false;
    g_FirstResponder->SetText(g_FirstResponder->GetText() + text);
    return true;
}

bool SoftwareKeyboard::Backspace()
{
    Typed("\b");
    if (!g_FirstResponder)
        return false;
    std::string text = g_FirstResponder->GetText();
    // Removes one whole UTF-8 character.
    while (!text.empty())
    {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Bytes of the form 10xxxxxx continue a character: for C3 A9 the loop drops A9, goes on,
        // drops C3 and stops.
        if ((last & 0xC0) != 0x80)
            break;
    }
    g_FirstResponder->SetText(text);
    return true;
}

bool SoftwareKeyboard::PressReturn()
{
    Typed("\n");
    TextInput* input = g_FirstResponder;
    if (!input)
        return false;
    if (input->IsMultiline())
        input->SetText(input->GetText() + "\n");
    else if (input->delegate)
        input->delegate->TextFieldShouldReturn(*input);
    return true;
}

void SoftwareKeyboard::Dismiss()
{
    if (!g_TextInputVisible)
        return;
    // The first responder stays, so typing still reaches it.
    g_TextInputVisible = false;
    ++g_Generation;
    Post(kKeyboardWillHideNotification);
}

void SoftwareKeyboard::ChangeFrame(const Rect& frame)
{
    g_Frame = frame;
    Post(kKeyboardDidChangeFrameNotification);
}

void SoftwareKeyboard::SetTypingObserver(TypingObserver observer)
{
    g_TypingObserver = observer;
}

void SoftwareKeyboard::Reset()
{
    g_FirstResponder = nullptr;
    g_TextInputVisible = false;
    g_Frame = Rect();
    // Voids a queued show; no hide is posted.
    ++g_Generation;
}
} // namespace Platform
