// The audio manager and clips on the kit's manual output: the group tree and listener volume
// heard in the mix, speaker-mode fallback, the paused time kept off the audio clock, and the
// clip's load modes, lengths and sample access with its bounds.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "Audio/AudioTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"

using namespace Platform::AudioKit;

namespace
{
const bool g_RealManager = UseRealClassForTests(ClassID_AudioManager, &RegisterClass_AudioManager);
const bool g_RealClip = UseRealClassForTests(ClassID_AudioClip, &RegisterClass_AudioClip);

struct AudioManagerTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        SetDefaultOutput(kOutputManual);
        manager = static_cast<AudioManager*>(Make(ClassID_AudioManager));
        manager->Reset();
        GlobalManagerTable::SetSlot(kAudioManagerSlot, manager);
    }
    void TearDown() override
    {
        ObjectFixture::TearDown();
        GlobalManagerTable::SetSlot(kAudioManagerSlot, nullptr);
        SetDefaultOutput(kOutputAutoDetect);
    }
    AudioClip* Clip(const std::vector<uint8_t>& bytes, int32_t stream = 0, int32_t type = 20)
    {
        AudioClip* clip = static_cast<AudioClip*>(Make(ClassID_AudioClip));
        clip->Reset();
        clip->SetName("tone");
        clip->InitFromMemory(bytes.data(), bytes.size(), false, false, stream, type, 0);
        return clip;
    }
    std::vector<float> Mix(unsigned int frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(manager->GetKitSystem()->MixManual(out.data(), frames), kOk);
        return out;
    }
    AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTests, ListenerVolumeReachesTheVolumeGroupsOnly)
{
    manager->SetVolume(0.5f);
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    ASSERT_NE(manager->GetKitSystem(), nullptr);
    std::vector<float> tone(kRate);
    for (int i = 0; i < kRate; ++i)
        tone[size_t(i)] = float(std::sin(2 * 3.14159265358979 * 440.0 * i / kRate));
    AudioClip* clip = Clip(Wav(tone));
    EXPECT_EQ(clip->GetFrequency(), kRate);
    EXPECT_EQ(clip->GetSampleCount(), unsigned(kRate));
    EXPECT_FLOAT_EQ(clip->GetLength(), 1.0f);
    for (bool useVolume : {true, false})
    {
        Channel channel = clip->CreateChannel();
        channel.setChannelGroup(useVolume ? manager->GetChannelGroupFXUseVolume()
                                          : manager->GetChannelGroupFXIgnoreVolume());
        channel.setPaused(false);
        const std::vector<float> mix = Mix(kRate);
        int crossings = 0;
        for (size_t i = 2; i < mix.size(); i += 2)
            crossings += mix[i - 2] < 0 && mix[i] >= 0;
        EXPECT_NEAR(crossings, 440, 2);
        EXPECT_NEAR(Peak(mix, 0), useVolume ? 0.5f : 1.0f, 0.01f);
        EXPECT_NEAR(Peak(mix, 1), useVolume ? 0.5f : 1.0f, 0.01f);
        channel.stop();
    }
}

TEST_F(AudioManagerTests, ASpeakerModeTheDriverLacksFallsBackWithoutReloading)
{
    manager->SetSpeakerMode(5);
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    EXPECT_EQ(manager->GetActiveSpeakerMode(), 5);
    AudioClip* clip = Clip(Wav(std::vector<float>(100, 0.25f)));
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    // No reload: the clip keeps its sound.
    EXPECT_NE(clip->GetSound(), nullptr);
}

TEST_F(AudioManagerTests, PausedTimeIsKeptOffTheAudioClock)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    Mix(1000);
    manager->SetPause(true);
    manager->SetPause(true);
    Mix(4800);
    manager->SetPause(false);
    EXPECT_EQ(manager->GetAccumulatedPauseTicks(), 4800u);
    EXPECT_FALSE(manager->IsPaused());
}

TEST_F(AudioManagerTests, LoadModesFollowTheStreamSettingAndType)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    const std::vector<uint8_t> wav = Wav(std::vector<float>(480, 0.25f));
    EXPECT_TRUE(Clip(wav, 1, 20)->GetLoadMode() & kModeCreateCompressedSample);
    EXPECT_TRUE(Clip(wav, 1, 14)->GetLoadMode() & kModeCreateStream);
    EXPECT_FALSE(Clip(wav, 0, 20)->GetLoadMode() & (kModeCreateStream | kModeCreateCompressedSample));
    EXPECT_TRUE(Clip(wav, 0, 13)->GetLoadMode() & kModeAccurateTime);
    EXPECT_EQ(AudioClip::AudioTypeFromExtension("MP3"), 13);
    EXPECT_EQ(AudioClip::AudioTypeFromExtension("flac"), 0);
    EXPECT_TRUE(AudioClip::IsFormatSupported("music/theme.xm"));
    EXPECT_FALSE(AudioClip::IsFormatSupported("ogg"));
}

TEST_F(AudioManagerTests, SamplesRoundTripWithinTheClipsBounds)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    LogCapture log;
    // 24 bits keep values k x 2^-23 exactly.
    AudioClip* deep = Clip(Wav(std::vector<float>(8, 0.0f), 24));
    std::vector<float> values = {0.5f, -0.25f, float(std::ldexp(3.0, -23)), -1.0f, 0, 0, 0, 0};
    EXPECT_TRUE(deep->SetData(values.data(), 8, 0));
    EXPECT_TRUE(log.Take().empty());
    std::vector<float> back(8, 9.0f);
    EXPECT_TRUE(deep->GetData(back.data(), 8, 0));
    EXPECT_EQ(back, values);

    AudioClip* clip = Clip(Wav(std::vector<float>(4, 0.0f)));
    // +1.0 saturates at the largest sample instead of wrapping to -1.
    const float loud[4] = {1.0f, 2.0f, -1.0f, -3.0f};
    EXPECT_TRUE(clip->SetData(loud, 4, 0));
    float read[6] = {};
    EXPECT_TRUE(clip->GetData(read, 6, 0));
    EXPECT_FLOAT_EQ(read[0], 32767.0f / 32768.0f);
    EXPECT_FLOAT_EQ(read[1], 32767.0f / 32768.0f);
    EXPECT_FLOAT_EQ(read[2], -1.0f);
    EXPECT_FLOAT_EQ(read[3], -1.0f);
    std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Data longer than the AudioClip: tone. 4 sample(s) copied"), std::string::npos);
    // Too many for the space after the offset: the rest is discarded with a warning.
    EXPECT_TRUE(clip->SetData(loud, 4, 2));
    lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Data too long to fit the audioclip: tone. 2 sample(s) discarded"),
              std::string::npos);
    // Negative or out-of-range counts and offsets are refused and write nothing.
    for (auto [frames, offset] : {std::pair{-1, 0}, std::pair{2, -1}, std::pair{1, 4}})
    {
        EXPECT_FALSE(clip->SetData(loud, frames, offset));
        EXPECT_FALSE(clip->GetData(read, frames, offset));
    }
    EXPECT_EQ(log.Take().size(), 6u);

    AudioClip* streamed = Clip(Wav(std::vector<float>(480, 0.25f)), 1, 14);
    EXPECT_FALSE(streamed->GetData(read, 1, 0));
    lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Cannot get data from streamed sample"), std::string::npos);
}

TEST_F(AudioManagerTests, StreamedClipsPlayOneInstancePerChannel)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    AudioClip* clip = Clip(Wav(std::vector<float>(480, 0.25f)), 1, 14);
    Channel first = clip->CreateChannel();
    Channel second = clip->CreateChannel();
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    bool paused = false;
    EXPECT_EQ(first.getPaused(&paused), kOk);
    EXPECT_EQ(second.getPaused(&paused), kOk);
    // Both play to their end; a third play reuses a finished instance.
    first.setPaused(false);
    second.setPaused(false);
    Mix(1024);
    Channel third = clip->CreateChannel();
    EXPECT_FALSE(third.IsNull());
}
} // namespace

namespace
{
TEST_F(AudioManagerTests, TheModuleReachesTheManagerAndIsGoneAfterCleanUp)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    IAudio* const installed = GetAudioModule();
    InitializeAudioModule();
    ASSERT_NE(GetAudioModule(), nullptr);
    GetAudioModule()->SetPause(true);
    EXPECT_TRUE(manager->IsPaused());
    GetAudioModule()->SetPause(false);
    EXPECT_FALSE(manager->IsPaused());
    GlobalManagerTable::SetSlot(kAudioManagerSlot, nullptr);
    GetAudioModule()->Update(); // without a manager: nothing
    GlobalManagerTable::SetSlot(kAudioManagerSlot, manager);
    CleanupAudioModule();
    EXPECT_EQ(GetAudioModule(), nullptr);
    if (installed)
        InitializeAudioModule();
}
} // namespace
