// The audio manager and clips on the kit's manual output: the group tree and listener volume
// heard in the mix, speaker-mode fallback, the paused time kept off the audio clock, and the
// clip's load modes, lengths and sample access with its bounds.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "TestTemporaryRoot.h"
#include "Core/Objects/ObjectTestSupport.h"
#include "Audio/AudioTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Player/Serialize/ResourceImage.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/WebFiles/WWW.h"

using namespace Platform::AudioKit;

namespace
{
const bool g_RealManager = UseRealClassForTests(ClassID_AudioManager, &RegisterClass_AudioManager);
const bool g_RealClip = UseRealClassForTests(ClassID_AudioClip, &RegisterClass_AudioClip);
const bool g_RealSettings = UseRealClassForTests(ClassID_PlayerSettings, &RegisterClass_PlayerSettings);

struct AudioManagerTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // Has to come before AwakeAfterLoad, which brings up the kit system in the tests that need
        // sound. With manual output nothing is mixed until a test asks for it, so frame counts and
        // clock readings are exact.
        SetDefaultOutput(kOutputManual);
        manager = static_cast<AudioManager*>(Make(ClassID_AudioManager));
        manager->Reset();
        GlobalManagerTable::SetSlot(kAudioManagerSlot, manager);
    }
    void TearDown() override
    {
        // The base tears down first, while the slot still names the manager; then the slot is
        // emptied, so that the next test does not find this one's. The default output is global
        // too and is put back.
        ObjectFixture::TearDown();
        GlobalManagerTable::SetSlot(kAudioManagerSlot, nullptr);
        SetDefaultOutput(kOutputAutoDetect);
    }
    // The defaults give a clip decoded on load: stream 0, type 20, format 0. Stream 1 gives a
    // compressed sample with type 20 and a stream with type 14. The result of the load is not
    // checked here, so tests that expect a failure call InitFromMemory themselves.
    AudioClip* Clip(const std::vector<uint8_t>& bytes, int32_t stream = 0, int32_t type = 20,
                    int32_t format = 0)
    {
        AudioClip* clip = static_cast<AudioClip*>(Make(ClassID_AudioClip));
        clip->Reset();
        clip->SetName("tone");
        clip->InitFromMemory(bytes.data(), bytes.size(), false, false, stream, type, format);
        return clip;
    }
    std::vector<float> Mix(unsigned int frames)
    {
        // Two interleaved floats a frame: frame i of the first side is at 2i, of the second at 2i
        // + 1. Mixing is also what moves the audio clock on, by frames ticks a call.
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(manager->GetKitSystem()->MixManual(out.data(), frames), kOk);
        return out;
    }
    // A clip read as the content stores one streamed from the resource file: its record
    // holds the region's size and offset in place of the bytes.
    AudioClip* ResourceClip(ResourceImage& streamed, uint32_t size, uint32_t offset)
    {
        ResourceImage* images[kResourceImageCount] = {nullptr, nullptr, &streamed};
        AudioClip* stored = static_cast<AudioClip*>(Make(ClassID_AudioClip));
        stored->Reset();
        stored->SetName("streamed");
        stored->InitFromMemory(nullptr, 0, false, false, 2, 20, 0);
        dynamic_array<uint8_t> bytes;
        {
            MemoryCacheWriter sink(bytes);
            BinaryWriteTransfer transfer(0);
            transfer.GetWriter().Begin(sink);
            stored->Transfer(transfer);
            transfer.GetWriter().End();
        }
        // In place of the empty inline byte count: the region's size and offset.
        const uint32_t region[2] = {size, offset};
        // The record's last four bytes are the zero count. Growing by four makes room for two
        // words in its place: a record of n bytes becomes n + 4, and the region goes to n - 4,
        // over the old count. This holds only while the count is written last.
        bytes.resize(bytes.size() + 4);
        memcpy(bytes.data() + bytes.size() - 8, region, 8);
        AudioClip* clip = static_cast<AudioClip*>(Make(ClassID_AudioClip));
        clip->Reset();
        MemoryCacheReader source(bytes);
        BinaryReadTransfer read(0);
        read.GetReader().SetResourceImages(images);
        read.GetReader().Begin(source, 0, source.GetLength());
        clip->Transfer(read);
        read.GetReader().End();
        return clip;
    }
    // A resource file of 16 bytes, the clip's bytes and a tail of 16 more.
    std::string WriteResourceFile(const std::vector<uint8_t>& wav)
    {
        const std::string path = TestTemporaryRoot() + "/clip-" + std::to_string(getpid()) + ".resS";
        FILE* out = fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr) << path;
        if (!out)
            return path;
        // With bytes on both sides of the clip, an offset taken as 0 or a size run on to the end
        // of the file would read something that is not the clip.
        fwrite("sixteen bytes...", 1, 16, out);
        fwrite(wav.data(), 1, wav.size(), out);
        fwrite("and a tail after", 1, 16, out);
        fclose(out);
        return path;
    }
    AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTests, ListenerVolumeReachesTheVolumeGroupsOnly)
{
    manager->SetVolume(0.5f);
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    ASSERT_NE(manager->GetKitSystem(), nullptr);
    // One second of a 440 Hz sine with peak 1, so the peak in the mix is the volume itself and the
    // zero crossings give the frequency.
    std::vector<float> tone(kRate);
    for (int i = 0; i < kRate; ++i)
        tone[size_t(i)] = float(std::sin(2 * 3.14159265358979 * 440.0 * i / kRate));
    AudioClip* clip = Clip(Wav(tone));
    EXPECT_EQ(clip->GetFrequency(), kRate);
    EXPECT_EQ(clip->GetSampleCount(), unsigned(kRate));
    EXPECT_FLOAT_EQ(clip->GetLength(), 1.0f);
    for (bool useVolume : {true, false})
    {
        Channel channel = clip->CreateChannel(nullptr);
        channel.setChannelGroup(useVolume ? manager->GetChannelGroupFXUseVolume()
                                          : manager->GetChannelGroupFXIgnoreVolume());
        channel.setPaused(false);
        const std::vector<float> mix = Mix(kRate);
        // Counts on one side of the mix each step from below zero to zero or above. A sine makes
        // one per period, so a second gives 440; the tolerance of 2 covers the ends.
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
    // Nothing has changed since the first awake, and the clip made in between is the witness: a
    // restart of the kit would have taken its sound away.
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
    // The pause starts after 1000 frames and ends 4800 frames later, so 5800 - 1000 = 4800 ticks
    // are kept off. The frames mixed before it do not count, and the repeated SetPause(true) adds
    // nothing.
    EXPECT_EQ(manager->GetAccumulatedPauseTicks(), 4800u);
    EXPECT_FALSE(manager->IsPaused());
}

TEST_F(AudioManagerTests, LoadModesFollowTheStreamSettingAndType)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    // The bytes are the same WAV for every type, so the modes below come from the stream setting
    // and the type passed in, not from the content.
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
    // 3 x 2^-23 is far below the 16-bit step of 2^-15, so it comes back only if all 24 bits are
    // kept; -1 is the lowest value a sample can hold.
    std::vector<float> values = {0.5f, -0.25f, float(std::ldexp(3.0, -23)), -1.0f, 0, 0, 0, 0};
    EXPECT_TRUE(deep->SetData(values.data(), 8, 0));
    // Take hands over the lines so far and empties the log, so each count below covers just the
    // calls since the last Take.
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
    // 1.0 would be 32768 steps, one more than a 16-bit sample holds, so it is stored as 32767; 2.0
    // ends there too. -1.0 is -32768 exactly, and -3.0 is held at that.
    EXPECT_FLOAT_EQ(read[0], 32767.0f / 32768.0f);
    EXPECT_FLOAT_EQ(read[1], 32767.0f / 32768.0f);
    EXPECT_FLOAT_EQ(read[2], -1.0f);
    EXPECT_FLOAT_EQ(read[3], -1.0f);
    std::vector<std::string> lines = log.Take();
    // The single line is from GetData, which was asked for 6 samples of a clip with 4; the
    // saturation in SetData is silent.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Data longer than the AudioClip: tone. 4 sample(s) copied"), std::string::npos);
    // Too many for the space after the offset: the rest is discarded with a warning.
    EXPECT_TRUE(clip->SetData(loud, 4, 2));
    lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    // Four samples written from offset 2 of a clip of 4: 4 - 2 = 2 fit, the other 2 are dropped,
    // and the call still returns true.
    EXPECT_NE(lines[0].find("Data too long to fit the audioclip: tone. 2 sample(s) discarded"),
              std::string::npos);
    // Negative or out-of-range counts and offsets are refused and write nothing.
    for (auto [frames, offset] : {std::pair{-1, 0}, std::pair{2, -1}, std::pair{1, 4}})
    {
        // Offset 4 is refused even for one sample, because the valid offsets of four samples are 0
        // to 3. Each refusal logs a line, and three pairs with two calls each give the 6 counted
        // after the loop.
        EXPECT_FALSE(clip->SetData(loud, frames, offset));
        EXPECT_FALSE(clip->GetData(read, frames, offset));
    }
    EXPECT_EQ(log.Take().size(), 6u);

    AudioClip* streamed = Clip(Wav(std::vector<float>(480, 0.25f)), 1, 14);
    EXPECT_FALSE(streamed->GetData(read, 1, 0));
    lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Cannot get data from streamed sample"), std::string::npos);
    // A compressed sample is no stream: the kit itself refuses to hand out its samples.
    AudioClip* compressed = Clip(Wav(std::vector<float>(480, 0.25f)), 1, 20);
    ASSERT_TRUE(compressed->GetLoadMode() & kModeCreateCompressedSample);
    EXPECT_FALSE(compressed->GetData(read, 1, 0));
    EXPECT_FALSE(compressed->SetData(loud, 1, 0));
    lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_NE(line.find(KitErrorString(kErrBadCommand)), std::string::npos) << line;
}

// The stored format may disagree with the samples the content really holds: the samples are
// read and written at their own width, never past the clip's bytes.
TEST_F(AudioManagerTests, SampleAccessFollowsTheSoundsOwnWidthNotTheStoredFormat)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    struct Case
    {
        const char* what;
        int bits;
        int32_t storedFormat;
        // One step at the real width of the samples, not of the stored format; multiples of it
        // survive the round trip without rounding.
        float unit;
    } cases[] = {{"16-bit samples stored as float", 16, 5, 1.0f / 32768},
                 {"8-bit samples stored as 32-bit", 8, 4, 1.0f / 128},
                 {"16-bit samples stored as 8-bit", 16, 1, 1.0f / 32768}};
    for (const Case& c : cases)
    {
        AudioClip* clip = Clip(Wav(std::vector<float>(7, 0.0f), c.bits), 0, 20, c.storedFormat);
        ASSERT_EQ(clip->GetSampleCount(), 7u) << c.what;
        std::vector<float> values(7);
        // The seven values are -30, -21, -12, -3, 6, 15 and 24 steps: both signs, and inside the
        // 8-bit range of -128 to 127.
        for (int i = 0; i < 7; ++i)
            values[i] = float(i * 9 - 30) * c.unit;
        EXPECT_TRUE(clip->SetData(values.data(), 7, 0)) << c.what;
        std::vector<float> back(7, 9.0f);
        EXPECT_TRUE(clip->GetData(back.data(), 7, 0)) << c.what;
        EXPECT_EQ(back, values) << c.what;
    }
}

// Damaged sound files, each made from a good WAV: the kit refuses them and the clip says so
// once, with its name, however often it is asked to load.
TEST_F(AudioManagerTests, AClipTheKitCannotDecodeSaysSoOnceWithItsName)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    const std::vector<uint8_t> good = Wav(std::vector<float>(64, 0.25f));
    // Overwrites bytes of a copy at a given offset and leaves the length alone, so such a file
    // differs from the good one in one place. The patches have to fit inside the good file, as
    // std::copy does not grow the vector.
    auto with = [&good](size_t at, std::vector<uint8_t> bytes)
    {
        std::vector<uint8_t> out = good;
        std::copy(bytes.begin(), bytes.end(), out.begin() + at);
        return out;
    };
    // The offsets are those of the usual WAV header: the format chunk's name at 12, the encoding
    // at 20, the channel count at 22 and the bits per sample at 34, with low bytes first.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"no RIFF mark", with(0, {'J', 'U', 'N', 'K'})},
        {"no format chunk", with(12, {'x', 'x', 'x', 'x'})},
        {"zero channels", with(22, {0, 0})},
        {"zero bits", with(34, {0, 0})},
        {"an unknown encoding", with(20, {0x37, 0x13})},
        {"only the header", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"noise", std::vector<uint8_t>(40, 0xA5)},
    };
    for (const auto& [what, bytes] : files)
    {
        LogCapture log;
        AudioClip* clip = static_cast<AudioClip*>(Make(ClassID_AudioClip));
        clip->Reset();
        clip->SetName("broken");
        EXPECT_FALSE(clip->InitFromMemory(bytes.data(), bytes.size(), false, false, 0, 0, 0)) << what;
        // A second try must fail in the same way without adding a line to the one InitFromMemory
        // logged.
        EXPECT_FALSE(clip->LoadSound()) << what;
        const std::vector<std::string> lines = log.Messages();
        ASSERT_EQ(lines.size(), 1u) << what;
        // rfind with position 0 can match only at the start, so this asks whether the line begins
        // with the text. The next check asks that something more follows it.
        EXPECT_EQ(lines[0].rfind("Cannot decode the audioclip broken: ", 0), 0u) << what << ": " << lines[0];
        EXPECT_GT(lines[0].size(), std::string("Cannot decode the audioclip broken: ").size()) << what;
    }
}

// A tracker module of 2 KB that plays for almost eight minutes (one pattern at sixty positions):
// decoded on load it would take 88 MB, beyond what a clip decoded on load may hold.
TEST_F(AudioManagerTests, AClipThatWouldDecodeBeyondTheLimitIsRefusedWithItsName)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    // The layout of a four-channel module: a title of 20 bytes, 31 sample headers of 30, the song
    // length and restart bytes, 128 pattern positions, the mark of 4 and one pattern of 64 rows x
    // 4 channels x 4 bytes = 1024. That is 2108 bytes, all 0 to begin with.
    std::vector<uint8_t> mod(20 + 31 * 30 + 2 + 128 + 4 + 1024, 0);
    uint8_t* sample = mod.data() + 20;
    sample[23] = 16; // 16 words long, volume 64, looping whole
    sample[25] = 64;
    sample[29] = 16;
    const size_t at = 20 + 31 * 30;
    // All positions stay 0, so pattern 0 plays sixty times. At the default 6 ticks of 20 ms a row
    // it lasts 64 x 0.12 = 7.68 s, in all 460.8 s; at 48 kHz and 4 bytes a frame that is about 88
    // million bytes.
    mod[at] = 60;
    mod[at + 1] = 127;
    std::memcpy(mod.data() + at + 2 + 128, "M.K.", 4);
    uint8_t* note = mod.data() + at + 2 + 128 + 4;
    note[1] = 214;
    note[2] = 0x10;
    for (int i = 0; i < 32; ++i)
        mod.push_back(i < 16 ? 100 : uint8_t(-100));
    struct Case
    {
        int32_t stream;
        // The same bytes load when streamed, so the limit is on what a clip decodes at load, not
        // on the module.
        bool loads;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases)
    {
        LogCapture log;
        AudioClip* clip = static_cast<AudioClip*>(Make(ClassID_AudioClip));
        clip->Reset();
        clip->SetName("long module");
        EXPECT_EQ(clip->InitFromMemory(mod.data(), mod.size(), false, false, c.stream, 12, 0), c.loads)
            << c.stream;
        const std::vector<std::string> lines = log.Messages();
        if (c.loads)
            EXPECT_TRUE(lines.empty()) << lines[0];
        else
        {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("Cannot decode the audioclip long module: ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find("at most 64 MB"), std::string::npos) << lines[0];
        }
    }
}

// A clip that streams from the content's streamed resource file keeps only its region of that
// file (size and offset instead of bytes); the kit reads the region, and a region the file does
// not hold is refused with the clip's name.
TEST_F(AudioManagerTests, AClipStreamsItsRegionOfTheStreamedResourceFile)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    const std::vector<uint8_t> wav = Wav(std::vector<float>(300, 0.25f));
    const std::string path = WriteResourceFile(wav);
    ResourceImage streamed(path, true);

    // The clip starts at 16, behind the filler. 4000 lies past the end of the file: 300 samples of
    // 16 bits take 600 bytes, and the header and the filler add less than a hundred.
    for (uint32_t offset : {16u, 4000u})
    {
        AudioClip* clip = ResourceClip(streamed, uint32_t(wav.size()), offset);
        EXPECT_TRUE(clip->GetAudioData().empty());
        EXPECT_TRUE(clip->GetLoadMode() & kModeCreateStream);
        LogCapture log;
        if (offset == 16)
        {
            EXPECT_TRUE(clip->LoadSound());
            EXPECT_EQ(clip->GetSampleCount(), 300u);
            EXPECT_TRUE(log.Messages().empty());
        }
        else
        {
            EXPECT_FALSE(clip->LoadSound());
            ASSERT_EQ(log.Messages().size(), 1u);
            EXPECT_EQ(log.Messages()[0].rfind("Cannot decode the audioclip streamed: ", 0), 0u);
        }
    }
    remove(path.c_str());
}

// A hardware-decoded stream keeps no sound between plays: each play makes its own, and the one
// before stops with its sound.
TEST_F(AudioManagerTests, AHardwareDecodedStreamMakesASoundForEachPlay)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    AudioClip* clip = static_cast<AudioClip*>(Make(ClassID_AudioClip));
    clip->Reset();
    const std::vector<uint8_t> wav = Wav(std::vector<float>(480, 0.25f));
    clip->InitFromMemory(wav.data(), wav.size(), false, true, 1, 14, 0);
    // Loaded does not mean that there is a sound: this clip reports true with a null GetSound, and
    // still knows its frequency. Code that needs the sound has to ask after CreateChannel.
    EXPECT_TRUE(clip->IsLoaded());
    EXPECT_EQ(clip->GetSound(), nullptr);
    EXPECT_EQ(clip->GetFrequency(), kRate);
    Channel first = clip->CreateChannel(nullptr);
    ASSERT_FALSE(first.IsNull());
    Sound* firstSound = clip->GetSound();
    EXPECT_NE(firstSound, nullptr);
    Channel second = clip->CreateChannel(nullptr);
    ASSERT_FALSE(second.IsNull());
    bool paused = false;
    EXPECT_EQ(first.getPaused(&paused), kErrInvalidHandle);
    EXPECT_EQ(second.getPaused(&paused), kOk);
    EXPECT_EQ(clip->GetSampleCount(), 480u);
}

TEST_F(AudioManagerTests, TheSessionRecordFollowsThePlayerSettings)
{
    EXPECT_EQ(AudioManager::MakeSessionData().category, 1); // no settings: ambient
    PlayerSettings* settings = static_cast<PlayerSettings*>(Make(ClassID_PlayerSettings));
    GlobalManagerTable::SetSlot(kPlayerSettingsSlot, settings);
    struct Case
    {
        bool record, overrideMusic;
        int32_t category;
        bool mix;
    };
    // Recording decides the category first and gives 4; without it, overriding the music gives 2
    // and otherwise 1. Mixing does not depend on recording: it is just the opposite of
    // overrideMusic.
    for (const Case& c : {Case{false, false, 1, true}, Case{false, true, 2, false},
                          Case{true, false, 4, true}, Case{true, true, 4, false}})
    {
        settings->SetPrepareIOSForRecording(c.record);
        settings->SetOverrideIPodMusic(c.overrideMusic);
        const AudioSessionData session = AudioManager::MakeSessionData();
        EXPECT_EQ(session.category, c.category) << c.record << c.overrideMusic;
        EXPECT_EQ(session.mixWithOtherApplications, c.mix) << c.record << c.overrideMusic;
        EXPECT_FALSE(session.forceSpeakerOutput);
    }
    GlobalManagerTable::SetSlot(kPlayerSettingsSlot, nullptr);
}

TEST_F(AudioManagerTests, PlatformsEighteenAndTwentyGetTheShortClipRecord)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    AudioClip* clip = Clip(Wav(std::vector<float>(300, 0.25f)), 1, 20);
    clip->SetIs3D(true);
    ASSERT_EQ(clip->GetSampleCount(), 300u);
    const uint32_t size = uint32_t(clip->GetAudioData().size());
    ASSERT_GT(size, 0u);
    auto write = [&](int32_t platform)
    {
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter sink(bytes);
        BinaryWriteTransfer transfer(0, platform);
        transfer.GetWriter().Begin(sink);
        clip->Transfer(transfer);
        transfer.GetWriter().End();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    auto word = [](const std::vector<uint8_t>& bytes, size_t at)
    {
        // Copied with memcpy because the offset need not be a multiple of four: for platform 18
        // the byte count is at 13.
        uint32_t value = 0;
        memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    const size_t name = 8; // "tone": count and four bytes
    const size_t padded = (size + 3) / 4 * 4;
    // The full record: format, type, 3D, hardware, alignment, load mode, bytes.
    const std::vector<uint8_t> full = write(BinaryWriteTransfer::kNoTargetPlatform);
    // After the name come five words of four bytes: format, type, the two flags with two bytes of
    // alignment, load mode and byte count. So the type is at name + 4.
    EXPECT_EQ(full.size(), name + 4 + 4 + 4 + 4 + 4 + padded);
    EXPECT_EQ(word(full, name + 4), 20u);
    // Frames, 3D, alignment for 20 only, then the bytes.
    for (int32_t platform : {18, 20})
    {
        const std::vector<uint8_t> bytes = write(platform);
        // Eight bytes of name, four of frame count and one flag make 13; platform 20 pads that to
        // 16.
        const size_t count = name + 5 + (platform == 20 ? 3 : 0);
        ASSERT_GE(bytes.size(), count + 4) << platform;
        EXPECT_EQ(word(bytes, name), 300u) << platform;
        EXPECT_EQ(bytes[name + 4], 1u) << platform;
        EXPECT_EQ(word(bytes, count), size) << platform;
        // The end is aligned on both platforms. With 644 bytes of sound, 18 gives 13 + 4 + 644 =
        // 661, rounded up to 664, and 20 gives 16 + 4 + 644 = 664 as it is.
        EXPECT_EQ(bytes.size(), (count + 4 + size + 3) / 4 * 4) << platform;
    }
}

TEST_F(AudioManagerTests, StreamedClipsPlayOneInstancePerChannel)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    AudioClip* clip = Clip(Wav(std::vector<float>(480, 0.25f)), 1, 14);
    Channel first = clip->CreateChannel(nullptr);
    Channel second = clip->CreateChannel(nullptr);
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    bool paused = false;
    EXPECT_EQ(first.getPaused(&paused), kOk);
    EXPECT_EQ(second.getPaused(&paused), kOk);
    // Both play to their end; a third play reuses a finished instance.
    first.setPaused(false);
    second.setPaused(false);
    // 1024 frames are more than twice the 480 of the clip, so both instances have ended before the
    // third play.
    Mix(1024);
    Channel third = clip->CreateChannel(nullptr);
    EXPECT_FALSE(third.IsNull());
}
} // namespace

namespace
{
TEST_F(AudioManagerTests, TheModuleReachesTheManagerAndIsGoneAfterCleanUp)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    // Used only as a yes or no at the end: the clean-up takes away the module itself, and a new
    // one is set up if there was one before.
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

namespace
{
// A download whose bytes arrive as the test says.
class TestDownload : public WWW
{
  public:
    TestDownload(std::string url, std::vector<uint8_t> bytes)
        : WWW(false, 0, 0), m_Url(std::move(url)), m_Bytes(std::move(bytes))
    {
    }
    // Sets the total received, not an addition, and stops at the size, so SIZE_MAX means
    // everything.
    void Receive(size_t count) { m_Received = std::min(count, m_Bytes.size()); }
    const uint8_t* GetData() override { return m_Received == m_Bytes.size() ? m_Bytes.data() : nullptr; }
    // Gives the start of the bytes even before they have all arrived; just the first
    // GetReceivedSize() of them count as there. The vector never changes after construction, so
    // the pointer stays good while more is received.
    const uint8_t* GetReceivedData() override { return m_Bytes.data(); }
    size_t GetSize() override { return m_Bytes.size(); }
    size_t GetReceivedSize() override { return m_Received; }
    double GetTimeRemaining() override { return 0; }
    void LockReceivedData() override {}
    void UnlockReceivedData() override {}
    void Abort() override {}
    // An empty download counts as complete, which also avoids dividing 0 by 0; IsTransferDone
    // agrees, since 0 received equals size 0.
    float GetDownloadProgress() override { return m_Bytes.empty() ? 1.0f : float(m_Received) / m_Bytes.size(); }
    float GetUploadProgress() override { return 1; }
    std::string GetUrl() override { return m_Url; }
    bool IsDataReady() override { return IsTransferDone(); }
    void WaitForWebStream() override {}
    int GetKind() override { return kWebRequestPlain; }
    bool IsTransferDone() override { return m_Received == m_Bytes.size(); }

  private:
    std::string m_Url;
    std::vector<uint8_t> m_Bytes;
    size_t m_Received = 0;
};

size_t CountClips()
{
    dynamic_array<Object*> clips;
    Object::CollectObjectsOfClass(ClassID_AudioClip, &clips, false);
    return clips.size();
}

TEST_F(AudioManagerTests, DownloadsThatCannotMakeAClipAreRefusedAndLeaveNone)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    AudioModule module;
    struct Case
    {
        const char* url;
        bool playWhileDownloading;
        int32_t type;
        const char* message;
    } cases[] = {
        {"http://host/sound", false, 0, "Unable to determine the audio type from the URL (http://host/sound) . Please specify the type."},
        {"http://host/song.XM", true, 0, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
        {"http://host/tune.ogg?v=2", false, 0, "Streaming of 'ogg' on this platform is not supported"},
    };
    for (const Case& c : cases)
    {
        // Receive is not called, so nothing has arrived: these refusals rest on the URL and the
        // arguments alone. The upper-case XM still counts as a tracker file, and the query after
        // the question mark is not taken for part of the extension.
        TestDownload* download = new TestDownload(c.url, Wav(std::vector<float>(480, 0.25f)));
        const size_t before = CountClips();
        LogCapture log;
        EXPECT_EQ(module.CreateAudioClipFromDownload(download, false, c.playWhileDownloading, c.type), nullptr);
        EXPECT_TRUE(log.Saw(c.message)) << c.url;
        EXPECT_EQ(CountClips(), before) << c.url;
        download->Release();
    }
    // Bytes that are no sound make no clip either.
    TestDownload* notOgg = new TestDownload("http://host/a.ogg", std::vector<uint8_t>(480, 0x55));
    notOgg->Receive(SIZE_MAX);
    const size_t before = CountClips();
    LogCapture quiet;
    EXPECT_EQ(module.CreateAudioClipFromOggData(notOgg), nullptr);
    EXPECT_EQ(CountClips(), before);
    notOgg->Release();
}

TEST_F(AudioManagerTests, DownloadClipsPlayOnceReadyOrWhileTheBytesArrive)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    AudioModule module;
    const std::vector<uint8_t> wav = Wav(std::vector<float>(4800, 0.25f)); // 0.1 s at 48 kHz
    for (const bool whileDownloading : {false, true})
    {
        SCOPED_TRACE(whileDownloading);
        TestDownload* download = new TestDownload("http://host/Tone.WAV", wav);
        download->Receive(wav.size() / 2);
        // Type 0 leaves the type to the URL, and .WAV in capitals gives kTypeWAV.
        AudioClip* clip = module.CreateAudioClipFromDownload(download, false, whileDownloading, 0);
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->IsDownloadClip());
        EXPECT_EQ(clip->GetType(), kTypeWAV);
        // Half the bytes: a clip that waits for all of them is not ready; a stream plays.
        EXPECT_EQ(clip->IsReadyToPlay(), whileDownloading);
        EXPECT_EQ(clip->CreateChannel(nullptr).IsNull(), !whileDownloading);
        download->Receive(wav.size());
        EXPECT_TRUE(clip->IsReadyToPlay());
        Channel channel = clip->CreateChannel(nullptr);
        ASSERT_FALSE(channel.IsNull());
        EXPECT_NEAR(clip->GetLength(), 0.1f, 0.01f);
        // The clip holds the download: it outlives the test's reference.
        download->Release();
        channel.setPaused(false);
        Mix(1024);
        Object::Delete(clip);
    }
}

// Streams whose bytes the clip does not hold (a region of the resource file, a finished
// download) still play on two sources at once, each with a sound of its own.
TEST_F(AudioManagerTests, StreamsWithoutStoredBytesPlayOnTwoChannelsAtOnce)
{
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    AudioModule module;
    const std::vector<uint8_t> wav = Wav(std::vector<float>(480, 0.25f));
    const std::string path = WriteResourceFile(wav);
    ResourceImage streamed(path, true);
    TestDownload* download = new TestDownload("http://host/Tone.wav", wav);
    download->Receive(wav.size());
    struct Case
    {
        const char* what;
        AudioClip* clip;
    } cases[] = {{"resource file", ResourceClip(streamed, uint32_t(wav.size()), 16)},
                 {"download", module.CreateAudioClipFromDownload(download, false, false, 0)}};
    // The download clip keeps a reference of its own, so the test's can go before anything is
    // played.
    download->Release();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.clip, nullptr);
        // Neither clip has bytes in memory from which a second sound could be opened, so each play
        // has to go back to the file or the download.
        EXPECT_TRUE(c.clip->GetAudioData().empty());
        ASSERT_TRUE(c.clip->GetLoadMode() & kModeCreateStream);
        // As the clip's awake does.
        if (!c.clip->IsLoaded())
            ASSERT_TRUE(c.clip->LoadSound());
        ASSERT_TRUE(c.clip->IsReadyToPlay());
        Channel first = c.clip->CreateChannel(nullptr);
        Channel second = c.clip->CreateChannel(nullptr);
        ASSERT_FALSE(first.IsNull());
        ASSERT_FALSE(second.IsNull());
        EXPECT_NE(first, second);
        bool paused = false;
        // Both handles stay valid, so the second play has not stopped the first, as it does for a
        // hardware-decoded stream.
        EXPECT_EQ(first.getPaused(&paused), kOk);
        EXPECT_EQ(second.getPaused(&paused), kOk);
        Object::Delete(c.clip);
    }
    remove(path.c_str());
}
} // namespace

