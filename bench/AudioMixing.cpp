// Mixing 64 playing 3D sources at 48 kHz in the audio kit, per second of audio, against a plain
// loop that sums the same 16-bit samples into a stereo buffer (the floor: no resampling,
// panning, attenuation or groups). The ratio says what the mixer's work costs over that.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/Audio/AudioKit.h"

using namespace Platform::AudioKit;

namespace
{
constexpr int kRate = 48000;
constexpr int kSources = 64;

// Wraps the samples in a 44-byte WAV header as mono 16-bit PCM. The RIFF size leaves out the first
// 8 bytes: 48000 samples are 96000 data bytes, so it holds 96036.
std::vector<uint8_t> ToneWav(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out(44 + samples.size() * 2);
    auto u32 = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    auto u16 = [&](size_t at, uint16_t v) { std::memcpy(out.data() + at, &v, 2); };
    std::memcpy(out.data(), "RIFF", 4);
    u32(4, uint32_t(36 + samples.size() * 2));
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    u32(16, 16);
    u16(20, 1);
    u16(22, 1);
    u32(24, kRate);
    u32(28, kRate * 2);
    u16(32, 2);
    u16(34, 16);
    std::memcpy(out.data() + 36, "data", 4);
    u32(40, uint32_t(samples.size() * 2));
    std::memcpy(out.data() + 44, samples.data(), samples.size() * 2);
    return out;
}

void Mix64ThreeDSourcesVsPlainSum(benchmark::State& state)
{
    std::vector<int16_t> tone(kRate);
    // One second holds exactly 440 periods, so the looped sound joins end to start without a jump.
    for (int i = 0; i < kRate; ++i)
        tone[size_t(i)] = int16_t(8000 * std::sin(2.0 * 3.14159265 * 440.0 * i / kRate));
    const std::vector<uint8_t> wav = ToneWav(tone);

    System* system = nullptr;
    System_Create(&system);
    system->setOutput(kOutputManual);
    system->init(kSources, 0, nullptr);
    system->set3DRolloffCallback([](Channel, float distance) { return 1.0f / (1.0f + distance); });
    CreateSoundInfo info{};
    // The sound is created from a bare pointer, so the length has to travel in this structure.
    info.size = sizeof(info);
    info.length = unsigned(wav.size());
    Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(wav.data()),
                        kModeOpenMemory | kMode3D | kModeLoopNormal | kMode3DCustomRolloff, &info, &sound);
    // Each source starts paused and is released only once its position and frequency are set. The
    // positions spiral out from distance 1 to 64.
    for (int i = 0; i < kSources; ++i)
    {
        Channel channel;
        system->playSound(sound, true, &channel);
        const Vector position{std::cos(0.1f * i) * (1 + i), 0.0f, std::sin(0.1f * i) * (1 + i)};
        channel.set3DAttributes(&position, nullptr);
        // Rates run from 43200 to 52272 Hz and none equals the output's 48000, so no source can
        // skip resampling.
        channel.setFrequency(kRate * (0.9f + 0.003f * i));
        channel.setPaused(false);
    }

    std::vector<float> out(size_t(kRate) * 2);
    std::vector<float> floor(size_t(kRate) * 2);
    using Clock = std::chrono::steady_clock;
    double mixSeconds = 0.0, floorSeconds = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        // Each iteration mixes kRate frames, one second of audio, which is why the iteration count
        // serves as seconds below.
        system->MixManual(out.data(), kRate);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        // Clearing is timed as part of the floor, since the sums must start from silence in each
        // iteration.
        std::memset(floor.data(), 0, floor.size() * sizeof(float));
        for (int s = 0; s < kSources; ++s)
            for (int i = 0; i < kRate; ++i)
            {
                // Scales 16-bit samples into the range -1 to 1; the same value goes to both
                // channels.
                const float v = float(tone[size_t(i)]) * (1.0f / 32768.0f);
                floor[size_t(i) * 2] += v;
                floor[size_t(i) * 2 + 1] += v;
            }
        benchmark::DoNotOptimize(floor.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double m = std::chrono::duration<double>(t1 - t0).count();
        mixSeconds += m;
        floorSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the mixer's time is reported as the iteration's time; the plain loop shows up in
        // the counters alone.
        state.SetIterationTime(m);
    }
    const double seconds = double(state.iterations());
    state.counters["mix_ms_per_audio_second"] = mixSeconds / seconds * 1e3;
    state.counters["floor_ms_per_audio_second"] = floorSeconds / seconds * 1e3;
    state.counters["ratio"] = mixSeconds / floorSeconds;
    system->release();
}
} // namespace

// UseManualTime makes the benchmark use the times given to SetIterationTime; without it the plain
// loop would count as well.
BENCHMARK(Mix64ThreeDSourcesVsPlainSum)->UseManualTime()->Unit(benchmark::kMillisecond);
