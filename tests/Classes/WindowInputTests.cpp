/*
 * Feeds mouse, key and raw window events into a WindowInput and checks what comes out as touches,
 * key states and on-screen keyboard text. The fixture makes the input fixture's engine view the
 * controller's main view and sets that controller as the application's delegate. Pointer tests
 * follow one path: send an event, call Frame(), then read the touches through Visible(). Typing
 * tests open the keyboard and turn the run loop before they send text.
 */
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "Classes/UI/Keyboard.h"
#include "Classes/VantuAppController.h"
#include "Classes/WindowInput.h"
#include "Platform/GL/GLContext.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/TextInput.h"
#include "iOS/InputTestSupport.h"

namespace
{
struct FixtureController : VantuAppController
{
    // Hands back the fixture's existing view instead of creating one, so view must be set before
    // InitVantuView() runs.
    VantuView* InitVantuViewImpl() override { return view; }
    VantuView* view = nullptr;
};

// The window's events on the engine view of the input fixture, made the main view.
struct WindowInputTests : InputFixture
{
    void SetUp() override
    {
        InputFixture::SetUp();
        controller.view = engineView.get();
        controller.InitVantuView();
        Platform::Application::Shared().SetDelegate(&controller);
    }
    void TearDown() override
    {
        // The keyboard and the application are shared by the whole process, so their state is
        // cleared for the next test, while the base fixture's view still exists.
        KeyboardDelegate::Destroy();
        Platform::SoftwareKeyboard::Reset();
        Platform::Application::Shared().Reset();
        InputFixture::TearDown();
    }
    FixtureController controller;
    WindowInput window;
};
} // namespace

TEST_F(WindowInputTests, TheMouseIsAFinger)
{
    window.MouseMove(5, 5, 0.0); // not held: no finger
    // Button 3 makes no finger even when it is pressed.
    window.MouseButton(3, true, 5, 5, false, 0.0);
    Frame();
    EXPECT_EQ(GetTouchCount(), 0u);

    window.MouseButton(1, true, 100, 200, false, 0.1);
    Frame();
    std::vector<Touch> seen = Visible();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, Platform::kTouchPhaseBegan);
    // Touch positions are in screen pixels, two to a point: x 100 becomes 200, and the 10-point
    // move below gives a delta of 20.
    EXPECT_EQ(seen[0].position[0], 200.0f);
    EXPECT_TRUE(input->GetKey(323));
    window.MouseMove(110, 200, 0.2);
    Frame();
    seen = Visible();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, Platform::kTouchPhaseMoved);
    EXPECT_EQ(seen[0].deltaPosition[0], 20.0f);
    window.MouseButton(1, false, 110, 200, false, 0.3);
    Frame();
    seen = Visible();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, Platform::kTouchPhaseEnded);
    // The ended touch is still visible in the frame of the release; one more frame passes before
    // the key is expected to be up.
    Frame();
    EXPECT_FALSE(input->GetKey(323));
}

TEST_F(WindowInputTests, TheModifierAddsAMirroredFinger)
{
    window.MouseButton(1, true, 100, 100, true, 0.0);
    // A move carries no modifier, so the pair made at the press stays a pair. In the 320x480 view
    // the second finger lands at 320 - 80 = 240 and 480 - 90 = 390.
    window.MouseMove(80, 90, 0.1);
    Frame();
    std::vector<Touch> seen = Visible();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].rawPosition[0], 320.0f - 80.0f);
    EXPECT_EQ(seen[1].rawPosition[1], 480.0f - 90.0f);
    EXPECT_TRUE(input->GetKey(324));
    // One cancel reaches both fingers, and they finish as cancelled, not as ended.
    window.Cancel(0.2);
    Frame();
    seen = Visible();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].phase, Platform::kTouchPhaseCancelled);
    EXPECT_EQ(seen[1].phase, Platform::kTouchPhaseCancelled);
}

TEST_F(WindowInputTests, KeysTypeIntoTheOpenKeyboard)
{
    EXPECT_FALSE(window.KeyText("a"));
    ShowOnScreenKeyboard(0, true, false, false, false, "", "");
    for (int i = 0; i < 3; ++i)
        Platform::Application::Shared().RunLoopTurn();
    EXPECT_TRUE(window.KeyText("ab"));
    EXPECT_TRUE(window.KeyBackspace());
    std::string text;
    GetOnScreenKeyboardText(text);
    EXPECT_EQ(text, "a");
    // Return finishes the keyboard, so the next text is refused just as it was before the keyboard
    // opened.
    EXPECT_TRUE(window.KeyReturn());
    EXPECT_TRUE(IsOnScreenKeyboardDone());
    EXPECT_FALSE(window.KeyText("c"));
}

// The window's pixels are the view's surface pixels: the 640x960 window shows the 320x480-point
// view, so pixel (200, 400) is point (100, 200), screen pixel 200 across as in the test above.
TEST_F(WindowInputTests, WindowPixelsBecomePointsOfTheView)
{
    Platform::GLWindowEvent event;
    event.kind = Platform::GLWindowEvent::kButton;
    event.button = 1;
    event.down = true;
    event.x = 200;
    event.y = 400;
    event.width = 640;
    event.height = 960;
    window.HandleWindowEvent(event, 0.0);
    Frame();
    std::vector<Touch> seen = Visible();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, Platform::kTouchPhaseBegan);
    EXPECT_EQ(seen[0].position[0], 200.0f);
    // Window y counts down from the top, while the touch position counts up from the bottom: 960 -
    // 400 = 560.
    EXPECT_FLOAT_EQ(seen[0].position[1], 960.0f - 400.0f);
    // The pointer leaving the window lifts the finger.
    event.kind = Platform::GLWindowEvent::kLeave;
    window.HandleWindowEvent(event, 0.1);
    Frame();
    seen = Visible();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, Platform::kTouchPhaseCancelled);
}

TEST_F(WindowInputTests, KeysReachTheInputAsKeyCodesAndTypeIntoTheKeyboard)
{
    // Both cases of a letter give one code, and keypad 7 gives 263 whether Num Lock makes it
    // XK_KP_7 or XK_KP_Home. A keysym with no code, such as XK_eacute, gives 0.
    const struct
    {
        uint32_t keysym;
        int32_t code;
    } keys[] = {{XK_a, 'a'},     {XK_A, 'a'},         {XK_space, 32},    {XK_Return, 13},
                {XK_Left, 276},  {XK_Control_L, 306}, {XK_Shift_R, 303}, {XK_F1, 282},
                {XK_F15, 296},   {XK_KP_7, 263},      {XK_KP_Home, 263}, {XK_KP_Enter, 271},
                {XK_Escape, 27}, {XK_Prior, 280},     {XK_eacute, 0},    {0xffffff, 0}};
    for (const auto& key : keys)
        EXPECT_EQ(KeyCodeFromKeysym(key.keysym), key.code) << std::hex << key.keysym;

    window.Key(XK_Left, true, "");
    // The down and up edges are read straight after their events, before Frame() moves the input
    // on.
    EXPECT_TRUE(input->GetKeyDown(276));
    Frame();
    window.Key(XK_Left, false, "");
    EXPECT_TRUE(input->GetKeyUp(276));
    Frame();
    EXPECT_FALSE(input->GetKey(276));

    ShowOnScreenKeyboard(0, true, false, false, false, "", "");
    for (int i = 0; i < 3; ++i)
        Platform::Application::Shared().RunLoopTurn();
    // Letter keysyms are consecutive, so 'b' becomes XK_a + 1, which is XK_b.
    for (const char* typed : {"a", "b"})
        window.Key(XK_a + uint32_t(typed[0] - 'a'), true, typed);
    window.Key(XK_BackSpace, true, "");
    std::string text;
    GetOnScreenKeyboardText(text);
    EXPECT_EQ(text, "a");
    window.Key(XK_Return, true, "");
    EXPECT_TRUE(IsOnScreenKeyboardDone());
}
