// The web overlay and URL opening: a page over the key window with a close button that resumes
// the player, the red error page, and URLs handed to the system stand-in.
#include <gtest/gtest.h>

#include "Classes/UI/WebViewController.h"
#include "Platform/UI/Application.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
// Checks the web overlay from opening to closing, and which URLs are passed on to the system. The
// fixture makes its own 320 by 480 window the key window, so the overlay's views land where the
// tests can count them. The key window, the status bar and the list of opened URLs are shared by
// the process; TearDown resets them before the window member is destroyed.
class WebViewControllerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_PreviousWindow = Platform::Application::Shared().GetKeyWindow();
        Platform::Application::Shared().SetKeyWindow(&m_Window);
    }
    void TearDown() override
    {
        Platform::Application::Shared().SetKeyWindow(m_PreviousWindow);
        // Load shows the bar, so a test that stops before the close tap would otherwise leave it
        // visible.
        Platform::Application::Shared().SetStatusBarHidden(true);
        Platform::ClearOpenedURLs();
    }
    Platform::Window m_Window{Platform::Rect{0, 0, 320, 480}};
    Platform::Window* m_PreviousWindow = nullptr;
};
} // namespace

TEST_F(WebViewControllerTest, TheOverlayShowsThePageAndClosingResumesThePlayer)
{
    WebViewController controller;
    // The page ends where the button starts, 16 + 432 = 448, which leaves 480 - 448 = 32 points
    // below.
    EXPECT_EQ(controller.GetWebView()->GetFrame().y, 16.0f);
    EXPECT_EQ(controller.GetWebView()->GetFrame().height, 432.0f);
    EXPECT_EQ(controller.GetCloseButton()->GetFrame().y, 448.0f);
    EXPECT_EQ(controller.GetCloseButton()->GetTitle(), "Close");

    controller.Load("http://example.invalid/help.html");
    ASSERT_EQ(m_Window.GetSubviews().size(), 2u);
    EXPECT_EQ(m_Window.GetSubviews()[0], controller.GetWebView());
    EXPECT_EQ(controller.GetWebView()->GetLoadedURL(), "http://example.invalid/help.html");
    EXPECT_FALSE(Platform::Application::Shared().IsStatusBarHidden());

    // A second page while the overlay is up: the views come to the front once each.
    controller.Load("http://example.invalid/other.html");
    EXPECT_EQ(m_Window.GetSubviews().size(), 2u);
    EXPECT_EQ(controller.GetWebView()->GetLoadedURL(), "http://example.invalid/other.html");

    controller.GetWebView()->FailLoad("The host could not be found.");
    EXPECT_EQ(controller.GetWebView()->GetLoadedHTML(),
              "<html><center><font size=+5 color='red'>An error occurred:<br>The host could not be "
              "found.</font></center></html>");

    controller.GetCloseButton()->Tap();
    EXPECT_TRUE(m_Window.GetSubviews().empty());
    EXPECT_TRUE(Platform::Application::Shared().IsStatusBarHidden());
    EXPECT_EQ(GetPlayerPause(), 0);
}

TEST_F(WebViewControllerTest, OpeningAURLRecordsOnlyValidOnes)
{
    // The game's own scheme passes as well as https. Text without a scheme, an empty string and
    // null leave no entry, so five calls give two entries, in call order.
    OpenPlatformURL("https://example.invalid/store?id=3");
    OpenPlatformURL("game://level/2");
    OpenPlatformURL("not a url");
    OpenPlatformURL("");
    OpenPlatformURL(nullptr);
    EXPECT_EQ(Platform::GetOpenedURLs(),
              (std::vector<std::string>{"https://example.invalid/store?id=3", "game://level/2"}));
}
