#pragma once
// Clips for the clip sampling tests: a small key stream encoder and setters for the dense and
// constant parts.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Runtime/Gaitrix/ClipMuscleConstant.h"

namespace clip_test
{
struct Key
{
    uint32_t curve;
    float a, b, c, d;
};
struct Frame
{
    float time;
    std::vector<Key> keys;
};

inline uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// Writes the frames as the stream lays them out: time, key count, then per key the curve index
// and the coefficients.
inline void EncodeStream(gaitrix::Clip& clip, uint32_t curveCount, const std::vector<Frame>& frames)
{
    clip.m_StreamedClip.curveCount = curveCount;
    clip.m_StreamedClip.data.clear();
    for (const Frame& frame : frames)
    {
        clip.m_StreamedClip.data.push_back(FloatWord(frame.time));
        clip.m_StreamedClip.data.push_back(uint32_t(frame.keys.size()));
        for (const Key& key : frame.keys)
        {
            clip.m_StreamedClip.data.push_back(key.curve);
            for (float coefficient : {key.a, key.b, key.c, key.d})
                clip.m_StreamedClip.data.push_back(FloatWord(coefficient));
        }
    }
}

// Frame-major samples: samples[frame][curve].
inline void SetDense(gaitrix::Clip& clip, float sampleRate, float beginTime,
                     const std::vector<std::vector<float>>& samples)
{
    gaitrix::DenseClip& dense = clip.m_DenseClip;
    dense.m_FrameCount = int32_t(samples.size());
    dense.m_CurveCount = samples.empty() ? 0 : uint32_t(samples[0].size());
    dense.m_SampleRate = sampleRate;
    dense.m_BeginTime = beginTime;
    dense.m_SampleArray.clear();
    for (const std::vector<float>& frame : samples)
        for (float value : frame)
            dense.m_SampleArray.push_back(value);
}

inline void SetConstants(gaitrix::Clip& clip, std::initializer_list<float> values)
{
    clip.m_ConstantClip.data.assign(values.begin(), values.end());
}
} // namespace clip_test
