#include "Runtime/iOS/OnScreenKeyboard.h"

#include "Classes/UI/Keyboard.h"

OnScreenKeyboard::OnScreenKeyboard(const char* text, int32_t keyboardType, bool autocorrection,
                                   bool multiline, bool secure, bool alert, const char* placeholderText)
    : keyboardType(keyboardType), placeholderText(placeholderText ? placeholderText : ""),
      autocorrection(autocorrection), multiline(multiline), secure(secure), alert(alert)
{
    ShowOnScreenKeyboard(keyboardType, autocorrection, multiline, secure, alert, text,
                         this->placeholderText.c_str());
}

bool OnScreenKeyboard::IsActive() const
{
    return IsOnScreenKeyboardActive();
}

bool OnScreenKeyboard::IsDone() const
{
    return IsOnScreenKeyboardDone();
}

bool OnScreenKeyboard::WasCanceled() const
{
    return WasOnScreenKeyboardCanceled();
}

std::string OnScreenKeyboard::GetText() const
{
    std::string text;
    GetOnScreenKeyboardText(text);
    return text;
}

void OnScreenKeyboard::SetText(const std::string& text)
{
    SetOnScreenKeyboardText(text.c_str());
}

void OnScreenKeyboard::SetActive(bool active)
{
    if (active)
        ShowOnScreenKeyboard(keyboardType, autocorrection, multiline, secure, alert, nullptr,
                             placeholderText.c_str());
    else
        HideOnScreenKeyboard();
}

void OnScreenKeyboard::SetInputHidden(bool hidden)
{
    SetOnScreenKeyboardInputHidden(hidden);
}

void OnScreenKeyboard::Hide()
{
    HideOnScreenKeyboard();
}
