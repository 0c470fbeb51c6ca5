// The built-in effects: resonant low- and high-pass, echo, distortion, a three-tap chorus and a
// comb-and-allpass reverb; and the unit's processing, which also runs user read callbacks.
#include <algorithm>
#include <cmath>

#include "Platform/Audio/AudioKitInternal.h"

namespace Platform
{
namespace AudioKit
{
namespace
{
constexpr int kStereo = 2;
constexpr float kPi = 3.14159265358979f;

// Converts hundredths of a decibel to an amplitude factor: -600 is -6 dB, 10^-0.3, about 0.5. At
// -10000 and below the result is exactly 0, silent rather than very quiet.
float FromMillibels(float mB)
{
    return mB <= -10000.0f ? 0.0f : std::pow(10.0f, mB / 2000.0f);
}

// Second-order filter for up to two channels. Design changes only the coefficients, so z1 and z2
// carry the signal across blocks and parameter changes.
struct Biquad
{
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1[kStereo] = {}, z2[kStereo] = {};
    void Design(bool highPass, float cutoff, float q, int rate)
    {
        // Keeps the cutoff below half the sample rate, at most 23520 Hz for 48000; the next line
        // keeps q away from 0, as alpha is divided by it.
        cutoff = std::clamp(cutoff, 10.0f, rate * 0.49f);
        q = std::max(q, 0.1f);
        const float w = 2.0f * kPi * cutoff / float(rate);
        const float alpha = std::sin(w) / (2.0f * q), c = std::cos(w);
        const float a0 = 1.0f + alpha;
        // The coefficients are divided by a0, so Run needs no a0. At 0 Hz the low-pass has a gain
        // of 1, and for the high-pass b0 + b1 + b2 is 0.
        if (highPass)
        {
            b0 = (1.0f + c) / 2.0f / a0;
            b1 = -(1.0f + c) / a0;
        }
        else
        {
            b0 = (1.0f - c) / 2.0f / a0;
            b1 = (1.0f - c) / a0;
        }
        b2 = b0;
        a1 = -2.0f * c / a0;
        a2 = (1.0f - alpha) / a0;
    }
    void Run(float* buffer, unsigned int frames, int channels)
    {
        for (unsigned int f = 0; f < frames; ++f)
            for (int ch = 0; ch < channels && ch < kStereo; ++ch)
            {
                float& x = buffer[f * channels + ch];
                // Transposed direct form II.
                const float y = b0 * x + z1[ch];
                // z1 takes the old z2, so it is updated first. x refers to the buffer, so the
                // output is stored only after both states have used the input.
                z1[ch] = b1 * x - a1 * y + z2[ch];
                z2[ch] = b2 * x - a2 * y;
                x = y;
            }
    }
};

// Ring buffer: cursor is the slot written next, which holds the oldest sample. Init must have
// succeeded before Tap or Push, as both index modulo the size.
struct DelayLine
{
    KitBuffer<float> samples{kMemoryDSP};
    size_t cursor = 0;
    bool Init(size_t length) { return samples.Resize(std::max<size_t>(length, 1)); }
    // The sample `delay` steps back (0 is the last one written).
    float Tap(float delay) const
    {
        const size_t size = samples.Size();
        delay = std::clamp(delay, 0.0f, float(size - 2));
        const size_t whole = size_t(delay);
        const float frac = delay - float(whole);
        // With size 10, cursor 3 and delay 1.25, a is slot 1, b is slot 0 and the result is 0.75 *
        // a + 0.25 * b. Adding size first keeps the unsigned index from wrapping; the size - 2
        // limit above lets b reach the oldest sample and no further.
        const float a = samples[(cursor + size - 1 - whole) % size];
        const float b = samples[(cursor + size - 2 - whole) % size];
        return a + (b - a) * frac;
    }
    void Push(float value)
    {
        samples[cursor] = value;
        cursor = (cursor + 1) % samples.Size();
    }
};

struct EchoState
{
    DelayLine line[kStereo];
};

struct ChorusState
{
    DelayLine line[kStereo];
    float phase = 0.0f;
};

// Four parallel damped combs into two allpasses per channel.
struct ReverbState
{
    static constexpr int kCombs = 4, kAllpasses = 2;
    DelayLine comb[kStereo][kCombs];
    DelayLine allpass[kStereo][kAllpasses];
    float combLength[kCombs] = {}, allpassLength[kAllpasses] = {};
    float damp[kStereo][kCombs] = {};
    float feedback[kCombs] = {};
    float damping = 0.0f;
    float dry = 1.0f, wet = 0.0f;
    int rate = 48000;
};

bool InitReverb(ReverbState* state, int rate)
{
    static const float kCombMs[ReverbState::kCombs] = {29.7f, 37.1f, 41.1f, 43.7f};
    static const float kAllpassMs[ReverbState::kAllpasses] = {5.0f, 1.7f};
    state->rate = rate;
    for (int ch = 0; ch < kStereo; ++ch)
    {
        // The right channel's lines are a little longer, which widens the tail.
        const float spread = ch ? 1.023f : 1.0f;
        for (int i = 0; i < ReverbState::kCombs; ++i)
        {
            state->combLength[i] = kCombMs[i] * rate / 1000.0f;
            // At 48000 Hz the first left comb gets 1425 + 2 slots. RunReverb taps at size - 2
            // before pushing, which is 1426 samples back, close to the nominal 1425.6.
            if (!state->comb[ch][i].Init(size_t(state->combLength[i] * spread) + 2))
                return false;
        }
        for (int i = 0; i < ReverbState::kAllpasses; ++i)
        {
            state->allpassLength[i] = kAllpassMs[i] * rate / 1000.0f;
            if (!state->allpass[ch][i].Init(size_t(state->allpassLength[i] * spread) + 2))
                return false;
        }
    }
    return true;
}

void SetReverb(ReverbState* state, float dryMB, float roomMB, float roomHFMB, float decayTime, float reverbMB)
{
    decayTime = std::clamp(decayTime, 0.1f, 20.0f);
    // Gain per pass that makes a comb fall by 60 dB in decayTime seconds: 29.7 ms and one second
    // give 10^-0.0891, about 0.81.
    for (int i = 0; i < ReverbState::kCombs; ++i)
        state->feedback[i] = std::pow(10.0f, -3.0f * (state->combLength[i] / state->rate) / decayTime);
    // A roomHFMB of 0 gives no damping, -600 about 0.5. The cap below 1 lets the low-pass in the
    // comb still follow its input.
    state->damping = std::clamp(1.0f - FromMillibels(roomHFMB), 0.0f, 0.95f);
    state->dry = FromMillibels(dryMB);
    state->wet = FromMillibels(roomMB) * FromMillibels(std::min(reverbMB, 2000.0f)) * 0.25f;
}

void RunReverb(ReverbState* state, float* buffer, unsigned int frames, int channels)
{
    for (unsigned int f = 0; f < frames; ++f)
        for (int ch = 0; ch < channels && ch < kStereo; ++ch)
        {
            float& x = buffer[f * channels + ch];
            float sum = 0.0f;
            for (int i = 0; i < ReverbState::kCombs; ++i)
            {
                DelayLine& line = state->comb[ch][i];
                const float out = line.Tap(float(line.samples.Size() - 2));
                // One-pole low-pass in the feedback path, so highs die away faster than lows; sum
                // takes the undamped output.
                state->damp[ch][i] = out * (1.0f - state->damping) + state->damp[ch][i] * state->damping;
                line.Push(x + state->damp[ch][i] * state->feedback[i]);
                sum += out;
            }
            for (int i = 0; i < ReverbState::kAllpasses; ++i)
            {
                DelayLine& line = state->allpass[ch][i];
                const float delayed = line.Tap(float(line.samples.Size() - 2));
                // The gain of 0.5 must be the same here and two lines below for the stage to stay
                // allpass.
                const float in = sum + delayed * 0.5f;
                line.Push(in);
                sum = delayed - in * 0.5f;
            }
            x = x * state->dry + sum * state->wet;
        }
}
} // namespace

// Writes the type's default parameters, then allocates its state. dsp->effect is assigned only
// once the delay lines exist; state whose lines could not be allocated is deleted here.
Result CreateEffect(DSPImpl* dsp, int rate)
{
    float* p = dsp->parameters;
    switch (dsp->type)
    {
    case kDSPLowPass:
    case kDSPHighPass:
        p[0] = 5000.0f;
        p[1] = 1.0f;
        dsp->effect = KitNew<Biquad>(kMemoryDSP);
        break;
    case kDSPEcho:
    {
        p[0] = 500.0f;
        p[1] = 0.5f;
        p[3] = 1.0f;
        p[4] = 1.0f;
        EchoState* echo = KitNew<EchoState>(kMemoryDSP);
        if (echo)
            for (DelayLine& line : echo->line)
                if (!line.Init(size_t(rate) * 5 + 2))
                {
                    KitDelete(echo, kMemoryDSP);
                    return kErrMemory;
                }
        dsp->effect = echo;
        break;
    }
    case kDSPDistortion:
        p[0] = 0.5f;
        // Distortion keeps no state; it returns early because the check at the end takes a null
        // effect for lack of memory.
        dsp->effect = nullptr;
        return kOk;
    case kDSPChorus:
    {
        p[0] = p[1] = p[2] = p[3] = 0.5f;
        p[4] = 40.0f;
        p[5] = 0.8f;
        p[6] = 0.03f;
        // Each line holds 200 ms, the longest tap ProcessEffect asks for: a 100 ms base delay
        // doubled at full depth.
        ChorusState* chorus = KitNew<ChorusState>(kMemoryDSP);
        if (chorus)
            for (DelayLine& line : chorus->line)
                if (!line.Init(size_t(rate) * 2 / 10 + 2))
                {
                    KitDelete(chorus, kMemoryDSP);
                    return kErrMemory;
                }
        dsp->effect = chorus;
        break;
    }
    case kDSPReverb:
    {
        p[0] = 0.0f;
        // FromMillibels turns this into a wet gain of 0, so a new reverb passes only the dry
        // signal.
        p[1] = -10000.0f;
        p[2] = 0.0f;
        p[3] = 1.0f;
        p[4] = 0.5f;
        p[5] = -10000.0f;
        p[7] = 0.0f;
        p[8] = 0.04f;
        p[9] = p[10] = 100.0f;
        p[11] = 5000.0f;
        p[13] = 250.0f;
        ReverbState* reverb = KitNew<ReverbState>(kMemoryReverb);
        if (reverb && !InitReverb(reverb, rate))
        {
            KitDelete(reverb, kMemoryReverb);
            return kErrMemory;
        }
        dsp->effect = reverb;
        break;
    }
    default:
        return kErrInvalidParam;
    }
    return dsp->effect ? kOk : kErrMemory;
}

// The type selects the class and the pool to delete with, so it must still be the one CreateEffect
// saw.
void DestroyEffect(DSPImpl* dsp)
{
    switch (dsp->type)
    {
    case kDSPLowPass:
    case kDSPHighPass:
        KitDelete(static_cast<Biquad*>(dsp->effect), kMemoryDSP);
        break;
    case kDSPEcho:
        KitDelete(static_cast<EchoState*>(dsp->effect), kMemoryDSP);
        break;
    case kDSPChorus:
        KitDelete(static_cast<ChorusState*>(dsp->effect), kMemoryDSP);
        break;
    case kDSPReverb:
        KitDelete(static_cast<ReverbState*>(dsp->effect), kMemoryReverb);
        break;
    default:
        break;
    }
    dsp->effect = nullptr;
}

// Fills exactly the five parameters that ProcessEffect hands to SetReverb, so the change is heard
// from the next processed block.
void SetReverbEffectProperties(DSPImpl* dsp, const ReverbProperties& properties)
{
    if (dsp->type != kDSPReverb)
        return;
    dsp->parameters[0] = 0.0f;
    dsp->parameters[1] = float(properties.room);
    dsp->parameters[2] = float(properties.roomHF);
    dsp->parameters[3] = properties.decayTime;
    dsp->parameters[7] = float(properties.reverb);
}

// Works in place on interleaved samples and rereads the parameters for each block. Channels beyond
// the second pass unchanged, except through distortion.
void ProcessEffect(DSPImpl* dsp, float* buffer, unsigned int frames, int channels)
{
    const float* p = dsp->parameters;
    const int rate = dsp->system->sampleRate;
    switch (dsp->type)
    {
    case kDSPLowPass:
    case kDSPHighPass:
    {
        Biquad* filter = static_cast<Biquad*>(dsp->effect);
        filter->Design(dsp->type == kDSPHighPass, p[0], p[1], rate);
        filter->Run(buffer, frames, channels);
        break;
    }
    case kDSPEcho:
    {
        EchoState* echo = static_cast<EchoState*>(dsp->effect);
        const float delay = std::clamp(p[0], 10.0f, 5000.0f) * rate / 1000.0f;
        for (unsigned int f = 0; f < frames; ++f)
            for (int ch = 0; ch < channels && ch < kStereo; ++ch)
            {
                float& x = buffer[f * channels + ch];
                // Tap runs before Push, when 0 is already one sample ago, hence delay - 1: 500 ms
                // at 48000 Hz are 24000 samples, tapped at 23999.
                const float delayed = echo->line[ch].Tap(delay - 1.0f);
                echo->line[ch].Push(x + delayed * p[1]);
                x = x * p[3] + delayed * p[4];
            }
        break;
    }
    case kDSPDistortion:
    {
        const float level = std::clamp(p[0], 0.0f, 0.999f);
        // Level 0.5 gives k = 2: a sample of 0.5 becomes 1.5 / 2 = 0.75 while 1.0 stays 1.0. The
        // 0.999 limit keeps the divisor above 0.
        const float k = 2.0f * level / (1.0f - level);
        for (unsigned int i = 0; i < frames * unsigned(channels); ++i)
            buffer[i] = (1.0f + k) * buffer[i] / (1.0f + k * std::fabs(buffer[i]));
        break;
    }
    case kDSPChorus:
    {
        ChorusState* chorus = static_cast<ChorusState*>(dsp->effect);
        const float base = std::clamp(p[4], 0.1f, 100.0f) * rate / 1000.0f;
        const float step = 2.0f * kPi * std::max(p[5], 0.0f) / float(rate);
        for (unsigned int f = 0; f < frames; ++f)
        {
            for (int ch = 0; ch < channels && ch < kStereo; ++ch)
            {
                float& x = buffer[f * channels + ch];
                chorus->line[ch].Push(x);
                float out = x * p[0];
                for (int tap = 0; tap < 3; ++tap)
                {
                    // Three taps a third of a cycle apart. With the default 40 ms and depth 0.03
                    // at 48000 Hz each swings 57.6 samples around 1920.
                    const float lfo = std::sin(chorus->phase + tap * (2.0f * kPi / 3.0f));
                    out +=
                        p[1 + tap] * chorus->line[ch].Tap(base * (1.0f + std::clamp(p[6], 0.0f, 1.0f) * lfo));
                }
                x = out;
            }
            // Advances once per frame, after the channels have used the same phase; the wrap keeps
            // it small, where float is precise.
            chorus->phase = std::fmod(chorus->phase + step, 2.0f * kPi);
        }
        break;
    }
    case kDSPReverb:
    {
        ReverbState* reverb = static_cast<ReverbState*>(dsp->effect);
        SetReverb(reverb, p[0], p[1], p[2], p[3], p[7]);
        RunReverb(reverb, buffer, frames, channels);
        break;
    }
    default:
        break;
    }
}

// Type 0 runs the user's read callback, other types a built-in effect. The buffer stays as it is
// when the unit is inactive or bypassed, has no callback, or cannot get its scratch memory.
void DSPImpl::Process(float* buffer, unsigned int frames, int channels)
{
    if (!active || bypass)
        return;
    if (type != 0)
    {
        ProcessEffect(this, buffer, frames, channels);
        return;
    }
    if (!description.read || !scratch.Resize(size_t(frames) * channels))
        return;
    // The callback reads the input and writes the output; what it leaves unwritten stays the
    // input, as a unit that passes its samples through.
    std::memcpy(scratch.Data(), buffer, size_t(frames) * channels * sizeof(float));
    description.read(&state, scratch.Data(), buffer, frames, channels, channels);
}
} // namespace AudioKit
} // namespace Platform
