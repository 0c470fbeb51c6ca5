// The screen manager base: requests applied by Update, orientation bits and requests, the view
// size and the lower-resolution blit texture.
#include <gtest/gtest.h>

#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Textures/ScreenManager.h"
#include "Shaders/Textures/TextureTestSupport.h"

namespace
{
// Drives the ScreenManager base through a subclass that records the platform calls, so each test
// can compare what was requested with what reached the platform side. A request is only stored
// when made; Update consumes it and calls SetResolutionImmediate where a change is needed.
// Orientation and cursor setters act at once and show up in the recorder's counters and lists. The
// autorotation test also depends on the global manager table, whose player settings slot it fills
// and its fixture empties again.
struct Immediate
{
    int width, height;
    bool fullScreen;
    int refreshRate;
};

class RecordingScreen : public ScreenManager
{
  public:
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override
    {
        // Only the call is logged. Neither the size nor m_FullScreen changes, so the screen still
        // counts as windowed after a full-screen request has been applied.
        calls.push_back({width, height, fullScreen, refreshRate});
        return true;
    }
    void SetShowCursor(bool show) override { shown.push_back(show); }
    void SetLockCursor(bool lock) override { locked.push_back(lock); }
    void OrientationsChanged() override { ++orientationChecks; }
    void SetFullScreenState(bool fullScreen) { m_FullScreen = fullScreen; }
    std::vector<Immediate> calls;
    std::vector<bool> shown, locked;
    int orientationChecks = 0;
};

TEST(ScreenManagerTests, UpdateAppliesRequestsOnce)
{
    RecordingScreen screen;
    EXPECT_FALSE(screen.Update());
    screen.RequestResolution(800, 600, 1, 60);
    EXPECT_TRUE(screen.Update());
    ASSERT_EQ(screen.calls.size(), 1u);
    EXPECT_EQ(screen.calls[0].width, 800);
    EXPECT_TRUE(screen.calls[0].fullScreen);
    EXPECT_EQ(screen.calls[0].refreshRate, 60);
    EXPECT_FALSE(screen.HasPendingRequest());
    EXPECT_FALSE(screen.Update());

    // A full-screen request alone goes through with the current size only when it changes the state.
    screen.SetSizeFromView(1023.6f, 767.4f);
    // The view size is rounded to the nearest pixel, not cut off: 1023.6 becomes 1024 and 767.4
    // becomes 767.
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetHeight(), 767);
    screen.RequestSetFullscreen(false);
    // True means that a request was consumed, not that the resolution was set; the call count
    // below stays at one.
    EXPECT_TRUE(screen.Update());
    EXPECT_EQ(screen.calls.size(), 1u) << "already windowed";
    screen.RequestSetFullscreen(true);
    EXPECT_TRUE(screen.Update());
    ASSERT_EQ(screen.calls.size(), 2u);
    EXPECT_EQ(screen.calls[1].width, 1024);
    // The 60 Hz of the first request is not carried over: a full-screen request alone passes 0.
    EXPECT_EQ(screen.calls[1].refreshRate, 0);
}

TEST(ScreenManagerTests, OrientationsCursorAndDefaults)
{
    RecordingScreen screen;
    EXPECT_EQ(screen.GetScreenOrientation(), 1);
    EXPECT_EQ(screen.GetScreenTimeout(), -1);
    EXPECT_EQ(screen.GetDPI(), 0.0f);
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 0);
    screen.SetIsOrientationEnabled(2, true);
    // Taken after bit 2 is enabled, so setting and clearing bit 8 must leave that bit and the
    // defaults untouched.
    const uint32_t before = screen.GetEnabledOrientations();
    screen.SetIsOrientationEnabled(8, true);
    screen.SetIsOrientationEnabled(8, false);
    EXPECT_EQ(screen.GetEnabledOrientations(), before);
    // Each of the three setter calls triggers one check, the disabling one included.
    EXPECT_EQ(screen.orientationChecks, 3);
    struct Case
    {
        // The first three settings give 1, 2 and 4, but 3 gives 3 and not 8, so the mapping is no
        // plain shift.
        int setting, requested;
    } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}};
    for (const Case& c : cases)
    {
        screen.RequestDefaultOrientation(c.setting);
        EXPECT_EQ(screen.GetRequestedOrientationValue(), c.requested) << c.setting;
    }
    // Setting 4 makes no request, so the value 3 left by the last case must survive. Reordering
    // the cases changes what is expected here.
    screen.RequestDefaultOrientation(4);
    EXPECT_EQ(screen.GetRequestedOrientationValue(), 3) << "auto-rotation is requested by the caller";

    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    EXPECT_EQ(screen.shown, std::vector<bool>{true});
    screen.SetAllowCursorLock(true);
    EXPECT_TRUE(screen.locked.empty());
    // Withdrawing the permission also releases the lock, while granting it above locks nothing by
    // itself.
    screen.SetAllowCursorLock(false);
    EXPECT_EQ(screen.locked, std::vector<bool>{false});
}

const bool g_PlayerSettingsAreReal = UseRealClassForTests(ClassID_PlayerSettings, &RegisterClass_PlayerSettings);

struct ScreenManagerSettingsTest : ObjectFixture
{
    void TearDown() override
    {
        // The table is global, so the slot is emptied before the base teardown; otherwise it would
        // keep pointing at this test's settings object.
        GlobalManagerTable::SetSlot(kPlayerSettingsSlot, nullptr);
        ObjectFixture::TearDown();
    }
};

TEST_F(ScreenManagerSettingsTest, AutorotationSettingsEnableTheirOrientationsInStoredOrder)
{
    (void)g_PlayerSettingsAreReal;
    RecordingScreen screen;
    screen.ApplyAutorotationSettings();
    EXPECT_EQ(screen.orientationChecks, 0) << "nothing without player settings";
    PlayerSettings* settings = static_cast<PlayerSettings*>(Make(ClassID_PlayerSettings));
    GlobalManagerTable::SetSlot(kPlayerSettingsSlot, settings);
    // Portrait, portrait upside down, landscape right, landscape left.
    const bool allowed[4] = {true, false, true, false};
    for (int i = 0; i < 4; ++i)
        settings->AutorotationAllowedValue(i) = allowed[i];
    screen.ApplyAutorotationSettings();
    // Index 0 sets bit 1 and index 2 sets bit 8, not 4: the stored order differs from the bit
    // order.
    EXPECT_EQ(screen.GetEnabledOrientations(), 1u | 8u);
    // All four entries are applied, the two disallowed ones as well, with one check each.
    EXPECT_EQ(screen.orientationChecks, 4);
}

TEST(ScreenManagerTests, LowerResBlitTextureIsMadeOnce)
{
    EnsureTextureClassesForTests();
    RecordingScreen screen;
    LowerResBlitTexture* texture = screen.GetLowerResBlitTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(screen.GetLowerResBlitTexture(), texture);
    EXPECT_EQ(texture->GetHideFlags(), 13u);
    texture->SetSize(320, 240);
    EXPECT_EQ(texture->GetDataWidth(), 320);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 240);
    EXPECT_EQ(texture->CountMipmaps(), 1);
    // A plain TEST has no fixture to collect objects, so the texture is deleted by hand.
    Object::Delete(texture);
}
} // namespace
