/*
 * Keeps one recording for the whole process, which starts, grows and ends through free functions.
 * Starting it switches the kit to manual output, each frame then pulls its share of stereo floats
 * from the kit into memory, and finishing restores automatic output and turns the floats into a
 * WAV file. Calls made while no recording is active change nothing.
 */
#include "Runtime/Audio/AudioMixRecorder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Platform/Audio/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Files/FileReplacement.h"
#include "Runtime/Core/Input/TimeManager.h"

namespace
{
struct Recording
{
    bool active = false;
    std::string path;
    std::vector<float> samples;
    // The part of a sample frame that earlier calls could not mix, between 0 and 1, so rounding
    // down loses no time.
    double carry = 0.0;
    int rate = 48000;
};

Recording& GetRecording()
{
    static Recording recording;
    return recording;
}

// A run this long is far past any screenshot run; the record stops growing there.
constexpr size_t kMaxRecordedFrames = size_t(48000) * 600;
} // namespace

void StartAudioMixRecording(const std::string& path)
{
    Recording& recording = GetRecording();
    recording = Recording();
    recording.active = true;
    recording.path = path;
    Platform::AudioKit::SetDefaultOutput(Platform::AudioKit::kOutputManual);
}

bool IsAudioMixRecording()
{
    return GetRecording().active;
}

void RecordAudioMix(AudioManager& manager)
{
    Recording& recording = GetRecording();
    TimeManager* time = GetTimeManager();
    if (!recording.active || !manager.GetKitSystem() || !time)
        return;
    recording.rate = manager.GetSoftwareSampleRate();
    const double delta = time->GetDeltaTime();
    // Written as a negated test so that a NaN delta is turned away too; it would otherwise stay in
    // carry for good.
    if (!(delta > 0.0))
        return;
    // At 48000 Hz a delta of 0.0167 gives 801.6: 801 frames are mixed and 0.6 is carried, so the
    // next such call reaches 802.2 and mixes 802.
    recording.carry += delta * recording.rate;
    const size_t frames = size_t(recording.carry);
    recording.carry -= double(frames);
    if (frames == 0 || recording.samples.size() / 2 + frames > kMaxRecordedFrames)
        return;
    // The vector holds interleaved left and right samples, hence two floats per frame. A failed
    // mix shrinks it back to this size.
    const size_t at = recording.samples.size();
    recording.samples.resize(at + frames * 2);
    if (manager.GetKitSystem()->MixManual(recording.samples.data() + at, unsigned(frames)) !=
        Platform::AudioKit::kOk)
        recording.samples.resize(at);
}

bool FinishAudioMixRecording()
{
    Recording& recording = GetRecording();
    if (!recording.active)
        return true;
    recording.active = false;
    Platform::AudioKit::SetDefaultOutput(Platform::AudioKit::kOutputAutoDetect);
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    // Two bytes per float: 1600 floats, which are 800 stereo frames, make 3200 bytes.
    const uint32_t dataBytes = uint32_t(recording.samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(uint32_t(recording.rate), 4);
    put(uint32_t(recording.rate) * 4, 4);
    put(4, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (float sample : recording.samples)
    {
        // Limits loud mixes before scaling, as a value above 32767 would wrap to a negative 16-bit
        // sample.
        const float clamped = std::fmax(-1.0f, std::fmin(1.0f, sample));
        put(uint32_t(int32_t(std::lround(clamped * 32767.0f))), 2);
    }
    recording.samples = std::vector<float>();
    // Written beside and renamed: a failed write (a full disk) leaves no cut record behind.
    if (!WriteWholeFileBesideAndRename(out.data(), out.size(), recording.path))
    {
        fprintf(stderr, "vantu-player: sound record %s: the file could not be written\n",
                recording.path.c_str());
        return false;
    }
    return true;
}
