/*
 * Drives the on-screen keyboard through the functions the engine calls and through script keyboard
 * objects, with a simulated software keyboard doing the typing. The fixture puts an engine view
 * into a window and makes its controller the application's delegate. Showing a keyboard only
 * queues part of the work, so a test lets the run loop turn before it looks at the result. All
 * tests work on the same process-wide keyboard, application and screen state, which the fixture
 * puts back afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Classes/UI/Keyboard.h"
#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "LogCapture.h"
#include "Platform/UI/Application.h"
#include "Runtime/iOS/OnScreenKeyboard.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

namespace
{
// A delegate whose engine view is the test's, in a 320x480-point window.
struct KeyboardController : VantuAppController
{
    // Hands out a plain pointer and keeps ownership, so the view has to be set before
    // InitVantuView is called.
    VantuView* InitVantuViewImpl() override { return view.get(); }
    std::unique_ptr<VantuView> view;
};

struct KeyboardTests : ::testing::Test
{
    void SetUp() override
    {
        // A copy of the shared screen state; TearDown writes it back through the reference that
        // the same function returns.
        m_SavedScreen = GetScreenState();
        controller.view = std::make_unique<VantuView>(Platform::Rect{0, 0, 320, 480}, 1.0f);
        controller.view->SetBounds(Platform::Rect{0, 0, 320, 480});
        controller.InitVantuView();
        window.AddSubview(controller.view.get());
        Platform::Application::Shared().SetDelegate(&controller);
        Platform::Application::Shared().SetKeyWindow(&window);
    }
    void TearDown() override
    {
        // The keyboard and the application outlive the fixture. Whatever stayed set in them would
        // point to a window and a controller that are gone.
        KeyboardDelegate::Destroy();
        Platform::SoftwareKeyboard::Reset();
        Platform::Application::Shared().SetKeyWindow(nullptr);
        Platform::Application::Shared().SetDelegate(nullptr);
        Platform::Application::Shared().Reset();
        controller.view->RemoveFromSuperview();
        GetScreenState() = m_SavedScreen;
    }
    // Lets the deferred work run: the input line goes up, then the keyboard.
    void Turns()
    {
        for (int i = 0; i < 3; ++i)
            Platform::Application::Shared().RunLoopTurn();
    }
    KeyboardDelegate& Keyboard() { return KeyboardDelegate::Instance(); }

    Platform::Window window{Platform::Rect{0, 0, 320, 480}};
    KeyboardController controller;

  private:
    ScreenState m_SavedScreen;
};
} // namespace

TEST_F(KeyboardTests, TypingDoneAndCancel)
{
    ShowOnScreenKeyboard(0, true, false, false, false, nullptr, "name");
    EXPECT_TRUE(IsOnScreenKeyboardActive());
    Turns();
    ASSERT_TRUE(Platform::SoftwareKeyboard::IsVisible());
    EXPECT_EQ(Platform::SoftwareKeyboard::GetFirstResponder(), &Keyboard().GetTextField());
    EXPECT_EQ(Keyboard().GetTextField().GetPlaceholder(), "name");
    // Filled beforehand, so a call that left the text alone would be noticed. A null opening text
    // reads back as empty.
    std::string text = "x";
    GetOnScreenKeyboardText(text);
    EXPECT_EQ(text, "");
    Platform::SoftwareKeyboard::TypeText("héllo");
    Platform::SoftwareKeyboard::Backspace();
    GetOnScreenKeyboardText(text);
    EXPECT_EQ(text, "héll");
    // The keyboard with the toolbar above it.
    const Platform::Rect area = Keyboard().QueryArea();
    EXPECT_EQ(area.y, 480 - 216 - 48);
    EXPECT_EQ(area.height, 216 + 48);
    EXPECT_EQ(Keyboard().GetTextField().GetFrame().width, 320 - 154);
    Platform::SoftwareKeyboard::PressReturn();
    EXPECT_TRUE(IsOnScreenKeyboardDone());
    EXPECT_FALSE(IsOnScreenKeyboardActive());
    EXPECT_FALSE(WasOnScreenKeyboardCanceled());
    // Once input is done the area is empty, although the keyboard object still exists.
    EXPECT_EQ(Keyboard().QueryArea().height, 0.0f);

    // After Cancel the opening text comes back whatever was typed.
    ShowOnScreenKeyboard(7, false, true, true, true, "start", "");
    Turns();
    // Multiline input uses the text view and not the one-line field, so the settings are read
    // there. Autocorrection switched off arrives as type 1.
    EXPECT_EQ(Keyboard().GetTextView().autocorrectionType, 1);
    EXPECT_EQ(Keyboard().GetTextView().keyboardAppearance, 1);
    EXPECT_TRUE(Keyboard().GetTextView().secureTextEntry);
    EXPECT_FALSE(Keyboard().GetTextView().hidden);
    Platform::SoftwareKeyboard::TypeText(" more");
    Platform::SoftwareKeyboard::PressReturn();
    // In the text view Return adds a line break and does not finish the input, as it did in the
    // one-line field above.
    EXPECT_EQ(Keyboard().GetText(), "start more\n");
    ASSERT_TRUE(Keyboard().GetToolbar().Tap(1));
    // Cancelling counts as done as well, so a caller has to ask for both to tell it from a normal
    // finish.
    EXPECT_TRUE(WasOnScreenKeyboardCanceled());
    EXPECT_TRUE(IsOnScreenKeyboardDone());
    GetOnScreenKeyboardText(text);
    EXPECT_EQ(text, "start");
}

TEST_F(KeyboardTests, HiddenInputLine)
{
    struct Case
    {
        int32_t type;
        bool multiline;
        bool hidden;
    };
    // Only one-line keyboards with a return key may hide their input line.
    for (const Case& c :
         {Case{0, false, true}, Case{7, false, true}, Case{4, false, false}, Case{0, true, false}})
    {
        SCOPED_TRACE(c.type);
        // Asked for before the keyboard is shown, so it already applies when the keyboard opens.
        // Types 0 and 7 on one line honour it; type 4 and the multiline case keep their input
        // line.
        SetOnScreenKeyboardInputHidden(true);
        ShowOnScreenKeyboard(c.type, true, c.multiline, false, false, "", "");
        Turns();
        EXPECT_EQ(Keyboard().IsInputHidden(), c.hidden);
        EXPECT_EQ(Keyboard().GetToolbar().hidden, c.hidden);
        if (!c.multiline)
        {
            // Hiding the input line also changes the return key from type 0 to type 9. The
            // multiline case is left out because it does not use this field.
            EXPECT_EQ(Keyboard().GetTextField().returnKeyType, c.hidden ? 9 : 0);
        }
        // Takes the keyboard down so that the next case opens it afresh.
        HideOnScreenKeyboard();
    }
    // An active keyboard follows a new request at once.
    SetOnScreenKeyboardInputHidden(false);
    ShowOnScreenKeyboard(0, true, false, false, false, "", "");
    Turns();
    EXPECT_FALSE(Keyboard().GetToolbar().hidden);
    SetOnScreenKeyboardInputHidden(true);
    EXPECT_TRUE(Keyboard().GetToolbar().hidden);
    // The toolbar hidden, the area is the keyboard's alone.
    EXPECT_EQ(Keyboard().QueryArea().height, 216.0f);

    // The keyboard moved off the bottom: inactive without being done.
    Platform::SoftwareKeyboard::ChangeFrame(Platform::Rect{0, 480, 320, 216});
    // A frame that starts at 480 lies wholly below the 480-point window.
    EXPECT_FALSE(IsOnScreenKeyboardActive());
    EXPECT_FALSE(IsOnScreenKeyboardDone());
}

TEST_F(KeyboardTests, ScriptKeyboardObjectsShareTheOneKeyboard)
{
    EXPECT_FALSE(IsOnScreenKeyboardActive());
    // Constructing the object shows the keyboard at once, with "a" as the opening text, so typing
    // "b" gives "ab".
    auto first = std::make_unique<OnScreenKeyboard>("a", 2, true, false, false, false, "first");
    Turns();
    Platform::SoftwareKeyboard::TypeText("b");
    Platform::SoftwareKeyboard::PressReturn();
    EXPECT_TRUE(first->IsDone());
    EXPECT_EQ(first->GetText(), "ab");
    // Shown again with the first settings and no new text.
    first->SetActive(true);
    Turns();
    // The type and the placeholder come from the object's construction; only the text starts anew.
    EXPECT_EQ(Keyboard().GetTextField().keyboardType, 2);
    EXPECT_EQ(Keyboard().GetTextField().GetPlaceholder(), "first");
    EXPECT_EQ(first->GetText(), "");
    EXPECT_FALSE(first->IsDone());

    OnScreenKeyboard second("z", 0, true, true, false, false, "");
    Turns();
    // The objects hold no text of their own while the keyboard is up: the first one reads what the
    // second has opened with, and later what the second sets.
    EXPECT_EQ(first->GetText(), "z");
    second.SetText("y");
    EXPECT_EQ(first->GetText(), "y");
    // Destroying an object leaves the keyboard up; Hide takes it down.
    first.reset();
    EXPECT_TRUE(second.IsActive());
    OnScreenKeyboard::Hide();
    EXPECT_FALSE(second.IsActive());
    // Hiding ends the input as done, unlike a keyboard that was merely moved out of the window.
    EXPECT_TRUE(second.IsDone());

    LogCapture log;
    // The keyboard exists by now, so a late Initialize has to leave its message in the log.
    KeyboardDelegate::Initialize();
    EXPECT_NE(log.Text().find("[KeyboardDelegate Initialize] called after creating keyboard"),
              std::string::npos);
}
