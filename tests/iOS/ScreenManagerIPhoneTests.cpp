/*
 * Drives the iPhone screen manager through a global ScreenState, feeding it surface sizes,
 * orientation reports and resolution requests, then reading back what it answers. Calls go both to
 * the platform class and to its ScreenManager base, since both must see the same requests. The
 * order of calls matters: an orientation known beforehand decides how a later resolution request
 * is stored.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Platform/UI/Application.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

namespace
{
class ScreenManagerIPhoneTest : public ::testing::Test
{
  protected:
    // ScreenState is global and outlives a test, so it is copied aside and replaced by a default
    // one before the manager is created. TearDown goes the other way round, releasing the manager
    // before the saved state returns.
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
        // The idle timer belongs to the application, not to ScreenState, so restoring the state
        // would not undo the timeout test, whose last step leaves the timer off.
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
    // Orientations 1 and 2 go with a tall surface, 3 and 4 with a wide one, and the shape wins
    // when the two disagree. The corrections are not inverses: 1 on a wide surface becomes 3, but
    // 3 on a tall one becomes 2. Matching pairs and 0 pass through unchanged.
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
    // Orientation 1 is already requested, so the wide 1136x640 is stored turned, as 640x1136.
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

    // Only the state is renewed here, the manager stays. With requested orientation 0 there is
    // nothing to turn towards, so the width remains 1136.
    GetScreenState() = ScreenState();
    Screen().RequestOrientation(0);
    Screen().RequestResolution(1136, 640, 1, 60);
    EXPECT_EQ(GetScreenState().requestedWidth, 1136);

    // Under automatic rotation the current orientation decides.
    GetScreenState() = ScreenState();
    // The surface has to be reported first: it makes 1 the current orientation, and under request
    // 5 that is what turns 1136x640 into 640x1136.
    UpdateSurfaceSizeAndOrientation(640, 1136, 1);
    Screen().RequestOrientation(5);
    Screen().RequestResolution(1136, 640, 0, 60);
    EXPECT_EQ(GetScreenState().requestedWidth, 640);
}

TEST_F(ScreenManagerIPhoneTest, AHalfRequestKeepsTheSurfaceWidth)
{
    // A zero side means that no size is asked for it. The width then comes from the surface (640),
    // while the requested height of 480 overrides the surface's 1136.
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
    // The call reports success yet changes nothing: the width is still 320, not 1.
    EXPECT_TRUE(Screen().SetResolutionImmediate(1, 2, true, 30));
    EXPECT_EQ(Screen().GetWidth(), 320);

    // Through the engine's base, as the engine and the bindings reach it.
    ScreenManager& base = Screen();
    EXPECT_EQ(base.GetScreenTimeout(), 15);
    // Only -1 is stored as given, and it turns the idle timer off. Other values turn it on again
    // and read back as 15, even 30.
    for (int32_t timeout : {-1, 0, 30, -1})
    {
        base.SetScreenTimeout(timeout);
        EXPECT_EQ(base.GetScreenTimeout(), timeout == -1 ? -1 : 15) << timeout;
        EXPECT_EQ(IsIdleTimerActive(), timeout != -1) << timeout;
    }

    // Sets the current orientation to 1, so that a setter that did take effect would show up as 3
    // below.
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
    // The set, the request and the requested orientation are the base's: what the engine reads
    // there is what was asked of the platform's manager, and the other way round.
    ScreenManager& base = Screen();
    // The argument is a bit mask, so one call can enable several orientations: 4 | 8 gives 12,
    // adding and removing 1 leads back to 12, and the base's 2 makes it 14.
    Screen().SetAllowOrientation(4 | 8, true);
    Screen().SetAllowOrientation(1, true);
    Screen().SetAllowOrientation(1, false);
    EXPECT_EQ(base.GetEnabledOrientations(), 12u);
    base.SetIsOrientationEnabled(2, true);
    EXPECT_EQ(Screen().GetAllowedOrientations(), 14u);
    EXPECT_FALSE(Screen().ApplyPendingResolutionChange());
    Screen().RequestResolution(320, 480, 1, 60);
    EXPECT_TRUE(base.HasPendingRequest());
    // Applying consumes the request: the first call returns true and clears it, so the next one
    // returns false.
    EXPECT_TRUE(Screen().ApplyPendingResolutionChange());
    EXPECT_FALSE(base.HasPendingRequest());
    EXPECT_FALSE(Screen().ApplyPendingResolutionChange());
    // A full-screen request alone is applied (and cleared) too.
    Screen().RequestSetFullscreen(true);
    EXPECT_TRUE(base.HasPendingRequest());
    EXPECT_TRUE(Screen().ApplyPendingResolutionChange());
    EXPECT_FALSE(Screen().ApplyPendingResolutionChange());
    // The default orientation uses another numbering than the requested one: 2 is stored as 4,
    // while 3 stays 3.
    Screen().RequestDefaultOrientation(2);
    EXPECT_EQ(base.GetRequestedOrientationValue(), 4);
    Screen().RequestDefaultOrientation(3);
    EXPECT_EQ(base.GetRequestedOrientationValue(), 3);
    Screen().RequestDefaultOrientation(4);
    EXPECT_EQ(Screen().GetRequestedOrientation(), 3);
}

TEST_F(ScreenManagerIPhoneTest, TheRenderingSizeSetsTheCamerasWindow)
{
    // Without cameras only the size changes.
    const bool made = GetCameraManagerPtr() == nullptr;
    // The test creates and destroys the camera manager itself, so it must not run over one that
    // somebody else installed.
    if (!made)
        GTEST_SKIP() << "a camera manager is already installed";
    UpdateRenderingResolution(320, 480);
    EXPECT_EQ(Screen().GetWidth(), 320);
    CreateCameraManager();
    UpdateRenderingResolution(640, 1136);
    // The rectangle is copied out before the manager is destroyed, so the comparison below does
    // not touch a dead object.
    const Rectf window = GetCameraManagerPtr()->GetWindowRect();
    DestroyCameraManager();
    EXPECT_EQ(window, Rectf(0.0f, 0.0f, 640.0f, 1136.0f));
    EXPECT_EQ(Screen().GetHeight(), 1136);
}
