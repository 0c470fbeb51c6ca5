/*
 * Makes sample data in memory for audio tests and measures what comes out of a mix. Wav packs
 * float samples into a little-endian PCM file image, and Sine produces a mono tone that can be fed
 * to it. Frequency and Peak then look at one channel of interleaved stereo output, and all timing
 * rests on kRate.
 */
#pragma once
// Sounds the audio tests make for themselves: WAV files in memory and sine tones.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

constexpr int kRate = 48000;

inline std::vector<uint8_t> Wav(const std::vector<float>& samples, int bits = 16, int channels = 1)
{
    const int bytes = bits / 8;
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(uint32_t(36 + samples.size() * bytes), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(uint32_t(channels), 2);
    put(kRate, 4);
    put(uint32_t(kRate * bytes * channels), 4);
    put(uint32_t(bytes * channels), 2);
    put(uint32_t(bits), 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(uint32_t(samples.size() * bytes), 4);
    const double scale = std::ldexp(1.0, bits - 1);
    // Full scale lies one past the largest integer, so the top is clamped: at 16 bits 1.0f scales
    // to 32768 and is stored as 32767, while -1.0f fits as -32768.
    for (float s : samples)
        put(uint32_t(int32_t(std::lround(std::min(double(s) * scale, scale - 1)))), bytes);
    return out;
}

inline std::vector<float> Sine(double hz, double seconds, float amplitude = 1.0f)
{
    std::vector<float> out(size_t(seconds * kRate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * float(std::sin(2.0 * 3.14159265358979 * hz * double(i) / kRate));
    return out;
}

// Rising zero crossings per second in one channel of an interleaved stereo mix.
inline double Frequency(const std::vector<float>& mix, int channel)
{
    int crossings = 0;
    // Starts at the channel's second frame so that mix[i - 2] exists.
    for (size_t i = 2 + size_t(channel); i < mix.size(); i += 2)
        crossings += mix[i - 2] < 0.0f && mix[i] >= 0.0f;
    return double(crossings) * kRate / double(mix.size() / 2);
}

inline float Peak(const std::vector<float>& mix, int channel, size_t fromFrame = 0)
{
    float peak = 0.0f;
    for (size_t i = fromFrame * 2 + size_t(channel); i < mix.size(); i += 2)
        peak = std::max(peak, std::fabs(mix[i]));
    return peak;
}
