// Sources and the listener in a scene, heard through the kit's manual output: 3D panning
// toward the source's side, the distance gain curves, pitch, pause and resume, scheduled starts,
// and a source destroyed while it plays.
#include <cmath>
#include <string>
#include <vector>

#include "Audio/AudioTestSupport.h"
#include "Core/Objects/GameObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"

using namespace Platform::AudioKit;
using Vantu::GameObject;

namespace
{
// The value itself is not used below: initialising it makes the registrations run before the tests
// start. The `&&` chain goes top to bottom and stops at the first call that returns false, so a
// new class needs its own link here, placed after its base class as the filters are placed after
// AudioFilter.
const bool g_AudioSourceRealClasses =
    UseRealClassForTests(ClassID_AudioManager, &RegisterClass_AudioManager) &&
    UseRealClassForTests(ClassID_AudioClip, &RegisterClass_AudioClip) &&
    UseRealClassForTests(ClassID_AudioBehaviour, &RegisterClass_AudioBehaviour) &&
    UseRealClassForTests(ClassID_AudioSource, &RegisterClass_AudioSource) &&
    UseRealClassForTests(ClassID_AudioListener, &RegisterClass_AudioListener) &&
    UseRealClassForTests(ClassID_AudioFilter, &RegisterClass_AudioFilter) &&
    UseRealClassForTests(ClassID_AudioEchoFilter, &RegisterClass_AudioEchoFilter) &&
    UseRealClassForTests(ClassID_AudioReverbFilter, &RegisterClass_AudioReverbFilter) &&
    UseRealClassForTests(ClassID_AudioLowPassFilter, &RegisterClass_AudioLowPassFilter) &&
    UseRealClassForTests(ClassID_AudioChorusFilter, &RegisterClass_AudioChorusFilter) &&
    UseRealClassForTests(ClassID_AudioReverbZone, &RegisterClass_AudioReverbZone);

// Each test gets a fresh manager, whose kit renders only when asked, and a listener at the origin.
// A test builds a source with Clip and Source, calls Play, lets the manager's Update pass the
// state on, then pulls sound with Mix and measures it. Time in the kit moves only by the frames
// mixed, so results do not depend on the machine's speed.
struct AudioSourceTests : GameObjectFixture
{
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // The output must be chosen before the manager wakes below, because waking brings up the
        // kit with the default output of that moment.
        SetDefaultOutput(kOutputManual);
        manager = MakeReset<AudioManager>(ClassID_AudioManager);
        GlobalManagerTable::SetSlot(kAudioManagerSlot, manager);
        manager->AwakeAfterLoad(kAwakeCreatedFromCode);
        GameObject* ear = NewGameObject("ear");
        listener = MakeReset<AudioListener>(ClassID_AudioListener);
        ear->AddComponentInternal(listener);
        // The listener was attached to an object that already existed, so the object goes off and
        // on once to take it through activation with everything in place.
        ear->Deactivate(0);
        ear->Activate();
    }
    // The order matters: the base fixture takes its objects down while the manager is still in its
    // slot, then the slot is emptied so that no pointer to this test's manager stays behind. The
    // default output is global, so it goes back to automatic detection for later tests.
    void TearDown() override
    {
        GameObjectFixture::TearDown();
        GlobalManagerTable::SetSlot(kAudioManagerSlot, nullptr);
        SetDefaultOutput(kOutputAutoDetect);
    }
    // The samples are wrapped as a WAV image first, so each test sound goes through the clip's
    // loading from memory. With `is3D` false the listener's distance and direction play no part,
    // which suits tests of pitch, timing or filters.
    AudioClip* Clip(const std::vector<float>& samples, bool is3D)
    {
        AudioClip* clip = MakeReset<AudioClip>(ClassID_AudioClip);
        const std::vector<uint8_t> wav = Wav(samples);
        clip->InitFromMemory(wav.data(), wav.size(), is3D, false, 0, 20, 0);
        return clip;
    }
    AudioSource* Source(AudioClip* clip, const Vector3f& position)
    {
        // The object starts inactive so that its position and the play-on-awake setting are in
        // place before activation; nothing sounds until a test calls Play.
        GameObject* go = NewGameObject("speaker", nullptr, {}, false);
        go->GetTransform()->SetPosition(position);
        AudioSource* source = MakeReset<AudioSource>(ClassID_AudioSource);
        source->SetPlayOnAwake(false);
        go->AddComponentInternal(source);
        go->Activate();
        source->SetClip(clip);
        // Looping keeps a short clip sounding through however many frames a test mixes. A test
        // that needs the clip to end turns this off again.
        source->SetLoop(true);
        return source;
    }
    // Returns interleaved left and right samples, two floats a frame, and moves the kit's clock on
    // by `frames`. Calls that ignore the result still matter, since they let that much time pass.
    std::vector<float> Mix(unsigned int frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        // This has to be EXPECT: a fatal ASSERT can only stand in a function that returns void.
        EXPECT_EQ(manager->GetKitSystem()->MixManual(out.data(), frames), kOk);
        return out;
    }
    AudioManager* manager = nullptr;
    AudioListener* listener = nullptr;
};

TEST_F(AudioSourceTests, ASourceAtTheListenersLeftIsHeardOnTheLeftAtItsDistanceGain)
{
    AudioSource* source = Source(Clip(Sine(440, 0.5), true), Vector3f(-5, 0, 0));
    source->Play();
    manager->Update();
    EXPECT_TRUE(source->IsPlaying());
    const std::vector<float> mix = Mix(9600);
    EXPECT_NEAR(Peak(mix, 0), 0.2f, 0.01f); // logarithmic: min 1 / distance 5
    // The source lies straight out along negative x from an unturned listener, so the pan is
    // complete and the right channel should hold next to nothing.
    EXPECT_LT(Peak(mix, 1), 0.001f);
    EXPECT_NEAR(Frequency(mix, 0), 440.0, 10.0);
}

// A source on a rigid body takes the body's velocity for its Doppler shift, not its transform's
// movement: a body rushing toward the listener at half the speed of sound is heard an octave up
// although its transform stands still.
struct MovingBodies : IPhysics
{
    // The body passed in is ignored: every body moves at the one velocity the test sets.
    Vector3f GetRigidbodyVelocity(Object& rigidbody) override { return velocity; }
    Vector3f velocity;
};

TEST_F(AudioSourceTests, ASourceOnARigidbodyTakesTheBodysVelocity)
{
    MovingBodies physics;
    // The module pointer is global and `physics` is a local, so the old module must be put back
    // before the test returns. The checks up to that point are EXPECTs for this reason; a failing
    // ASSERT would leave early with the pointer still set.
    IPhysics* previous = GetPhysicsModule();
    SetPhysicsModule(&physics);
    AudioSource* source = Source(Clip(Sine(440, 0.5), true), Vector3f(-5, 0, 0));
    GameObject* free = NewGameObject("free");
    // The answer is 2 when neither the object nor a parent has a body, and 1 when one does. Asking
    // before and after the change of parent also shows that an earlier answer of 2 does not stick.
    EXPECT_EQ(manager->IsUnderRigidbody(free), 2);
    // A plain component carrying the rigid body's class ID is enough for the lookup, so no real
    // physics class is needed.
    source->GetGameObject()->AddComponentInternal(MakeReset<Vantu::Component>(ClassID_Rigidbody));
    free->GetTransform()->SetParent(source->GetGameObject()->GetTransform());
    EXPECT_EQ(manager->IsUnderRigidbody(free), 1); // through its parent
    EXPECT_EQ(manager->IsUnderRigidbody(source->GetGameObject()), 1);
    source->SetDopplerLevel(1);
    source->Play();
    for (float speed : {0.0f, 170.0f})
    {
        physics.velocity = Vector3f(speed, 0, 0);
        // A source under a body follows it in the fixed steps.
        manager->FixedUpdate();
        manager->Update();
        // The source moves along positive x toward a listener at rest, with sound at 340 units a
        // second. Speed 0 gives 440 Hz, and speed 170 gives 440 * 340 / 170 = 880 Hz.
        EXPECT_NEAR(Frequency(Mix(9600), 0), 440.0 * 340 / (340 - speed), 15.0) << speed;
    }
    SetPhysicsModule(previous);
}

TEST_F(AudioSourceTests, DistanceGainFollowsTheRolloffCurves)
{
    AudioSource* source = Source(Clip(Sine(440, 0.1), true), Vector3f(0, 0, 0));
    struct Case
    {
        int mode;
        float minimum, maximum, distance, gain;
    };
    // Mode 0 is minimum / distance, held at 1 inside the minimum: 1 / 10 = 0.1. Mode 1 falls in a
    // straight line: (11 - 6) / (11 - 1) = 0.5, and stays at 1 when minimum and maximum are equal,
    // as there is no span to divide by. Mode 2 reads the custom curve at distance / maximum: 5 /
    // 10 gives 0.5, 20 / 10 lies past the end and gives 0, and a maximum of 0 gives 1.
    for (const Case& c :
         {Case{0, 1, 500, 0.5f, 1.0f}, Case{0, 1, 500, 10, 0.1f}, Case{1, 1, 11, 6, 0.5f},
          Case{1, 2, 2, 7, 1.0f}, Case{2, 0, 0, 3, 1.0f}, Case{2, 0, 10, 5, 0.5f}, Case{2, 0, 10, 20, 0.0f}})
    {
        source->SetRolloffMode(c.mode);
        source->SetMinDistance(c.minimum);
        source->SetMaxDistance(c.maximum);
        EXPECT_NEAR(source->GetDistanceGain(c.distance), c.gain, 1e-5f)
            << c.mode << " " << c.minimum << " " << c.maximum << " " << c.distance;
    }
    // The custom curve's defaults come back with a reset.
    source->Reset();
    // Fatal, because the key reads below need both keys to exist. The curve's time runs from 0 to
    // 1, as a share of the maximum distance.
    ASSERT_EQ(source->GetCustomRolloffCurve().GetKeyCount(), 2);
    EXPECT_EQ(source->GetCustomRolloffCurve().GetKey(0).value, 1.0f);
    EXPECT_EQ(source->GetCustomRolloffCurve().GetKey(1).time, 1.0f);
    EXPECT_EQ(source->GetCustomRolloffCurve().GetKey(1).value, 0.0f);
}

TEST_F(AudioSourceTests, PitchDoublesTheFrequencyAndNaNIsRefused)
{
    AudioSource* source = Source(Clip(Sine(440, 1.0), false), Vector3f(0, 0, 0));
    source->Play();
    source->SetPitch(2.0f);
    manager->Update();
    // Half a second of output at double pitch reads the whole one-second clip once.
    EXPECT_NEAR(Frequency(Mix(kRate / 2), 0), 880.0, 8.0);
    LogCapture log;
    source->SetPitch(NAN);
    source->SetPitch(INFINITY);
    // Both refused values leave the last accepted pitch in force.
    EXPECT_EQ(source->GetPitch(), 2.0f);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
    EXPECT_EQ(messages[1], "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
}

TEST_F(AudioSourceTests, PauseAndResumeKeepThePosition)
{
    AudioSource* source = Source(Clip(Sine(440, 1.0), false), Vector3f(0, 0, 0));
    source->Play();
    manager->Update();
    Mix(4800);
    uint32_t before = 0, after = 0;
    source->GetChannel().getPosition(&before, kTimePCM);
    manager->SetPause(true);
    // The kit still mixes while paused and returns silence; the unchanged position below shows
    // that the sound was held, not just muted.
    EXPECT_EQ(Peak(Mix(4800), 0), 0.0f);
    source->GetChannel().getPosition(&after, kTimePCM);
    EXPECT_EQ(after, before);
    manager->SetPause(false);
    EXPECT_GT(Peak(Mix(4800), 0), 0.9f);
    source->GetChannel().getPosition(&after, kTimePCM);
    // At pitch 1 one clip sample is used for each frame mixed. The position reaches only about
    // 9600 of the clip's 48000 samples, so the loop does not wrap and the sum is exact.
    EXPECT_EQ(after, before + 4800);
}

// A one-shot played during the pause resumes with the rest: the source's paused main sound
// goes on, and a source that had no main sound gets none.
TEST_F(AudioSourceTests, AOneShotPlayedDuringAPauseResumesWithoutLosingOrStartingTheMainSound)
{
    AudioSource* source = Source(Clip(Sine(440, 1.0), false), Vector3f(0, 0, 0));
    source->Play();
    manager->Update();
    Mix(4800);
    manager->SetPause(true);
    // Starting a one-shot must not replace the record of the paused main channel, or the resume
    // below would leave that channel paused.
    source->PlayOneShot(Clip(Sine(880, 1.0), false), 1.0f);
    manager->SetPause(false);
    bool paused = true;
    ASSERT_EQ(source->GetChannel().getPaused(&paused), kOk);
    EXPECT_FALSE(paused);
    uint32_t before = 0, after = 0;
    source->GetChannel().getPosition(&before, kTimePCM);
    Mix(4800);
    source->GetChannel().getPosition(&after, kTimePCM);
    EXPECT_EQ(after, before + 4800);

    // Without a main sound: the one-shot is heard after the resume, and no main sound starts.
    source->Stop(true);
    manager->SetPause(true);
    source->PlayOneShot(Clip(std::vector<float>(kRate, 0.5f), false), 1.0f);
    manager->SetPause(false);
    // The one-shot is a constant 0.5 while the sines peak near 1, so a peak of 0.5 also shows that
    // neither the main sound nor the earlier one-shot is still heard.
    EXPECT_NEAR(Peak(Mix(4800), 0), 0.5f, 0.001f);
    EXPECT_TRUE(source->GetChannel().IsNull());
}

TEST_F(AudioSourceTests, ADelayedStartBeginsOnTheSampleClockAndSurvivesAPause)
{
    // A constant signal is at full level from its first sample, so the start can be placed to the
    // frame; a sine would rise from zero and blur it.
    AudioSource* source = Source(Clip(std::vector<float>(kRate, 0.5f), false), Vector3f(0, 0, 0));
    // A negative argument is a delay in seconds: 0.25 s is 12000 samples at 48000 a second.
    source->Play(-0.25);
    // The output may mix before the manager's next pass sets the delay: nothing is heard early.
    EXPECT_EQ(Peak(Mix(2400), 0), 0.0f);
    // The 12000 samples count from this pass, not from Play, so the 2400 frames already mixed do
    // not shorten the delay. The next 6000 frames use up half of it.
    manager->Update();
    EXPECT_TRUE(source->HasStartDelay());
    std::vector<float> mix = Mix(6000);
    EXPECT_EQ(Peak(mix, 0), 0.0f);
    // A pause of 3000 samples pushes the start as far.
    manager->SetPause(true);
    Mix(3000);
    manager->SetPause(false);
    mix = Mix(9000);
    // After the 6000 frames before the pause, 6000 of the 12000 remain, as paused frames do not
    // count. The range covers the first 5999 frames, two floats each, leaving one frame of slack
    // at the boundary; the sound is then looked for from frame 6000.
    EXPECT_EQ(Peak(std::vector<float>(mix.begin(), mix.begin() + 2 * 5999), 0), 0.0f);
    EXPECT_NEAR(Peak(mix, 0, 6000), 0.5f, 0.001f);
}

// A change of speaker mode restarts the kit: sources let their groups go before the kit frees
// them, and every clip, decoded ones too, plays again afterwards.
TEST_F(AudioSourceTests, AfterASpeakerModeRestartSourcesAndClipsPlayAgain)
{
    AudioSource* source = Source(Clip(std::vector<float>(kRate, 0.5f), false), Vector3f(0, 0, 0));
    source->Play(0.0);
    manager->Update();
    EXPECT_NEAR(Peak(Mix(480), 0), 0.5f, 0.001f);
    // Two changes in a row, so that the second restarts a kit that was itself the result of a
    // restart.
    for (int mode : {5, 2})
    {
        manager->SetSpeakerMode(mode);
        // The new mode takes effect when the manager wakes again, which rebuilds the kit.
        manager->AwakeAfterLoad(kAwakeCreatedFromCode);
        EXPECT_EQ(manager->GetActiveSpeakerMode(), mode);
        // A looping source does not carry on by itself across the restart; it is silent until Play
        // is called again.
        EXPECT_EQ(Peak(Mix(480), 0), 0.0f) << mode;
        source->Play(0.0);
        manager->Update();
        EXPECT_NEAR(Peak(Mix(480), 0), 0.5f, 0.001f) << mode;
    }
}

TEST_F(AudioSourceTests, ASourceDestroyedWhilePlayingIsNeverAskedForItsGain)
{
    AudioSource* source = Source(Clip(Sine(440, 0.5), true), Vector3f(3, 0, 0));
    source->Play();
    manager->Update();
    Mix(1024);
    DestroyGameObjectHierarchy(*source->GetGameObject());
    // Starting at -1 keeps a call that writes nothing from passing as a count of 0. The count is
    // read before the next mix, so destroying the source must itself have stopped the channel.
    int playing = -1;
    manager->GetKitSystem()->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 0);
    EXPECT_EQ(Peak(Mix(1024), 0), 0.0f);
    // There is nothing to compare here: the pass must simply get through without touching the
    // destroyed source.
    manager->Update();
}

TEST_F(AudioSourceTests, ADisabledSourceDoesNotPlay)
{
    AudioSource* source = Source(Clip(Sine(440, 0.5), false), Vector3f(0, 0, 0));
    source->SetEnabled(false);
    LogCapture log;
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Can not play a disabled audio source");
}

TEST_F(AudioSourceTests, GroupsTheKitCannotMakeAreReportedWithItsText)
{
    // A closed kit refuses every group; the source still comes up, without them.
    manager->CloseAudioSystem();
    // The capture has to begin before the source is made, because the group errors are logged
    // while the source comes up and not only at Play. Later messages may follow, so only the first
    // two are fixed.
    LogCapture log;
    AudioSource* source = Source(nullptr, Vector3f(0, 0, 0));
    source->Play();
    const std::vector<std::string> messages = log.Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], "The audio system has not been initialized yet.");
    EXPECT_EQ(messages[1], "The audio system has not been initialized yet.");
    EXPECT_FALSE(source->IsPlaying());
}

template <class T> T* AddTo(GameObjectFixture& fixture, GameObject* go, int32_t classID)
{
    T* component = fixture.MakeReset<T>(classID);
    go->AddComponentInternal(component);
    return component;
}

float Parameter(AudioFilter* filter, int index)
{
    // NaN is equal to nothing, so a parameter the unit does not write fails the comparison instead
    // of passing by chance. The filter must have a unit, which means calling this after its object
    // is active.
    float value = NAN;
    filter->GetUnit()->getParameter(index, &value);
    return value;
}

TEST_F(AudioSourceTests, FiltersKeepTheirBoundsAndPassTheirParameters)
{
    GameObject* go = NewGameObject("filters", nullptr, {}, false);
    AudioEchoFilter* echo = AddTo<AudioEchoFilter>(*this, go, ClassID_AudioEchoFilter);
    AudioReverbFilter* reverb = AddTo<AudioReverbFilter>(*this, go, ClassID_AudioReverbFilter);
    AudioLowPassFilter* lowPass = AddTo<AudioLowPassFilter>(*this, go, ClassID_AudioLowPassFilter);
    AudioChorusFilter* chorus = AddTo<AudioChorusFilter>(*this, go, ClassID_AudioChorusFilter);
    go->Activate();
    // The delay is held between 10 and 5000: 3 is raised to 10 and 9000 is cut to 5000. The last
    // bounded value is the one the unit should receive below.
    for (auto [delay, bounded] : {std::pair{3u, 10u}, std::pair{9000u, 5000u}})
    {
        echo->m_Delay = delay;
        echo->CheckConsistency();
        EXPECT_EQ(echo->m_Delay, bounded);
    }
    echo->ApplyParameters();
    EXPECT_EQ(Parameter(echo, 0), 5000.0f);

    EXPECT_EQ(reverb->m_RoomRolloff, 0.0f); // its default of 10 lies outside its bounds
    reverb->m_Room = -500;
    reverb->m_DryLevel = -300;
    reverb->ApplyParameters();
    EXPECT_EQ(Parameter(reverb, 1), -500.0f);
    // Preset 0 replaces the room level of -500 with its own -10000, while the dry level is not
    // part of a preset and stays at -300.
    reverb->m_ReverbPreset = 0;
    reverb->ApplyParameters();
    EXPECT_EQ(Parameter(reverb, 1), -10000.0f);
    EXPECT_EQ(Parameter(reverb, 0), -300.0f);
    // A negative preset is one of 26 or less: row 0, as for a zone.
    reverb->m_ReverbPreset = -3;
    reverb->m_Room = -500;
    reverb->ApplyParameters();
    EXPECT_EQ(Parameter(reverb, 1), -10000.0f);
    // Applying a preset writes into the filter's own fields as well as the unit, so the -500 set
    // above is lost.
    EXPECT_EQ(reverb->m_Room, -10000.0f);
    // Without a unit there is nothing to apply: the fields keep their own values.
    AudioReverbFilter* loose = MakeReset<AudioReverbFilter>(ClassID_AudioReverbFilter);
    loose->m_ReverbPreset = 0;
    loose->m_Room = -500;
    loose->ApplyParameters();
    EXPECT_EQ(loose->m_Room, -500.0f);

    ASSERT_EQ(lowPass->m_LowpassLevelCustomCurve.GetKeyCount(), 1);
    EXPECT_NEAR(lowPass->m_LowpassLevelCustomCurve.GetKey(0).value, 0.7727f, 0.00005f);

    // The unit is remembered to show that disabling the filter keeps the same unit and only
    // bypasses it.
    DSP* unit = chorus->GetUnit();
    chorus->SetEnabled(false);
    EXPECT_EQ(chorus->GetUnit(), unit);
    bool bypass = false;
    unit->getBypass(&bypass);
    EXPECT_TRUE(bypass);
}

TEST_F(AudioSourceTests, ALowPassFilterOnTheSourceAttenuatesAHighTone)
{
    AudioSource* source = Source(Clip(Sine(8000, 0.5), false), Vector3f(0, 0, 0));
    manager->Update();
    source->Play();
    manager->Update();
    EXPECT_GT(Peak(Mix(4800), 0), 0.8f); // six samples a cycle: the peaks fall at 0.866
    source->Stop(true);
    AudioLowPassFilter* lowPass =
        AddTo<AudioLowPassFilter>(*this, source->GetGameObject(), ClassID_AudioLowPassFilter);
    lowPass->m_CutoffFrequency = 500.0f;
    // The cut-off was written straight to the field after the filter was attached, so the object
    // is taken off and on before the source plays again. A filter whose field is set before
    // attaching needs no such step.
    source->GetGameObject()->Deactivate(0);
    source->GetGameObject()->Activate();
    source->Play();
    manager->Update();
    // The peak is taken from frame 4800 on, so the filter's settling at the start of the sound
    // does not count.
    EXPECT_LT(Peak(Mix(9600), 0, 4800), 0.05f);
    // A one-shot runs through the same filters, also when nothing else plays.
    source->Stop(true);
    source->PlayOneShot(Clip(Sine(8000, 0.5), false), 1.0f);
    manager->Update();
    EXPECT_LT(Peak(Mix(9600), 0, 4800), 0.05f);
}

TEST_F(AudioSourceTests, AStreamInstanceTakenForAnotherPlayIsDroppedByItsOldSource)
{
    AudioClip* clip = MakeReset<AudioClip>(ClassID_AudioClip);
    // At 480 samples the clip lasts 10 ms, so the 2048 frames mixed below run well past its end
    // once looping is off.
    const std::vector<uint8_t> wav = Wav(std::vector<float>(480, 0.25f));
    clip->InitFromMemory(wav.data(), wav.size(), false, false, 1, 14, 0);
    AudioSource* first = Source(clip, Vector3f(0, 0, 0));
    first->SetLoop(false);
    first->Play();
    manager->Update();
    Mix(2048); // the clip ends; the first source has not noticed yet
    // No Update has run since the clip ended, so the first source still holds its channel. Without
    // this state the last check would prove nothing.
    ASSERT_FALSE(first->GetChannel().IsNull());
    AudioSource* second = Source(clip, Vector3f(0, 0, 0));
    second->SetLoop(false);
    second->Play();
    // The second Play takes over the clip's instance, and the first source must let go in that
    // same call; otherwise two sources would hold one channel.
    EXPECT_FALSE(second->GetChannel().IsNull());
    EXPECT_TRUE(first->GetChannel().IsNull());
}

TEST_F(AudioSourceTests, AFilterAddedWhileASourcePlaysJoinsItsChainAtOnce)
{
    AudioSource* source = Source(Clip(Sine(8000, 0.5), false), Vector3f(0, 0, 0));
    source->Play();
    manager->Update();
    EXPECT_GT(Peak(Mix(4800), 0), 0.8f);
    AudioLowPassFilter* lowPass = MakeReset<AudioLowPassFilter>(ClassID_AudioLowPassFilter);
    lowPass->m_CutoffFrequency = 500.0f;
    // Neither an Update nor a reactivation follows, so attaching the filter must itself put it
    // into the chain of the channel already playing.
    source->GetGameObject()->AddComponentInternal(lowPass);
    EXPECT_LT(Peak(Mix(9600), 0, 4800), 0.05f);
}

TEST_F(AudioSourceTests, AFilterAddedToADisabledListenerJoinsTheMixAtOnce)
{
    AudioSource* source = Source(Clip(Sine(8000, 0.5), false), Vector3f(0, 0, 0));
    source->Play();
    manager->Update();
    listener->SetEnabled(false);
    // Disabling the listener does not silence the mix, so the drop measured below comes from the
    // filter alone.
    EXPECT_GT(Peak(Mix(4800), 0), 0.8f);
    AudioLowPassFilter* lowPass = MakeReset<AudioLowPassFilter>(ClassID_AudioLowPassFilter);
    lowPass->m_CutoffFrequency = 500.0f;
    listener->GetGameObject()->AddComponentInternal(lowPass);
    EXPECT_LT(Peak(Mix(9600), 0, 4800), 0.05f);
}

TEST_F(AudioSourceTests, ASourceWithoutAClipPlaysNoBuiltInFilter)
{
    AudioSource* source = Source(nullptr, Vector3f(0, 0, 0));
    LogCapture log;
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(log.Messages().empty()) << "nothing to play is no fault";
    // An echo filter makes no sound of its own, so it does not count as something to play; its
    // presence only turns the silent refusal above into a logged one.
    AddTo<AudioEchoFilter>(*this, source->GetGameObject(), ClassID_AudioEchoFilter);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0],
              "Only custom filters can be played. Please add a custom filter or an audioclip to "
              "the audiosource (speaker).");
}

TEST_F(AudioSourceTests, ReverbZonesHandTheKitTheirPresetOrTheirOwnFields)
{
    GameObject* go = NewGameObject("room", nullptr, {}, false);
    AudioReverbZone* zone = AddTo<AudioReverbZone>(*this, go, ClassID_AudioReverbZone);
    zone->m_ReverbPreset = 19;
    zone->m_RoomRolloffFactor = 4.0f;
    // Waking copies the preset's values over the zone's fields, so the roll-off factor of 4 set
    // just before comes back as 0 below.
    zone->AwakeAfterLoad(kAwakeCreatedFromCode);
    go->Activate();
    ASSERT_NE(zone->GetKitReverb(), nullptr);
    ReverbProperties record{};
    zone->GetKitReverb()->getProperties(&record);
    EXPECT_EQ(record.reflections, -10000);
    EXPECT_EQ(record.reverb, 500);
    EXPECT_EQ(zone->m_Reflections, -10000);
    EXPECT_EQ(zone->m_Reverb, 500);
    EXPECT_EQ(zone->m_RoomRolloffFactor, 0.0f);

    // With 27 the zone's own fields are used: the room level of -500 reaches the kit instead of
    // being overwritten. The fields are written directly, so ApplyZone has to be called to pass
    // them on.
    zone->m_ReverbPreset = 27;
    zone->m_Room = -500;
    zone->ApplyZone();
    zone->GetKitReverb()->getProperties(&record);
    EXPECT_EQ(record.environment, -1);
    EXPECT_EQ(record.flags, 831u);
    EXPECT_EQ(record.room, -500);

    zone->m_MinDistance = -2.0f;
    zone->m_MaxDistance = -5.0f;
    // Negative distances are raised to 0 in the fields themselves: -2 and -5 both become 0.
    zone->CheckConsistency();
    EXPECT_EQ(zone->m_MinDistance, 0.0f);
    EXPECT_EQ(zone->m_MaxDistance, 0.0f);
}
} // namespace
