// Playback of the Animation component: events fired once at their times (loop wraps, time 0 and
// the clip end), queued plays, instant cross-fades, layer synchronisation and the failure paths.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Animation/AnimationTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"

namespace
{
// Evaluated while this file's static objects are set up, so the real classes are in place before a
// test creates a component or a clip. A false result ends the chain and leaves the remaining
// classes unregistered.
const bool g_AnimationPlaybackRealClasses =
    UseRealClassForTests(ClassID_Animation, &RegisterClass_Animation) &&
    UseRealClassForTests(ClassID_AnimationClip, &RegisterClass_AnimationClip) &&
    UseRealClassForTests(ClassID_Motion, &RegisterClass_Motion);

// The event handler is a plain function pointer without user data, so it finds the running test's
// list through this global. It is null between tests, and the handlers use it without checking.
std::vector<std::string>* g_Fired = nullptr;

bool RecordEvent(AnimationEvent& event, AnimationState*, Object&)
{
    g_Fired->push_back(event.functionName);
    return true;
}

// Replaces the event handler for the duration of a test and collects the names of the events that
// were fired, in order.
struct AnimationPlaybackTest : AnimationFixture
{
    // The list is published before the handler is installed, because the handler writes to it at
    // once.
    void SetUp() override
    {
        AnimationFixture::SetUp();
        g_Fired = &fired;
        previousHandler = GetAnimationEventHandler();
        SetAnimationEventHandler(&RecordEvent);
    }
    // Undoes the set-up with the list last. An event fired while the base fixture shuts down still
    // finds the handler and a valid g_Fired.
    void TearDown() override
    {
        AnimationFixture::TearDown();
        SetAnimationEventHandler(previousHandler);
        g_Fired = nullptr;
    }

    AnimationEventHandler previousHandler = nullptr;

    // A one-second clip with events at the given times, named after their times.
    AnimationClip* NewEventClip(const char* name, std::initializer_list<float> times)
    {
        // The x position equals the time, so the clip always has movement to play, and its length
        // of 1 does not depend on the events.
        AnimationClip* clip = NewMoveClip(name, MakeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}));
        for (float time : times)
        {
            AnimationEvent event;
            event.time = time;
            // to_string writes six decimals, and the first four characters keep two of them: 0.5
            // becomes "0.500000" and then "at 0.50".
            event.functionName = "at " + std::to_string(time).substr(0, 4);
            clip->AddEvent(event);
        }
        return clip;
    }

    // Hands over the names and leaves the list empty, so each check sees just what was fired since
    // the previous one.
    std::vector<std::string> TakeFired()
    {
        std::vector<std::string> out;
        out.swap(fired);
        return out;
    }

    std::vector<std::string> fired;
};
} // namespace

TEST_F(AnimationPlaybackTest, LoopingEventsFireOnceEachIncludingAtZeroAndAcrossTheWrap)
{
    Animation* animation = NewAnimated("events", {NewEventClip("loop", {0.0f, 0.5f, 1.0f})});
    animation->SetWrapMode(AnimationState::kWrapLoop);
    animation->Play("loop", Animation::kStopSameLayer);
    // Times are absolute, not steps. Going from 0.9 to 1.1 crosses the end, so the event at 1
    // fires first and the one at 0 after it. The step to 2.2 starts exactly on the wrap and must
    // not fire the event at 0 again.
    struct
    {
        double time;
        std::vector<std::string> expected;
    } frames[] = {
        {0.1, {"at 0.00"}},
        {0.5, {"at 0.50"}},
        {0.9, {}},
        {1.1, {"at 1.00", "at 0.00"}},
        {1.6, {"at 0.50"}},
        // Landing exactly on the wrap fires both ends at once.
        {2.0, {"at 1.00", "at 0.00"}},
        {2.2, {}},
    };
    for (auto& frame : frames)
    {
        SCOPED_TRACE(frame.time);
        animation->UpdateAnimation(frame.time);
        EXPECT_EQ(TakeFired(), frame.expected);
    }
}

// The clip ends between two updates: the step from 0.6 to 1.2 jumps past the event at 1, which
// must fire although no frame lands on it.
TEST_F(AnimationPlaybackTest, EventAtTheEndOfAClipPlayedOnceFiresOnce)
{
    Animation* animation = NewAnimated("events", {NewEventClip("once", {1.0f})});
    animation->SetWrapMode(AnimationState::kWrapOnce);
    animation->Play("once", Animation::kStopSameLayer);
    animation->UpdateAnimation(0.6);
    EXPECT_TRUE(TakeFired().empty());
    animation->UpdateAnimation(1.2);
    EXPECT_EQ(TakeFired(), std::vector<std::string>{"at 1.00"});
    EXPECT_FALSE(animation->IsPlaying());
    // The state has stopped by now, so time that goes on passing must not fire the end event a
    // second time.
    animation->UpdateAnimation(1.8);
    EXPECT_TRUE(TakeFired().empty());
}

TEST_F(AnimationPlaybackTest, FireEventsBetweenTimes)
{
    AnimationClip* clip = NewEventClip("table", {0.0f, 0.05f, 0.1f, 0.5f, 0.6f, 0.9f, 0.95f});
    Animation* animation = NewAnimated("events", {clip});
    // The start is left out, so that two adjoining steps do not both fire an event on their
    // border: 0.1 to 0.5 skips "at 0.10". A start of 0 is the exception, since no step comes
    // before it. When from is greater than to, the range wraps: first the events after 0.9, then
    // those from 0 up to but not including 0.1.
    struct
    {
        float from, to;
        std::vector<std::string> expected;
    } rows[] = {
        {0.0f, 0.5f, {"at 0.00", "at 0.05", "at 0.10", "at 0.50"}},
        {0.1f, 0.5f, {"at 0.50"}},
        {0.9f, 0.1f, {"at 0.95", "at 0.00", "at 0.05"}},
        {0.5f, 0.5f, {}},
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(row.to));
        // Called directly on the clip, without a playing state, so only the two times decide what
        // is fired.
        clip->FireEvents(row.from, row.to, *animation);
        EXPECT_EQ(TakeFired(), row.expected);
    }
}

TEST_F(AnimationPlaybackTest, PlayOfAMissingStateReportsAndStillAnswersTrue)
{
    Animation* animation = NewAnimated("player", {NewMoveClip("walk", MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}))});
    LogCapture log;
    // The true does not mean that something plays. Callers have to ask IsPlaying or look for the
    // state to find out.
    EXPECT_TRUE(animation->Play("run", Animation::kStopSameLayer));
    EXPECT_TRUE(log.Saw("The animation state run could not be played because it couldn't be found!\nPlease "
                        "attach an animation clip with the name 'run' or call this function only for existing "
                        "animations."));
    EXPECT_FALSE(animation->IsPlaying());
    // Queueing returns the clone it creates, so an unknown name gives null, and the result has to
    // be checked before use.
    EXPECT_EQ(animation->QueueCrossFade("run", 0, 0, 0), nullptr);
}

TEST_F(AnimationPlaybackTest, QueuedPlaysWaitForTheirLayer)
{
    AnimationCurve curve = MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
    AnimationClip* loop = NewMoveClip("loop", curve);
    loop->m_WrapMode = AnimationState::kWrapLoop;
    AnimationClip* next = NewMoveClip("next", curve);
    AnimationClip* other = NewMoveClip("other", curve);
    other->m_WrapMode = AnimationState::kWrapLoop;
    Animation* animation = NewAnimated("queue", {loop, next, other});
    // Set before either clip is played: starting a state with kStopSameLayer stops the others on
    // its layer, so on a shared layer "other" would end "loop".
    animation->GetState("other")->SetLayer(1);
    animation->Play("loop", Animation::kStopSameLayer);
    animation->Play("other", Animation::kStopSameLayer);
    // Play mode 1 queues behind the looping state of its own layer: it never starts.
    animation->Play("next", Animation::kQueuePlay);
    // The clips last one second, so these times take the loop through several rounds. Reaching the
    // end of a round does not release the queue.
    for (double t : {0.5, 2.0, 5.0})
        animation->UpdateAnimation(t);
    EXPECT_FALSE(animation->GetState("next")->IsEnabled());
    EXPECT_TRUE(animation->IsPlayingByName("loop"));
    EXPECT_FALSE(animation->IsPlayingByName("next"));
    // Stopping the loop lets it go; the other layer's loop does not hold it back.
    animation->StopByName("loop");
    // StopByName alone does not start the waiting clip; the queue is looked at during an update.
    animation->UpdateAnimation(5.1);
    // The answer by name counts the playing clone as well, while the state that GetState returns
    // stays disabled.
    EXPECT_TRUE(animation->IsPlayingByName("next"));
    EXPECT_FALSE(animation->GetState("next")->IsEnabled()); // only its clone plays
    EXPECT_TRUE(animation->IsPlayingByName("other"));
}

TEST_F(AnimationPlaybackTest, IsPlayingByNameAsksTheFirstStateOfTheName)
{
    // A clip listed twice gives two states of one name; only the first is the one by name.
    AnimationClip* clip = NewMoveClip("twice", MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}));
    Animation* animation = NewAnimated("twice", {clip, clip});
    ASSERT_EQ(animation->GetStateCount(), 2);
    // Enables only the second state, which can be reached by index but not by name.
    animation->GetStateAtIndex(1)->SetEnabled(true);
    EXPECT_FALSE(animation->IsPlayingByName("twice"));
    animation->GetStateAtIndex(0)->SetEnabled(true);
    EXPECT_TRUE(animation->IsPlayingByName("twice"));
}

TEST_F(AnimationPlaybackTest, TheNetworkProviderReadsAndWritesEachStatesRecord)
{
    // Makes sure there is an animation manager for this test and leaves the surroundings as they
    // were, even when an assertion ends the test early.
    struct ManagerScope
    {
        // The hook is saved in the initialiser list, before InitializeAnimationManager runs and
        // can install its own.
        ManagerScope() : owns(!GetAnimationManager()), hook(GetPlayerLoopHooks().LegacyAnimationUpdate)
        {
            if (owns)
                InitializeAnimationManager();
        }
        // Cleans up only a manager this scope created; one that was there before belongs to
        // someone else. The hook is put back after the clean-up, so the saved value is the one
        // that remains.
        ~ManagerScope()
        {
            if (owns)
                CleanupAnimationManager();
            GetPlayerLoopHooks().LegacyAnimationUpdate = hook;
        }
        // True when no manager existed at construction, which makes this scope responsible for
        // removing it.
        bool owns;
        PlayerLoopHook hook;
    } scope;
    IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    AnimationCurve curve = MakeCurve({{0, 0, 0, 0}, {2, 1, 0, 0}});
    Animation* animation = NewAnimated("sync", {NewMoveClip("a", curve), NewMoveClip("b", curve)});
    EXPECT_EQ(provider->GetStateCount(*animation), 2);

    // Records match the states by position: the first is for "a", the second for "b". The values
    // are the enabled flag, the unused bytes, the weight and the time, so "a" runs at 1.5 s with
    // weight 0.25.
    AnimationStateNetworkRecord in[2] = {{1, {}, 0.25f, 1.5f}, {0, {}, 0.75f, 0.5f}};
    provider->SetStates(*animation, in, 2);
    EXPECT_TRUE(animation->GetState("a")->IsEnabled());
    EXPECT_FALSE(animation->GetState("b")->IsEnabled());
    EXPECT_DOUBLE_EQ(animation->GetState("a")->GetTime(), 1.5);
    EXPECT_FLOAT_EQ(animation->GetState("b")->GetWeight(), 0.75f);

    AnimationStateNetworkRecord out[2];
    // Fills the records with a pattern first, so the test can tell bytes that were written from
    // bytes that were left alone.
    std::memset(out, 0xAB, sizeof(out));
    provider->GetStates(*animation, out, 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(out[i].enabled, in[i].enabled) << i;
        EXPECT_FLOAT_EQ(out[i].weight, in[i].weight) << i;
        EXPECT_FLOAT_EQ(out[i].time, in[i].time) << i;
        // GetStates writes only the fields that have a meaning. The bytes between them keep the
        // caller's contents, so a caller who sends whole records has to set them itself.
        for (uint8_t b : out[i].unused)
            EXPECT_EQ(b, 0xAB) << i;
    }
}

TEST_F(AnimationPlaybackTest, CrossFadeQueuedStartsItsFadeBeforeTheEnd)
{
    AnimationCurve curve = MakeCurve({{0, 0, 0, 0}, {2, 1, 0, 0}});
    AnimationClip* first = NewMoveClip("first", curve);
    AnimationClip* second = NewMoveClip("second", curve);
    Animation* animation = NewAnimated("queue", {first, second});
    // The queued fade is timed from the end of the playing clip, so "first" must have one; a
    // looping clip would not.
    animation->SetWrapMode(AnimationState::kWrapOnce);
    animation->Play("first", Animation::kStopSameLayer);
    animation->UpdateAnimation(1.0);
    // The returned clone is a state of its own, separate from the one named "second", and it is
    // the one that starts.
    AnimationState* clone = animation->QueueCrossFade("second", 0.3f, 0, Animation::kStopSameLayer);
    ASSERT_NE(clone, nullptr);
    animation->UpdateAnimation(1.6); // 0.4 s left
    EXPECT_FALSE(clone->IsEnabled());
    // The fade takes 0.3 s and begins once no more than that is left: 0.4 s was too early, 0.25 s
    // is enough. Both clips are therefore active together before "first" ends.
    animation->UpdateAnimation(1.75); // 0.25 s left
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_TRUE(clone->IsFading());
}

TEST_F(AnimationPlaybackTest, DirectCrossFadeCancelsQueuedPlaysOfItsLayer)
{
    AnimationCurve curve = MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
    Animation* animation = NewAnimated("queue", {NewMoveClip("a", curve), NewMoveClip("b", curve)});
    animation->Play("a", Animation::kStopSameLayer);
    animation->QueueCrossFade("b", 0, 0, Animation::kStopSameLayer);
    // The two listed clips and the waiting clone of "b".
    EXPECT_EQ(animation->GetStateCount(), 3);
    animation->CrossFade("a", 0.0005f, Animation::kStopSameLayer);
    // The count is taken after an update, by which time the cancelled clone has to be gone from
    // the state list.
    animation->UpdateAnimation(0.1);
    EXPECT_EQ(animation->GetStateCount(), 2);
}

TEST_F(AnimationPlaybackTest, StoppingDropsQueuedClonesThatNeverStarted)
{
    AnimationCurve curve = MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
    // Two ways to stop: everything, or just the name the clone was made from. In the second case
    // "b" itself has never played; the waiting clone still has to go.
    const std::function<void(Animation&)> stops[] = {[](Animation& a) { a.Stop(); },
                                                     [](Animation& a) { a.StopByName("b"); }};
    for (const auto& stop : stops)
    {
        // Each way of stopping gets a fresh component, so the count starts at two states again.
        Animation* animation = NewAnimated("queue", {NewMoveClip("a", curve), NewMoveClip("b", curve)});
        animation->Play("a", Animation::kStopSameLayer);
        animation->QueueCrossFade("b", 0, 0, Animation::kStopSameLayer);
        EXPECT_EQ(animation->GetStateCount(), 3);
        stop(*animation);
        animation->UpdateAnimation(0.1);
        EXPECT_EQ(animation->GetStateCount(), 2);
    }
}

TEST_F(AnimationPlaybackTest, InstantCrossFadeStopsTheLayerAndPlayModeFourEveryLayer)
{
    AnimationCurve curve = MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
    Animation* animation =
        NewAnimated("fade", {NewMoveClip("a", curve), NewMoveClip("b", curve), NewMoveClip("upper", curve)});
    animation->GetState("upper")->SetLayer(1);
    animation->Play("a", Animation::kStopSameLayer);
    animation->Play("upper", Animation::kStopSameLayer);
    // A fade this short is carried out at once: "a" is off with weight 0 before any update has
    // run. The state on layer 1 is not affected.
    animation->CrossFade("b", 0.001f, Animation::kStopSameLayer);
    EXPECT_FALSE(animation->GetState("a")->IsEnabled());
    EXPECT_EQ(animation->GetState("a")->GetWeight(), 0.0f);
    EXPECT_TRUE(animation->GetState("upper")->IsEnabled());
    // kStopAll reaches beyond the layer of "a", so "upper" goes too, although it survived the
    // previous fade.
    animation->CrossFade("a", 0, Animation::kStopAll);
    EXPECT_FALSE(animation->GetState("upper")->IsEnabled());
    EXPECT_FALSE(animation->GetState("b")->IsEnabled());
}

TEST_F(AnimationPlaybackTest, SyncedLayerRunsItsStatesAtOneNormalisedTime)
{
    Animation* animation = NewAnimated("sync", {NewMoveClip("short", MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}})),
                                                NewMoveClip("long", MakeCurve({{0, 0, 0, 0}, {3, 1, 0, 0}}))});
    animation->SetWrapMode(AnimationState::kWrapLoop);
    // Synchronising makes the layer share one normalised time, so clips of different length, such
    // as a walk and a run, stay in phase while they are blended.
    animation->SyncLayer(0);
    animation->Blend("short", 0.5f, 0);
    animation->Blend("long", 0.5f, 0);
    // The weights arrive with the first step; from then on the layer runs in step.
    for (double t : {0.0, 0.5, 1.0})
        animation->UpdateAnimation(t);
    AnimationState* s = animation->GetState("short");
    AnimationState* l = animation->GetState("long");
    // Dividing by the lengths, 1 s and 3 s, gives the position within each clip, and the two must
    // agree.
    EXPECT_NEAR(s->GetTime() / 1.0, l->GetTime() / 3.0, 1e-5);
    // To keep in step, the long clip has to run three times as fast as the short one. The speeds
    // are equal only after dividing by the length.
    EXPECT_NEAR(s->GetPlaybackSpeed() / 1.0, l->GetPlaybackSpeed() / 3.0, 1e-5);
}

TEST_F(AnimationPlaybackTest, NonLegacyClipsAreRefusedAndMissingDefaultIsLogged)
{
    AnimationClip* generic = NewMoveClip("generic", MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}));
    generic->m_AnimationType = AnimationClip::kGeneric;
    AnimationClip* spare = NewMoveClip("spare", MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}));
    Animation* animation = NewAnimated("legacy", {generic});
    LogCapture log;
    // The capture was created after the component and still sees the refusal: the states are built
    // when they are first asked for, not when the clips are assigned.
    EXPECT_EQ(animation->GetStateCount(), 0);
    EXPECT_TRUE(log.Saw("The AnimationClip 'generic' used by the Animation component 'legacy' must be marked as Legacy."));
    // Added straight to the list, past AddClip, so there is a playable clip but still no default
    // one.
    animation->m_Animations.push_back(PPtr<AnimationClip>(spare));
    // In contrast to Play with an unknown name, this call answers false when there is nothing to
    // play.
    EXPECT_FALSE(animation->PlayDefaultAnimation(Animation::kStopSameLayer));
    EXPECT_TRUE(log.Saw("Default clip could not be found in attached animations list."));
}

TEST_F(AnimationPlaybackTest, AddAndRemoveClips)
{
    AnimationCurve curve = MakeCurve({{0, 0, 1, 1}, {2, 2, 1, 1}});
    AnimationClip* clip = NewMoveClip("walk", curve);
    clip->m_SampleRate = 10;
    Animation* animation = NewAnimated("clips", {clip});
    EXPECT_EQ(animation->GetStateCount(), 1);
    // Frames 5 to 15 at 10 per second: 0.5 s to 1.5 s, shifted to start at 0.
    animation->AddClip(*clip, "middle", 5, 15, false);
    AnimationState* middle = animation->GetState("middle");
    ASSERT_NE(middle, nullptr);
    // A frame range gets a clip of its own, cut from the source, so the original keeps all its
    // keys.
    EXPECT_NE(middle->GetClip(), clip);
    EXPECT_NEAR(middle->GetClip()->GetLength(), 1.0f, 1e-5f);
    animation->Play("middle", Animation::kStopSameLayer);
    animation->UpdateAnimation(0.25);
    // The part begins at 0.5 s of the source, where x is 0.5. After 0.25 s it has reached 0.75;
    // without the shift x would be 0.25.
    EXPECT_NEAR(X(animation), 0.75f, 1e-3f);
    // Listed twice, removed twice.
    animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
    animation->AddClip(*clip, "walk", INT32_MIN, INT32_MAX, false);
    animation->RemoveClip(*clip);
    // Removing a clip takes out every entry that refers to it. "middle" uses a different clip and
    // is the one left.
    EXPECT_EQ(animation->GetClipCount(), 1);
    EXPECT_EQ(animation->GetState("walk"), nullptr);
}

TEST_F(AnimationPlaybackTest, AFrameRangeOfAClipWithoutFrameRateIsRefused)
{
    AnimationClip* clip = NewMoveClip("still", MakeCurve({{0, 0, 1, 1}, {2, 2, 1, 1}}));
    Animation* animation = NewAnimated("rates", {clip});
    // Frame numbers are turned into seconds by dividing by the rate, which needs a positive,
    // finite number.
    for (float rate : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(rate);
        clip->m_SampleRate = rate;
        LogCapture log;
        animation->AddClip(*clip, "part", 0, 10, false);
        EXPECT_EQ(animation->GetState("part"), nullptr);
        const std::vector<std::string> lines = log.Take();
        // One message per attempt: the capture is made anew for each rate, so lines from the
        // previous row do not count.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("has no frame rate"), std::string::npos) << lines[0];
        // The whole clip needs no rate.
        animation->AddClip(*clip, "whole", INT32_MIN, INT32_MAX, false);
        ASSERT_NE(animation->GetState("whole"), nullptr);
        animation->Play("whole", Animation::kStopSameLayer);
        animation->UpdateAnimation(0.5);
        EXPECT_FALSE(std::isnan(X(animation)));
        // Clears the name for the next rate, so that its lookup of "whole" cannot succeed with a
        // state left from this row.
        animation->RemoveClipByName("whole");
    }
}

namespace
{
// What the handler of the event "a 0.50" does to the component that fires it.
std::function<void(Animation&)>* g_OnA = nullptr;

// Records the event before making the change, so the name is kept even if the change destroys the
// clip and the event with it. The cast relies on the events here being fired by an Animation
// component.
bool RecordAndChange(AnimationEvent& event, AnimationState*, Object& component)
{
    g_Fired->push_back(event.functionName);
    if (event.functionName == "a 0.50" && g_OnA)
        (*g_OnA)(static_cast<Animation&>(component));
    return true;
}
} // namespace

TEST_F(AnimationPlaybackTest, AnEventMayRemoveOrReplaceTheClipItIsFiredFrom)
{
    // A change made from inside the handler, the events expected from that one update, and whether
    // each name still has a state afterwards. Once the clip of "a" is removed or replaced, its
    // event at 0.6 must not follow, while "b" on the other layer carries on.
    struct Case
    {
        const char* what;
        std::function<void(Animation&)> change;
        std::vector<std::string> fired;
        bool aListed, bListed;
    } cases[] = {
        {"remove its clip",
         [](Animation& a) { a.RemoveClip(*a.GetState("a")->GetClip()); },
         {"a 0.50", "b 0.50", "b 0.60"},
         false,
         true},
        {"remove its clip by name",
         [](Animation& a) { a.RemoveClipByName("a"); },
         {"a 0.50", "b 0.50", "b 0.60"},
         false,
         true},
        {"add its clip again",
         [](Animation& a) { a.AddClip(*a.GetState("a")->GetClip(), "a", INT32_MIN, INT32_MAX, false); },
         {"a 0.50", "b 0.50", "b 0.60"},
         true,
         true},
        {"replace it by a frame range",
         [](Animation& a) { a.AddClip(*a.GetState("a")->GetClip(), "a", 0, 5, false); },
         {"a 0.50", "b 0.50", "b 0.60"},
         true,
         true},
        {"remove the other clip",
         [](Animation& a) { a.RemoveClipByName("b"); },
         {"a 0.50", "a 0.60"},
         true,
         false},
        {"remove both",
         [](Animation& a)
         {
             // The clip being fired from goes last, so the component loses first a state it has
             // yet to visit and then the one it is working on.
             a.RemoveClipByName("b");
             a.RemoveClipByName("a");
         },
         {"a 0.50"},
         false,
         false},
    };
    // Takes the place of RecordEvent for this test; TearDown restores the handler that was there
    // before both.
    SetAnimationEventHandler(&RecordAndChange);
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto eventClip = [&](const char* name)
        {
            AnimationClip* clip = NewMoveClip(name, MakeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}));
            // The row that cuts a frame range needs a rate: frames 0 to 5 at 10 per second are 0
            // to 0.5 s.
            clip->m_SampleRate = 10;
            for (float time : {0.5f, 0.6f})
            {
                AnimationEvent event;
                event.time = time;
                event.functionName = std::string(name) + " " + std::to_string(time).substr(0, 4);
                clip->AddEvent(event);
            }
            return clip;
        };
        AnimationClip* a = eventClip("a");
        AnimationClip* b = eventClip("b");
        Animation* animation = NewAnimated(c.what, {a, b});
        // With both on one layer, playing "b" would stop "a", and the event that triggers the
        // change would never fire.
        animation->GetState("b")->SetLayer(1);
        animation->Play("a", Animation::kStopSameLayer);
        animation->Play("b", Animation::kStopSameLayer);
        // Kept for comparing addresses only. The state may be destroyed during the update, so it
        // must not be dereferenced afterwards.
        const AnimationState* original = animation->GetState("a");
        g_OnA = &c.change;
        // One step passes both 0.5 and 0.6, so the second event of "a" is still due when the
        // handler makes its change.
        animation->UpdateAnimation(0.7);
        g_OnA = nullptr;
        EXPECT_EQ(TakeFired(), c.fired);
        EXPECT_EQ(animation->GetState("a") != nullptr, c.aListed);
        EXPECT_EQ(animation->GetState("b") != nullptr, c.bListed);
        // A different address means that the state was replaced during the update. The old one was
        // playing, but its successor must not take that over.
        if (AnimationState* now = animation->GetState("a"); now && now != original)
            EXPECT_FALSE(now->IsEnabled()) << "a new state does not play";
        // A second update shows that the component still works after the change. What it fires is
        // thrown away, so the next row starts with an empty list.
        animation->UpdateAnimation(1.5);
        TakeFired();
    }
}
