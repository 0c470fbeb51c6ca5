// The frame loop of the application delegate: the display link calls repaintDisplayLink on
// every n-th screen refresh and each call runs exactly one engine frame.
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Platform/Display/DisplayLink.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Startup/PlayerLoop.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/iOS/MotionSensors.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/TouchTable.h"

namespace
{
double g_FixedFrameTime = 0.0;
// Engine frames started under a fixed frame time: the engine's clock is their count times it.
uint64_t g_FixedFrames = 0;

double FixedFrameClock()
{
    return double(g_FixedFrames) * g_FixedFrameTime;
}

void RunPlayerLoopPass()
{
    if (g_FixedFrameTime > 0.0)
        ++g_FixedFrames;
    PlayerLoop(false, true, nullptr);
}
} // namespace

void SetFixedFrameTime(double seconds)
{
    g_FixedFrameTime = seconds > 0.0 ? seconds : 0.0;
    g_FixedFrames = 0;
    SetTimeManagerClock(g_FixedFrameTime > 0.0 ? FixedFrameClock : nullptr);
}

double GetFixedFrameTime()
{
    return g_FixedFrameTime;
}

int GetTargetFrameRateClamped()
{
    const int target = GetTargetFrameRate();
    return target < 1 ? 30 : target > 60 ? 60 : target;
}

int FrameIntervalForTargetFrameRate(int clampedFramesPerSecond)
{
    return int(60.0 / double(float(clampedFramesPerSecond)));
}

int FrameIntervalForFrameRateChange(int framesPerSecond)
{
    int interval = framesPerSecond < 1 ? 1 : int(60.0f / float(framesPerSecond));
    return interval < 1 ? 1 : interval;
}

void VantuAppController::CreateDisplayLink()
{
    const int interval = FrameIntervalForTargetFrameRate(GetTargetFrameRateClamped());
    if (interval <= 0)
    {
        ReportLogMessage("animationFrameInterval >= 1", 0, "Classes/VantuAppController+Rendering", 23,
                         LogModeAssert, 0, 0);
        return;
    }
    m_DisplayLink = std::make_unique<Platform::DisplayLink>([this] { RepaintDisplayLink(); });
    m_DisplayLink->SetFrameInterval(interval);
    m_DisplayLink->SetFixedStep(g_FixedFrameTime);
    Platform::Application::Shared().AddDisplayLink(m_DisplayLink.get());
}

void VantuAppController::RepaintDisplayLink()
{
    if (didResignActive)
        return;
    Repaint();
    // The secondary displays present here once displays exist in this build.
}

void VantuAppController::Repaint()
{
    if (HasPlayerShutDown())
        return;
    // The orientation the engine asked for; automatic rotation is the platform's to do.
    const int32_t requested = GetScreenState().requestedOrientation;
    if (m_VantuView && requested != 5 && requested != m_VantuView->ContentOrientation())
        OrientVantu(requested);
    if (m_VantuView)
        m_VantuView->RecreateGLESSurfaceIfNeeded();
    UpdateInputBeforeFrame();
    PlayerLoopStepAndCheckQuit();
}

void VantuAppController::CallbackGfxInited()
{
    gfxInited = true;
    ShouldAttachRenderDelegate();
    if (m_RenderDelegate)
        m_RenderDelegate->Perform(kSelectorMainDisplayInited, &GetMainSurfaceRecord());
    if (m_VantuView)
        m_VantuView->RecreateGLESSurface();
}

void VantuAppController::CallbackPresent(const void*)
{
    // The main display presents here once the OpenGL ES surfaces exist in this build.
    if (skipPresent || didResignActive)
        return;
}

void VantuAppController::CallbackFramerateChange(int framesPerSecond)
{
    if (m_DisplayLink)
        m_DisplayLink->SetFrameInterval(FrameIntervalForFrameRateChange(framesPerSecond));
}

void RunPlayerLoopOnce()
{
    RunPlayerLoopPass();
}

void NotifyGfxInited()
{
    if (VantuAppController* controller = GetAppController())
        controller->CallbackGfxInited();
}

void RequestPresent(const void* frameStats)
{
    if (VantuAppController* controller = GetAppController())
        controller->CallbackPresent(frameStats);
}

void RequestFrameRateChange(int framesPerSecond)
{
    if (VantuAppController* controller = GetAppController())
        controller->CallbackFramerateChange(framesPerSecond);
}

void UpdateInputBeforeFrame()
{
    if (GetPlayerPause() != kPlayerRunning)
        return;
    SampleMotionSensors();
    AgeTouchesAndUpdateInput();
}

void PlayerLoopStepAndCheckQuit()
{
    if (HasPlayerShutDown())
        return;
    if (GetPlayerPause() == kPlayerRunning)
        RunPlayerLoopPass();
    const InputManager* input = GetInputManager();
    if (input && input->ShouldQuit())
    {
        ShutdownOnTerminate();
        Platform::Application::Shared().Exit(0);
    }
}
