// Fuzz target of one of the audio kit's decoder entries (the build chooses which: WAV and AIFF,
// Ogg Vorbis, MPEG audio or tracker modules): any bytes handed to the kit as a sound in memory,
// decoded whole, as a stream and as a compressed sample, each played into a short manual mix.
// Whatever the bytes: a sound or a refusal code, never a crash, an overread, a hang or an
// unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzEngine.h"
#include "Platform/Audio/AudioKit.h"

using namespace Platform::AudioKit;

#ifndef AUDIO_FUZZ_TYPE
#define AUDIO_FUZZ_TYPE kTypeUnknown
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static System* system = nullptr;
    if (StartFuzzEngineOnce())
    {
        System_Create(&system);
        system->setOutput(kOutputManual);
        system->init(4, 0, nullptr);
    }
    if (size == 0)
        return 0;
    static std::vector<float> mix(4096 * 2);
    // Decoding whole is tried for sounds of a few seconds only, as a long one takes long at any
    // size: their decoding is covered in pieces by the other two ways.
    unsigned int length = ~0u;
    for (uint32_t load : {kModeCreateStream, kModeCreateCompressedSample, kModeCreateSample})
    {
        if (load == kModeCreateSample && length > 5000)
            break;
        CreateSoundInfo info{};
        info.size = sizeof(info);
        info.length = unsigned(size);
        info.suggestedSoundType = AUDIO_FUZZ_TYPE;
        Sound* sound = nullptr;
        if (system->createSound(reinterpret_cast<const char*>(data), kModeOpenMemory | kMode2D | load, &info,
                                &sound) != kOk)
            continue;
        if (load == kModeCreateStream)
            sound->getLength(&length, kTimeMs);
        Channel channel;
        if (system->playSound(sound, false, &channel) == kOk)
        {
            channel.setFrequency(96000.0f);
            system->MixManual(mix.data(), 4096);
        }
        sound->release();
    }
    return 0;
}
