/*
 * Runs PlayerLoop, the code that drives one frame of the player, against fakes and checks which
 * steps it takes and in what order. One FakeEngine object stands behind the subsystem interfaces,
 * and it, the hooks, the behaviour and the delayed calls append step names to the shared g_Trace.
 * The fixture installs all of this in global slots, runs two warm-up frames so that the time
 * values are known, and takes the fakes out again afterwards. Most tests then call Frame, which
 * moves the fake clock, runs one frame and returns its trace for comparison with kFullFrame or
 * with a few telling steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "LogCapture.h"
#include "Platform/Time/Ticks.h"
#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Input/InputEvent.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Utilities/GUIManagerInterface.h"
#include "Runtime/Core/Utilities/GraphicsDeviceInterface.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/ParticleSystemInterface.h"
#include "Runtime/Core/Utilities/PlatformCallbacksInterface.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/Core/Utilities/RenderResourcesInterface.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/PlayerLoop.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"

namespace
{
// Steps in the order they happened, repeats included, so comparing two traces for equality checks
// order and number at once.
typedef std::vector<std::string> Trace;
// Global because the hooks and the download, preload and delayed-call callbacks are plain
// functions with no object to write to.
Trace g_Trace;
// Seconds on the fake clock. SetUp sets it and Frame moves it; it stands still while a frame runs,
// so the number of fixed steps due follows from the value given to Frame and not from the speed of
// the machine.
double g_Now = 0.0;

double FakeClock()
{
    return g_Now;
}

void Record(const std::string& step)
{
    g_Trace.push_back(step);
}

// Makes a timed phase take at least one tick, so that its sum cannot stay 0.
void SpendATick()
{
    // Spins on the platform's own tick counter, which is separate from g_Now, so the wait does not
    // change the frame time or the fixed steps due.
    const uint64_t start = Platform::GetTicks();
    while (Platform::GetTicks() == start)
    {
    }
}

// Every subsystem the loop reaches through an interface, recording what it is asked to do.
class FakeEngine : public GraphicsDeviceInterface,
                   public RenderPipelineInterface,
                   public RenderResourcesInterface,
                   public GUIManagerInterface,
                   public ParticleSystemInterface,
                   public ScreenManagerInterface,
                   public PlatformCallbacksInterface,
                   public ScriptingHostInterface,
                   public IAudio
{
  public:
    // Graphics device.
    bool IsValidState() override { return valid; }
    // The outcome is chosen by recovers and copied into valid, so later IsValidState calls agree
    // with it: a device that does not recover stays lost until a test sets recovers, as the
    // start-of-frame test does for its second frame.
    bool HandleInvalidState() override
    {
        Record("handleInvalid");
        valid = recovers;
        return recovers;
    }
    // Questions such as this one, IsInsideFrame and GetMouseUsed are not recorded, so a trace
    // holds actions and does not depend on how often the loop asks.
    bool PresentsAtEndOfFrame() override { return presentsAtEnd; }
    void ResetFrameStats() override { Record("resetFrameStats"); }
    void BeginFrame() override
    {
        Record("beginFrame");
        insideFrame = true;
    }
    bool IsInsideFrame() override { return insideFrame; }
    void EndFrame() override
    {
        Record("endFrame");
        insideFrame = false;
    }
    void PresentFrame() override
    {
        Record("present");
        // Copies the record at the moment of presenting. The loop's present is followed by a reset
        // to zero, so a test that read GetPlayerFrameStats after the frame would find nothing to
        // check.
        presented.push_back(GetPlayerFrameStats());
    }
    // Render pipeline and resources.
    void UpdateVisibilityStates() override { Record("visibility"); }
    void UpdateChangedRenderers() override { Record("changedRenderers"); }
    void FlushRendererUpdates() override { Record("flushRendererUpdates"); }
    void UpdateSkinnedMeshes() override { Record("skinnedMeshes"); }
    void RenderOffscreenCameras() override { Record("offscreenCameras"); }
    void RenderOnscreenCameras() override { Record("onscreenCameras"); }
    void ClearPerFrameRenderers() override { Record("clearPerFrameRenderers"); }
    void ReleaseUnusedTemporaryRenderTextures() override { Record("renderTextures"); }
    void ReleaseQueuedShaderStates() override { Record("shaderStates"); }
    // GUI.
    void GarbageCollectTextMeshes() override { Record("textMeshes"); }
    void ProcessQueuedInputEvents() override
    {
        Record("guiEvents");
        // The count has to be taken during the GUI's turn, because the queue is empty again by the
        // end of the frame.
        eventsSeenByGUI = GetInputEventQueue()->GetCount();
    }
    bool GetMouseUsed() override { return mouseUsed; }
    void Repaint() override { Record("guiRepaint"); }
    // Particles.
    void BeginUpdateAll() override { Record("particlesBegin"); }
    void UpdateLegacyEmitters() override { Record("legacyParticles"); }
    void EndUpdateAll() override { Record("particlesEnd"); }
    void SyncJobs() override { Record("particlesSync"); }
    // Screen manager and platform.
    int GetWidth() override { return 100; }
    // The fake screen is 100 by 50; the mouse test builds its edge cases on these two numbers.
    int GetHeight() override { return 50; }
    void SetMouseInsideScreen(bool inside) override
    {
        Record("mouseInside");
        mouseInside = inside;
    }
    // Answers true once for each time a test sets the flag: the flag is cleared here, so the
    // following frame sees no change unless the test sets it again.
    bool ApplyPendingResolutionChange() override
    {
        Record("resolution");
        const bool applied = resolutionChangePending;
        resolutionChangePending = false;
        return applied;
    }
    void InvokePendingStaticCallbacks() override { Record("staticCallbacks"); }
    void DeliverQueuedMessages() override { Record("queuedMessages"); }
    void DeliverQueuedPlatformCallback() override { Record("platformCallback"); }
    // Scripts.
    void DoSendMouseEvents(int32_t used, int32_t second) override
    {
        // Both arguments go into the step name, so a test can tell the cases apart:
        // "sendMouseEvents 0,1" when the GUI has not used the mouse and "sendMouseEvents 1,1" when
        // it has.
        Record("sendMouseEvents " + std::to_string(used) + "," + std::to_string(second));
    }
    // Audio.
    void SetPause(bool) override {}
    void FixedUpdate() override { Record("audioFixed"); }
    void Update() override { Record("audioUpdate"); }
    // Like SetPause and PauseVideoTextures, this leaves no record, so a call to it would not show
    // in any trace.
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override { Record("videoTextures"); }
    void PauseVideoTextures() override {}

    bool valid = true;
    bool recovers = true;
    // True makes a frame present at its own end, which kFullFrame expects; false leaves later
    // frames pending until the next one starts.
    bool presentsAtEnd = true;
    bool insideFrame = false;
    bool mouseUsed = false;
    bool mouseInside = false;
    bool resolutionChangePending = false;
    // Stays at -1 until the GUI has had a turn, which keeps "never asked" apart from "saw an empty
    // queue".
    int eventsSeenByGUI = -1;
    // One entry for each present since SetUp cleared it. Frame does not clear it, so index 0 is
    // the test's first presented frame, however many follow.
    std::vector<PlayerFrameStats> presented;
};

// Lets a hook action without captures reach the fixture's engine. It is valid from SetUp to
// TearDown only.
FakeEngine* g_Engine = nullptr;

// One hook of the table, recording its own name.
#define RECORDING_HOOK(name)                                                                                 \
    void Hook##name()                                                                                        \
    {                                                                                                        \
        Record(#name);                                                                                       \
        if (g_HookAction[#name])                                                                             \
            g_HookAction[#name]();                                                                           \
    }
// Extra work for a hook, keyed by the hook's name and run after the name is recorded. The lookup
// in the macro adds an empty function for a name nobody set, and an empty function tests false, so
// such a hook only records.
std::map<std::string, std::function<void()>> g_HookAction;
// Each expansion defines one function: RECORDING_HOOK(ClothUpdate) gives HookClothUpdate, which
// records "ClothUpdate". The names must start with a capital, because the test for absent modules
// uses that letter to tell hook steps from interface steps.
RECORDING_HOOK(PhysicsBeforeFirstFixedStep)
RECORDING_HOOK(PhysicsFixedStep)
RECORDING_HOOK(PhysicsInterpolate)
RECORDING_HOOK(PhysicsRefreshWhilePaused)
RECORDING_HOOK(ClothUpdate)
RECORDING_HOOK(Physics2DFixedStep)
RECORDING_HOOK(Physics2DAfterFixedSteps)
RECORDING_HOOK(NavigationUpdate)
RECORDING_HOOK(LegacyAnimationUpdate)
RECORDING_HOOK(AnimatorFixedUpdateFirstPass)
RECORDING_HOOK(AnimatorFixedUpdateSecondPass)
RECORDING_HOOK(AnimatorUpdateFirstPass)
RECORDING_HOOK(AnimatorUpdateSecondPass)
RECORDING_HOOK(CanvasLayoutUpdate)
RECORDING_HOOK(CanvasPrepareCameraSpace)
RECORDING_HOOK(CanvasRenderOverlay)

const PlayerLoopHooks kRecordingHooks = {
    .PhysicsBeforeFirstFixedStep = &HookPhysicsBeforeFirstFixedStep,
    .PhysicsFixedStep = &HookPhysicsFixedStep,
    .PhysicsInterpolate = &HookPhysicsInterpolate,
    .PhysicsRefreshWhilePaused = &HookPhysicsRefreshWhilePaused,
    .ClothUpdate = &HookClothUpdate,
    .Physics2DFixedStep = &HookPhysics2DFixedStep,
    .Physics2DAfterFixedSteps = &HookPhysics2DAfterFixedSteps,
    .NavigationUpdate = &HookNavigationUpdate,
    .LegacyAnimationUpdate = &HookLegacyAnimationUpdate,
    .AnimatorFixedUpdateFirstPass = &HookAnimatorFixedUpdateFirstPass,
    .AnimatorFixedUpdateSecondPass = &HookAnimatorFixedUpdateSecondPass,
    .AnimatorUpdateFirstPass = &HookAnimatorUpdateFirstPass,
    .AnimatorUpdateSecondPass = &HookAnimatorUpdateSecondPass,
    .CanvasLayoutUpdate = &HookCanvasLayoutUpdate,
    .CanvasPrepareCameraSpace = &HookCanvasPrepareCameraSpace,
    .CanvasRenderOverlay = &HookCanvasRenderOverlay,
};

void RecordWebDownloads()
{
    Record("webDownloads");
}

// The float is ignored; it is there to match the signature that SetThreadedObjectIntegrator takes.
void RecordPreload(float)
{
    Record("preload");
}

// A behaviour on all four update lists; what it records tells the lists apart.
class RecordingBehaviour : public Behaviour
{
  public:
    // The object has a separate node for each list, all pointing back to it, so one behaviour can
    // stand in four lists at the same time.
    RecordingBehaviour() : Behaviour(kMemBaseObject), update(this), fixed(this), late(this), second(this)
    {
        GetBehaviourManager().AddBehaviour(update, 0);
        GetFixedBehaviourManager().AddBehaviour(fixed, 0);
        GetLateBehaviourManager().AddBehaviour(late, 0);
        GetUpdateManager().AddBehaviour(second, 0);
    }
    // Empty, as is LeaveUpdateLists, because the constructor has already put the nodes into their
    // lists and the test alone decides on membership.
    void JoinUpdateLists() override {}
    void LeaveUpdateLists() override {}
    // The per-frame list and the second list call the same operation: the second list's turn
    // comes after the late update.
    void Update() override
    {
        // LateUpdate sets the flag, so the next call must come from the second list. A frame calls
        // Update, LateUpdate, Update and records "Update", "LateUpdate", "UpdateManager". This
        // relies on both lists running in every frame: if the second were left out, the next
        // frame's first call would be recorded under the wrong name.
        if (lateDone)
        {
            Record("UpdateManager");
            lateDone = false;
            return;
        }
        Record("Update");
        // Reached on the per-frame list's turn only, so a test's action runs once a frame, in the
        // middle of it.
        if (onUpdate)
            onUpdate();
    }
    void FixedUpdate() override
    {
        Record("FixedUpdate");
        // Makes the time measured for fixed behaviours at least one tick, which the test with
        // three steps checks through fixedBehaviourTicks.
        SpendATick();
    }
    void LateUpdate() override
    {
        Record("LateUpdate");
        lateDone = true;
    }

    BehaviourListNode update, fixed, late, second;
    bool lateDone = false;
    std::function<void()> onUpdate;
};

// Two of these fill the two network slots. The tag keeps their steps apart, and shutting down
// records the tag with " shutdown" added, which an exact match on the tag alone does not count.
class RecordingNetworkManager : public GlobalGameManager
{
  public:
    explicit RecordingNetworkManager(const char* tag) : GlobalGameManager(kMemManager), m_Tag(tag) {}
    void UpdateNetworking() override { Record(m_Tag); }
    void ShutdownNetworking() override { Record(std::string(m_Tag) + " shutdown"); }

  private:
    // Only the pointer is kept, so the text must outlive the manager; the fixture passes string
    // literals.
    const char* m_Tag;
};

// The loop runs the object passed to it twice a frame, so "hookObject" stands twice in kFullFrame:
// after the renderer updates are flushed and after the second behaviour list.
class RecordingHookObject : public PlayerLoopHookObject
{
  public:
    void Run() override { Record("hookObject"); }
};

// The payload points at the mode the call was queued with, so the step name carries that mode's
// number and shows which pass ran it.
void RecordDelayedPass(Object*, void* payload)
{
    Record("delayed" + std::to_string(*static_cast<int*>(payload)));
}

// The calls keep pointers to these elements across frames, so the array has to be static. In
// kFullFrame "delayed4" comes at the start of the frame, "delayed1" closes the fixed step,
// "delayed2" follows both Update and LateUpdate, and "delayed32" comes after drawing.
int g_PassModes[] = {kCallAfterFixedStep, kCallAfterUpdate, kCallAtFrameStart, kCallAtEndOfFrame};

// The steps of a frame that plays, renders, is not in batch mode, presents at its end and has
// one fixed step due.
const Trace kFullFrame = {
    "mouseInside", "webDownloads", "preload", "visibility", "renderTextures", "textMeshes",
    "CanvasLayoutUpdate", "delayed4", "staticCallbacks",
    // The fixed step.
    "PhysicsBeforeFirstFixedStep", "audioFixed", "FixedUpdate", "AnimatorFixedUpdateFirstPass",
    "LegacyAnimationUpdate", "PhysicsFixedStep", "Physics2DFixedStep", "AnimatorFixedUpdateSecondPass",
    "delayed1",
    // After the fixed steps.
    "PhysicsInterpolate", "Physics2DAfterFixedSteps", "guiEvents", "sendMouseEvents 0,1", "NavigationUpdate",
    "Update", "delayed2", "AnimatorUpdateFirstPass", "LegacyAnimationUpdate", "AnimatorUpdateSecondPass",
    "network13", "network14", "particlesBegin", "LateUpdate", "delayed2", "audioUpdate", "legacyParticles",
    "ClothUpdate", "particlesEnd", "flushRendererUpdates", "hookObject", "skinnedMeshes", "queuedMessages",
    "UpdateManager", "hookObject", "videoTextures", "CanvasPrepareCameraSpace",
    // Rendering and present.
    "beginFrame", "offscreenCameras", "onscreenCameras", "CanvasRenderOverlay", "guiRepaint", "delayed32",
    "endFrame", "present",
    // End of frame.
    "clearPerFrameRenderers", "resolution", "shaderStates", "platformCallback", "resetFrameStats"};

// Counts exact matches of the whole step name; the start of a longer name does not count.
int Count(const Trace& trace, const std::string& step)
{
    return int(std::count(trace.begin(), trace.end(), step));
}

bool Has(const Trace& trace, const std::string& step)
{
    return Count(trace, step) != 0;
}

// Owns the fakes that the global slots and interfaces point to, so whatever SetUp installs must be
// taken out before the fixture is destroyed.
struct PlayerLoopTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        g_Trace.clear();
        // An action left by an earlier test would also run in the warm-up frames below; the one
        // that loses the device, for example, would spoil them.
        g_HookAction.clear();
        g_Now = 100.0;
        SetTimeManagerClock(&FakeClock);
        // Has to come before the delayed calls are queued, since each of them names the time
        // manager as its object.
        time = MakeManager<TimeManager>(ClassID_TimeManager, kTimeManagerSlot);
        calls = MakeManager<DelayedCallManager>(ClassID_DelayedCallManager, kDelayedCallManagerSlot);
        input = MakeManager<InputManager>(ClassID_InputManager, kInputManagerSlot);
        MakeManager<BuildSettings>(ClassID_BuildSettings, kBuildSettingsSlot);
        GlobalManagerTable::SetSlot(kNetworkManagerSlot, &network13);
        GlobalManagerTable::SetSlot(kMasterServerInterfaceSlot, &network14);

        g_Engine = &engine;
        SetGraphicsDeviceInterface(&engine);
        SetRenderPipelineInterface(&engine);
        SetRenderResourcesInterface(&engine);
        SetGUIManagerInterface(&engine);
        SetParticleSystemInterface(&engine);
        SetScreenManagerInterface(&engine);
        SetPlatformCallbacksInterface(&engine);
        SetScriptingHostInterface(&engine);
        SetAudioModule(&engine);
        GetPlayerLoopHooks() = kRecordingHooks;
        SetUpdateWebFileDownloadsFunction(&RecordWebDownloads);
        // The loading manager reached here is global, and TearDown destroys it so that the
        // recording function does not outlive the test.
        GetLoadingOperationManager().SetThreadedObjectIntegrator(&RecordPreload);

        // Every pass of the delayed calls meets a due call of its mode.
        // Each repeats with an interval too small to move its due time, and each has a due time
        // of its own so that its repetition never lands behind another call in the same pass.
        float delay = -10.0f;
        // The loop variable must be a reference: &mode is then the address of the array element,
        // while a copy would leave the calls with a dangling pointer. The delays come out as -10,
        // -11, -12 and -13, so every call is already due.
        for (int& mode : g_PassModes)
            calls->QueueDelayedCall(&RecordDelayedPass, PPtr<Object>(time), delay--, &mode, 1e-30f, nullptr,
                                    mode);

        // The clock's first frames after a reset hold, then step nominally: frame time and fixed
        // time both stand at one fixed step from here. The resolution change clears the present
        // flags that earlier tests left.
        PlayerLoop(false, true, nullptr);
        // Set between the two warm-up frames so that the second one applies it. The fake clears
        // the flag as it answers, so the test's own first frame has no change pending.
        engine.resolutionChangePending = true;
        PlayerLoop(false, true, nullptr);
        // Some tests call RenderFrame directly and read g_Trace without going through Frame, so
        // the warm-up steps must be gone. Clearing the presents lets a test expect exactly one
        // after one frame.
        g_Trace.clear();
        engine.presented.clear();
    }
    void TearDown() override
    {
        // One test turns this global switch off, and a failed ASSERT there returns before it is
        // turned on again; restoring it here keeps the later tests independent of that.
        SetSimulationRunning(true);
        // Done while the manager is still in use by the fixture, before the base class tears down
        // the objects these calls refer to.
        calls->DropAllCalls();
        DestroyLoadingOperationManager();
        SetUpdateWebFileDownloadsFunction(nullptr);
        GetPlayerLoopHooks() = PlayerLoopHooks();
        // The engine is a member of the fixture, so every interface pointer to it would dangle
        // after the test. They are reset in the reverse order of SetUp.
        SetAudioModule(nullptr);
        SetScriptingHostInterface(nullptr);
        SetPlatformCallbacksInterface(nullptr);
        SetScreenManagerInterface(nullptr);
        SetParticleSystemInterface(nullptr);
        SetGUIManagerInterface(nullptr);
        SetRenderResourcesInterface(nullptr);
        SetRenderPipelineInterface(nullptr);
        SetGraphicsDeviceInterface(nullptr);
        g_Engine = nullptr;
        SetTimeManagerClock(nullptr);
        ObjectFixture::TearDown();
    }
    // Makes an object by its class ID and puts it where the loop looks for it. The cast is
    // unchecked, so T must be the class registered under that ID; for BuildSettings and
    // PlayerSettings, SettingsTestSupport.cpp registers the real classes.
    template <class T> T* MakeManager(int32_t classID, int slot)
    {
        T* manager = static_cast<T*>(Make(classID));
        GlobalManagerTable::SetSlot(slot, manager);
        return manager;
    }
    // One frame `seconds` after the previous one; answers what it did.
    Trace Frame(double seconds, bool batchMode = false, bool rendering = true,
                PlayerLoopHookObject* hookObject = nullptr)
    {
        // Cleared first, so the answer holds this frame alone. It is returned by value, and a test
        // can keep it while it runs further frames.
        g_Trace.clear();
        g_Now += seconds;
        // The loop's own answer goes into result because the function already returns the trace.
        result = PlayerLoop(batchMode, rendering, hookObject);
        return g_Trace;
    }

    FakeEngine engine;
    // The tag must equal the step name in kFullFrame, and the same holds for network14.
    RecordingNetworkManager network13{"network13"};
    RecordingNetworkManager network14{"network14"};
    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
    InputManager* input = nullptr;
    // What PlayerLoop returned in the last Frame: false for a frame skipped because the device was
    // lost at its start, true for one that went ahead, even if only its drawing was cut short.
    bool result = false;
};
} // namespace

TEST_F(PlayerLoopTests, AFrameRunsItsStepsInOrder)
{
    RecordingBehaviour behaviour;
    RecordingHookObject hookObject;
    GetInputEventQueue()->Push(InputEvent()); // no event: dropped
    InputEvent click;
    click.type = 0;
    GetInputEventQueue()->Push(click);
    // The counter is global and runs on from test to test, so the test compares against this value
    // and not against a fixed number.
    const int32_t frames = GetPlayerFrameCounter();

    // With a fixed step of 0.02, both times stand at 0.02 after the warm-up. This frame moves time
    // to 0.045, so the step at 0.04 is due and the one at 0.06 is not, which gives the single
    // fixed step in kFullFrame.
    EXPECT_EQ(Frame(0.025, false, true, &hookObject), kFullFrame);
    EXPECT_TRUE(result);
    EXPECT_FALSE(IsInPlayerLoop());
    EXPECT_EQ(GetPlayerFrameCounter(), frames + 1);
    // The GUI saw the frame's events; the frame's end emptied the queue.
    EXPECT_EQ(engine.eventsSeenByGUI, 1);
    EXPECT_EQ(GetInputEventQueue()->GetCount(), 0);
    EXPECT_TRUE(engine.mouseInside); // (0, 0) lies on the screen
}

TEST_F(PlayerLoopTests, OptionalModulesThatAreAbsentAreSkipped)
{
    GetPlayerLoopHooks() = PlayerLoopHooks();
    SetAudioModule(nullptr);
    GlobalManagerTable::SetSlot(kNetworkManagerSlot, nullptr);
    GlobalManagerTable::SetSlot(kMasterServerInterfaceSlot, nullptr);
    // The lower-case steps that vanish with what is missing. The video textures belong to the
    // audio module and go with it, and "hookObject" is absent because Frame passes no object here.
    const Trace gone = {"audioFixed", "audioUpdate", "videoTextures", "network13", "network14", "hookObject"};
    Trace expected;
    // Hooks and behaviours (none here) are the steps named in capitals.
    for (const std::string& step : kFullFrame)
        if (!Has(gone, step) && !std::isupper(static_cast<unsigned char>(step[0])))
            expected.push_back(step);
    // An exact comparison: the remaining steps must keep their order, and nothing may take the
    // place of the missing ones.
    EXPECT_EQ(Frame(0.025), expected);
}

TEST_F(PlayerLoopTests, BatchModeAndRenderingDecideWhatIsDrawnAndPresented)
{
    struct Case
    {
        bool batchMode;
        bool rendering;
        Trace present;
        Trace absent;
    };
    // The cases separate the two flags. "mouseInside" depends on batch mode alone, while
    // "delayed32" depends on rendering alone: it still runs in the first case, where batch mode
    // draws and presents nothing.
    const Case cases[] = {
        {true, true, {"delayed32"}, {"mouseInside", "beginFrame", "onscreenCameras", "endFrame", "present"}},
        {false,
         false,
         {"mouseInside", "CanvasPrepareCameraSpace"},
         {"visibility", "ClothUpdate", "skinnedMeshes", "videoTextures", "beginFrame", "delayed32",
          "present"}},
        {true, false, {"delayed2", "resetFrameStats"}, {"mouseInside", "visibility", "delayed32", "present"}},
    };
    for (const Case& c : cases)
    {
        const Trace trace = Frame(0.025, c.batchMode, c.rendering);
        EXPECT_TRUE(result);
        for (const std::string& step : c.present)
            EXPECT_TRUE(Has(trace, step)) << step << " batch " << c.batchMode << " rendering " << c.rendering;
        for (const std::string& step : c.absent)
            EXPECT_FALSE(Has(trace, step))
                << step << " batch " << c.batchMode << " rendering " << c.rendering;
    }
}

TEST_F(PlayerLoopTests, ThreeDueFixedStepsRunTheFixedWorkThreeTimes)
{
    RecordingBehaviour behaviour;
    // Gives the physics step a measurable length, without which physicsTicks could be 0 on a fast
    // machine.
    g_HookAction["PhysicsFixedStep"] = &SpendATick;
    // With a fixed step of 0.02, time goes from 0.02 to 0.085, so the steps at 0.04, 0.06 and 0.08
    // are due and the one at 0.1 is not.
    const Trace trace = Frame(0.065);

    // The preparation runs once for the whole group of steps, unlike the work counted below.
    EXPECT_EQ(Count(trace, "PhysicsBeforeFirstFixedStep"), 1);
    for (const char* step : {"audioFixed", "FixedUpdate", "AnimatorFixedUpdateFirstPass", "PhysicsFixedStep",
                             "Physics2DFixedStep", "AnimatorFixedUpdateSecondPass", "delayed1"})
        EXPECT_EQ(Count(trace, step), 3) << step;
    EXPECT_EQ(Count(trace, "LegacyAnimationUpdate"), 4); // three fixed, one per frame
    EXPECT_EQ(Count(trace, "PhysicsInterpolate"), 1);
    EXPECT_FALSE(Has(trace, "PhysicsRefreshWhilePaused"));
    ASSERT_EQ(engine.presented.size(), 1u);
    EXPECT_EQ(engine.presented[0].fixedStepCount, 3u);
    EXPECT_GT(engine.presented[0].physicsTicks, 0u);
    EXPECT_GT(engine.presented[0].fixedBehaviourTicks, 0u);
}

TEST_F(PlayerLoopTests, TimeScaleZeroRunsNoFixedStepButRefreshesPhysicsAndUpdates)
{
    RecordingBehaviour behaviour;
    time->SetTimeScale(0.0f);
    // Long enough for several fixed steps at normal scale, so their absence comes from the time
    // scale and not from a short frame.
    const Trace trace = Frame(0.1);

    EXPECT_FALSE(Has(trace, "FixedUpdate"));
    EXPECT_FALSE(Has(trace, "PhysicsBeforeFirstFixedStep"));
    EXPECT_EQ(Count(trace, "PhysicsRefreshWhilePaused"), 1);
    EXPECT_TRUE(Has(trace, "Update"));
    EXPECT_TRUE(Has(trace, "LateUpdate"));
    ASSERT_EQ(engine.presented.size(), 1u);
    EXPECT_EQ(engine.presented[0].fixedStepCount, 0u);
}

TEST_F(PlayerLoopTests, WithoutTheSimulationFixedStepsAreConsumedAndNothingPlays)
{
    RecordingBehaviour behaviour;
    // The value is set on joystick 1 and read back from joystick 0, where it appears only after
    // input has been processed. That makes it a probe for whether the frame processed input.
    input->SetJoystickAxis(1, 0, 0.5f);
    SetSimulationRunning(false);
    const Trace trace = Frame(0.065);

    for (const char* step :
         {"FixedUpdate", "PhysicsBeforeFirstFixedStep", "PhysicsFixedStep", "audioFixed",
          "AnimatorFixedUpdateFirstPass", "LegacyAnimationUpdate", "delayed1", "PhysicsInterpolate",
          "Physics2DAfterFixedSteps", "AnimatorUpdateFirstPass", "network13", "ClothUpdate"})
        EXPECT_FALSE(Has(trace, step)) << step;
    EXPECT_FALSE(Has(trace, "sendMouseEvents 0,1"));
    EXPECT_TRUE(Has(trace, "Update"));
    ASSERT_EQ(engine.presented.size(), 1u);
    // The steps are counted although none of their work ran, which shows that the fixed time moved
    // on.
    EXPECT_EQ(engine.presented[0].fixedStepCount, 3u);
    EXPECT_EQ(input->GetJoystickAxis(0, 0), 0.0f); // input was not processed

    // The steps were taken: a short frame after them has none due.
    SetSimulationRunning(true);
    // With a fixed step of 0.02, time goes from 0.085 to 0.09, short of the next step at 0.1. Had
    // the three steps been left over, they would run now and "FixedUpdate" would appear.
    EXPECT_FALSE(Has(Frame(0.005), "FixedUpdate"));
    EXPECT_EQ(input->GetJoystickAxis(0, 0), 0.5f);
}

TEST_F(PlayerLoopTests, MouseEventsGoToScriptsWithTheGUIsMouseUse)
{
    engine.mouseUsed = true;
    EXPECT_TRUE(Has(Frame(0.025), "sendMouseEvents 1,1"));
    // With no build settings in the slot the mouse events are not sent. The slot need not be
    // restored here, since SetUp fills it again for each test.
    GlobalManagerTable::SetSlot(kBuildSettingsSlot, nullptr);
    EXPECT_FALSE(Has(Frame(0.025), "sendMouseEvents 1,1"));
}

TEST_F(PlayerLoopTests, MouseIsInsideTheScreenOnItsEdgesAndNotBeyond)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    // The bounds are inclusive, so (100, 50) is inside on a screen of 100 by 50, while half a unit
    // beyond either edge is outside.
    const Case cases[] = {{0, 0, true},    {100, 50, true},     {50, 25, true},    {-0.5f, 10, false},
                          {10, -1, false}, {100.5f, 10, false}, {10, 50.5f, false}};
    for (const Case& c : cases)
    {
        input->SetMousePosition(c.x, c.y);
        // Starts from the opposite answer, so the check cannot pass unless the call really sets
        // the value.
        engine.mouseInside = !c.inside;
        UpdateMouseInsideScreen();
        EXPECT_EQ(engine.mouseInside, c.inside) << c.x << ", " << c.y;
    }
}

// What clears the input is the change during a frame, not the state itself. Both halves type into
// the field and differ only in when it took the keyboard: before the frame or within its Update.
TEST_F(PlayerLoopTests, ATextFieldThatTakesTheKeyboardDuringAFrameClearsTheInput)
{
    const int32_t key = 97;
    // Already typing into the field when the frame starts: the input stays.
    input->SetTextFieldInput(true);
    input->SetKeyState(key, true);
    Frame(0.02);
    EXPECT_TRUE(input->GetKey(key));

    // The field takes the keyboard during the frame: all input is reset at its end.
    input->SetTextFieldInput(false);
    // The key is still down from the first half, so its loss can only come from the second frame.
    RecordingBehaviour behaviour;
    behaviour.onUpdate = [this] { input->SetTextFieldInput(true); };
    Frame(0.02);
    EXPECT_FALSE(input->GetKey(key));
}

TEST_F(PlayerLoopTests, ALoopCalledFromInsideAFrameReportsOnceAndDoesNothing)
{
    RecordingBehaviour behaviour;
    bool innerResult = false;
    behaviour.onUpdate = [&] { innerResult = PlayerLoop(false, true, nullptr); };
    LogCapture log;
    const Trace trace = Frame(0.025);

    // Starts as false, so true shows that the inner call was made and returned as if the frame had
    // succeeded.
    EXPECT_TRUE(innerResult);
    EXPECT_TRUE(result);
    EXPECT_EQ(Count(trace, "Update"), 1);
    // This step comes early in a frame, so a nested frame that got going would have recorded it a
    // second time.
    EXPECT_EQ(Count(trace, "webDownloads"), 1);
    EXPECT_EQ(trace.back(), "resetFrameStats"); // the outer frame went on to its end
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"PlayerLoop called recursively!"});
    EXPECT_FALSE(IsInPlayerLoop());
}

TEST_F(PlayerLoopTests, ALostDeviceAtFrameStartSkipsTheFrame)
{
    RenderFrame(false);
    ASSERT_TRUE(IsFramePendingPresent());
    // Puts the device outside a frame, whatever RenderFrame(false) left behind, before it is lost.
    engine.insideFrame = false;
    const int32_t timeFrames = time->GetFrameCount();
    const int32_t playerFrames = GetPlayerFrameCounter();
    engine.valid = false;
    engine.recovers = false;
    LogCapture log;

    // The device is checked before anything else: not even "mouseInside" is recorded, and the
    // pending frame is dropped without a present.
    EXPECT_EQ(Frame(0.025), Trace{"handleInvalid"});
    EXPECT_FALSE(result);
    EXPECT_FALSE(IsFramePendingPresent());
    EXPECT_FALSE(IsInPlayerLoop());
    EXPECT_EQ(time->GetFrameCount(), timeFrames);
    EXPECT_EQ(GetPlayerFrameCounter(), playerFrames);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Skipped frame because GfxDevice is in invalid state (device lost)"});

    // A device that recovers lets the frame run.
    engine.recovers = true;
    const Trace trace = Frame(0.025);
    EXPECT_TRUE(result);
    EXPECT_EQ(trace.front(), "handleInvalid");
    EXPECT_EQ(trace[1], "mouseInside");
    EXPECT_TRUE(Has(trace, "present"));
    // One more than before both frames: the skipped one did not count.
    EXPECT_EQ(time->GetFrameCount(), timeFrames + 1);
}

TEST_F(PlayerLoopTests, ALostDeviceAtRenderingEndsOnlyTheRenderStep)
{
    // This hook is the last step before rendering, so the device passes the check at the start of
    // the frame and is found lost only at the second check, after "beginFrame".
    g_HookAction["CanvasPrepareCameraSpace"] = []
    {
        g_Engine->valid = false;
        g_Engine->recovers = false;
    };
    LogCapture log;
    const Trace trace = Frame(0.025);

    EXPECT_TRUE(result);
    const auto rendering = std::find(trace.begin(), trace.end(), "CanvasPrepareCameraSpace");
    // Stops the test here if the step is missing, because stepping past the end of the trace below
    // would be undefined.
    ASSERT_NE(rendering, trace.end());
    // Only the drawing between "beginFrame" and "delayed32" is left out. The frame that was begun
    // is still ended and presented, and the end-of-frame work runs as usual.
    EXPECT_EQ(
        Trace(rendering + 1, trace.end()),
        (Trace{"beginFrame", "handleInvalid", "delayed32", "endFrame", "present", "clearPerFrameRenderers",
               "resolution", "shaderStates", "platformCallback", "resetFrameStats"}));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{
                  "Skipped rendering frame because GfxDevice is in invalid state (device lost)"});
}

TEST_F(PlayerLoopTests, ADeviceThatPresentsLaterPresentsAtTheStartOfTheNextFrame)
{
    engine.presentsAtEnd = false;
    // The first frame after a screen change is presented at once.
    Trace trace = Frame(0.02);
    EXPECT_EQ(Count(trace, "present"), 1);
    // The reset of the device's frame statistics moves to the start of the next frame, as the
    // third step of the trace checked below shows.
    EXPECT_EQ(trace.back(), "platformCallback"); // no reset at the end
    EXPECT_EQ(trace[0], "mouseInside");
    EXPECT_EQ(trace[1], "resetFrameStats");
    EXPECT_TRUE(HasPresentedSinceScreenChange());

    // Later frames stay pending and are presented when the next one starts.
    trace = Frame(0.02);
    EXPECT_FALSE(Has(trace, "present"));
    EXPECT_TRUE(IsFramePendingPresent());
    trace = Frame(0.02);
    EXPECT_EQ(Trace(trace.begin(), trace.begin() + 3), (Trace{"mouseInside", "present", "resetFrameStats"}));
    EXPECT_EQ(Count(trace, "present"), 1);

    // An applied resolution change drops the pending frame and presents the next at once.
    engine.resolutionChangePending = true;
    Frame(0.02);
    EXPECT_FALSE(IsFramePendingPresent());
    EXPECT_FALSE(HasPresentedSinceScreenChange());
    trace = Frame(0.02);
    EXPECT_EQ(Count(trace, "present"), 1);
    // A present directly after "endFrame" belongs to the frame just drawn; one for an earlier
    // frame would stand near the front of the trace.
    EXPECT_EQ(*(std::find(trace.begin(), trace.end(), "present") - 1), "endFrame");
}

TEST_F(PlayerLoopTests, PresentingZeroesTheFrameRecord)
{
    // Ensures a value above zero in the presented copy; without it, the zeroes checked afterwards
    // would prove nothing.
    g_HookAction["PhysicsFixedStep"] = &SpendATick;
    Frame(0.025);
    ASSERT_EQ(engine.presented.size(), 1u);
    EXPECT_GT(engine.presented[0].physicsTicks, 0u);
    // The frame's record went out with its present and starts again from zero.
    const PlayerFrameStats& stats = GetPlayerFrameStats();
    EXPECT_EQ(stats.physicsTicks, 0u);
    EXPECT_EQ(stats.fixedBehaviourTicks + stats.behaviourTicks + stats.delayedCallTicks + stats.renderTicks,
              0u);
    EXPECT_EQ(stats.fixedStepCount, 0u);
}

TEST_F(PlayerLoopTests, RenderFrameWithPresentPresentsWithoutZeroingTheRecord)
{
    // A marker that must survive; any value other than zero would do.
    GetPlayerFrameStats().renderTicks = 7;
    RenderFrame(true);
    // Called directly, RenderFrame does not run the end-of-frame delayed calls, so "delayed32" is
    // missing here although it stands before "endFrame" in a full frame.
    EXPECT_EQ(g_Trace, (Trace{"beginFrame", "offscreenCameras", "onscreenCameras", "CanvasRenderOverlay",
                              "guiRepaint", "endFrame", "present"}));
    EXPECT_FALSE(IsFramePendingPresent());
    EXPECT_EQ(GetPlayerFrameStats().renderTicks, 7u);
    // The record is global, so the marker would otherwise be carried into the next test.
    ResetPlayerFrameStats();
}

TEST_F(PlayerLoopTests, QuittingDisconnectsBothNetworkManagers)
{
    // Made here because SetUp does not provide player settings; for the same reason the test
    // empties the slot itself at the end.
    MakeManager<PlayerSettings>(ClassID_PlayerSettings, kPlayerSettingsSlot);
    g_Trace.clear();
    EXPECT_TRUE(NotifyPlayerQuit(true));
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "network13 shutdown"), 1);
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "network14 shutdown"), 1);
    GlobalManagerTable::SetSlot(kPlayerSettingsSlot, nullptr);
}
