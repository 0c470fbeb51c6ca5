// The displays: registration follows the screens, an external display is built the first
// time the engine asks about it, its rendering resolution applies after its next present, and
// the main display is never presented with the others.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/Vantu/DisplayDeviceFixture.h"
#include "Classes/Vantu/DisplayManager.h"
#include "Core/Objects/ObjectTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "LogCapture.h"
#include "Platform/Display/DisplayScreens.h"
#include "Platform/GL/GLContext.h"

namespace
{
// Follows displays from registration through building and presenting to disconnection, and checks
// which cameras let go of a display's surfaces. The manager and the second screen are
// process-wide, so the fixture destroys the one and disconnects the other on both sides of a test.
// A connected screen gets an entry at once, but its view, context and surfaces come later. A new
// rendering resolution is only noted when requested and takes effect in PresentAllButMain. The
// camera test at the end uses made-up surface handles and needs no display.
class DisplayManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        DisplayManager::Destroy();
        Platform::DisconnectSecondScreen();
    }
    void TearDown() override
    {
        DisplayManager::Destroy();
        Platform::DisconnectSecondScreen();
        // Cleared after the displays are gone, so the next test does not start with a context of
        // this one still current.
        Platform::GLContext::SetCurrentContext(nullptr);
    }
};

TEST_F(DisplayManagerTest, OneScreenGivesOneEntryAndASecondInitializeCreatesNothing)
{
    DisplayManager::Initialize();
    DisplayManager& manager = DisplayManager::Instance();
    EXPECT_EQ(manager.DisplayCount(), 1);
    ASSERT_NE(manager.MainDisplay(), nullptr);
    EXPECT_TRUE(IsDisplayAvailable(&Platform::GetMainDisplayScreen()));
    // Registered, but without a view: an entry does not mean that anything has been built.
    EXPECT_EQ(manager.MainDisplay()->view, nullptr);
    // Capture starts after the first Initialize, so the first line it holds comes from the second
    // call.
    LogCapture log;
    DisplayManager::Initialize();
    EXPECT_EQ(&DisplayManager::Instance(), &manager);
    const std::vector<std::string> lines = log.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("[DisplayManager Initialize] called after creating handler"), std::string::npos);
}

TEST_F(DisplayManagerTest, ShowingAWindowPutsItOnItsScreenAndHidingTakesItOff)
{
    // The screen is connected before the manager is first asked for, the reverse of the next test;
    // it has an entry either way.
    Platform::DisplayScreen* screen = Platform::ConnectSecondScreen(320, 240);
    DisplayConnection* external = DisplayManager::Instance().Display(screen);
    ASSERT_NE(external, nullptr);
    external->CreateView(false, false);
    ASSERT_NE(external->window, nullptr);
    external->ShouldShowWindow(true);
    EXPECT_FALSE(external->window->IsHidden());
    EXPECT_EQ(external->window->GetScreen(), screen);
    external->ShouldShowWindow(false);
    EXPECT_TRUE(external->window->IsHidden());
    // Hiding also detaches the window from its screen, so showing it again has to assign the
    // screen anew.
    EXPECT_EQ(external->window->GetScreen(), nullptr);
}

TEST_F(DisplayManagerTest, AConnectedScreenIsBuiltOnItsFirstQueryAndTakesRequestsAfterAPresent)
{
    DisplayManager& manager = DisplayManager::Instance();
    Platform::DisplayScreen* screen = Platform::ConnectSecondScreen(320, 240);
    ASSERT_EQ(manager.DisplayCount(), 2);
    DisplayConnection* external = manager.Display(screen);
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->view, nullptr);
    EXPECT_EQ(external->surface.context, nullptr);
    EXPECT_EQ(external->screenSize.width, 320.0f);

    // The engine runs, with its device, before it asks about a display (the device is made on
    // the display's context here, as there is no main one).
    external->CreateView(true);
    external->CreateContext(nullptr);
    ASSERT_NE(external->surface.context, nullptr) << Platform::GetGLPlatformError();
    Platform::GLContext::SetCurrentContext(external->surface.context);
    // The context must be current before this line, because the device is made on it, and its API
    // picks the 3.0 or the 2.0 device. Held by pointer so that it can be destroyed before the
    // screen is disconnected.
    auto device = std::make_unique<ScopedDisplayDevice>(external->surface.context->GetAPI());
    int width = 0, height = 0;
    // This first query builds the surfaces, which is why systemFB is expected to be nonzero only
    // after it.
    GetDisplayRenderingSize(screen, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    ASSERT_NE(external->surface.context, nullptr) << Platform::GetGLPlatformError();
    EXPECT_NE(external->surface.systemFB, 0u);
    RenderSurfaceHandle color, depth;
    GetDisplayRenderingBuffers(screen, &color, &depth);
    // The engine receives the display's own colour buffer, not a copy: both handles name the same
    // object.
    EXPECT_EQ(color.object, external->surface.vantuColorBuffer.object);
    EXPECT_TRUE(depth.IsValid());

    struct Case
    {
        int width, height;
        uint32_t targetW, targetH;
    } cases[] = {{160, 120, 160, 120}, {0, -5, 320, 240}};
    // A size of 160 by 120 is taken as given, while 0 by -5 is not usable and falls back to the
    // screen's 320 by 240. In that second round targetW is still 160 after the request and becomes
    // 320 with the present.
    for (const Case& c : cases)
    {
        const uint32_t before = external->surface.targetW;
        SetDisplayRenderingResolution(screen, c.width, c.height);
        EXPECT_TRUE(external->needRecreateSurface);
        EXPECT_EQ(external->surface.targetW, before) << "applied before a present";
        // The main display's count is read just before the present, to show that the call leaves
        // it alone.
        const uint64_t mainPresents = manager.MainDisplay()->GetPresentCount();
        manager.PresentAllButMain();
        EXPECT_EQ(manager.MainDisplay()->GetPresentCount(), mainPresents);
        EXPECT_FALSE(external->needRecreateSurface);
        EXPECT_EQ(external->surface.targetW, c.targetW);
        EXPECT_EQ(external->surface.targetH, c.targetH);
        // The request itself is rewritten to the size in use, so after 0 by -5 it reads 320.
        EXPECT_EQ(external->requestedRenderingSize.width, float(c.targetW));
    }
    // One present for each of the two cases; building the display and querying it add none.
    EXPECT_EQ(external->GetPresentCount(), 2u);

    // The device goes first, as at shutdown; the display's surfaces then go without it.
    device.reset();
    Platform::DisconnectSecondScreen();
    EXPECT_EQ(manager.DisplayCount(), 1);
    EXPECT_FALSE(IsDisplayAvailable(screen));
    Platform::GLContext::SetCurrentContext(nullptr);
}

TEST_F(DisplayManagerTest, AScreenGoneBeforeItWasBuiltLeavesOnlyTheMainDisplay)
{
    DisplayManager& manager = DisplayManager::Instance();
    Platform::DisplayScreen* screen = Platform::ConnectSecondScreen(64, 64);
    // Availability follows the registration, so it is true although nothing has been built.
    EXPECT_TRUE(IsDisplayAvailable(screen));
    manager.PresentAllButMain(); // nothing built: nothing presented, nothing made
    EXPECT_EQ(manager.Display(screen)->surface.context, nullptr);
    Platform::DisconnectSecondScreen();
    EXPECT_EQ(manager.DisplayCount(), 1);
    // A display pointer without a connection answers zero and nothing.
    int width = 7, height = 7;
    // Both start at 7, so the zeros below prove that the call writes its outputs even for an
    // unknown screen.
    GetDisplayRenderingSize(screen, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(GetDisplayCount(), 1);
}
} // namespace

namespace
{
// Runs while the program's globals are initialised, before any test, so that Make builds a real
// Camera and the cast in the test below is valid. The test asserts the result first.
const bool g_RealCameraClass = UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera);

using DetachCamerasTest = ObjectFixture;

// A match on either the colour or the depth surface sends both targets back to null. The second
// case shows it: its colour belongs to another display, but its depth is this display's, so both
// are cleared. The third matches neither and keeps its colour.
TEST_F(DetachCamerasTest, OnlyCamerasDrawingIntoTheDisplayGoBackToTheBackBuffer)
{
    ASSERT_TRUE(g_RealCameraClass);
    // Surface identities are only compared, never followed.
    RenderSurfaceHandle displayColor, displayDepth, otherColor, none;
    // Three distinct values are enough for the comparison; no surface exists at these addresses.
    displayColor.object = reinterpret_cast<RenderSurfaceBase*>(uintptr_t(0x100));
    displayDepth.object = reinterpret_cast<RenderSurfaceBase*>(uintptr_t(0x200));
    otherColor.object = reinterpret_cast<RenderSurfaceBase*>(uintptr_t(0x300));
    struct Case
    {
        const char* what;
        RenderSurfaceHandle color, depth;
        bool detached;
    } cases[] = {{"the display's colour", displayColor, none, true},
                 {"the display's depth", otherColor, displayDepth, true},
                 {"another display", otherColor, none, false}};
    std::vector<Camera*> cameras;
    for (const Case& c : cases)
    {
        Camera* camera = static_cast<Camera*>(Make(ClassID_Camera));
        camera->Reset();
        camera->SetTargetSurfaces(nullptr, 1, &c.color, c.depth, nullptr);
        cameras.push_back(camera);
    }
    // Called once, after all the cameras exist, so the same pass must detach two of them and leave
    // the third.
    DetachCamerasFromDisplay(displayColor, displayDepth);
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        const Case& c = cases[i];
        EXPECT_EQ(cameras[i]->GetTargetColorSurfaces()[0].object, c.detached ? nullptr : c.color.object) << c.what;
        EXPECT_EQ(cameras[i]->GetTargetDepthSurface().object, c.detached ? nullptr : c.depth.object) << c.what;
    }
}
} // namespace
