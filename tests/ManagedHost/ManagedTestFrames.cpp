#include "ManagedHost/ManagedTestFrames.h"
#include "ManagedHost/ManagedTestPlatform.h"

#include <string>

#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/KeyNames.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Utilities/ParticleSystemInterface.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"

namespace
{
// What the test set since the last frame; the wheel moves for one frame only.
struct TestMouse
{
    float position[2] = {};
    bool buttons[3] = {};
    float wheel = 0.0f;
    bool moved = false;
    // What the input manager was last given, for the movement and the buttons' changes.
    float shownPosition[2] = {};
    bool shownButtons[3] = {};
};
TestMouse g_Mouse;

void RunDelayedCalls(int32_t point)
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->Update(point);
}

void RunPass(BaseBehaviourManager* manager)
{
    if (manager)
        manager->Update();
}

// One frame of the player loop's script passes, in its order, with the clock moved on by the
// seconds: the frame's start (input, time, the start-point delayed calls, where the behaviours
// enabled since the last frame get Start), the fixed steps' FixedUpdate and their delayed calls,
// Update and the coroutines after it, the legacy animation, LateUpdate and the coroutines
// after it, the particles, the second update list and the end of the frame's coroutines.
void TestPlatform_FrameStep(float seconds)
{
    BeginManagedTestFrame(seconds);
    RunDelayedCalls(kCallAtFrameStart);
    if (TimeManager* time = GetTimeManager())
        while (time->StepFixedTime())
        {
            RunPass(GetFixedBehaviourManagerPtr());
            RunDelayedCalls(kCallAfterFixedStep);
        }
    RunPass(GetBehaviourManagerPtr());
    RunDelayedCalls(kCallAfterUpdate);
    CallPlayerLoopHook(GetPlayerLoopHooks().LegacyAnimationUpdate);
    GetParticleSystemInterface().BeginUpdateAll();
    RunPass(GetLateBehaviourManagerPtr());
    RunDelayedCalls(kCallAfterUpdate);
    GetParticleSystemInterface().EndUpdateAll();
    RunPass(GetUpdateManagerPtr());
    RunDelayedCalls(kCallAtEndOfFrame);
}

void TestPlatform_SetMousePosition(float x, float y)
{
    g_Mouse.position[0] = x;
    g_Mouse.position[1] = y;
    g_Mouse.moved = true;
}

void TestPlatform_SetMouseButton(int32_t button, MonoBoolean down)
{
    if (button >= 0 && button < 3)
        g_Mouse.buttons[button] = down != 0;
}

void TestPlatform_ScrollMouseWheel(float delta)
{
    g_Mouse.wheel += delta;
}

void AddFrameFunction(const char* name, const void* function)
{
    mono_add_internal_call((std::string("VantuTests.TestPlatform::") + name).c_str(), function);
}
} // namespace

void ApplyManagedTestMouse()
{
    InputManager* input = GetInputManager();
    if (!input)
        return;
    for (int button = 0; button < 3; ++button)
        if (g_Mouse.buttons[button] != g_Mouse.shownButtons[button])
        {
            input->SetKeyState(kMouseButtonKeyCode + button, g_Mouse.buttons[button]);
            g_Mouse.shownButtons[button] = g_Mouse.buttons[button];
        }
    // Only what the tests set: other tests move the input manager's mouse themselves.
    if (!g_Mouse.moved && g_Mouse.wheel == 0.0f)
        return;
    if (g_Mouse.moved)
        input->SetMousePosition(g_Mouse.position[0], g_Mouse.position[1]);
    input->SetMouseDelta(g_Mouse.moved ? g_Mouse.position[0] - g_Mouse.shownPosition[0] : 0.0f,
                         g_Mouse.moved ? g_Mouse.position[1] - g_Mouse.shownPosition[1] : 0.0f,
                         g_Mouse.wheel);
    g_Mouse.shownPosition[0] = g_Mouse.position[0];
    g_Mouse.shownPosition[1] = g_Mouse.position[1];
    g_Mouse.moved = false;
    g_Mouse.wheel = 0.0f;
}

void RegisterManagedTestFrames()
{
    AddFrameFunction("FrameStep", reinterpret_cast<const void*>(&TestPlatform_FrameStep));
    AddFrameFunction("SetMousePosition", reinterpret_cast<const void*>(&TestPlatform_SetMousePosition));
    AddFrameFunction("SetMouseButton", reinterpret_cast<const void*>(&TestPlatform_SetMouseButton));
    AddFrameFunction("ScrollMouseWheel", reinterpret_cast<const void*>(&TestPlatform_ScrollMouseWheel));
}
