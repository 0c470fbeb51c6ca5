// The engine bridge's rendering resolution: the screen manager and the cameras' window both
// take it; device creation gives the cameras' window the context's rendering size first.
#include <gtest/gtest.h>

#include <memory>

#include "Classes/UI/VantuViewController.h"
#include "Classes/Vantu/DisplayManager.h"
#include "Classes/Vantu/EngineBridge.h"
#include "Classes/Vantu/GlesHelper.h"
#include "TestTemporaryRoot.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/GL/GLContext.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/iOS/DeviceInformation.h"
#include "Runtime/Player/Startup/PlayerFrameStats.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

namespace
{
// Covers both branches of the notification: first with no camera manager, if none exists yet, then
// with one. Screen state and camera window are shared by the whole process, so the test copies
// them first and puts them back at the end.
TEST(EngineBridge, TheRenderingResolutionBecomesTheCamerasWindow)
{
    const ScreenState saved = GetScreenState();
    // Without cameras only the screen manager takes it.
    const bool hadCameras = GetCameraManagerPtr() != nullptr;
    if (!hadCameras)
    {
        // Has to run before CreateCameraManager, since afterwards the branch without cameras can
        // no longer be reached here.
        NotifyRenderingResolutionChanged(320, 480);
        EXPECT_EQ(GetScreenState().width, 320);
        CreateCameraManager();
    }
    ASSERT_NE(GetCameraManagerPtr(), nullptr);
    const Rectf savedWindow = GetCameraManagerPtr()->GetWindowRect();
    // A size other than the 320 by 480 above, so a value left from the first call cannot pass the
    // checks below.
    NotifyRenderingResolutionChanged(640, 1136);
    EXPECT_EQ(GetScreenState().width, 640);
    EXPECT_EQ(GetScreenState().height, 1136);
    EXPECT_TRUE(GetCameraManagerPtr()->GetWindowRect() == Rectf(0, 0, 640, 1136));
    // The viewport is laid out as x, y, width, height, so indices 2 and 3 hold the size.
    const int* viewport = GetCameraManagerPtr()->GetCurrentViewport();
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 1136);

    // The window goes back while the manager still exists; after DestroyCameraManager there would
    // be nothing to set it on.
    GetCameraManagerPtr()->SetWindowRect(savedWindow);
    if (!hadCameras)
        DestroyCameraManager();
    GetScreenState() = saved;
}

// The device factory below captures nothing, so it passes the window it saw to the test through
// this global.
Rectf g_WindowAtDevice;

TEST(EngineBridge, TheRenderWindowTakesTheRenderingSizeBeforeTheDeviceIsMade)
{
    const bool savedSystem = ios70OrLater;
    const int savedAPI = GetForcedGLESAPI();
    ios70OrLater = true;
    const bool hadCameras = GetCameraManagerPtr() != nullptr;
    if (!hadCameras)
        CreateCameraManager();
    CameraManager& cameras = *GetCameraManagerPtr();
    const Rectf savedWindow = cameras.GetWindowRect();
    // On a 3.0 context the stand-in device sees the window as it is when a device is made; on a
    // 2.0 context the platform's 2.0 device is made, on the set-up a device needs.
    SetGLES30DeviceFactory(
        []() -> GfxDevice*
        {
            g_WindowAtDevice = GetCameraManagerPtr()->GetWindowRect();
            return nullptr;
        });
    Platform::SetUserDomainRoot(TestTemporaryRoot() + "/EngineBridgeDevice");
    InitializeBuiltinShaderParamNames();
    for (const int wanted : {2, 3})
    {
        SCOPED_TRACE("API " + std::to_string(wanted));
        const ScreenState saved = GetScreenState();
        SetForcedGLESAPI(wanted);
        // Drops the main display of the previous pass with its context; the 3.0 pass would
        // otherwise meet the 2.0 context and miss the API check below.
        DisplayManager::Destroy();
        GetGraphicsCaps().ResetToDefaults();
        SetGLESQueries(nullptr);
        // Both rectangles start with values that differ from the expected one: a window still 1 by
        // 1 means device creation did not set it, an empty record means the factory did not run.
        cameras.SetWindowRect(Rectf(0, 0, 1, 1));
        g_WindowAtDevice = Rectf();

        std::unique_ptr<GfxDevice> device(CreateGLESGfxDevice());
        DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        ASSERT_NE(main, nullptr);
        // A process whose driver is held to 2.0 makes no 3.0 context (its 3.0 run is another).
        if (wanted == 3 && !main->surface.context)
            continue;
        ASSERT_NE(main->surface.context, nullptr) << Platform::GetGLPlatformError();
        ASSERT_EQ(main->surface.context->GetAPI(), wanted);
        int32_t width = 0, height = 0;
        ComputeTargetResolution(width, height);
        const Rectf expected(0, 0, float(width), float(height));
        EXPECT_TRUE(cameras.GetWindowRect() == expected);
        // The window check above only shows the state after creation. The 3.0 pass also proves the
        // order, because the factory recorded the window while the device was being made; its null
        // return is why no device is expected.
        if (wanted == 3)
        {
            EXPECT_EQ(device, nullptr);
            EXPECT_TRUE(g_WindowAtDevice == expected);
        }
        else
        {
            ASSERT_NE(device, nullptr);
            EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES20);
        }
        // The device goes before the next pass, or the clean-up after the loop, destroys the
        // display whose context it was made on.
        device.reset();
        GetScreenState() = saved;
    }

    SetGLES30DeviceFactory(nullptr);
    CleanupBuiltinShaderParamNames();
    GetGraphicsCaps().ResetToDefaults();
    Platform::SetUserDomainRoot("");
    DisplayManager::Destroy();
    Platform::GLContext::SetCurrentContext(nullptr);
    ios70OrLater = savedSystem;
    SetForcedGLESAPI(savedAPI);
    // The cameras reference is used here for the last time, ahead of the possible destruction of
    // its manager.
    cameras.SetWindowRect(savedWindow);
    if (!hadCameras)
        DestroyCameraManager();
}

TEST(EngineBridge, TheFrameRecordCarriesTheLoopsTimingRecord)
{
    const PlayerFrameStats saved = GetPlayerFrameStats();
    PlayerFrameStats& timing = GetPlayerFrameStats();
    // The first seven values fill two 32-bit words each, low word first: 0x100000001 becomes 1, 1
    // in words 0 and 1, and 0x700000000 becomes 0, 7 in words 12 and 13. The last value, 9, lands
    // in word 18.
    timing = PlayerFrameStats{0x100000001ull, 2, 3, 4, 5, 6, 0x700000000ull, 9};
    VantuFrameStats stats;
    FillFrameStats(stats);
    const uint32_t expected[19] = {1, 1, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0, 7, 0, 0, 0, 0, 9};
    // Words 14 to 17 are left out of the comparison, so their zeros in the table only keep the
    // index of word 18 right.
    for (int word : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 18})
        EXPECT_EQ(stats.words[word], expected[word]) << "word " << word;
    for (int word = 19; word < 29; ++word)
        EXPECT_EQ(stats.words[word], 0u) << "word " << word;
    // The variable timing is a reference to the shared record, so this assignment restores it for
    // later tests.
    timing = saved;
}
} // namespace
