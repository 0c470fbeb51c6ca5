// The engine bridge's rendering resolution: the screen manager and the cameras' window both
// take it.
#include <gtest/gtest.h>

#include "Classes/Vantu/EngineBridge.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Player/Startup/PlayerFrameStats.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

namespace
{
TEST(EngineBridge, TheRenderingResolutionBecomesTheCamerasWindow)
{
    const ScreenState saved = GetScreenState();
    // Without cameras only the screen manager takes it.
    const bool hadCameras = GetCameraManagerPtr() != nullptr;
    if (!hadCameras)
    {
        NotifyRenderingResolutionChanged(320, 480);
        EXPECT_EQ(GetScreenState().width, 320);
        CreateCameraManager();
    }
    ASSERT_NE(GetCameraManagerPtr(), nullptr);
    const Rectf savedWindow = GetCameraManagerPtr()->GetWindowRect();
    NotifyRenderingResolutionChanged(640, 1136);
    EXPECT_EQ(GetScreenState().width, 640);
    EXPECT_EQ(GetScreenState().height, 1136);
    EXPECT_TRUE(GetCameraManagerPtr()->GetWindowRect() == Rectf(0, 0, 640, 1136));
    const int* viewport = GetCameraManagerPtr()->GetCurrentViewport();
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 1136);

    GetCameraManagerPtr()->SetWindowRect(savedWindow);
    if (!hadCameras)
        DestroyCameraManager();
    GetScreenState() = saved;
}

TEST(EngineBridge, TheFrameRecordCarriesTheLoopsTimingRecord)
{
    const PlayerFrameStats saved = GetPlayerFrameStats();
    PlayerFrameStats& timing = GetPlayerFrameStats();
    timing = PlayerFrameStats{0x100000001ull, 2, 3, 4, 5, 6, 0x700000000ull, 9};
    VantuFrameStats stats;
    FillFrameStats(stats);
    const uint32_t expected[19] = {1, 1, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0, 7, 0, 0, 0, 0, 9};
    for (int word : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 18})
        EXPECT_EQ(stats.words[word], expected[word]) << "word " << word;
    for (int word = 19; word < 29; ++word)
        EXPECT_EQ(stats.words[word], 0u) << "word " << word;
    timing = saved;
}
} // namespace
