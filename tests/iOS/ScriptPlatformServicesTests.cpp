#include <gtest/gtest.h>

#include "Platform/UI/TextInput.h"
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
