// The engine bridge's rendering resolution: the screen manager and the cameras' window both
// take it.
#include <gtest/gtest.h>

#include "Classes/Vantu/EngineBridge.h"
#include "Runtime/Camera/CameraManager.h"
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
} // namespace
