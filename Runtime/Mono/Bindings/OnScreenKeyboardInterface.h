#pragma once
// What the scripts' keyboard classes need of the platform layer's one on-screen keyboard: an
// object per script keyboard, which shows it with a text, a placeholder, a layout and four
// flags, shows it again or hides it, and reads its text and state; and whether the text field
// above it is hidden. The platform layer installs its keyboard; until then the default makes no
// object: the scripts' keyboards read an empty text and every state false.
//
// Main thread only.
#include <cstdint>
#include <string>

struct OnScreenKeyboardOptions
{
    int32_t keyboardType = 0;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

// A script keyboard's own object, made by the platform's keyboard when the script opens it and
// deleted when the script destroys it (which leaves the keyboard as it is). Every object drives
// the one keyboard: its queries answer that keyboard's state, the last one shown wins.
class ScriptKeyboardObject
{
  public:
    virtual ~ScriptKeyboardObject() = default;
    virtual std::string GetText() = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual bool IsActive() = 0;
    virtual bool IsDone() = 0;
    virtual bool WasCanceled() = 0;
    // True shows the keyboard again with the settings the object was opened with, and no new
    // text; false hides it.
    virtual void SetActive(bool active) = 0;
};

class OnScreenKeyboardInterface
{
  public:
    virtual ~OnScreenKeyboardInterface() = default;
    // Shows the keyboard and answers the caller's new object (the caller deletes it); null when
    // there is no keyboard.
    virtual ScriptKeyboardObject* Open(const std::string& text, const std::string& placeholder,
                                       const OnScreenKeyboardOptions& options)
    {
        return nullptr;
    }
    // Applied at once while the keyboard is active.
    virtual void SetInputHidden(bool hidden) {}
};

// Never null.
OnScreenKeyboardInterface& GetOnScreenKeyboardInterface();
// Null restores the default.
void SetOnScreenKeyboardInterface(OnScreenKeyboardInterface* implementation);
