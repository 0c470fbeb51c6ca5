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
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Transform/Transform.h"

using namespace Platform::AudioKit;
using Vantu::GameObject;

namespace
{
const bool g_RealClasses = UseRealClassForTests(ClassID_AudioManager, &RegisterClass_AudioManager) &&
                           UseRealClassForTests(ClassID_AudioClip, &RegisterClass_AudioClip) &&
                           UseRealClassForTests(ClassID_AudioBehaviour, &RegisterClass_AudioBehaviour) &&
                           UseRealClassForTests(ClassID_AudioSource, &RegisterClass_AudioSource) &&
                           UseRealClassForTests(ClassID_AudioListener, &RegisterClass_AudioListener);

struct AudioSourceTests : GameObjectFixture
{
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        SetDefaultOutput(kOutputManual);
        manager = MakeReset<AudioManager>(ClassID_AudioManager);
        GlobalManagerTable::SetSlot(kAudioManagerSlot, manager);
        manager->AwakeAfterLoad(kAwakeCreatedFromCode);
        GameObject* ear = NewGameObject("ear");
        listener = MakeReset<AudioListener>(ClassID_AudioListener);
        ear->AddComponentInternal(listener);
        ear->Deactivate(0);
        ear->Activate();
    }
    void TearDown() override
    {
        GameObjectFixture::TearDown();
        GlobalManagerTable::SetSlot(kAudioManagerSlot, nullptr);
        SetDefaultOutput(kOutputAutoDetect);
    }
    AudioClip* Clip(const std::vector<float>& samples, bool is3D)
    {
        AudioClip* clip = MakeReset<AudioClip>(ClassID_AudioClip);
        const std::vector<uint8_t> wav = Wav(samples);
        clip->InitFromMemory(wav.data(), wav.size(), is3D, false, 0, 20, 0);
        return clip;
    }
    AudioSource* Source(AudioClip* clip, const Vector3f& position)
    {
        GameObject* go = NewGameObject("speaker", nullptr, {}, false);
        go->GetTransform()->SetPosition(position);
        AudioSource* source = MakeReset<AudioSource>(ClassID_AudioSource);
        source->SetPlayOnAwake(false);
        go->AddComponentInternal(source);
        go->Activate();
        source->SetClip(clip);
        source->SetLoop(true);
        return source;
    }
    std::vector<float> Mix(unsigned int frames)
    {
        std::vector<float> out(size_t(frames) * 2);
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
    EXPECT_LT(Peak(mix, 1), 0.001f);
    EXPECT_NEAR(Frequency(mix, 0), 440.0, 10.0);
}

TEST_F(AudioSourceTests, DistanceGainFollowsTheRolloffCurves)
{
    AudioSource* source = Source(Clip(Sine(440, 0.1), true), Vector3f(0, 0, 0));
    struct Case
    {
        int mode;
        float minimum, maximum, distance, gain;
    };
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
    EXPECT_NEAR(Frequency(Mix(kRate / 2), 0), 880.0, 8.0);
    LogCapture log;
    source->SetPitch(NAN);
    source->SetPitch(INFINITY);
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
    EXPECT_EQ(Peak(Mix(4800), 0), 0.0f);
    source->GetChannel().getPosition(&after, kTimePCM);
    EXPECT_EQ(after, before);
    manager->SetPause(false);
    EXPECT_GT(Peak(Mix(4800), 0), 0.9f);
    source->GetChannel().getPosition(&after, kTimePCM);
    EXPECT_EQ(after, before + 4800);
}

TEST_F(AudioSourceTests, ADelayedStartBeginsOnTheSampleClockAndSurvivesAPause)
{
    AudioSource* source = Source(Clip(std::vector<float>(kRate, 0.5f), false), Vector3f(0, 0, 0));
    source->Play(-0.25);
    manager->Update();
    EXPECT_TRUE(source->HasStartDelay());
    std::vector<float> mix = Mix(6000);
    EXPECT_EQ(Peak(mix, 0), 0.0f);
    // A pause of 3000 samples pushes the start as far.
    manager->SetPause(true);
    Mix(3000);
    manager->SetPause(false);
    mix = Mix(9000);
    EXPECT_EQ(Peak(std::vector<float>(mix.begin(), mix.begin() + 2 * 5999), 0), 0.0f);
    EXPECT_NEAR(Peak(mix, 0, 6000), 0.5f, 0.001f);
}

TEST_F(AudioSourceTests, ASourceDestroyedWhilePlayingIsNeverAskedForItsGain)
{
    AudioSource* source = Source(Clip(Sine(440, 0.5), true), Vector3f(3, 0, 0));
    source->Play();
    manager->Update();
    Mix(1024);
    DestroyGameObjectHierarchy(*source->GetGameObject());
    int playing = -1;
    manager->GetKitSystem()->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 0);
    EXPECT_EQ(Peak(Mix(1024), 0), 0.0f);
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
} // namespace
