#pragma once
// The engine's keyboard object behind a script's TouchScreenKeyboard: it keeps the settings the
// keyboard was opened with, so that it can show it again, and forwards everything else to the
// one on-screen keyboard. Several objects may exist; they all drive the same keyboard and the
// last one shown wins. Main thread only.
#include <cstdint>
#include <string>

class OnScreenKeyboard
{
  public:
    // Shows the keyboard with the text (null opens it empty) and these settings.
    OnScreenKeyboard(const char* text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                     bool alert, const char* placeholderText);
    // Leaves the keyboard as it is.
    ~OnScreenKeyboard() = default;

    bool IsActive() const;
    bool IsDone() const;
    bool WasCanceled() const;
    std::string GetText() const;
    void SetText(const std::string& text);
    // True shows it again with the stored settings and no new text; false hides it.
    void SetActive(bool active);
    static void SetInputHidden(bool hidden);
    static void Hide();

  private:
    int32_t keyboardType;
    std::string placeholderText;
    bool autocorrection;
    bool multiline;
    bool secure;
    bool alert;
};
