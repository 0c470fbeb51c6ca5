/*
 * Makes the audio data of a clip from a short tone description, and checks that a built clip's
 * data can be decoded. ExpandAudioTone writes a complete WAV file into the clip's fields before
 * the object is encoded. CheckAudioClipDecodes works later, on the object that has read those
 * fields back, and opens its bytes in a temporary audio system that it releases before returning.
 * The two share no state, and the check covers clips with any audio data, not just tones.
 */
#include "Tools/ContentTool/AudioClipSource.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "Platform/Audio/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"

bool ExpandAudioTone(const Json& tone, Json& fields, std::string& error)
{
    if (!tone.is_object())
    {
        error = "expected an object with the tone's frequency and seconds";
        return false;
    }
    for (auto it = tone.begin(); it != tone.end(); ++it)
        if (it.key() != "frequency" && it.key() != "seconds" && it.key() != "rate" && it.key() != "amplitude")
        {
            error = "unknown member of a tone: " + it.key();
            return false;
        }
    // Reads one member, or its fallback when absent, and holds it to an inclusive range; out is
    // set only on success.
    auto number = [&](const char* name, double fallback, double low, double high, double& out)
    {
        const Json value = tone.value(name, Json(fallback));
        if (!value.is_number() || value.get<double>() < low || value.get<double>() > high)
        {
            error = std::string("the tone's ") + name + " must be a number from " + std::to_string(low) +
                    " to " + std::to_string(high);
            return false;
        }
        out = value.get<double>();
        return true;
    };
    double frequency = 0, seconds = 0, rate = 0, amplitude = 0;
    // Both must be present, so the fallbacks passed for them below never take effect.
    if (!tone.contains("frequency") || !tone.contains("seconds"))
    {
        error = "a tone needs its frequency and seconds";
        return false;
    }
    if (!number("frequency", 440, 1, 20000, frequency) || !number("seconds", 1, 0.001, 10, seconds) ||
        !number("rate", 22050, 8000, 48000, rate) || !number("amplitude", 0.5, 0, 1, amplitude))
        return false;
    // The fraction of a frame is dropped: 0.5 seconds at 22050 gives 11025 frames. The ranges
    // above cap this at 480000 frames, or 960000 bytes, so the 32-bit sizes in the header cannot
    // overflow.
    const uint32_t frames = uint32_t(seconds * rate);
    std::vector<uint8_t> wav;
    // WAV numbers are little-endian, so the lowest byte goes first: put(16, 4) appends 16, 0, 0,
    // 0.
    auto put = [&](uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            wav.push_back(uint8_t(v >> (8 * i)));
    };
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows it: 36 bytes of remaining header plus two bytes a frame,
    // so 22086 for 11025 frames.
    put(36 + frames * 2, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk is 16 bytes long: PCM, one channel, the rate, bytes per second, bytes per
    // frame and bits per sample. The last three must agree with the two-byte samples written
    // below.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(uint32_t(rate), 4);
    put(uint32_t(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put(frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i)
    {
        const double v = amplitude * std::sin(2.0 * 3.14159265358979 * frequency * double(i) / rate);
        // An amplitude of at most 1 keeps the sample within 16 bits. A negative one keeps its
        // two's complement low bytes: -1 is written as FF FF.
        put(uint32_t(int32_t(std::lround(v * 32767.0))), 2);
    }
    fields["m_AudioData"] = wav;
    fields["m_Type"] = 20;
    return true;
}

bool CheckAudioClipDecodes(const AudioClip& clip, std::string& error)
{
    using namespace Platform::AudioKit;
    const std::vector<uint8_t>& data = clip.GetAudioData();
    if (data.empty())
    {
        error = "the audio clip has no audio data";
        return false;
    }
    // A system of its own that mixes only when asked: no device, no thread.
    System* system = nullptr;
    Result result = System_Create(&system);
    // Each step runs only if the one before it succeeded, and the output is chosen before init.
    // The first failure stays in result for the message.
    if (result == kOk && (result = system->setOutput(kOutputManual)) == kOk)
        result = system->init(1, 0, nullptr);
    if (result != kOk)
    {
        if (system)
            system->release();
        error = std::string("the audio kit could not start to check the clip: ") + KitErrorString(result);
        return false;
    }
    // The clip's own type and format, decoded whole as a sample: a stream or a compressed
    // sample would otherwise decode only as it plays. The kit's second try as MPEG audio is
    // the player's too.
    CreateSoundInfo info{};
    info.size = sizeof(info);
    info.suggestedSoundType = SoundType(clip.GetType());
    info.format = SoundFormat(clip.GetFormat());
    info.length = unsigned(data.size());
    // The clip's other mode bits are kept; only the stream and compressed bits give way to a plain
    // sample.
    const uint32_t mode = (clip.GetLoadMode() & ~uint32_t(kModeCreateStream | kModeCreateCompressedSample)) |
                          kModeOpenMemory | kModeCreateSample;
    Sound* sound = nullptr;
    result = system->createSound(reinterpret_cast<const char*>(data.data()), mode, &info, &sound);
    if (result == kErrFormat)
    {
        info.suggestedSoundType = kTypeMPEG;
        result = system->createSound(reinterpret_cast<const char*>(data.data()), mode, &info, &sound);
    }
    // Decoded whole, a long sound is beyond what a sample may hold: one the player decodes on
    // load is refused for it, one it keeps compressed or streams is opened as a stream instead.
    const bool decodedOnLoad =
        !(clip.GetLoadMode() & uint32_t(kModeCreateStream | kModeCreateCompressedSample));
    // This try uses the type left in info, which is MPEG if the second attempt was made.
    if (result == kErrMemory && !decodedOnLoad)
        result =
            system->createSound(reinterpret_cast<const char*>(data.data()),
                                (mode & ~uint32_t(kModeCreateSample)) | kModeCreateStream, &info, &sound);
    unsigned int frames = 0;
    if (result == kOk)
        result = sound->getLength(&frames, kTimePCM);
    // The sound belongs to the system, so it is released first, and both go before any error
    // return below.
    if (sound)
        sound->release();
    system->release();
    if (result != kOk)
    {
        error = "the audio clip's " + std::to_string(data.size()) + " bytes of audio data (type " +
                std::to_string(clip.GetType()) + ") cannot be decoded: " + KitErrorString(result);
        if (result == kErrMemory && decodedOnLoad)
            error += " (decoded on load, a clip may take at most " +
                     std::to_string(kMaxDecodedSampleBytes >> 20) +
                     " MB; keep it compressed (\"m_Stream\": 1) or stream it (2))";
        return false;
    }
    // Data can open without error and still hold no sound, so a length of zero is refused
    // separately.
    if (frames == 0)
    {
        error = "the audio clip's audio data decodes to no samples";
        return false;
    }
    return true;
}
