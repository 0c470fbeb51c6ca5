#pragma once
// What the scripts' keyboard classes need of the platform layer's one on-screen keyboard:
// showing it with a text, a placeholder, a layout and four flags, hiding it, its text and its
// state, and whether the text field above it is hidden. The platform layer installs its
// keyboard; until then the default shows nothing: its text is empty and every state is false.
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

class OnScreenKeyboardInterface
{
  public:
    virtual ~OnScreenKeyboardInterface() = default;
    virtual void Show(const std::string& text, const std::string& placeholder,
                      const OnScreenKeyboardOptions& options)
    {
    }
    virtual void Hide() {}
    virtual std::string GetText() { return ""; }
    virtual void SetText(const std::string& text) {}
    virtual bool IsActive() { return false; }
    virtual bool IsDone() { return false; }
    virtual bool WasCanceled() { return false; }
    // Applied at once while the keyboard is active.
    virtual void SetInputHidden(bool hidden) {}
};

// Never null.
OnScreenKeyboardInterface& GetOnScreenKeyboardInterface();
// Null restores the default.
void SetOnScreenKeyboardInterface(OnScreenKeyboardInterface* implementation);
