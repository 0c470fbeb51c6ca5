#include <gtest/gtest.h>

#include <memory>

#include "Classes/UI/Keyboard.h"
#include "Platform/UI/TextInput.h"
#include "Runtime/Mono/Bindings/OnScreenKeyboardInterface.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "iOS/InputTestSupport.h"

namespace
{
// The services come and go with the screen manager, as in the player.
struct ScriptPlatformServicesTest : InputFixture
{
    void SetUp() override
    {
        InputFixture::SetUp();
        ASSERT_EQ(GetScreenManager(), nullptr);
        InitScreenManager();
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        Platform::SoftwareKeyboard::Reset();
        InputFixture::TearDown();
    }
};
} // namespace

TEST_F(ScriptPlatformServicesTest, KeysTypedOnTheKeyboardAreTheTextOfTheFrame)
{
    // Without a text input (a hardware keyboard) the keys still reach the frame's text.
    EXPECT_FALSE(Platform::SoftwareKeyboard::TypeText("a"));
    Platform::TextInput field(Platform::Rect{0, 0, 100, 30}, false);
    ASSERT_TRUE(field.BecomeFirstResponder());
    EXPECT_TRUE(Platform::SoftwareKeyboard::TypeText("b\xC3\xA9"));
    EXPECT_TRUE(Platform::SoftwareKeyboard::Backspace());
    EXPECT_TRUE(Platform::SoftwareKeyboard::PressReturn());
    EXPECT_EQ(input->GetInputString(), "ab\xC3\xA9\b\n");
    EXPECT_EQ(field.GetText(), "b") << "the field edits its own text";

    Frame();
    EXPECT_EQ(input->GetInputString(), "") << "only the frame it was typed in";

    // Once the screen manager is gone, typing reaches the field only.
    ReleaseScreenManager();
    EXPECT_TRUE(Platform::SoftwareKeyboard::TypeText("c"));
    EXPECT_EQ(input->GetInputString(), "");
    EXPECT_EQ(field.GetText(), "bc");
    field.ResignFirstResponder();
}

TEST_F(ScriptPlatformServicesTest, EveryScriptKeyboardObjectDrivesTheOneKeyboard)
{
    OnScreenKeyboardOptions options;
    std::unique_ptr<ScriptKeyboardObject> first(GetOnScreenKeyboardInterface().Open("one", "first", options));
    ASSERT_NE(first, nullptr);
    options.multiline = true;
    std::unique_ptr<ScriptKeyboardObject> second(
        GetOnScreenKeyboardInterface().Open("two", "second", options));
    // The first object reports the state of the one keyboard, opened last by the second.
    EXPECT_EQ(first->GetText(), "two");
    EXPECT_TRUE(first->IsActive());
    first->SetActive(false);
    EXPECT_FALSE(second->IsActive());
    first->SetActive(true);
    EXPECT_TRUE(IsOnScreenKeyboardActive());
    // Deleting an object leaves the keyboard up.
    first.reset();
    EXPECT_TRUE(second->IsActive());
    second.reset();
    EXPECT_TRUE(IsOnScreenKeyboardActive());
    HideOnScreenKeyboard();
}
