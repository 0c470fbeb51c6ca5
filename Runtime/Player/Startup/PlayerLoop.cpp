/*
 * Runs one frame of the player from start to end. PlayerLoop guards against re-entry, recovers the
 * device, then passes one FrameState through the steps: begin, time and input, fixed steps,
 * scripts, pre-render updates, rendering and clean-up. Timed steps add their ticks to the shared
 * frame record, which PlayerPresentFrame zeroes after presenting. Depending on the device, a
 * rendered frame is presented in its own frame or at the start of the next, and the file's static
 * flags carry that state across.
 */
#include "Runtime/Player/Startup/PlayerLoop.h"

#include <cmath>

#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Input/InputEvent.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Utilities/GUIManagerInterface.h"
#include "Runtime/Core/Utilities/GraphicsDeviceInterface.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/ParticleSystemInterface.h"
#include "Runtime/Core/Utilities/PlatformCallbacksInterface.h"
#include "Runtime/Core/Utilities/ProceduralMaterialQueue.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/Core/Utilities/RenderResourcesInterface.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"

namespace
{
// Set while PlayerLoop runs, to detect nested calls.
uint8_t g_InPlayerLoop = 0;
// Set once RenderFrame has drawn a frame; cleared when it is presented, or dropped because the
// device was lost or the resolution changed.
uint8_t g_FramePendingPresent = 0;
// Zero until the first present check after start-up or a resolution change; while it is zero,
// PresentFrameIfNeeded does not defer the present.
uint8_t g_PresentedSinceScreenChange = 0;
// Counts completed frames; one skipped for a lost device does not advance it.
int32_t g_PlayerFrameCounter = 0;
PlayerLoopHook g_UpdateWebFileDownloads = nullptr;

// Below this the time counts as stopped.
constexpr float kPausedTimeScale = 1e-6f;

// What one frame decides once and reads again in later steps.
struct FrameState
{
    bool batchMode;
    bool rendering;
    // Sampled once in BeginFrame, so the steps that test it agree even if the simulation starts or
    // stops during the frame.
    bool playing;
    bool presentsAtEndOfFrame;
    // Whether a text field had the keyboard before this frame's GUI events; EndFrame compares it
    // with the state after them.
    bool textFieldInputBefore;
    PlayerLoopHookObject* hookObject;
};

GraphicsDeviceInterface& Device()
{
    return GetGraphicsDeviceInterface();
}

void DelayedCallPass(int32_t modeMask)
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
    {
        PlayerFrameTimer timer(GetPlayerFrameStats().delayedCallTicks);
        calls->Update(modeMask);
    }
}

void BehaviourPass(BaseBehaviourManager* manager, uint64_t* ticks)
{
    if (!manager)
        return;
    // Null ticks means the pass runs untimed, as the second update list does.
    if (!ticks)
    {
        manager->Update();
        return;
    }
    // Adds the elapsed ticks when it goes out of scope, so it has to be declared before the
    // update.
    PlayerFrameTimer timer(*ticks);
    manager->Update();
}

void TimedHook(PlayerLoopHook hook, uint64_t& ticks)
{
    if (!hook)
        return;
    PlayerFrameTimer timer(ticks);
    hook();
}

void CallHookObject(PlayerLoopHookObject* hookObject)
{
    if (hookObject)
        hookObject->Run();
}

// Before anything else: a lost device that cannot be recovered skips the whole frame.
bool RecoverDeviceAtFrameStart()
{
    if (Device().IsValidState())
        return true;
    // A frame rendered before the loss is given up, even if the device recovers, so BeginFrame
    // will not present it.
    g_FramePendingPresent = 0;
    if (Device().HandleInvalidState())
        return true;
    LogString("Skipped frame because GfxDevice is in invalid state (device lost)");
    return false;
}

void BeginFrame(FrameState& frame)
{
    if (ProceduralMaterialQueue* queue = GetProceduralMaterialQueue())
        queue->Update(false);
    if (!frame.batchMode)
        UpdateMouseInsideScreen();

    frame.presentsAtEndOfFrame = Device().PresentsAtEndOfFrame();
    frame.playing = IsSimulationRunning();
    // The deferred present comes before this frame's timed work, so the record still holds the
    // previous frame's sums when it goes out and is zeroed before new ticks are added. The
    // device's own counters are reset after that present for the same reason.
    if (!frame.presentsAtEndOfFrame)
    {
        // The previous frame's present was left for the start of this one.
        if (!frame.batchMode && g_FramePendingPresent)
            PlayerPresentFrame();
        Device().ResetFrameStats();
    }
}

// Time, downloads, loading, caches and input, up to the fixed steps.
void UpdateBeforeFixedSteps(const FrameState& frame)
{
    TimeManager* time = GetTimeManager();
    if (time)
        time->Update();
    if (g_UpdateWebFileDownloads)
        g_UpdateWebFileDownloads();
    GetLoadingOperationManager().UpdatePreloading();

    if (frame.rendering)
        GetRenderPipelineInterface().UpdateVisibilityStates();
    GetRenderResourcesInterface().ReleaseUnusedTemporaryRenderTextures();
    GetGUIManagerInterface().GarbageCollectTextMeshes();
    CallPlayerLoopHook(GetPlayerLoopHooks().CanvasLayoutUpdate);

    InputManager* input = GetInputManager();
    if (frame.playing && input)
        input->ProcessInput();
    DelayedCallPass(kCallAtFrameStart);
    // The absolute value makes a small negative scale count as stopped too, while -1 does not.
    // Scripts run no physics steps at such a scale by way of time alone, so the hook refreshes
    // physics instead.
    if (time && std::fabs(time->GetTimeScale()) < kPausedTimeScale)
        CallPlayerLoopHook(GetPlayerLoopHooks().PhysicsRefreshWhilePaused);
    GetPlatformCallbacksInterface().InvokePendingStaticCallbacks();
}

void RunFixedStep(bool firstStep)
{
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    PlayerFrameStats& stats = GetPlayerFrameStats();
    // Runs at most once per frame, and not at all in a frame that takes no fixed step.
    if (firstStep)
        CallPlayerLoopHook(hooks.PhysicsBeforeFirstFixedStep);
    if (IAudio* audio = GetAudioModule())
        audio->FixedUpdate();
    // The order within a step is fixed: scripts, first animator pass and legacy animation, both
    // physics steps, then the second animator pass and the delayed calls, which therefore come
    // after physics has moved.
    BehaviourPass(GetFixedBehaviourManagerPtr(), &stats.fixedBehaviourTicks);
    TimedHook(hooks.AnimatorFixedUpdateFirstPass, stats.animationTicks);
    TimedHook(hooks.LegacyAnimationUpdate, stats.animationTicks);
    TimedHook(hooks.PhysicsFixedStep, stats.physicsTicks);
    TimedHook(hooks.Physics2DFixedStep, stats.physicsTicks);
    CallPlayerLoopHook(hooks.AnimatorFixedUpdateSecondPass);
    DelayedCallPass(kCallAfterFixedStep);
}

// Without the simulation the steps are still taken, so that fixed time keeps up with the
// frame, but nothing runs in them.
void RunFixedSteps(const FrameState& frame)
{
    uint32_t steps = 0;
    if (TimeManager* time = GetTimeManager())
    {
        while (time->StepFixedTime())
        {
            // With three steps due, firstStep is true, false, false and the recorded count is 3.
            // The count also rises when the simulation is not running.
            if (frame.playing)
                RunFixedStep(steps == 0);
            ++steps;
        }
    }
    GetPlayerFrameStats().fixedStepCount = steps;

    // Outside the loop, so it runs once per frame, even when no fixed step was due.
    if (frame.playing)
    {
        CallPlayerLoopHook(GetPlayerLoopHooks().PhysicsInterpolate);
        CallPlayerLoopHook(GetPlayerLoopHooks().Physics2DAfterFixedSteps);
    }
}

void UpdateNetworkManagers()
{
    // Slots without a manager are skipped.
    for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
        if (GameManager* manager = GlobalManagerTable::GetSlot(slot))
            manager->UpdateNetworking();
}

// GUI events, the script updates, animation, the network and the particles' start.
void UpdateScripts(FrameState& frame)
{
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    PlayerFrameStats& stats = GetPlayerFrameStats();
    InputManager* input = GetInputManager();
    // Must be read before the GUI handles its queued events, since those may give a text field the
    // keyboard.
    frame.textFieldInputBefore = input && input->GetTextFieldInput();

    GUIManagerInterface& gui = GetGUIManagerInterface();
    gui.ProcessQueuedInputEvents();
    const BuildSettings* buildSettings = GetBuildSettings();
    // The mouse-used state is read after the queued GUI events have been processed, so it can
    // reflect them.
    if (frame.playing && buildSettings && buildSettings->UsesOnMouseEvents())
        GetScriptingHostInterface().DoSendMouseEvents(gui.GetMouseUsed() ? 1 : 0, 1);
    CallPlayerLoopHook(hooks.NavigationUpdate);

    BehaviourPass(GetBehaviourManagerPtr(), &stats.behaviourTicks);
    // The same mask is passed again after the late updates, so calls that become due during those
    // can still run in this frame.
    DelayedCallPass(kCallAfterUpdate);
    if (frame.playing)
    {
        {
            // One timer spans the three hooks; the inner block ends it before the network update,
            // which would otherwise count as animation.
            PlayerFrameTimer timer(stats.animationTicks);
            CallPlayerLoopHook(hooks.AnimatorUpdateFirstPass);
            CallPlayerLoopHook(hooks.LegacyAnimationUpdate);
            CallPlayerLoopHook(hooks.AnimatorUpdateSecondPass);
        }
        UpdateNetworkManagers();
    }
    // Particle updates begun here are closed by EndUpdateAll in UpdateBeforeRendering; the late
    // scripts, audio, legacy emitters and cloth run in between.
    GetParticleSystemInterface().BeginUpdateAll();
    BehaviourPass(GetLateBehaviourManagerPtr(), &stats.behaviourTicks);
    DelayedCallPass(kCallAfterUpdate);
}

// Audio, particles, renderers and the second update list, up to rendering.
void UpdateBeforeRendering(const FrameState& frame)
{
    IAudio* audio = GetAudioModule();
    if (audio)
        audio->Update();
    ParticleSystemInterface& particles = GetParticleSystemInterface();
    particles.UpdateLegacyEmitters();
    if (frame.rendering && frame.playing && Device().IsValidState())
        CallPlayerLoopHook(GetPlayerLoopHooks().ClothUpdate);
    particles.EndUpdateAll();
    GetRenderPipelineInterface().FlushRendererUpdates();

    // The hook object runs twice per frame: here, before skinning, and again after the second
    // update list.
    CallHookObject(frame.hookObject);
    // The device state is asked again at each step that needs it, because the device can be lost
    // in the middle of a frame.
    if (frame.rendering && Device().IsValidState())
    {
        PlayerFrameTimer timer(GetPlayerFrameStats().skinningTicks);
        GetRenderPipelineInterface().UpdateSkinnedMeshes();
    }
    GetPlatformCallbacksInterface().DeliverQueuedMessages();
    BehaviourPass(GetUpdateManagerPtr(), nullptr);
    CallHookObject(frame.hookObject);
    if (frame.rendering && Device().IsValidState() && audio)
        audio->UpdateVideoTextures();
    CallPlayerLoopHook(GetPlayerLoopHooks().CanvasPrepareCameraSpace);
}

void RenderAndPresent(const FrameState& frame)
{
    // Without rendering, the end-of-frame delayed calls are skipped as well; batch mode with
    // rendering still runs them but draws and presents nothing.
    if (!frame.rendering)
        return;
    if (frame.batchMode)
    {
        DelayedCallPass(kCallAtEndOfFrame);
        return;
    }
    // Two separate timers add to the same field, which keeps the delayed calls between them out of
    // the render time: 500 ticks of rendering and 20 of ending the frame give 520, whatever the
    // calls took.
    uint64_t& renderTicks = GetPlayerFrameStats().renderTicks;
    {
        PlayerFrameTimer timer(renderTicks);
        RenderFrame(false);
    }
    DelayedCallPass(kCallAtEndOfFrame);
    {
        PlayerFrameTimer timer(renderTicks);
        Device().EndFrame();
    }
    // The record goes out with the present, so everything timed must be summed before it.
    PresentFrameIfNeeded(frame.presentsAtEndOfFrame);
}

void EndFrame(const FrameState& frame)
{
    GetRenderPipelineInterface().ClearPerFrameRenderers();
    // A frame drawn for the old resolution is dropped, and clearing the second flag makes the next
    // rendered frame present at once instead of a frame later.
    if (GetScreenManagerInterface().ApplyPendingResolutionChange())
    {
        g_FramePendingPresent = 0;
        g_PresentedSinceScreenChange = 0;
    }

    // Input is closed only here, after scripts and GUI have had the whole frame to read it.
    InputManager* input = GetInputManager();
    if (input)
        input->NewInputFrame();
    if (InputEventQueue* events = GetInputEventQueue())
        events->Clear();
    ++g_PlayerFrameCounter;
    GetRenderResourcesInterface().ReleaseQueuedShaderStates();
    // A text field that took the keyboard during this frame starts from clean input.
    if (input && !frame.textFieldInputBefore && input->GetTextFieldInput())
        input->ResetInputState();

    GetProcessAllocator().FrameMaintenance(false);
    GetPlatformCallbacksInterface().DeliverQueuedPlatformCallback();
    // The counterpart of the reset in BeginFrame: these devices have already presented, so their
    // counters can be cleared now.
    if (frame.presentsAtEndOfFrame)
        Device().ResetFrameStats();
}
} // namespace

bool PlayerLoop(bool batchMode, bool performRendering, PlayerLoopHookObject* hookObject)
{
    if (g_InPlayerLoop)
    {
        // Returns without touching the flag, which still belongs to the outer call.
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    g_InPlayerLoop = 1;
    // On failure the guard must be cleared before returning, or later calls would be taken for
    // recursion. False tells the caller that the frame was skipped.
    if (!RecoverDeviceAtFrameStart())
    {
        g_InPlayerLoop = 0;
        return false;
    }

    // The true, true, false in the middle are placeholders: BeginFrame sets playing and
    // presentsAtEndOfFrame, and UpdateScripts sets textFieldInputBefore.
    FrameState frame = {batchMode, performRendering, true, true, false, hookObject};
    BeginFrame(frame);
    UpdateBeforeFixedSteps(frame);
    RunFixedSteps(frame);
    UpdateScripts(frame);
    UpdateBeforeRendering(frame);
    RenderAndPresent(frame);
    EndFrame(frame);
    // An exit asked for during the frame (possibly by another thread) quits between frames.
    if (GetRequestedPlayerExitStatus() >= 0)
        if (InputManager* input = GetInputManager())
            input->RequestQuit();

    g_InPlayerLoop = 0;
    return true;
}

void RenderFrame(bool presentAfterwards)
{
    GraphicsDeviceInterface& device = Device();
    // Repeats until the device is valid inside a frame. After a successful recovery the loop goes
    // round again, because the recovered device may need a new BeginFrame; a failed one leaves
    // without drawing or marking a frame as pending.
    for (;;)
    {
        if (!device.IsInsideFrame())
            device.BeginFrame();
        if (device.IsValidState())
            break;
        if (!device.HandleInvalidState())
        {
            LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }

    RenderPipelineInterface& pipeline = GetRenderPipelineInterface();
    pipeline.RenderOffscreenCameras();
    pipeline.RenderOnscreenCameras();
    CallPlayerLoopHook(GetPlayerLoopHooks().CanvasRenderOverlay);
    GetGUIManagerInterface().Repaint();
    g_FramePendingPresent = 1;

    // This path presents through the device directly, so it neither zeroes the frame record nor
    // marks a present since the last screen change.
    if (presentAfterwards)
    {
        device.EndFrame();
        device.PresentFrame();
        g_FramePendingPresent = 0;
    }
}

void PlayerPresentFrame()
{
    // Present first, then zero: the record goes out with the present, and resetting earlier would
    // send empty sums.
    Device().PresentFrame();
    g_FramePendingPresent = 0;
    ResetPlayerFrameStats();
}

void PresentFrameIfNeeded(bool presentsAtEndOfFrame)
{
    // For a device that presents at the start of the next frame, the first frame after a screen
    // change is presented here; later ones stay pending until BeginFrame.
    if (presentsAtEndOfFrame || !g_PresentedSinceScreenChange)
        PlayerPresentFrame();
    g_PresentedSinceScreenChange = 1;
}

void UpdateMouseInsideScreen()
{
    const InputManager* input = GetInputManager();
    if (!input)
        return;
    ScreenManagerInterface& screen = GetScreenManagerInterface();
    const float x = input->GetMousePositionX();
    const float y = input->GetMousePositionY();
    // The edges count as inside: at a width of 800, both 0 and 800 pass and 800.5 does not.
    const bool inside =
        x >= 0.0f && x <= float(screen.GetWidth()) && y >= 0.0f && y <= float(screen.GetHeight());
    screen.SetMouseInsideScreen(inside);
}

bool IsInPlayerLoop()
{
    return g_InPlayerLoop != 0;
}

bool IsFramePendingPresent()
{
    return g_FramePendingPresent != 0;
}

bool HasPresentedSinceScreenChange()
{
    return g_PresentedSinceScreenChange != 0;
}

int32_t GetPlayerFrameCounter()
{
    return g_PlayerFrameCounter;
}

void SetUpdateWebFileDownloadsFunction(PlayerLoopHook update)
{
    // Null turns the download step off, as the frame tests the pointer before calling.
    g_UpdateWebFileDownloads = update;
}
