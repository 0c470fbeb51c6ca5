#pragma once
// The software keyboard for text input requested by scripts, with an input line above it: a
// toolbar with Done and Cancel and, for one-line input, a text field inside the toolbar; for
// multi-line input a text view above the toolbar. One KeyboardDelegate exists, made at launch.
// It reports whether input is active, finished or cancelled, gives and takes the text and tells
// the engine which area of the main view the keyboard and its input line cover. The plain
// functions below serve the engine's keyboard object. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/TextInput.h"

struct KeyboardShowParams
{
    const char* text = nullptr; // may be null
    const char* placeholder = nullptr;
    int32_t keyboardType = 0;
    int32_t autocorrectionType = 0;
    int32_t keyboardAppearance = 0;
    bool multiline = false;
    bool secure = false;
};

class KeyboardDelegate : public Platform::TextInputDelegate
{
  public:
    static void Initialize();
    // Made on first use.
    static KeyboardDelegate& Instance();
    static bool Exists();
    static void StartReorientation();
    static void FinishReorientation();
    // Destroys the instance and clears the hidden-input request: the application delegate's
    // end, before the engine's memory goes.
    static void Destroy();

    KeyboardDelegate();
    ~KeyboardDelegate() override;

    void Show(const KeyboardShowParams& params);
    void ShowUI();
    void Hide();
    void UpdateInputHidden();
    void PositionInput(const Platform::Rect& keyboard, float x, float y);
    Platform::Rect QueryArea() const;
    std::string GetText() const;
    void SetText(const std::string& text);
    void ShouldHideInput(bool hide);
    bool Active() const { return m_Active; }
    bool Done() const { return m_Done; }
    bool Canceled() const { return m_Canceled; }

    bool TextFieldShouldReturn(Platform::TextInput& field) override;
    void TextInputDone();
    void TextInputCancel();
    void KeyboardDidShow(const Platform::Notification& notification);
    void KeyboardWillHide(const Platform::Notification* notification);
    void KeyboardDidChangeFrame(const Platform::Notification& notification);

    Platform::TextInput& GetTextView() { return m_TextView; }
    Platform::TextInput& GetTextField() { return m_TextField; }
    Platform::Toolbar& GetToolbar() { return m_Toolbar; }
    bool IsInputHidden() const { return m_InputHidden; }

  private:
    Platform::Rect EndFrameInMainView(const Platform::Notification& notification) const;

    Platform::TextInput m_TextView;
    Platform::TextInput m_TextField;
    Platform::TextInput* m_InputView = nullptr;
    Platform::Toolbar m_Toolbar;
    Platform::Rect m_Area;
    std::vector<Platform::BarButtonItem> m_ViewToolbarItems;
    std::vector<Platform::BarButtonItem> m_FieldToolbarItems;
    std::string m_InitialText;
    int32_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    std::vector<Platform::NotificationCenter::ObserverToken> m_Observers;
};

void ShowOnScreenKeyboard(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                          const char* text, const char* placeholder);
void HideOnScreenKeyboard();
void SetOnScreenKeyboardText(const char* text);
void GetOnScreenKeyboardText(std::string& out);
bool IsOnScreenKeyboardActive();
bool IsOnScreenKeyboardDone();
bool WasOnScreenKeyboardCanceled();
void SetOnScreenKeyboardInputHidden(bool hide);
