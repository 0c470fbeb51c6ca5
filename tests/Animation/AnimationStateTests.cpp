// The legacy animation state on its own: wrapping and the events fired per wrap mode, stopping
// and fading, scripts that set the time or the speed inside an event, the clip-changed hook and
// the update pass of the manager.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Animation/AnimationTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Animation/AnimationEventDispatch.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"

namespace
{
// The && chain runs while statics are initialised, before a test body starts, and stops at the
// first registration that returns false.
const bool g_AnimationStateRealClasses =
    UseRealClassForTests(ClassID_Animation, &RegisterClass_Animation) &&
    UseRealClassForTests(ClassID_AnimationClip, &RegisterClass_AnimationClip) &&
    UseRealClassForTests(ClassID_Motion, &RegisterClass_Motion);
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Fired
{
    std::vector<float> times;
    // What the handler does on an event, given its time.
    std::function<void(AnimationState&, float)> onEvent;
};
// Record has no parameter that leads to the fixture, so it finds the log through this pointer.
// SetUp must set it before the handler is installed, because Record dereferences it unchecked.
Fired* g_AnimationStateFired = nullptr;

// Logs the time before running the callback, so an event whose callback moves or stops the state
// is still in the log.
bool Record(AnimationEvent& event, AnimationState* state, Object&)
{
    g_AnimationStateFired->times.push_back(event.time);
    // An event can be fired without a state, as the last test here does; the callback takes a
    // reference and is skipped then.
    if (g_AnimationStateFired->onEvent && state)
        g_AnimationStateFired->onEvent(*state, event.time);
    return true;
}

struct AnimationStateTest : AnimationFixture
{
    void SetUp() override
    {
        AnimationFixture::SetUp();
        g_AnimationStateFired = &fired;
        previousHandler = GetAnimationEventHandler();
        SetAnimationEventHandler(&Record);
        // Saved before the manager may be created, since cleaning the manager up leaves this hook
        // null and TearDown has to put the earlier value back.
        previousHook = GetPlayerLoopHooks().LegacyAnimationUpdate;
        // The clip-changed hook comes with the module's start-up.
        ownsManager = !GetAnimationManager();
        // A manager that already exists is used as it is, and TearDown leaves it running. The flag
        // remembers which of the two cases applies.
        if (ownsManager)
            InitializeAnimationManager();
        source = NewGameObject("source");
    }
    void TearDown() override
    {
        // The states are plain heap objects owned by this fixture. They go first, while the clips
        // they point to still exist; the base TearDown deletes those clips.
        for (AnimationState* state : states)
            delete state;
        AnimationFixture::TearDown();
        if (ownsManager)
            CleanupAnimationManager();
        GetPlayerLoopHooks().LegacyAnimationUpdate = previousHook;
        // This has to follow the base TearDown, which sets the handler to null and would undo the
        // restore if it ran later.
        SetAnimationEventHandler(previousHandler);
        g_AnimationStateFired = nullptr;
    }

    // A clip over [begin, end] with events at the times.
    AnimationClip* NewEventClip(float begin, float end, const std::vector<float>& times)
    {
        AnimationClip* clip = NewClip("events");
        // The curve gives the clip its range. With begin equal to end it keeps one key, which
        // makes a range of length zero.
        AnimationCurve curve = MakeCurve({{begin, 0, 0, 0}});
        if (end != begin)
            curve.AddKey(Keyframe(end, 1));
        clip->SetCurve("", ClassID_Transform, 0, "m_LocalPosition.x", &curve);
        for (float time : times)
        {
            AnimationEvent event;
            event.time = time;
            event.functionName = "At";
            clip->AddEvent(event);
        }
        return clip;
    }

    // A playing state of weight 1 at the time, its last update at global time 0.
    AnimationState& NewState(AnimationClip* clip, int wrapMode, double time = 0, float speed = 1)
    {
        // The vector holds pointers, so when it grows the states stay where they are and
        // references returned earlier remain valid.
        states.push_back(new AnimationState());
        AnimationState& state = *states.back();
        state.Init("state", clip, 0, wrapMode, false);
        state.SetEnabled(true);
        state.SetWeightImmediate(1, false);
        state.SetSpeed(speed);
        state.SetTime(time);
        return state;
    }

    Object& Source() { return *source; }

    // Swapping with an empty vector clears the log, so a call returns just the events fired since
    // the previous call.
    std::vector<float> Take()
    {
        std::vector<float> out;
        out.swap(fired.times);
        return out;
    }

    Fired fired;
    std::vector<AnimationState*> states;
    AnimationEventHandler previousHandler = nullptr;
    PlayerLoopHook previousHook = nullptr;
    bool ownsManager = false;
    Object* source = nullptr;
};
} // namespace

TEST_F(AnimationStateTest, OneUpdateWrapsTheTimeAndFiresTheEventsPassed)
{
    struct Case
    {
        const char* name;
        int wrapMode;
        float begin, end;
        double start;
        float speed;
        // The step is passed as the global time. A new state was last updated at global time 0, so
        // the same number is also the time that elapses.
        double step;
        std::vector<float> events;
        // The time folded into the clip's range. Going backward, 0.2 − 0.3 = −0.1 wraps to 0.9; in
        // ping-pong, 1.5 is half way back at 0.5 and 2.25 is forward again at 0.25.
        float wrapped;
        // The play time, which is not folded: looping from 0.9 by 0.3 gives 1.2 here and 0.2 as
        // the wrapped time.
        double time;
        // Event times in firing order. In the long loop, 0.5 to 2.7 crosses the end twice, yet the
        // list is 0.6, 0.9, then 0.2, 0.6: the full cycle in the middle adds no events of its own.
        std::vector<float> fired;
    } cases[] = {
        {"loop across the end", 2, 0, 1, 0.9, 1, 0.3, {0.95f, 0.1f}, 0.2f, 1.2, {0.95f, 0.1f}},
        {"loop over more than a cycle",
         2,
         0,
         1,
         0.5,
         1,
         2.2,
         {0.2f, 0.6f, 0.9f},
         0.7f,
         2.7,
         {0.6f, 0.9f, 0.2f, 0.6f}},
        {"loop backward across the begin", 2, 0, 1, 0.2, -1, 0.3, {0.1f, 0.95f}, 0.9f, -0.1, {0.1f, 0.95f}},
        {"ping-pong half way back", 4, 0, 1, 0, 1, 1.5, {}, 0.5f, 1.5, {}},
        {"ping-pong second time forward", 4, 0, 1, 0, 1, 2.25, {}, 0.25f, 2.25, {}},
        {"clamp forever holds the end", 8, 0, 1, 0.5, 1, 3, {0.7f}, 1.0f, 3.5, {0.7f}},
        {"default is unwrapped", 0, 0, 1, 0.25, 1, 0.5, {0.5f}, 0.75f, 0.75, {0.5f}},
        {"an event at the start time fires", 2, 0, 1, 0, 1, 0.1, {0.0f, 0.5f}, 0.1f, 0.1, {0.0f}},
        // A range without length: every time wraps onto its begin, its events fire once.
        {"loop without length", 2, 0.5f, 0.5f, 0, 1, 0.3, {0.5f}, 0.5f, 0.3, {0.5f}},
        {"ping-pong without length", 4, 0.5f, 0.5f, 0, 1, 0.3, {0.5f}, 0.5f, 0.3, {0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationState& state =
            NewState(NewEventClip(c.begin, c.end, c.events), c.wrapMode, c.start, c.speed);
        state.UpdateAnimation(c.step, Source());
        EXPECT_NEAR(state.GetWrappedTime(), c.wrapped, 1e-5f);
        EXPECT_NEAR(state.GetTime(), c.time, 1e-5);
        EXPECT_EQ(Take(), c.fired);
        // A second update of no time changes nothing and fires nothing.
        state.UpdateAnimation(c.step, Source());
        EXPECT_TRUE(Take().empty());
    }
}

TEST_F(AnimationStateTest, PingPongFiresEachEventOnceAtEachBounce)
{
    AnimationState& state = NewState(NewEventClip(0, 1, {0.0f, 0.5f, 1.0f}), AnimationState::kWrapPingPong);
    // The play times are 0.4, 0.8, 1.2 and so on to 3.2. The fifth update lands on the bounce at
    // 2.0 and fires the event at 0; the sixth leaves from there and must not fire it again.
    const std::vector<std::vector<float>> expected = {{0.0f}, {0.5f}, {1.0f}, {0.5f},
                                                      {0.0f}, {},     {0.5f}, {1.0f}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        state.UpdateAnimation(0.4 * double(i + 1), Source());
        EXPECT_EQ(Take(), expected[i]);
    }
}

TEST_F(AnimationStateTest, PlayingOnceStopsAtTheEndOrFadesOutBeforeIt)
{
    AnimationClip* clip = NewEventClip(0, 1, {});
    AnimationState& once = NewState(clip, AnimationState::kWrapOnce, 0.8);
    // Playback reaches 0.8 + 0.3 = 1.1, past the stop time 1. The true result tells the caller
    // that the state stopped in this update.
    EXPECT_TRUE(once.UpdateAnimation(0.3, Source()));
    EXPECT_FALSE(once.IsEnabled());
    EXPECT_EQ(once.GetTime(), 0.0);
    EXPECT_EQ(once.GetWeight(), 0.0f);
    EXPECT_EQ(once.GetFadeTarget(), 0.0f);
    // Stopping rewinds the time to 0, so the final position is kept separately for whoever still
    // needs the last pose time.
    EXPECT_FLOAT_EQ(once.GetStoppedWrappedTime(), 1.0f);

    // With a fade-out length the weight starts falling once playback passes stop time − 0.5, by
    // the overshoot and by the step.
    AnimationState& fading = NewState(clip, AnimationState::kWrapOnce, 0.3);
    fading.SetFadeOutLength(0.5f);
    EXPECT_FALSE(fading.UpdateAnimation(0.3, Source()));
    // The play time is 0.6, which is 0.1 past the fade start at 0.5. A fade of 0.5 seconds loses 2
    // per second, so 0.1 + 0.3 seconds take 0.8 and leave 0.2.
    EXPECT_NEAR(fading.GetWeight(), 1 - 2 * (0.1f + 0.3f), 1e-5f);
    EXPECT_TRUE(fading.IsFading());
    EXPECT_TRUE(fading.GetFlags() & AnimationState::kAutomaticFadeOutStarted);
    // Another 0.2 seconds would take 0.4 from the remaining 0.2, so the fade ends and stops the
    // state at play time 0.8, before the clip's end.
    EXPECT_TRUE(fading.UpdateAnimation(0.5, Source()));
    EXPECT_FALSE(fading.IsEnabled());

    AnimationState& forever = NewState(clip, AnimationState::kWrapClampForever);
    EXPECT_EQ(forever.GetStopTime(), kInf);
    EXPECT_FALSE(forever.UpdateAnimation(10, Source()));
    EXPECT_TRUE(forever.IsEnabled());
    // Reversing the speed moves the unreachable stop time to the other side; its sign follows the
    // direction of play.
    forever.SetSpeed(-1);
    EXPECT_EQ(forever.GetStopTime(), -kInf);
}

TEST_F(AnimationStateTest, AnUnknownWrapModeIsReportedOnEveryUpdate)
{
    AnimationState& state = NewState(NewEventClip(0, 1, {}), 3, 0.5);
    LogCapture log;
    state.UpdateAnimation(1, Source());
    // Mode 3 falls back to the unwrapped time: 0.5 + 1 = 1.5, although the clip ends at 1.
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 1.5f);
    state.UpdateAnimation(2, Source());
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_NE(line.find("Unknown wrapMode"), std::string::npos) << line;
    // The static function has the same fallback but logs nothing. The log was emptied above, so a
    // line found after this call could come from nowhere else.
    EXPECT_EQ(AnimationState::WrapTime(7.5, {0, 1}, 3), 7.5f);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(AnimationStateTest, FadesEndInTheNextUpdateAndKeepTheFasterSpeed)
{
    AnimationState& state = NewState(NewEventClip(0, 10, {}), AnimationState::kWrapLoop);
    state.SetWeightImmediate(0, false);
    // A fade length of zero does not change the weight here; the next update completes it, even
    // one of just 0.01 seconds.
    state.SetupFade(1, 0, false);
    EXPECT_FALSE(state.UpdateAnimation(0.01, Source()));
    EXPECT_EQ(state.GetWeight(), 1.0f);
    EXPECT_FALSE(state.IsFading());

    state.SetupFade(0, 0.5f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), -2.0f);
    // From weight 1 to 0 in 2 seconds would be −0.5 per second. The target is unchanged and the
    // running −2 is faster, so −2 stays.
    state.SetupFade(0, 2.0f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), -2.0f) << "the running, faster fade goes on";
    // No update has run since, so the weight is still 1 and the new speed is (0.5 − 1) / 2 =
    // −0.25.
    state.SetupFade(0.5f, 2.0f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), -0.25f) << "another target takes the new speed";
    state.SetWeightImmediate(0.5f, false);
    // The weight already equals the target, so the computed speed would be 0 and the fade could
    // not finish. The last argument asks for a stop at the end, which happens here at weight 0.5,
    // not 0.
    state.SetupFade(0.5f, 1.0f, true);
    EXPECT_EQ(state.GetFadeSpeed(), 100000.0f) << "no speed at all finishes at once";
    EXPECT_TRUE(state.UpdateAnimation(0.02, Source()));
    EXPECT_FALSE(state.IsEnabled());
}

TEST_F(AnimationStateTest, ScriptsSettingTheTimeOrTheSpeedInsideAnEvent)
{
    AnimationClip* clip = NewEventClip(0, 1, {0.2f, 0.4f, 0.6f});
    // Setting the time leaves the rest of the update unfired and keeps that time.
    AnimationState& jumped = NewState(clip, AnimationState::kWrapLoop);
    fired.onEvent = [](AnimationState& state, float time)
    {
        // Comparing floats exactly works because the event keeps the float it was given, with no
        // arithmetic in between.
        if (time == 0.2f)
            state.SetTime(0.9);
    };
    // An undisturbed update would pass 0.2, 0.4 and 0.6. The jump ends it after 0.2, and the
    // remaining 0.5 seconds are not added to the new time.
    jumped.UpdateAnimation(0.7, Source());
    EXPECT_EQ(Take(), std::vector<float>{0.2f});
    EXPECT_FLOAT_EQ(jumped.GetWrappedTime(), 0.9f);
    EXPECT_DOUBLE_EQ(jumped.GetTime(), 0.9);

    // Speed 0 holds the state at the event; a later speed −1 resumes with the previous event.
    AnimationState& held = NewState(clip, AnimationState::kWrapLoop);
    fired.onEvent = [](AnimationState& state, float time)
    {
        if (time == 0.4f)
            state.SetSpeed(0);
    };
    held.UpdateAnimation(0.5, Source());
    EXPECT_EQ(Take(), (std::vector<float>{0.2f, 0.4f}));
    EXPECT_FLOAT_EQ(held.GetWrappedTime(), 0.4f);
    // The update would have reached 0.5, but speed 0 takes effect at the event itself, so the time
    // stays at 0.4.
    EXPECT_NEAR(held.GetTime(), 0.4, 1e-6);
    EXPECT_EQ(held.GetEventIndexState(), AnimationState::kEventIndexHeld);
    fired.onEvent = nullptr;
    held.UpdateAnimation(0.8, Source());
    EXPECT_TRUE(Take().empty());
    held.SetSpeed(-1);
    // The held update moved the global time on to 0.8, so 0.3 seconds pass here. From 0.4 the
    // state goes back to 0.1, passing 0.2 without repeating 0.4.
    held.UpdateAnimation(1.1, Source());
    EXPECT_EQ(Take(), std::vector<float>{0.2f});

    // Turning round inside an event of a backward ping-pong half-cycle: the state goes on from
    // the play time at which the event was passed.
    AnimationState& bounced = NewState(clip, AnimationState::kWrapPingPong, 1.5);
    fired.onEvent = [](AnimationState& state, float time)
    {
        if (time == 0.4f)
            state.SetSpeed(-1);
    };
    // Play time 1.5 is 0.5 on the way back. The event at 0.4 lies at play time 1.6, and the state
    // turns there instead of going on to 1.7.
    bounced.UpdateAnimation(0.2, Source());
    EXPECT_EQ(Take(), std::vector<float>{0.4f});
    EXPECT_NEAR(bounced.GetTime(), 1.6, 1e-6);
    EXPECT_FLOAT_EQ(bounced.GetWrappedTime(), 0.4f);
    fired.onEvent = nullptr;
    // With speed −1, 0.4 seconds lead from play time 1.6 to 1.2. The wrapped time rises from 0.4
    // to 0.8 and passes 0.6.
    bounced.UpdateAnimation(0.6, Source());
    EXPECT_EQ(Take(), std::vector<float>{0.6f});
}

TEST_F(AnimationStateTest, EventsAddedDuringAnUpdateCountFromTheNextOne)
{
    AnimationClip* clip = NewEventClip(0, 1, {0.2f, 0.4f});
    AnimationState& state = NewState(clip, AnimationState::kWrapLoop);
    fired.onEvent = [clip](AnimationState&, float time)
    {
        AnimationEvent copy;
        copy.time = time;
        copy.functionName = "Again";
        // The clip's event list grows while the update is working through it. The new event has
        // the time of the one being fired, so a walk that noticed it would fire it too.
        clip->AddEvent(copy);
    };
    state.UpdateAnimation(0.5, Source());
    EXPECT_EQ(Take(), (std::vector<float>{0.2f, 0.4f}));
    EXPECT_EQ(clip->GetEvents().size(), 4u);
    fired.onEvent = nullptr;
    state.UpdateAnimation(0.9, Source());
    EXPECT_TRUE(Take().empty()) << "nothing passed twice";
    // 0.9 to 1.3 wraps to 0.3, so both events at 0.2 fire, the original and the copy, while the
    // pair at 0.4 is still ahead.
    state.UpdateAnimation(1.3, Source());
    EXPECT_EQ(Take(), (std::vector<float>{0.2f, 0.2f}));
}

TEST_F(AnimationStateTest, TheClipChangedHookKeepsStatesInStepWithTheirClip)
{
    AnimationClip* clip = NewEventClip(0, 1, {});
    AnimationState* three[] = {&NewState(clip, 2), &NewState(clip, 2), &NewState(clip, 1)};
    for (AnimationState* state : three)
    {
        EXPECT_FALSE(state->GetFlags() & AnimationState::kClipHasEvents);
        // Clearing the mask first makes sure that the rebind bits checked below come from the
        // change to the clip.
        state->ClearDirtyMask();
    }
    AnimationEvent event;
    // The event lies past the last key at 1, so adding it also stretches the clip's range to 2.
    event.time = 2;
    clip->AddEvent(event);
    for (AnimationState* state : three)
    {
        EXPECT_TRUE(state->GetFlags() & AnimationState::kClipHasEvents);
        EXPECT_EQ(state->GetClipRange().second, 2.0f);
        EXPECT_EQ(state->GetDirtyMask() & AnimationState::kRebind, AnimationState::kRebind);
        state->ClearDirtyMask();
    }
    EXPECT_EQ(three[2]->GetStopTime(), 2.0f);
    Object::Delete(clip);
    for (AnimationState* state : three)
    {
        EXPECT_EQ(state->GetClip(), nullptr);
        EXPECT_FALSE(state->GetFlags() & AnimationState::kClipHasEvents);
        EXPECT_EQ(state->GetDirtyMask() & AnimationState::kRebind, AnimationState::kRebind);
        // A state may stop in this update or go on. What must not happen is a result of true,
        // meaning stopped, from a state that is still enabled.
        EXPECT_FALSE(state->UpdateAnimation(1, Source()) && state->IsEnabled());
    }
    // The rest destroys the global manager, which is allowed only if this fixture created it.
    if (!ownsManager)
        return;
    EXPECT_NE(GetAnimationStateNetworkProvider(), nullptr);
    CleanupAnimationManager();
    EXPECT_EQ(GetAnimationManager(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().LegacyAnimationUpdate, nullptr);
    EXPECT_EQ(GetAnimationStateNetworkProvider(), nullptr);
    // Created again because the flag is still set and TearDown will clean the manager up once
    // more.
    InitializeAnimationManager();
}

TEST_F(AnimationStateTest, OnlyAClipGivesTheStateItsName)
{
    AnimationState& state = NewState(NewEventClip(0, 1, {}), 2);
    // A second Init without a clip drops the old clip but keeps the name given by the first one.
    state.Init("again", nullptr, 0, 2, false);
    EXPECT_EQ(state.GetName(), "state");
    EXPECT_EQ(state.GetClip(), nullptr);
}

TEST_F(AnimationStateTest, TheUpdatePassSurvivesComponentsLeavingAndJoiningIt)
{
    AnimationClip* clip = NewEventClip(0, 1, {0.1f});
    clip->m_WrapMode = AnimationState::kWrapLoop;
    Animation* first = NewAnimated("first", {clip});
    Animation* second = NewAnimated("second", {clip});
    Animation* late = NewAnimated("late", {clip});
    for (Animation* animation : {first, second, late})
        animation->Play("events", Animation::kStopSameLayer);
    AnimationManager::AnimationList list;
    list.push_back(first->GetManagerNode());
    list.push_back(second->GetManagerNode());
    // The first component's event takes it off the list and puts the late one on.
    fired.onEvent = [&](AnimationState& state, float)
    {
        // The three components share one handler, so the address of the state tells which of them
        // fired.
        if (&state == first->GetState("events"))
        {
            first->GetManagerNode().RemoveFromList();
            list.push_back(late->GetManagerNode());
        }
    };
    AnimationManager manager;
    manager.UpdateList(list, 0.2);
    EXPECT_EQ(Take().size(), 2u) << "the first and the second component";
    EXPECT_FALSE(first->IsInManagerList());
    EXPECT_NEAR(second->GetState("events")->GetTime(), 0.2, 1e-6);
    EXPECT_EQ(late->GetState("events")->GetTime(), 0.0) << "joined during the pass";
    fired.onEvent = nullptr;
    // The late component takes its first update here and moves by the full 0.3, not by the 0.1
    // since the previous pass.
    manager.UpdateList(list, 0.3);
    EXPECT_NEAR(late->GetState("events")->GetTime(), 0.3, 1e-6);
    // The nodes belong to components that outlive this local list, so they are unlinked before it
    // goes out of scope.
    list.clear();
}

TEST_F(AnimationStateTest, AnEventOnAnInactiveGameObjectIsNotDispatched)
{
    Animation* animation = NewAnimated("dispatch", {});
    AnimationEvent event;
    event.functionName = "Nothing";
    // The result is true even though nothing received the event, so it does not prove that a
    // method ran.
    EXPECT_TRUE(FireEvent(event, nullptr, *animation)) << "no script has the method";
    animation->GetGameObject()->SetActive(false);
    EXPECT_FALSE(FireEvent(event, nullptr, *animation));
}
