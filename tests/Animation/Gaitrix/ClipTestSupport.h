#pragma once
// Clips for the clip sampling tests: a small key stream encoder and setters for the dense and
// constant parts. The parts a test gives a constant come from one allocator kept for the whole
// run, as a clip's constant lives in its clip's block.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Runtime/Gaitrix/ClipMuscleConstant.h"

namespace clip_test
{
inline gaitrix::memory::Allocator& PartsAllocator()
{
    static gaitrix::memory::ChainedAllocator allocator(4096);
    return allocator;
}

// The constant's Clip, made all-zero first when it has none.
inline gaitrix::Clip& EditClip(gaitrix::ClipMuscleConstant& constant)
{
    if (constant.m_Clip.IsNull())
        constant.m_Clip.Reset(PartsAllocator().Construct<gaitrix::Clip>(4));
    return *constant.m_Clip;
}

// Points an offset array at a copy of the values (none for no values).
template <class T> void SetArray(uint32_t& count, OffsetPtr<T>& data, const std::vector<T>& values)
{
    T* elements = PartsAllocator().AllocateArray<T>(values.size(), 4);
    if (elements)
        std::copy(values.begin(), values.end(), elements);
    data.Reset(elements);
    count = elements ? uint32_t(values.size()) : 0;
}

template <class T> std::vector<T> GetArray(uint32_t count, const OffsetPtr<T>& data)
{
    const T* elements = data.Get();
    return elements ? std::vector<T>(elements, elements + count) : std::vector<T>();
}

inline void AddDelta(gaitrix::ClipMuscleConstant& constant, gaitrix::ValueDelta delta)
{
    std::vector<gaitrix::ValueDelta> deltas = GetArray(constant.m_ValueArrayDeltaCount, constant.m_ValueArrayDelta);
    deltas.push_back(delta);
    SetArray(constant.m_ValueArrayDeltaCount, constant.m_ValueArrayDelta, deltas);
}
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
    std::vector<uint32_t> words;
    for (const Frame& frame : frames)
    {
        words.push_back(FloatWord(frame.time));
        words.push_back(uint32_t(frame.keys.size()));
        for (const Key& key : frame.keys)
        {
            words.push_back(key.curve);
            for (float coefficient : {key.a, key.b, key.c, key.d})
                words.push_back(FloatWord(coefficient));
        }
    }
    SetArray(clip.m_StreamedClip.dataSize, clip.m_StreamedClip.data, words);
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
    std::vector<float> all;
    for (const std::vector<float>& frame : samples)
        all.insert(all.end(), frame.begin(), frame.end());
    SetArray(dense.m_SampleArraySize, dense.m_SampleArray, all);
}

inline void SetConstants(gaitrix::Clip& clip, std::initializer_list<float> values)
{
    SetArray(clip.m_ConstantClip.dataSize, clip.m_ConstantClip.data, std::vector<float>(values));
}
} // namespace clip_test
