// The answers the platform gets from the engine's view controllers: where to rotate, from the
// screen manager's requested and enabled orientations, and the status bar.
#include <gtest/gtest.h>

#include "Classes/UI/SplashScreen.h"
#include "Classes/VantuAppController.h"
#include "Classes/UI/VantuViewController.h"
#include "Platform/Foundation/BundleInfo.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

namespace
{
// Checks the rotation, status bar and splash answers against the screen manager's state, the
// information list and the system-version flags. A rotation test first states what the engine
// wants through Request and then reads the answers; the splash tests put their orientations in the
// information list before presenting. Orientations run from 1 to 4, and an answer mask holds the
// bit 1 << orientation, so 4 gives 16. All of this state is process-wide, so the fixture or the
// test itself resets it.
class VantuViewControllerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The copy is taken before the manager exists, so TearDown brings back the state from
        // before the test and not one the manager has touched.
        m_Saved = GetScreenState();
        InitScreenManager();
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        // Written back after the release, so nothing the release leaves in the state reaches the
        // next test.
        GetScreenState() = m_Saved;
        Platform::ClearInfo();
    }
    // The enabled set sits one bit lower than the answer masks: 15 here means orientations 1 to 4.
    // All four are switched off first, because the second call names only those to switch on;
    // without that, Request(5, 4 | 8) after an earlier 15 would leave all four enabled.
    void Request(int32_t orientation, uint32_t enabled)
    {
        GetScreenManager()->SetAllowOrientation(15, false);
        GetScreenManager()->SetAllowOrientation(enabled, true);
        GetScreenManager()->RequestOrientation(orientation);
    }

  private:
    ScreenState m_Saved;
};
} // namespace

// All four orientations are enabled in each case, yet the mask has the single bit 1 << requested,
// so 3 gives 8. Requests 0 and 9 lie outside the range and fall back to portrait, 1 << 1 = 2.
TEST_F(VantuViewControllerTest, AFixedOrientationIsTheOnlyOne)
{
    VantuDefaultViewController controller;
    struct Case
    {
        int32_t requested;
        uint32_t mask;
    };
    for (const Case& c : {Case{1, 2}, Case{2, 4}, Case{3, 8}, Case{4, 16}, Case{0, 2}, Case{9, 2}})
    {
        Request(c.requested, 15);
        EXPECT_EQ(SupportedInterfaceOrientationsImpl(controller), c.mask) << c.requested;
        EXPECT_FALSE(ShouldAutorotateImpl(controller));
        EXPECT_EQ(ShouldAutorotateToOrientationImpl(controller, 3), c.requested == 3) << c.requested;
    }
}

TEST_F(VantuViewControllerTest, AutoRotationAnswersFromTheEnabledSet)
{
    VantuDefaultViewController controller;
    // 5 asks for automatic rotation, and the enabled set, moved up one bit, becomes the answer: 4
    // | 8 = 12 gives 24, which is 8 | 16 for orientations 3 and 4.
    Request(5, 4 | 8);
    EXPECT_EQ(SupportedInterfaceOrientationsImpl(controller), 24u);
    EXPECT_TRUE(ShouldAutorotateImpl(controller));
    EXPECT_TRUE(ShouldAutorotateToOrientationImpl(controller, 3));
    EXPECT_FALSE(ShouldAutorotateToOrientationImpl(controller, 1));
    EXPECT_FALSE(ShouldAutorotateToOrientationImpl(controller, 7)); // outside: portrait
    Request(5, 15);
    EXPECT_EQ(SupportedInterfaceOrientationsImpl(controller), 30u);

    // Nothing enabled: the controller's own orientation, never an empty mask.
    Request(5, 0);
    // The answer follows the orientation stored in the controller: 4 gives 1 << 4 = 16, and 1
    // gives 2.
    controller.SetInterfaceOrientation(4);
    EXPECT_EQ(SupportedInterfaceOrientationsImpl(controller), 16u);
    controller.SetInterfaceOrientation(1);
    EXPECT_EQ(SupportedInterfaceOrientationsImpl(controller), 2u);
}

// Adding methods fills only the slots a class has left empty. This class brings its own mask
// function, which must survive, while shouldAutorotate and prefersStatusBarHidden take the
// engine's functions.
TEST_F(VantuViewControllerTest, AddedMethodsKeepTheClassesOwn)
{
    Platform::ViewControllerClass own{"Own", &GetVantuViewControllerBaseClass()};
    own.supportedInterfaceOrientations = [](Platform::ViewController&) { return 16u; };
    // The flag is global. The checks before it is restored are EXPECTs, which do not leave the
    // test, so the saved value comes back even when one fails.
    const bool saved = ios60OrLater;
    ios60OrLater = true;
    AddViewControllerMethods(own);
    EXPECT_EQ(own.shouldAutorotateToInterfaceOrientation, nullptr); // not on system 6 and later
    EXPECT_NE(own.supportedInterfaceOrientations, SupportedInterfaceOrientationsImpl);
    EXPECT_EQ(own.shouldAutorotate, ShouldAutorotateImpl);
    EXPECT_EQ(own.prefersStatusBarHidden, PrefersStatusBarHiddenImpl);
    ios60OrLater = false;
    // With the flag off, the per-orientation method goes into the slot that the call above left
    // null.
    AddShouldAutorotateToMethod(own, ShouldAutorotateToOrientationImpl);
    EXPECT_EQ(own.shouldAutorotateToInterfaceOrientation, ShouldAutorotateToOrientationImpl);
    ios60OrLater = saved;

    Platform::ViewController controller(own);
    Request(5, 15);
    // The class's own 16 wins, although four enabled orientations would give 30 from the engine's
    // function.
    EXPECT_EQ(controller.SupportedInterfaceOrientations(), 16u);
    EXPECT_TRUE(controller.ShouldAutorotate());
}

TEST_F(VantuViewControllerTest, StatusBarAnswersFromTheInformationList)
{
    VantuDefaultViewController controller;
    // With no entry in the list the bar counts as hidden; it takes an explicit false to show it.
    EXPECT_TRUE(PrefersStatusBarHiddenImpl(controller));
    Platform::SetInfoBool("UIStatusBarHidden", false);
    EXPECT_FALSE(PrefersStatusBarHiddenImpl(controller));
    // The light style, once seen, is kept for the process (a repeated run starts with it).
    const int32_t before = PreferredStatusBarStyleImpl(controller);
    Platform::SetInfoString("UIStatusBarStyle", "UIStatusBarStyleDefault");
    EXPECT_EQ(PreferredStatusBarStyleImpl(controller), before);
    Platform::SetInfoString("UIStatusBarStyle", "UIStatusBarStyleBlackTranslucent");
    EXPECT_EQ(PreferredStatusBarStyleImpl(controller), 1);
    Platform::ClearInfo();
    EXPECT_EQ(PreferredStatusBarStyleImpl(controller), 1); // remembered for the process
}

TEST_F(VantuViewControllerTest, SplashControllerAndLaunchImage)
{
    const bool saved70 = ios70OrLater;
    ios70OrLater = true;
    Platform::Window window(Platform::Rect{0, 0, 320, 568});
    // Portrait is orientation 1 and LandscapeLeft is 4, so the splash controller's mask below is 2
    // | 16 = 18.
    Platform::SetInfoStringList("UISupportedInterfaceOrientations",
                                {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"});
    PresentSplashScreen(&window);
    SplashScreenController* splash = SplashScreenController::Instance();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(window.GetRootViewController(), splash);
    EXPECT_EQ(splash->SupportedInterfaceOrientations(), 2u | 16u);
    EXPECT_TRUE(splash->ShouldAutorotate());
    EXPECT_TRUE(SplashShouldAutorotateToInterfaceOrientation(*splash, 4));
    EXPECT_FALSE(SplashShouldAutorotateToInterfaceOrientation(*splash, 2));
    // 0 is refused although portrait is in the list: an orientation out of range is not taken for
    // portrait here, unlike a request of 0 to the screen manager.
    EXPECT_FALSE(SplashShouldAutorotateToInterfaceOrientation(*splash, 0));
    // The default stand-in: a phone of 568 points at scale 2 on system 7.
    EXPECT_EQ(LaunchImageName(1), "LaunchImage-700-568h@2x");
    EXPECT_EQ(SplashScreen::Instance()->GetSplashImageOrient(), 1);
    EXPECT_EQ(SplashScreen::Instance()->GetImagePath(), ""); // no launch image in the bundle

    // A negative style means no indicator, so the instance stays null.
    StartLoadingIndicator(SplashScreen::Instance(), -1);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    StartLoadingIndicator(SplashScreen::Instance(), 2);
    ASSERT_NE(ActivityIndicator::Instance(), nullptr);
    EXPECT_TRUE(ActivityIndicator::Instance()->IsAnimating());
    // The centre of the 320 by 568 window: 320 / 2 = 160 and 568 / 2 = 284.
    EXPECT_FLOAT_EQ(ActivityIndicator::Instance()->GetCenterX(), 160);
    EXPECT_FLOAT_EQ(ActivityIndicator::Instance()->GetCenterY(), 284);
    StartLoadingIndicator(SplashScreen::Instance(), 0); // one at a time
    EXPECT_EQ(ActivityIndicator::Instance()->GetStyle(), 2);
    StopLoadingIndicator();
    DismissSplashScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    EXPECT_TRUE(window.GetSubviews().empty());
    // Both calls are repeated with nothing left to stop or dismiss, and must simply return.
    StopLoadingIndicator();
    DismissSplashScreen();
    ios70OrLater = saved70;
}

// The supported list decides first, and the orientation passed in chooses only when the list has
// both kinds. With landscape alone, 1 still gives the landscape image; with upside-down portrait
// alone, 4 still gives the portrait one. At scale 1 and with the system 7 flag off, the names
// carry neither @2x nor -700.
TEST_F(VantuViewControllerTest, ATabletPicksThePortraitOrLandscapeLaunchImage)
{
    const std::string savedModel = Platform::Device::Current().GetModelMachine();
    const bool saved70 = ios70OrLater;
    ios70OrLater = false;
    ASSERT_TRUE(Platform::SetDeviceModel("iPad2,1")); // scale 1
    struct Case
    {
        std::vector<std::string> supported;
        int32_t orientation;
        const char* name;
    };
    const Case cases[] = {
        {{"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationPortrait"},
         3,
         "LaunchImage-Landscape~ipad"},
        {{"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationPortrait"},
         1,
         "LaunchImage-Portrait~ipad"},
        {{"UIInterfaceOrientationLandscapeRight"}, 1, "LaunchImage-Landscape~ipad"},
        {{"UIInterfaceOrientationPortraitUpsideDown"}, 4, "LaunchImage-Portrait~ipad"},
    };
    for (const Case& c : cases)
    {
        Platform::SetInfoStringList("UISupportedInterfaceOrientations", c.supported);
        // Presented after the list is set and dismissed before the next one, so no case runs with
        // the splash of the case before. A null window is enough for choosing a name.
        PresentSplashScreen(nullptr);
        EXPECT_EQ(LaunchImageName(c.orientation), c.name) << c.orientation;
        DismissSplashScreen();
    }
    ASSERT_TRUE(Platform::SetDeviceModel("iPhone4,1")); // a 480-point phone at scale 2
    EXPECT_EQ(LaunchImageName(1), "LaunchImage@2x");
    ASSERT_TRUE(Platform::SetDeviceModel(savedModel));
    ios70OrLater = saved70;
}

TEST_F(VantuViewControllerTest, AForcedOrientationMovesTheStatusBarAndTheRootController)
{
    Platform::Application& application = Platform::Application::Shared();
    // The status bar's orientation belongs to the shared application, which the fixture does not
    // save, so the test restores it.
    const int32_t savedStatusBar = application.GetStatusBarOrientation();
    VantuAppController app;
    app.CreateViewHierarchyImpl();
    app.OrientVantu(4);
    EXPECT_EQ(application.GetStatusBarOrientation(), 4);
    EXPECT_EQ(app.GetRootViewController()->GetInterfaceOrientation(), 4);
    // What the controller answers afterwards is the orientation it was turned to.
    Request(5, 0);
    // The empty enabled set makes the controller's own orientation the answer: 1 << 4 = 16.
    EXPECT_EQ(SupportedInterfaceOrientationsImpl(*app.GetRootViewController()), 16u);
    application.SetStatusBarOrientation(savedStatusBar);
}
