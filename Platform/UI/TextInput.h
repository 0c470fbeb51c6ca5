#pragma once
// Text entry as the platform offers it: a one-line text field and a multi-line text view that
// edit a text with the software keyboard, a toolbar of bar button items, and the software
// keyboard itself. Making a text input the first responder brings the keyboard up: on a later
// turn of the run loop it posts kKeyboardDidShowNotification and
// "UIKeyboardDidChangeFrameNotification" with its end rectangle (in window points) as user
// info; resigning posts kKeyboardWillHideNotification at once. Keys typed go to the first
// responder; the return key of a text field asks its delegate.
//
// The stand-in keyboard covers the bottom of the key window: 216 points high in portrait, 162
// in landscape, the window's width wide. Whoever drives the stand-in (the scripted input, the
// window, a test) types with TypeText, PressReturn and Backspace.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/UI/View.h"

namespace Platform
{
extern const char* const kKeyboardDidShowNotification;
extern const char* const kKeyboardWillHideNotification;
extern const char* const kKeyboardDidChangeFrameNotification;

// The user info of the keyboard's notifications.
struct KeyboardNotificationInfo
{
    bool hasEndFrame = true;
    Rect endFrame; // window points
};

class TextInput;

class TextInputDelegate
{
  public:
    virtual ~TextInputDelegate() = default;
    // The return key of a text field; true lets the field handle it.
    virtual bool TextFieldShouldReturn(TextInput& field) { return true; }
};

// The settings both inputs share; the field also has a placeholder, a border, a clear button
// and a return key type.
class TextInput : public View
{
  public:
    TextInput(const Rect& frame, bool multiline) : View(frame), m_Multiline(multiline) {}

    bool IsMultiline() const { return m_Multiline; }
    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    const std::string& GetPlaceholder() const { return m_Placeholder; }
    void SetPlaceholder(const std::string& text) { m_Placeholder = text; }
    int32_t keyboardType = 0;
    int32_t autocorrectionType = 0;
    int32_t keyboardAppearance = 0;
    int32_t returnKeyType = 0;
    int32_t borderStyle = 0;
    int32_t clearButtonMode = 0;
    float fontSize = 17.0f;
    bool secureTextEntry = false;
    bool hidden = false;
    TextInputDelegate* delegate = nullptr; // not owned

    bool BecomeFirstResponder();
    bool ResignFirstResponder();
    bool IsFirstResponder() const;

  private:
    bool m_Multiline;
    std::string m_Text;
    std::string m_Placeholder;
};

struct BarButtonItem
{
    int32_t systemItem = -1;      // 0 Done, 1 Cancel; -1 for a custom view
    View* customView = nullptr;   // not owned
    std::function<void()> action; // the target's action
};

class Toolbar : public View
{
  public:
    using View::View;
    std::vector<BarButtonItem> items;
    bool hidden = false;
    // The user taps the item with that system number; false when there is none.
    bool Tap(int32_t systemItem);
};

// The software keyboard of the stand-in device.
class SoftwareKeyboard
{
  public:
    static TextInput* GetFirstResponder();
    static bool IsVisible();
    // The keyboard's rectangle in window points while it is up.
    static Rect GetFrame();
    // Typing goes to the first responder; false when no input has the keyboard.
    static bool TypeText(const std::string& text);
    static bool Backspace();
    // A text field asks its delegate and keeps its text; a text view takes a line break.
    static bool PressReturn();
    // The keyboard goes away on the platform's own account (posts the will-hide notification).
    static void Dismiss();
    // Moves the keyboard (a rotation, another keyboard): posts the frame change.
    static void ChangeFrame(const Rect& frame);
    static void Reset();

    // Hears every key typed, whether an input has the keyboard or not (a hardware keyboard
    // types without one): the text as typed, "\b" for a backspace, "\n" for the return key.
    // One observer; null removes it. Reset leaves it in place.
    typedef void (*TypingObserver)(const std::string& typed);
    static void SetTypingObserver(TypingObserver observer);
};
} // namespace Platform
