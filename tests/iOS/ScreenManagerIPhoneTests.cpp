#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Platform/UI/Application.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

namespace
{
class ScreenManagerIPhoneTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_Saved = GetScreenState();
        GetScreenState() = ScreenState();
        InitScreenManager();
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        GetScreenState() = m_Saved;
        Platform::Application::Shared().SetIdleTimerDisabled(false);
    }
    ScreenManagerIPhone& Screen() { return *GetScreenManager(); }

  private:
    ScreenState m_Saved;
};
} // namespace

TEST_F(ScreenManagerIPhoneTest, SurfaceReportsCorrectTheOrientationByShape)
{
    struct Case
    {
        uint32_t w, h;
        int32_t in, out;
    };
    for (const Case& c :
         {Case{1136, 640, 1, 3}, Case{1136, 640, 2, 4}, Case{640, 1136, 3, 2}, Case{640, 1136, 4, 1},
          Case{640, 1136, 1, 1}, Case{1136, 640, 4, 4}, Case{640, 1136, 0, 0}})
    {
        UpdateSurfaceSizeAndOrientation(c.w, c.h, c.in);
        EXPECT_EQ(Screen().GetScreenOrientation(), c.out) << c.w << "x" << c.h << " " << c.in;
        EXPECT_EQ(Screen().GetWidth(), int(c.w));
        EXPECT_EQ(Screen().GetHeight(), int(c.h));
    }
}

TEST_F(ScreenManagerIPhoneTest, ResolutionRequestsTurnToTheRequestedOrientation)
{
    Screen().RequestOrientation(1);
    Screen().RequestResolution(1136, 640, 1, 60);
    EXPECT_EQ(GetScreenState().requestedWidth, 640);
    EXPECT_EQ(GetScreenState().requestedHeight, 1136);
    UpdateSurfaceSizeAndOrientation(640, 1136, 1);
    EXPECT_EQ(Screen().GetWidth(), 640);
    EXPECT_EQ(Screen().GetHeight(), 1136);
    // A landscape request turns the stored size.
    Screen().RequestOrientation(3);
    EXPECT_EQ(GetScreenState().requestedWidth, 1136);
    EXPECT_EQ(Screen().GetRequestedOrientation(), 3);

    GetScreenState() = ScreenState();
    Screen().RequestOrientation(0);
    Screen().RequestResolution(1136, 640, 1, 60);
    EXPECT_EQ(GetScreenState().requestedWidth, 1136);

    // Under automatic rotation the current orientation decides.
    GetScreenState() = ScreenState();
    UpdateSurfaceSizeAndOrientation(640, 1136, 1);
    Screen().RequestOrientation(5);
    Screen().RequestResolution(1136, 640, 0, 60);
    EXPECT_EQ(GetScreenState().requestedWidth, 640);
}

TEST_F(ScreenManagerIPhoneTest, AHalfRequestKeepsTheSurfaceWidth)
{
    Screen().RequestResolution(0, 480, 0, 60);
    EXPECT_EQ(GetScreenState().requestedWidth, 0);
    EXPECT_EQ(GetScreenState().requestedHeight, 480);
    UpdateSurfaceSizeAndOrientation(640, 1136, 1);
    EXPECT_EQ(Screen().GetWidth(), 640);
    EXPECT_EQ(Screen().GetHeight(), 480);
}

TEST_F(ScreenManagerIPhoneTest, FixedAnswersAndTheRefusedOrientationSetter)
{
    UpdateRenderingResolution(320, 480);
    const Resolution current = Screen().GetCurrentResolution();
    EXPECT_EQ(current.width, 320);
    EXPECT_EQ(current.height, 480);
    EXPECT_EQ(current.refreshRate, 60);
    EXPECT_TRUE(Screen().SetResolutionImmediate(1, 2, true, 30));
    EXPECT_EQ(Screen().GetWidth(), 320);

    for (int32_t timeout : {-1, 0, 30, -1})
    {
        Screen().SetSleepTimeout(timeout);
        EXPECT_EQ(Screen().GetSleepTimeout(), timeout == -1 ? -1 : 15) << timeout;
    }

    UpdateSurfaceSizeAndOrientation(640, 1136, 1);
    LogCapture log;
    Screen().SetScreenOrientation(3);
    Screen().SetScreenOrientation(3);
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n",
                                        "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n"}));
    EXPECT_EQ(Screen().GetScreenOrientation(), 1);
}

TEST_F(ScreenManagerIPhoneTest, EnabledOrientationsAndThePendingRequest)
{
    Screen().SetAllowOrientation(4 | 8, true);
    Screen().SetAllowOrientation(1, true);
    Screen().SetAllowOrientation(1, false);
    EXPECT_EQ(Screen().GetAllowedOrientations(), 12u);
    EXPECT_FALSE(Screen().ApplyPendingResolutionChange());
    Screen().RequestResolution(320, 480, 1, 60);
    EXPECT_TRUE(Screen().ApplyPendingResolutionChange());
    EXPECT_FALSE(Screen().ApplyPendingResolutionChange());
    RequestDefaultOrientation(Screen(), 2);
    EXPECT_EQ(Screen().GetRequestedOrientation(), 4);
    RequestDefaultOrientation(Screen(), 3);
    EXPECT_EQ(Screen().GetRequestedOrientation(), 3);
    RequestDefaultOrientation(Screen(), 4);
    EXPECT_EQ(Screen().GetRequestedOrientation(), 3);
}
