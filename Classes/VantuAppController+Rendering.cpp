// The frame loop of the application delegate: the display link calls repaintDisplayLink on
// every n-th screen refresh and each call runs exactly one engine frame.
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Vantu/DisplayManager.h"
#include "Classes/Vantu/EngineBridge.h"
#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Platform/GL/GLContext.h"
#include "Platform/Media/MediaKit.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Platform/Display/DisplayLink.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Input/TimeManagerFrameStep.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Startup/PlayerLoop.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/iOS/DeviceInformation.h"
#include "Runtime/iOS/MotionSensors.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/TouchTable.h"

namespace
{
// Zero means no fixed step; SetFixedFrameTime never lets a negative value in here.
double g_FixedFrameTime = 0.0;
// Engine frames started under a fixed frame time: the engine's clock is their count times it.
uint64_t g_FixedFrames = 0;

// A product rather than a running sum, so rounding does not build up: 90 frames of 0.02 s read as
// 1.8 s.
double FixedFrameClock()
{
    return double(g_FixedFrames) * g_FixedFrameTime;
}

DisplayConnection* MainDisplay()
{
    return DisplayManager::Instance().MainDisplay();
}

void RunPlayerLoopPass()
{
    // Counted before the loop runs, so the clock already stands at one step, not at 0, during the
    // first fixed frame.
    if (g_FixedFrameTime > 0.0)
        ++g_FixedFrames;
    PlayerLoop(false, true, nullptr);
}
} // namespace

void SetFixedFrameTime(double seconds)
{
    // Zero, negative and NaN input all fail the comparison and turn the fixed step off.
    g_FixedFrameTime = seconds > 0.0 ? seconds : 0.0;
    // The count restarts with the step; old frames multiplied by a new step would make the clock
    // jump.
    g_FixedFrames = 0;
    SetTimeManagerClock(g_FixedFrameTime > 0.0 ? FixedFrameClock : nullptr);
    SetTimeManagerClockFrameStep(float(g_FixedFrameTime));
}

double GetFixedFrameTime()
{
    return g_FixedFrameTime;
}

int GetTargetFrameRateClamped()
{
    const int target = GetTargetFrameRate();
    // An unset or non-positive target falls back to 30, so 0 gives 30 and 144 gives 60.
    return target < 1 ? 30 : target > 60 ? 60 : target;
}

int FrameIntervalForTargetFrameRate(int clampedFramesPerSecond)
{
    // The cast truncates, so the link may run faster than asked: 45 gives 1 (60 per second) and 25
    // gives 2 (30 per second). Input above 60 would give 0, which CreateDisplayLink refuses.
    return int(60.0 / double(float(clampedFramesPerSecond)));
}

// Unlike the creation path, a rate below 1 means every refresh here, not 30 per second. A rate of
// 120 truncates to 0 and is raised to 1.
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
    // The link receives the step only at creation; a later SetFixedFrameTime changes the engine's
    // clock but not this link.
    m_DisplayLink->SetFixedStep(g_FixedFrameTime);
    Platform::Application::Shared().AddDisplayLink(m_DisplayLink.get());
}

void VantuAppController::RepaintDisplayLink()
{
    // ApplicationWillResignActive calls this before it sets the flag, so one last repaint still
    // gets through.
    if (didResignActive)
        return;
    Repaint();
    DisplayManager::Instance().PresentAllButMain();
    if (DisplayConnection* main = MainDisplay())
        SetEngineBuffersAsBackBuffer(&main->surface);
}

void VantuAppController::Repaint()
{
    if (HasPlayerShutDown())
        return;
    DisplayConnection* main = MainDisplay();
    ScopedCurrentContext context(main ? main->surface.context : nullptr);
    if (main)
        SetEngineBuffersAsBackBuffer(&main->surface);
    // The orientation the engine asked for; automatic rotation is the platform's to do.
    const int32_t requested = GetScreenState().requestedOrientation;
    // The value 5 is what InitializeEngineAfterLaunch requests for a default orientation of 4, so
    // it is never forced on the view.
    if (m_VantuView && requested != 5 && requested != m_VantuView->ContentOrientation())
        OrientVantu(requested);
    if (m_VantuView)
        m_VantuView->RecreateGLESSurfaceIfNeeded();
    // Movies shown over the game notice their end as the frames go by.
    Platform::UpdateMediaPlayers();
    UpdateInputBeforeFrame();
    PlayerLoopStepAndCheckQuit();
}

void VantuAppController::CallbackGfxInited()
{
    DisplayConnection* main = MainDisplay();
    InitGLESExtensionFlags(main && main->surface.context ? main->surface.context->GetAPI() : 2);
    gfxInited = true;
    // A subclass can set the render delegate in this call, so it must come before the test of
    // m_RenderDelegate.
    ShouldAttachRenderDelegate();
    if (m_RenderDelegate && main)
        m_RenderDelegate->Perform(kSelectorMainDisplayInited, &main->surface);
    if (m_VantuView)
        m_VantuView->RecreateGLESSurface();
    if (!main)
        return;
    main->surface.allowScreenshot = true;
    // Set after the view has recreated its surface, so that the engine gets the current buffers
    // and the viewport the current target size.
    SetEngineBuffersAsBackBuffer(&main->surface);
    if (GfxDevice* device = GetGfxDevice())
        device->SetViewport(0, 0, int(main->surface.targetW), int(main->surface.targetH));
}

void VantuAppController::CallbackPresent(const void*)
{
    if (skipPresent || didResignActive)
        return;
    if (DisplayConnection* main = MainDisplay())
        main->Present();
}

void VantuAppController::CallbackFramerateChange(int framesPerSecond)
{
    // Without a link the change is dropped, which loses nothing: CreateDisplayLink reads the
    // target rate itself.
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
    // While paused, touches do not age and the sensors are not sampled.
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
    // Checked after the frame and also while paused, so a quit requested during this frame ends
    // the application in the same call.
    const InputManager* input = GetInputManager();
    if (input && input->ShouldQuit())
    {
        // Shutdown runs its teardown once, so a later ApplicationWillTerminate finds nothing left
        // to do.
        ShutdownOnTerminate();
        Platform::Application::Shared().Exit(0);
    }
}

int CreateMainDisplayContext(void** window, int* width, int* height, int* api)
{
    int32_t w = 0, h = 0;
    ComputeTargetResolution(w, h);
    RequestMainDisplayResolution(uint32_t(w), uint32_t(h));
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (main)
    {
        // The launch normally made the view already; a second one is not created.
        if (!main->view)
            main->CreateView(true, false);
        main->CreateContext(nullptr);
    }
    if (window)
        *window = main ? main->window : nullptr;
    if (width)
        *width = w;
    if (height)
        *height = h;
    // Reports 0 when there is no context. The width and height above are the computed target
    // resolution, not sizes read back from the surface.
    if (api)
        *api = main && main->surface.context ? main->surface.context->GetAPI() : 0;
    if (main && main->surface.context)
        Platform::GLContext::SetCurrentContext(main->surface.context);
    return 1;
}
