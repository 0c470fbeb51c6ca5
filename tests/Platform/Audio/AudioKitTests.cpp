// The audio kit's mixer, checked on the samples its manual output mixes; its decoders on files
// the tests write with libsndfile and by hand; SDL2's output on its dummy driver.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <mutex>
#include <string>
#include <vector>

#include "TestTemporaryRoot.h"
#include "Platform/Audio/AudioKit.h"

using namespace Platform::AudioKit;

namespace
{
// Builds small sounds in memory, plays them through the kit and measures the interleaved stereo
// floats that come out. Most tests use a fixture whose system has manual output: nothing is mixed
// until a test asks for frames, so positions and the clock move by exact counts. The usual path is
// bytes from one of the file makers, a sound loaded from them, a channel started paused, its
// settings, the unpausing, and then a mix whose frequency or peak is checked. The tests outside
// the fixture create and release their own system, because they need another output or must
// install memory hooks before a system exists.
constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979;

// A WAV file in memory: PCM of `bits` bits, or 32-bit float with bits 0.
std::vector<uint8_t> MakeWav(const std::vector<float>& samples, int channels, int rate, int bits = 16)
{
    // 16 bits give 2 bytes, 24 give 3, and 0 selects 4-byte floats.
    const int bytes = bits ? bits / 8 : 4;
    std::vector<uint8_t> out;
    // Shifting the value writes the low byte first, as WAV wants, whatever the byte order of the
    // host.
    auto u32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v)
    {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    // The samples are interleaved, so their number already includes all channels: 4800 mono
    // samples of 16 bits are 9600 bytes.
    const uint32_t dataSize = uint32_t(samples.size() * bytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 bytes of WAVE, 24 of the fmt chunk and 8
    // of the data header make 36, so 9600 data bytes give 9636.
    u32(36 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    // WAV format tag 1 is integer PCM and 3 is IEEE float.
    u16(bits ? 1 : 3);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    // Bytes per second, for example 48000 * 2 * 3 = 288000 for 24-bit stereo.
    u32(uint32_t(rate * channels * bytes));
    u16(uint16_t(channels * bytes));
    u16(uint16_t(bits ? bits : 32));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(dataSize);
    for (float s : samples)
    {
        if (!bits)
        {
            // Copies the bits of the float unchanged; a cast would convert the value.
            uint32_t v;
            std::memcpy(&v, &s, 4);
            u32(v);
            continue;
        }
        const int64_t scale = int64_t(1) << (bits - 1);
        // Positive full scale does not fit: 1.0 at 16 bits becomes 32768 and is clamped to 32767,
        // while -1.0 is exactly -32768.
        const int64_t v = std::clamp<int64_t>(std::llround(double(s) * scale), -scale, scale - 1);
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
    }
    return out;
}

// One second of 440 Hz holds 440 whole cycles, so a looped sound made this way joins its start
// without a jump.
std::vector<float> Sine(double hz, double seconds, int rate = kRate, float amplitude = 1.0f)
{
    std::vector<float> out(size_t(seconds * rate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * float(std::sin(2.0 * kPi * hz * double(i) / rate));
    return out;
}

// Rising zero crossings per second of one channel of interleaved stereo.
double Frequency(const std::vector<float>& mix, int channel, int rate = kRate)
{
    // A crossing needs a sample below zero followed by one at or above it, so a sample of exactly
    // zero is not counted twice and silence gives 0.
    int crossings = 0;
    const size_t frames = mix.size() / 2;
    for (size_t i = 1; i < frames; ++i)
        if (mix[(i - 1) * 2 + channel] < 0.0f && mix[i * 2 + channel] >= 0.0f)
            ++crossings;
    // Scales the count to one second: 220 crossings in 12000 frames at 48000 Hz are 880 Hz.
    return double(crossings) * rate / double(frames);
}

// The range is in frames, half open, and cut to what the mix holds, so the default end means the
// whole mix; an empty range gives 0.
float Peak(const std::vector<float>& mix, int channel, size_t from = 0, size_t to = SIZE_MAX)
{
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, mix.size() / 2); ++i)
        peak = std::max(peak, std::fabs(mix[i * 2 + channel]));
    return peak;
}

std::string TempPath(const char* name)
{
    std::string base = TestTemporaryRoot();
    // With -p the command also succeeds when the directory is already there.
    std::string cmd = "mkdir -p '" + base + "'";
    (void)system(cmd.c_str());
    // The process ID keeps test processes running at the same time off each other's files; within
    // one process the same name gives the same path.
    return base + "/audiokit-" + std::to_string(getpid()) + "-" + name;
}

class AudioKit : public ::testing::Test
{
  protected:
    // If this fails, GoogleTest skips the test body but still runs TearDown, which therefore
    // checks the pointer.
    void SetUp() override { ASSERT_EQ(Start(kOutputManual), kOk); }
    void TearDown() override
    {
        if (m_System)
            m_System->release();
    }
    Result Start(OutputType output)
    {
        EXPECT_EQ(System_Create(&m_System), kOk);
        EXPECT_EQ(m_System->setOutput(output), kOk);
        // The channel stealing test relies on these 32 channels being exactly what it has to fill.
        // The result is returned so that SetUp can assert on it.
        return m_System->init(32, 0, nullptr);
    }
    // Looping is the default so that a short sound can fill a mix of any length; tests that need
    // an end pass their own mode.
    Sound* Load(const std::vector<uint8_t>& bytes,
                uint32_t mode = kModeOpenMemory | kMode2D | kModeLoopNormal)
    {
        CreateSoundInfo info{};
        info.size = sizeof(info);
        // For a sound opened from memory this is the size of the file image in bytes, not a number
        // of samples.
        info.length = unsigned(bytes.size());
        Sound* sound = nullptr;
        EXPECT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()), mode, &info, &sound),
                  kOk);
        return sound;
    }
    // The channel starts paused, so volume, group, delays or position can be set before its first
    // frame is mixed. The caller has to unpause it.
    Channel Play(Sound* sound)
    {
        Channel channel;
        EXPECT_EQ(m_System->playSound(sound, true, &channel), kOk);
        return channel;
    }
    // Returns two floats per frame, left then right. Each call continues where the last one
    // stopped and moves the DSP clock on by the same number of frames.
    std::vector<float> Mix(unsigned int frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(m_System->MixManual(out.data(), frames), kOk);
        return out;
    }
    System* m_System = nullptr;
};

TEST_F(AudioKit, SineAtHalfVolumeKeepsItsFrequencyAndAmplitude)
{
    Sound* sound = Load(MakeWav(Sine(440, 1.0), 1, kRate));
    Channel channel = Play(sound);
    channel.setVolume(0.5f);
    channel.setPaused(false);
    const std::vector<float> mix = Mix(kRate);
    for (int side = 0; side < 2; ++side)
    {
        // The sine starts at zero without a negative sample before it, so one second shows 439
        // rising crossings and not 440; the tolerance of 2 covers that.
        EXPECT_NEAR(Frequency(mix, side), 440.0, 2.0);
        EXPECT_NEAR(Peak(mix, side), 0.5f, 0.01f);
    }
}

TEST_F(AudioKit, PitchDoublesTheFrequencyAndStepsThroughTheSoundTwiceAsFast)
{
    Sound* sound = Load(MakeWav(Sine(440, 1.0), 1, kRate), kModeOpenMemory | kMode2D | kModeLoopOff);
    Channel channel = Play(sound);
    // The frequency is a playback rate in source frames per second: 96000 against an output of
    // 48000 takes two source frames for each mixed one.
    channel.setFrequency(2.0f * kRate);
    channel.setPaused(false);
    const std::vector<float> mix = Mix(kRate / 4);
    EXPECT_NEAR(Frequency(mix, 0), 880.0, 8.0);
    uint32_t position = 0;
    ASSERT_EQ(channel.getPosition(&position, kTimePCM), kOk);
    // 12000 mixed frames at two source frames each end at source frame 24000.
    EXPECT_EQ(position, uint32_t(kRate / 2));
    // The rest of the sound takes a quarter second more; then the channel is gone.
    Mix(kRate / 4 + 1);
    EXPECT_EQ(channel.setVolume(1.0f), kErrInvalidHandle);
    // Starts as true so that the check below proves the call writes false even though it returns
    // an error.
    bool playing = true;
    EXPECT_EQ(channel.isPlaying(&playing), kErrInvalidHandle);
    EXPECT_FALSE(playing);
}

// The mixer's resampler against the plain linear formula, frame by frame, stepping a double
// position: mono and stereo, 16-bit (the vectorised runs) and the other formats, a step below and
// above one source frame, a looping sound wrapping several times inside one block and a one-shot
// sound that ends inside it. The mixer's forward runs keep their position in 32.32 fixed point,
// so the two agree to a few parts in ten million, not to the bit.
TEST_F(AudioKit, ResamplingIsTheLinearFormulaAcrossLoopsAndEnds)
{
    // 3000 mixed frames cover about 4854 source frames at step 1.618, over six rounds of the loop,
    // and 2193 at step 0.731, almost three.
    constexpr int kFrames = 777;
    for (int bits : {16, 24, 0})
        for (int channels : {1, 2})
            for (double step : {0.731, 1.618})
                for (bool loop : {true, false})
                {
                    SCOPED_TRACE(testing::Message() << bits << " bits, " << channels << " channels, step " << step
                                                    << (loop ? ", looping" : ", once"));
                    std::vector<float> samples(size_t(kFrames * channels));
                    // The index runs over the interleaved samples, so the two channels of a stereo
                    // sound carry different values and a mix-up of sides would show.
                    for (size_t i = 0; i < samples.size(); ++i)
                        samples[i] = 0.9f * float(std::sin(0.37 * double(i)) * std::cos(0.011 * double(i)));
                    Sound* sound = Load(MakeWav(samples, channels, kRate, bits),
                                        kModeOpenMemory | kMode2D | (loop ? kModeLoopNormal : kModeLoopOff));
                    // What the sound holds, as the mixer reads it back.
                    const float scale = bits == 16 ? 32768.0f : bits == 24 ? 8388608.0f : 1.0f;
                    // Repeats the rounding done by MakeWav, so the comparison measures the
                    // resampler and not the quantisation: 0.9 at 16 bits is stored as 29491 and
                    // read back as about 0.899994.
                    std::vector<float> held(samples.size());
                    for (size_t i = 0; i < samples.size(); ++i)
                        held[i] = bits ? float(std::clamp<long>(std::lround(double(samples[i]) * scale),
                                                                -long(scale), long(scale) - 1)) /
                                             scale
                                       : samples[i];
                    Channel channel = Play(sound);
                    channel.setFrequency(float(step * kRate));
                    channel.setPaused(false);
                    const unsigned int mixed = 3000;
                    const std::vector<float> mix = Mix(mixed);
                    // Takes the step through the same float that was given to setFrequency; even a
                    // small difference would add up over 3000 frames.
                    const double played = double(float(step * kRate)) / kRate;
                    double position = 0.0;
                    size_t compared = 0;
                    for (unsigned int i = 0; i < mixed; ++i)
                    {
                        // Wrapping keeps the fraction: position 777.5 goes on at 0.5. Restarting
                        // at 0 would shift every later frame. A one-shot sound has no more frames
                        // to compare here.
                        if (position >= kFrames)
                        {
                            if (!loop)
                                break;
                            position = std::fmod(position, double(kFrames));
                        }
                        const int64_t i0 = int64_t(position);
                        // The last frame has no successor: a looping sound blends frame 776 with
                        // frame 0, a one-shot sound blends it with itself and so holds its value.
                        const int64_t i1 = i0 + 1 < kFrames ? i0 + 1 : loop ? 0 : i0;
                        const float frac = float(position - double(i0));
                        for (int side = 0; side < 2; ++side)
                        {
                            // A mono sound feeds its only channel to both sides.
                            const int c = channels > 1 ? side : 0;
                            const float a = held[size_t(i0 * channels + c)], b = held[size_t(i1 * channels + c)];
                            ASSERT_NEAR(mix[2 * i + size_t(side)], a + (b - a) * frac, 2e-6f) << "frame " << i;
                        }
                        ++compared;
                        position += played;
                    }
                    // Guards against a pass that compared almost nothing. All 3000 frames count
                    // when looping; a one-shot at step 0.731 has to reach more than 1060 of its
                    // 1063.
                    EXPECT_GT(compared, size_t(loop ? mixed - 1 : kFrames / step - 2));
                    // Frees the looping channel before the next combination. A one-shot sound has
                    // already ended by now, so the result is not checked.
                    channel.stop();
                }
}

TEST_F(AudioKit, PansThreeDSourcesTowardTheirSideAndCallsTheRolloffCallback)
{
    // Static because the callback below captures nothing and can only reach objects of static
    // duration.
    static std::atomic<float> s_Distance{0.0f};
    m_System->set3DRolloffCallback(
        [](Channel channel, float distance)
        {
            s_Distance = distance;
            void* data = nullptr;
            channel.getUserData(&data);
            // The user data acts as a switch: without it the gain is 1, with any pointer set it is
            // 0.25, so one callback serves both halves of the test.
            return data ? 0.25f : 1.0f;
        });
    // Facing +z with +y up, the listener has -x on its left, so the source at x = -5 belongs in
    // the left channel at distance 5.
    Vector forward{0, 0, 1}, up{0, 1, 0}, origin{0, 0, 0};
    m_System->set3DListenerAttributes(0, &origin, nullptr, &forward, &up);
    Sound* sound = Load(MakeWav(Sine(440, 0.5), 1, kRate),
                        kModeOpenMemory | kMode3D | kModeLoopNormal | kMode3DCustomRolloff);
    Channel channel = Play(sound);
    const Vector left{-5, 0, 0};
    channel.set3DAttributes(&left, nullptr);
    channel.setPaused(false);
    std::vector<float> mix = Mix(4800);
    EXPECT_FLOAT_EQ(s_Distance, 5.0f);
    EXPECT_NEAR(Peak(mix, 0), 1.0f, 0.01f);
    EXPECT_LT(Peak(mix, 1), 0.01f);
    // The callback's gain applies; with pan level 0 the source is 2D again.
    int marker = 0;
    // Only the address matters, as the callback tests it for null and does not read it.
    channel.setUserData(&marker);
    mix = Mix(4800);
    EXPECT_NEAR(Peak(mix, 0), 0.25f, 0.01f);
    channel.set3DPanLevel(0.0f);
    mix = Mix(4800);
    // Both the panning and the callback's 0.25 have to be gone: each side is back at full level.
    EXPECT_NEAR(Peak(mix, 0), 1.0f, 0.01f);
    EXPECT_NEAR(Peak(mix, 1), 1.0f, 0.01f);
    // NaN positions are refused and never reach the mixer.
    const Vector bad{NAN, 0, 0};
    EXPECT_EQ(channel.set3DAttributes(&bad, nullptr), kErrInvalidParam);
    m_System->set3DRolloffCallback(nullptr);
}

TEST_F(AudioKit, StartsAndEndsOnTheDSPClock)
{
    Sound* sound = Load(MakeWav(std::vector<float>(kRate, 0.5f), 1, kRate));
    Channel channel = Play(sound);
    // The clock starts at 0 and counts mixed frames, so frames 0 to 999 are silent, 1000 to 2999
    // carry the sound and the rest is silent again.
    channel.setDelay(kDelayDSPClockStart, 1000);
    channel.setDelay(kDelayDSPClockEnd, 3000);
    channel.setPaused(false);
    const std::vector<float> mix = Mix(4096);
    EXPECT_EQ(Peak(mix, 0, 0, 1000), 0.0f);
    EXPECT_NEAR(Peak(mix, 0, 1000, 3000), 0.5f, 0.001f);
    EXPECT_EQ(Peak(mix, 0, 3000), 0.0f);
    uint64_t clock = 0;
    m_System->getDSPClock(&clock);
    EXPECT_EQ(clock, 4096u);
    // Reaching the end time frees the channel, so its handle is already stale.
    EXPECT_EQ(channel.stop(), kErrInvalidHandle);
}

// Shared with the DSP callback through userData, which arrives there as plugindata. It must
// outlive the unit that points to it.
struct Scale
{
    float factor;
    int calls = 0;
};

TEST_F(AudioKit, GroupsSumTheirChildrenThroughTheirUnits)
{
    ChannelGroup *master = nullptr, *outer = nullptr, *inner = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), kOk);
    ASSERT_EQ(m_System->createChannelGroup("outer", &outer), kOk);
    ASSERT_EQ(m_System->createChannelGroup("inner", &inner), kOk);
    EXPECT_EQ(master->addGroup(outer), kOk);
    EXPECT_EQ(outer->addGroup(inner), kOk);
    // The outer group already contains the inner one, so this would close a cycle and is refused.
    EXPECT_EQ(inner->addGroup(outer), kErrInvalidParam);
    outer->setVolume(0.5f);

    Sound* sound = Load(MakeWav(std::vector<float>(kRate, 0.5f), 1, kRate));
    Channel channel = Play(sound);
    channel.setChannelGroup(inner);
    channel.setPaused(false);
    // The sample value 0.5 passes the inner group unchanged and is halved by the outer one, giving
    // 0.25.
    EXPECT_NEAR(Peak(Mix(1024), 0), 0.25f, 0.001f);

    Scale scale{0.0f};
    DSPDescription description{};
    description.read = [](DSPState* state, float* in, float* out, unsigned int length, int inChannels,
                          int) -> Result
    {
        Scale* s = static_cast<Scale*>(state->plugindata);
        ++s->calls;
        // The length counts frames, and the buffers are interleaved, so it is multiplied by the
        // number of channels.
        for (unsigned int i = 0; i < length * unsigned(inChannels); ++i)
            out[i] = in[i] * s->factor;
        return kOk;
    };
    description.userData = &scale;
    DSP* unit = nullptr;
    ASSERT_EQ(m_System->createDSP(description, &unit), kOk);
    EXPECT_EQ(inner->addDSP(unit), kOk);
    EXPECT_EQ(Peak(Mix(1024), 0), 0.0f);
    // Shows that the silence above came from the unit having run with factor 0.
    EXPECT_GT(scale.calls, 0);
    // Bypassing takes the unit's effect away while it stays attached to the group.
    unit->setBypass(true);
    EXPECT_NEAR(Peak(Mix(1024), 0), 0.25f, 0.001f);
    unit->setBypass(false);
    // Removing only detaches the unit; it stays alive and is played as a source further down.
    unit->remove();
    EXPECT_NEAR(Peak(Mix(1024), 0), 0.25f, 0.001f);
    // A unit played as a channel's signal generates it.
    scale.factor = 1.0f;
    // The old channel has to stop first, or its 0.5 signal would be heard in the check for
    // silence.
    channel.stop();
    Channel signal;
    ASSERT_EQ(m_System->playDSP(unit, false, &signal), kOk);
    EXPECT_EQ(Peak(Mix(1024), 0), 0.0f); // silence in, silence out
    EXPECT_EQ(unit->release(), kOk);
    // Releasing the unit also ended the channel that was playing it.
    EXPECT_EQ(signal.stop(), kErrInvalidHandle);
}

TEST_F(AudioKit, BuiltInLowPassAttenuatesAHighTone)
{
    ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("filtered", &group), kOk);
    DSP* lowPass = nullptr;
    ASSERT_EQ(m_System->createDSPByType(kDSPLowPass, &lowPass), kOk);
    // 500 Hz is four octaves below the 8000 Hz tone, which leaves a wide margin for the limit
    // checked below.
    lowPass->setParameter(0, 500.0f);
    group->addDSP(lowPass);
    Channel high = Play(Load(MakeWav(Sine(8000, 0.5), 1, kRate)));
    high.setChannelGroup(group);
    high.setPaused(false);
    const std::vector<float> mix = Mix(kRate / 4);
    // Only the second half, from frame 6000, is measured, so the filter's response to the sudden
    // start does not count.
    EXPECT_LT(Peak(mix, 0, kRate / 8), 0.02f);
    // Every built-in effect is made and runs on a block.
    for (int type : {kDSPHighPass, kDSPEcho, kDSPDistortion, kDSPChorus, kDSPReverb})
    {
        DSP* unit = nullptr;
        ASSERT_EQ(m_System->createDSPByType(type, &unit), kOk) << type;
        // The units pile up in one group, so the block below runs through all of them and the
        // low-pass in a single mix.
        group->addDSP(unit);
    }
    for (float v : Mix(4096))
        ASSERT_TRUE(std::isfinite(v));
    DSP* unknown = nullptr;
    EXPECT_EQ(m_System->createDSPByType(99, &unknown), kErrInvalidParam);
}

TEST_F(AudioKit, ReverbZoneAddsATailOnlyWithRoomLevel)
{
    Reverb* reverb = nullptr;
    ASSERT_EQ(m_System->createReverb(&reverb), kOk);
    const Vector origin{0, 0, 0};
    reverb->set3DAttributes(&origin, 10.0f, 15.0f);
    ReverbProperties properties{};
    properties.environment = -1;
    properties.room = 0;
    properties.roomHF = -100;
    properties.decayTime = 1.5f;
    properties.reverb = 200;
    std::vector<float> burst(480, 0.5f);
    // The muted room has to come first: with a decay of 1.5 s, the tail of the other pass would
    // still sound after its 0.2 s mix and break the check for exact silence.
    for (int room : {-10000, 0})
    {
        properties.room = room;
        reverb->setProperties(properties);
        Channel channel = Play(Load(MakeWav(burst, 1, kRate), kModeOpenMemory | kMode2D | kModeLoopOff));
        channel.setPaused(false);
        const std::vector<float> mix = Mix(9600);
        // The burst is played once and ends at frame 480, so whatever is heard from frame 2000 on
        // comes from the reverb.
        const float tail = Peak(mix, 0, 2000);
        if (room == 0)
            EXPECT_GT(tail, 0.001f);
        else
            EXPECT_EQ(tail, 0.0f);
    }
}

TEST_F(AudioKit, SamplesLockInTheirFormatAndLengthsAreReported)
{
    // 24-bit samples keep values of the form k x 2^-23 exactly.
    std::vector<float> samples = {0.5f, -0.25f, float(3 * std::ldexp(1.0, -23)), -1.0f};
    Sound* sound = Load(MakeWav(samples, 1, 22050, 24), kModeOpenMemory | kMode2D);
    SoundType type;
    SoundFormat format;
    int channels = 0, bits = 0;
    sound->getFormat(&type, &format, &channels, &bits);
    EXPECT_EQ(type, kTypeWAV);
    EXPECT_EQ(format, kFormatPCM24);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(bits, 24);
    unsigned int length = 0;
    sound->getLength(&length, kTimePCM);
    EXPECT_EQ(length, 4u);
    float frequency = 0;
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(frequency, 22050.0f);
    void *p1 = nullptr, *p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    // Four samples of 3 bytes make 12 bytes. Nine bytes from offset 6 therefore split into 6 up to
    // the end and 3 from the start.
    ASSERT_EQ(sound->lock(6, 9, &p1, &p2, &l1, &l2), kOk);
    EXPECT_EQ(l1, 6u);
    EXPECT_EQ(l2, 3u); // wraps to the start
    const uint8_t* third = static_cast<uint8_t*>(p1);
    // Offset 6 is the third sample, 3 * 2^-23, stored as the integer 3 with its low byte first.
    EXPECT_EQ(third[0], 3);
    EXPECT_EQ(third[1], 0);
    EXPECT_EQ(sound->unlock(p1, p2, l1, l2), kOk);
}

TEST_F(AudioKit, UserSoundsReadTheirPCMFromTheCallback)
{
    CreateSoundInfo info{};
    info.size = sizeof(info);
    info.numChannels = 1;
    info.defaultFrequency = kRate;
    info.format = kFormatPCMFloat;
    // The length is in bytes: one second of mono floats at 4 bytes each.
    info.length = kRate * 4;
    info.pcmReadCallback = [](Sound*, void* data, unsigned int bytes) -> Result
    {
        float* out = static_cast<float*>(data);
        for (unsigned int i = 0; i < bytes / 4; ++i)
            out[i] = 0.25f;
        return kOk;
    };
    // The same description is used twice, first as a looping stream and then without the stream
    // flag, and both have to take their data from the callback.
    for (uint32_t mode : {kModeOpenUser | kModeCreateStream | kModeLoopNormal, uint32_t(kModeOpenUser)})
    {
        Sound* sound = nullptr;
        ASSERT_EQ(m_System->createSound(nullptr, mode | kMode2D, &info, &sound), kOk);
        Channel channel = Play(sound);
        channel.setPaused(false);
        EXPECT_NEAR(Peak(Mix(2048), 0, 8), 0.25f, 1e-6f);
        channel.stop();
    }
    // Only the sample format in the description changes, so the refusal is due to it.
    info.format = kFormatPCM16;
    Sound* sound = nullptr;
    EXPECT_EQ(m_System->createSound(nullptr, kModeOpenUser, &info, &sound), kErrFormat);
}

// The compressed formats, written by libsndfile where this build of it can.
std::vector<uint8_t> WriteWithSndfile(int format, const std::vector<float>& samples, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    // A build of libsndfile without this encoder gives an empty result, which the calling test
    // reports as a failure.
    if (!sf_format_check(&info))
        return {};
    const std::string path = TempPath("encoded");
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return {};
    sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    // Closing completes the file, so it has to happen before the bytes are read back.
    sf_close(file);
    FILE* in = fopen(path.c_str(), "rb");
    std::vector<uint8_t> bytes;
    // An int, so that the byte 0xFF can be told from EOF.
    int c;
    while (in && (c = fgetc(in)) != EOF)
        bytes.push_back(uint8_t(c));
    if (in)
        fclose(in);
    remove(path.c_str());
    return bytes;
}

// A four-channel module: one pattern playing a square-wave sample at full volume, `positions`
// times in a row (7.68 s each at the default speed and tempo).
std::vector<uint8_t> MakeModule(int positions = 1)
{
    // The title takes 20 bytes, then come 31 sample headers of 30, the song length and one more
    // byte, 128 order entries, the 4-byte tag and one pattern of 64 rows, 4 channels and 4 bytes
    // per note: 2108 bytes. The zeros left in the order table make every position play pattern 0.
    std::vector<uint8_t> mod(20 + 31 * 30 + 2 + 128 + 4 + 1024, 0);
    std::memcpy(mod.data(), "kit test", 8);
    uint8_t* sample = mod.data() + 20;
    const int sampleWords = 16;
    sample[22] = 0;
    sample[23] = sampleWords; // length in words, big-endian
    sample[25] = 64;          // volume
    sample[28] = 0;
    sample[29] = sampleWords; // loop length: the whole sample repeats
    size_t at = 20 + 31 * 30;
    mod[at] = uint8_t(positions); // song length, every position playing pattern 0
    mod[at + 1] = 127;
    std::memcpy(mod.data() + at + 2 + 128, "M.K.", 4);
    uint8_t* note = mod.data() + at + 2 + 128 + 4;
    // Sample 1, period 214 (C-3), row 0 of channel 0.
    note[0] = 0x00;
    note[1] = 214;
    // The sample number is split over the high halves of bytes 0 and 2, so 0x10 here and 0 there
    // select sample 1 without an effect.
    note[2] = 0x10;
    // The 32 signed bytes are one square cycle, half at 100 and half at -100. Appending may move
    // the vector's storage, so it comes after the last write through the pointers above.
    for (int i = 0; i < sampleWords * 2; ++i)
        mod.push_back(i < sampleWords ? 100 : uint8_t(-100));
    return mod;
}

TEST_F(AudioKit, DecodesEveryFormatAsSampleStreamAndCompressedSample)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        SoundType type;
    };
    // The tone is made at 44100 Hz while the mix is measured at 48000, so the rate conversion is
    // tested along with the decoders.
    const std::vector<float> tone = Sine(440, 0.5, 44100, 0.5f);
    std::vector<Case> cases = {
        {"wav", MakeWav(tone, 1, 44100), kTypeWAV},
        {"aiff", WriteWithSndfile(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, tone, 44100), kTypeAIFF},
        {"ogg", WriteWithSndfile(SF_FORMAT_OGG | SF_FORMAT_VORBIS, tone, 44100), kTypeOggVorbis},
        {"mp3", WriteWithSndfile(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, tone, 44100), kTypeMPEG},
        {"mod", MakeModule(), kTypeMOD},
    };
    for (const Case& c : cases)
    {
        if (c.bytes.empty())
        {
            // A format that could not be written counts as a failure, but the loop goes on to the
            // others.
            ADD_FAILURE() << c.name << " could not be written here";
            continue;
        }
        for (uint32_t load : {kModeCreateSample, kModeCreateStream, kModeCreateCompressedSample})
        {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(load));
            Sound* sound = Load(c.bytes, kModeOpenMemory | kMode2D | kModeLoopNormal | load);
            ASSERT_NE(sound, nullptr);
            SoundType type;
            sound->getFormat(&type, nullptr, nullptr, nullptr);
            EXPECT_EQ(type, c.type);
            Channel channel = Play(sound);
            channel.setPaused(false);
            const std::vector<float> mix = Mix(9600);
            // The first 4800 frames are left out, as an MP3 encoder puts padding before the
            // signal.
            EXPECT_GT(Peak(mix, 0, 4800), 0.05f);
            // The module plays its own note and not the 440 Hz tone. For the others 9600 frames
            // are 0.2 s, so one crossing is worth 5 Hz and the tolerance is three crossings.
            if (c.type != kTypeMOD)
                EXPECT_NEAR(Frequency(mix, 0), 440.0, 15.0);
            sound->release();
        }
    }
}

TEST_F(AudioKit, RefusesHostileAndTruncatedBytes)
{
    std::vector<uint8_t> wav = MakeWav(Sine(440, 0.1), 1, kRate);
    // These are filler without a known signature, a WAV file cut inside its fmt chunk, and the
    // starts of an Ogg page and an ID3 tag with no audio behind them.
    std::vector<std::vector<uint8_t>> bad = {
        std::vector<uint8_t>(4096, 0x5a),
        std::vector<uint8_t>(wav.begin(), wav.begin() + 30),
        {'O', 'g', 'g', 'S', 0, 2, 0, 0},
        {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0},
    };
    // A header claiming 200 channels.
    std::vector<uint8_t> channels = wav;
    // The channel count follows the 12-byte RIFF header, the 8-byte chunk header and the 2-byte
    // format tag, which puts its low byte at offset 22.
    channels[22] = 200;
    bad.push_back(channels);
    for (const auto& bytes : bad)
    {
        CreateSoundInfo info{};
        info.size = sizeof(info);
        info.length = unsigned(bytes.size());
        Sound* sound = nullptr;
        EXPECT_NE(m_System->createSound(reinterpret_cast<const char*>(bytes.data()), kModeOpenMemory, &info,
                                        &sound),
                  kOk);
        // A failed call has to leave no sound behind in the output pointer.
        EXPECT_EQ(sound, nullptr);
    }
    Sound* sound = nullptr;
    EXPECT_EQ(m_System->createSound("/nonexistent/file.wav", 0, nullptr, &sound), kErrFileNotFound);
    EXPECT_STREQ(KitErrorString(kErrFormat), "Unsupported file or audio format.");
    EXPECT_STREQ(KitErrorString(96), "Unknown error.");
}

TEST_F(AudioKit, ASoundDecodedOnLoadIsBoundByItsDeclaredLength)
{
    // 2 KB of module that plays for almost eight minutes: 88 MB as 16-bit stereo at 48 kHz.
    const std::vector<uint8_t> mod = MakeModule(60);
    ASSERT_LT(mod.size(), 4096u);
    Sound* sound = nullptr;
    CreateSoundInfo info{};
    info.size = sizeof(info);
    info.length = unsigned(mod.size());
    EXPECT_EQ(m_System->createSound(reinterpret_cast<const char*>(mod.data()),
                                    kModeOpenMemory | kMode2D | kModeCreateSample, &info, &sound),
              kErrMemory);
    EXPECT_EQ(sound, nullptr);
    // Kept compressed or streamed it costs only its bytes.
    for (uint32_t load : {kModeCreateStream, kModeCreateCompressedSample})
    {
        sound = Load(mod, kModeOpenMemory | kMode2D | load);
        ASSERT_NE(sound, nullptr) << load;
        unsigned int ms = 0;
        EXPECT_EQ(sound->getLength(&ms, kTimeMs), kOk);
        // 64 rows of 6 ticks at 20 ms are 7.68 s, and 60 positions make 460.8 s.
        EXPECT_NEAR(ms, 460800u, 100u);
        sound->release();
    }
}

TEST_F(AudioKit, ReadsARegionOfAFileAndAUnicodeName)
{
    const std::vector<uint8_t> wav = MakeWav(Sine(440, 0.2), 1, kRate);
    const std::string path = TempPath("region.bin");
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Eight bytes in front keep the WAV header away from the start of the file, so it is found
    // only if fileOffset is honoured.
    fwrite("padding!", 1, 8, out);
    fwrite(wav.data(), 1, wav.size(), out);
    fclose(out);
    CreateSoundInfo info{};
    info.size = sizeof(info);
    info.fileOffset = 8;
    info.length = unsigned(wav.size());
    Sound* sound = nullptr;
    EXPECT_EQ(m_System->createSound(path.c_str(), kModeCreateStream, &info, &sound), kOk);
    // Widening byte by byte gives valid UTF-16 as long as the path is plain ASCII.
    std::u16string wide(path.begin(), path.end());
    // A format error, and not a missing file, shows that the wide name did lead to the file.
    Sound* whole = nullptr;
    // The file without the region is not a WAV file.
    EXPECT_EQ(
        m_System->createSound(reinterpret_cast<const char*>(wide.c_str()), kModeUnicode, nullptr, &whole),
        kErrFormat);
    remove(path.c_str());
}

TEST_F(AudioKit, StealsTheLeastImportantChannelWhenAllAreBusy)
{
    Sound* sound = Load(MakeWav(std::vector<float>(100, 0.1f), 1, kRate));
    std::vector<Channel> channels;
    for (int i = 0; i < 32; ++i)
    {
        channels.push_back(Play(sound));
        // A higher number means less important, so channel 5 is the one to give up.
        channels.back().setPriority(i == 5 ? 200 : 100);
    }
    Channel extra;
    // All 32 channels are taken, so this 33rd one can only start by taking over another.
    ASSERT_EQ(m_System->playSound(sound, true, &extra), kOk);
    EXPECT_EQ(channels[5].setVolume(1.0f), kErrInvalidHandle);
    // A neighbour with the usual priority keeps its handle, so only the chosen channel was taken.
    EXPECT_EQ(channels[6].setVolume(1.0f), kOk);
}

TEST(AudioKitMemory, HooksReceiveTheKitsAllocationsByType)
{
    // Static because the hooks are lambdas without captures.
    static std::atomic<int> s_Allocations{0};
    static std::atomic<unsigned int> s_Types{0};
    // The hooks have to be in place before the system is created; once it exists, another call is
    // refused, as checked below.
    ASSERT_EQ(Memory_Initialize(
                  nullptr, 0,
                  [](unsigned int size, unsigned int type, const char*) -> void*
                  {
                      ++s_Allocations;
                      // Records each type as one bit, using the low 16 bits of the type as the bit
                      // number, so that the checks at the end can look for single types.
                      s_Types |= 1u << (type & 0xffff);
                      void* p = nullptr;
                      // A size of 0 is raised to 1 so that success does not yield a null pointer.
                      // Memory from posix_memalign may be passed to realloc and free, which the
                      // other two hooks use.
                      return posix_memalign(&p, 16, size ? size : 1) == 0 ? p : nullptr;
                  },
                  [](void* p, unsigned int size, unsigned int, const char*) { return realloc(p, size); },
                  [](void* p, unsigned int, const char*) { free(p); }, kMemoryAll),
              kOk);
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOk);
    EXPECT_EQ(Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0), kErrInitialized);
    system->setOutput(kOutputManual);
    ASSERT_EQ(system->init(4, 0, nullptr), kOk);
    system->release();
    EXPECT_GT(s_Allocations.load(), 0);
    EXPECT_TRUE(s_Types & (1u << kMemoryObjects));
    EXPECT_TRUE(s_Types & (1u << kMemoryReverb));
    // With the system released the call works again, and null hooks take the test's own ones out
    // of use for whatever runs next.
    EXPECT_EQ(Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0), kOk);
}

TEST(AudioKitOutput, NoSoundAcceptsPlaybackAndSdlDummyMixesOnItsThread)
{
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOk);
    system->setOutput(kOutputNoSound);
    ASSERT_EQ(system->init(8, 0, nullptr), kOk);
    const std::vector<uint8_t> wav = MakeWav(Sine(440, 0.1), 1, kRate);
    CreateSoundInfo info{};
    info.size = sizeof(info);
    info.length = unsigned(wav.size());
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), kModeOpenMemory, &info, &sound),
              kOk);
    Channel channel;
    EXPECT_EQ(system->playSound(sound, false, &channel), kOk);
    EXPECT_EQ(system->update(), kOk);
    // Mixing on request belongs to the manual output; this one refuses it.
    EXPECT_EQ(system->MixManual(nullptr, 0), kErrNotReady);
    system->release();

    // SDL2's dummy driver (the tests' environment chooses it) calls back on its own thread.
    ASSERT_EQ(System_Create(&system), kOk);
    system->setOutput(kOutputSDL);
    int drivers = 0;
    system->getNumDrivers(&drivers);
    ASSERT_GE(drivers, 1);
    ASSERT_EQ(system->init(8, 0, nullptr), kOk);
    // Shared between the mixer's thread and the test, with the mutex guarding the block count. It
    // has to outlive the system, whose unit keeps a pointer to it.
    struct Wait
    {
        std::mutex mutex;
        std::condition_variable changed;
        int blocks = 0;
    } wait;
    DSPDescription description{};
    description.userData = &wait;
    description.read = [](DSPState* state, float* in, float* out, unsigned int length, int channels,
                          int) -> Result
    {
        Wait* w = static_cast<Wait*>(state->plugindata);
        // Passes the signal through unchanged. The copy is done before the lock is taken, so the
        // mutex is held only for the count.
        std::memcpy(out, in, length * channels * sizeof(float));
        std::lock_guard<std::mutex> hold(w->mutex);
        ++w->blocks;
        w->changed.notify_all();
        return kOk;
    };
    DSP* unit = nullptr;
    ASSERT_EQ(system->createDSP(description, &unit), kOk);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    master->addDSP(unit);
    {
        std::unique_lock<std::mutex> hold(wait.mutex);
        // The predicate covers blocks mixed before the wait began as well as spurious wakeups. Two
        // blocks show that the callback repeats, and the time limit ends the test if it does not.
        EXPECT_TRUE(wait.changed.wait_for(hold, std::chrono::seconds(10), [&] { return wait.blocks >= 2; }));
    }
    uint64_t clock = 0;
    system->getDSPClock(&clock);
    EXPECT_GT(clock, 0u);
    // Released while the structure the callback uses is still in scope.
    system->release();
}
// The dummy driver's mixer, paced by the kit, is stopped in its wait between buffers (here two
// seconds long) and mixes nothing once the system is closed; a new driver starts it again.
TEST(AudioKitOutput, SdlDummyMixerEndsAtCloseAndStartsAgainOnANewDriver)
{
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOk);
    system->setOutput(kOutputSDL);
    // 16384 frames at the 8000 Hz set below last 2.048 s, which is the long wait between buffers
    // that the test needs.
    ASSERT_EQ(system->setDSPBufferSize(16384, 4), kOk);
    ASSERT_EQ(system->setSoftwareFormat(8000), kOk);
    ASSERT_EQ(system->init(8, 0, nullptr), kOk);
    // Written on the mixer's thread and read by the test, so every access to the count takes the
    // mutex.
    struct Count
    {
        std::mutex mutex;
        std::condition_variable changed;
        int blocks = 0;
    } count;
    DSPDescription description{};
    description.userData = &count;
    description.read = [](DSPState* state, float* in, float* out, unsigned int length, int channels,
                          int) -> Result
    {
        Count* c = static_cast<Count*>(state->plugindata);
        std::memcpy(out, in, length * channels * sizeof(float));
        std::lock_guard<std::mutex> hold(c->mutex);
        ++c->blocks;
        c->changed.notify_all();
        return kOk;
    };
    DSP* unit = nullptr;
    ASSERT_EQ(system->createDSP(description, &unit), kOk);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    master->addDSP(unit);
    const auto blocks = [&]
    {
        std::lock_guard<std::mutex> hold(count.mutex);
        return count.blocks;
    };
    // Returns false if the count is not reached within 10 s, which leaves room for several buffers
    // of about 2 s.
    const auto waitFor = [&](int wanted)
    {
        std::unique_lock<std::mutex> hold(count.mutex);
        return count.changed.wait_for(hold, std::chrono::seconds(10), [&] { return count.blocks >= wanted; });
    };
    // The first block mixes as the output starts; moving to the driver again stops the mixer in
    // its two-second wait and starts a new one, which mixes at once.
    ASSERT_TRUE(waitFor(1));
    ASSERT_EQ(system->setDriver(0), kOk);
    EXPECT_TRUE(waitFor(2));
    EXPECT_EQ(system->close(), kOk);
    // Read only after the close, when the count has to be final.
    const int mixed = blocks();
    system->release();
    // Equal counts show that no block was mixed between the close and the end of the release.
    EXPECT_EQ(blocks(), mixed);
}

} // namespace
