#pragma once
// The layout the clip sampling fuzz target reads its bytes in, shared with its seed writer: a
// clip's key stream, dense part, constants and motion channel indices, its motion options, then
// the times to evaluate at. Counts are taken modulo small bounds so that every input stays
// cheap; a value past the end of the bytes reads as 0.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Gaitrix/ClipMuscleConstant.h"

namespace clip_fuzz
{
constexpr uint32_t kMaxWords = 4096, kMaxSamples = 4096, kMaxConstants = 64, kMaxTimes = 16;

struct Reader
{
    const uint8_t* data;
    size_t size, position = 0;
    uint32_t Word()
    {
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b, ++position)
            if (position < size)
                word |= uint32_t(data[position]) << (8 * b);
        return word;
    }
    float Float()
    {
        const uint32_t word = Word();
        float value;
        std::memcpy(&value, &word, sizeof(value));
        return value;
    }
    bool AtEnd() const { return position >= size; }
};

// An offset array of count elements from the allocator, read from the bytes by `next`.
template <class T, class Next>
void ReadArray(uint32_t count, uint32_t& size, OffsetPtr<T>& data, gaitrix::memory::Allocator& allocator, Next next)
{
    T* elements = allocator.AllocateArray<T>(count, 4);
    size = elements ? count : 0;
    for (uint32_t i = 0; i < size; ++i)
        elements[i] = next();
    data.Reset(elements);
}

// Fills the clip constant from the bytes, its Clip and arrays from the allocator; the times
// follow.
inline void ReadClip(Reader& in, gaitrix::ClipMuscleConstant& constant, gaitrix::memory::Allocator& allocator)
{
    constant.m_Clip.Reset(allocator.Construct<gaitrix::Clip>(4));
    if (constant.m_Clip.IsNull())
        return;
    gaitrix::Clip& clip = *constant.m_Clip;
    clip.m_StreamedClip.curveCount = in.Word() % 64;
    ReadArray(in.Word() % kMaxWords, clip.m_StreamedClip.dataSize, clip.m_StreamedClip.data, allocator,
              [&] { return in.Word(); });
    clip.m_DenseClip.m_FrameCount = int32_t(in.Word());
    clip.m_DenseClip.m_CurveCount = in.Word() % 32;
    clip.m_DenseClip.m_SampleRate = in.Float();
    clip.m_DenseClip.m_BeginTime = in.Float();
    ReadArray(in.Word() % kMaxSamples, clip.m_DenseClip.m_SampleArraySize, clip.m_DenseClip.m_SampleArray,
              allocator, [&] { return in.Float(); });
    ReadArray(in.Word() % kMaxConstants, clip.m_ConstantClip.dataSize, clip.m_ConstantClip.data, allocator,
              [&] { return in.Float(); });
    for (int32_t i = 0; i < 14; ++i) // the motion and root channels
        constant.m_IndexArray[i] = int32_t(in.Word());
    const uint32_t flags = in.Word();
    constant.m_LoopTime = flags & 1;
    constant.m_KeepOriginalOrientation = flags & 2;
    constant.m_KeepOriginalPositionY = flags & 4;
    constant.m_KeepOriginalPositionXZ = flags & 8;
    constant.m_LoopBlendOrientation = flags & 16;
    constant.m_LoopBlendPositionY = flags & 32;
    constant.m_LoopBlendPositionXZ = flags & 64;
    constant.m_OrientationOffsetY = in.Float();
    constant.m_Level = in.Float();
    constant.m_CycleOffset = in.Float();
    constant.m_StartTime = in.Float();
    constant.m_StopTime = in.Float();
}

// The writer's side: the same layout from values.
struct Writer
{
    std::string bytes;
    void Word(uint32_t word)
    {
        for (int b = 0; b < 4; ++b)
            bytes.push_back(char((word >> (8 * b)) & 0xFF));
    }
    void Float(float value)
    {
        uint32_t word;
        std::memcpy(&word, &value, sizeof(word));
        Word(word);
    }
};
} // namespace clip_fuzz
