#include "Runtime/Gaitrix/ClipEvaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace gaitrix
{
namespace
{
float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

uint64_t StreamedCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount;
}

void ClearKeyCache(ClipMemory& memory)
{
    if (memory.m_KeyCache)
        std::memset(memory.m_KeyCache, 0, sizeof(float) * kKeyCacheFloats * memory.m_StreamedCount);
}

// Brings the cache up to the time: every frame at or before it has been copied in.
void SeekStream(const Clip& clip, float time, ClipMemory& memory)
{
    if (time == memory.m_LastTime)
        return;
    if (time < memory.m_LastTime)
    {
        // Going back: read again from the start, with no key of a later frame left behind.
        memory.m_Cursor = 0;
        memory.m_LastTime = -std::numeric_limits<float>::infinity();
        ClearKeyCache(memory);
    }
    const uint32_t* data = clip.m_StreamedClip.data.Get();
    const uint64_t words = data ? clip.m_StreamedClip.dataSize : 0;
    uint64_t position = memory.m_Cursor / 4;
    while (position + kStreamedFrameHeaderWords <= words)
    {
        const float frameTime = WordAsFloat(data[position]);
        if (!(frameTime <= time))
            break;
        const uint64_t keys = data[position + 1];
        const uint64_t available = (words - position - kStreamedFrameHeaderWords) / kStreamedKeyWords;
        if (keys > available)
            break; // the stream ends inside this frame
        const uint32_t* key = data + position + kStreamedFrameHeaderWords;
        for (uint64_t k = 0; k < keys; ++k, key += kStreamedKeyWords)
        {
            const uint32_t curve = key[0];
            if (curve >= memory.m_StreamedCount)
                continue;
            float* entry = memory.m_KeyCache + size_t(curve) * kKeyCacheFloats;
            entry[0] = frameTime;
            for (uint32_t c = 0; c < 4; ++c)
                entry[1 + c] = WordAsFloat(key[1 + c]);
        }
        position += kStreamedFrameHeaderWords + keys * kStreamedKeyWords;
    }
    memory.m_Cursor = uint32_t(std::min<uint64_t>(position * 4, UINT32_MAX));
    memory.m_LastTime = time;
}

float StreamedValue(const float* entry, float time)
{
    const float dt = time - entry[0];
    return ((entry[1] * dt + entry[2]) * dt + entry[3]) * dt + entry[4];
}

// Four curves at a time: the lanes are independent, so the loop body is one vector operation.
void EvaluateStreamed(const ClipMemory& memory, float time, float* values, uint32_t count)
{
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        float dt[4], a[4], b[4], c[4], d[4];
        for (uint32_t lane = 0; lane < 4; ++lane)
        {
            const float* entry = memory.m_KeyCache + size_t(i + lane) * kKeyCacheFloats;
            dt[lane] = time - entry[0];
            a[lane] = entry[1], b[lane] = entry[2], c[lane] = entry[3], d[lane] = entry[4];
        }
        for (uint32_t lane = 0; lane < 4; ++lane)
            values[i + lane] = ((a[lane] * dt[lane] + b[lane]) * dt[lane] + c[lane]) * dt[lane] + d[lane];
    }
    for (; i < count; ++i)
        values[i] = StreamedValue(memory.m_KeyCache + size_t(i) * kKeyCacheFloats, time);
}

// Where in the dense samples a time falls: the two frames and the fraction between them. False
// when the dense part cannot be sampled (no frames, too few samples, a rate or start that is
// not finite, a time that gives no position), its curves then read 0.
struct DenseSpan
{
    const float* first = nullptr;
    const float* second = nullptr;
    float fraction = 0;
};

bool LocateDense(const DenseClip& dense, float time, DenseSpan& span)
{
    const uint64_t frames = dense.m_FrameCount > 0 ? uint64_t(dense.m_FrameCount) : 0;
    if (frames == 0 || dense.m_SampleArray.IsNull() || dense.m_SampleArraySize < frames * dense.m_CurveCount ||
        !std::isfinite(dense.m_SampleRate) || !std::isfinite(dense.m_BeginTime))
        return false;
    float x = (time - dense.m_BeginTime) * dense.m_SampleRate;
    if (std::isnan(x))
        return false;
    // Clamped before it becomes an integer: beyond one frame before the start or past the
    // last frame both frames are the first or the last one, whatever the exact position.
    x = std::min(std::max(x, -1.0f), float(frames));
    float whole;
    span.fraction = std::modf(x, &whole);
    const int64_t i = int64_t(whole);
    const int64_t last = int64_t(frames) - 1;
    const int64_t i0 = std::min(std::max<int64_t>(i, 0), last);
    const int64_t i1 = std::min(std::max<int64_t>(i + 1, 0), last);
    span.first = dense.m_SampleArray.Get() + size_t(i0) * dense.m_CurveCount;
    span.second = dense.m_SampleArray.Get() + size_t(i1) * dense.m_CurveCount;
    return true;
}

void EvaluateDense(const DenseClip& dense, float time, float* values, uint32_t count)
{
    DenseSpan span;
    if (!LocateDense(dense, time, span))
    {
        std::fill(values, values + count, 0.0f);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        values[i] = span.first[i] + span.fraction * (span.second[i] - span.first[i]);
}

// How many of the memory's curves fall in each part of the clip.
struct CurveSplit
{
    uint32_t streamed = 0, dense = 0, constants = 0;
};

CurveSplit SplitCurves(const Clip& clip, uint32_t curveCount)
{
    CurveSplit split;
    split.streamed = uint32_t(std::min<uint64_t>(StreamedCurveCount(clip), curveCount));
    split.dense = uint32_t(std::min<uint64_t>(clip.m_DenseClip.m_CurveCount, curveCount - split.streamed));
    split.constants = curveCount - split.streamed - split.dense;
    return split;
}
} // namespace

ClipMemory* CreateClipMemory(const Clip& clip, uint32_t curveCount, memory::Allocator& allocator)
{
    ClipMemory* memory = allocator.Construct<ClipMemory>();
    if (!memory)
        return nullptr;
    memory->m_StreamedCount = clip.m_StreamedClip.curveCount;
    if (memory->m_StreamedCount > 0)
    {
        // Value-initialised: a curve that no key has reached reads 0.
        memory->m_KeyCache =
            allocator.AllocateArray<float>(size_t(memory->m_StreamedCount) * kKeyCacheFloats, 16);
        if (!memory->m_KeyCache)
        {
            allocator.Deallocate(memory);
            return nullptr;
        }
    }
    memory->m_LastTime = -std::numeric_limits<float>::infinity();
    memory->m_Cursor = 0;
    memory->m_CurveCount = curveCount;
    memory->m_ConstantCount = SplitCurves(clip, curveCount).constants;
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    allocator.DeallocateArray(memory->m_KeyCache);
    allocator.Deallocate(memory);
}

ClipOutput* CreateClipOutput(uint32_t curveCount, memory::Allocator& allocator)
{
    ClipOutput* output = allocator.Construct<ClipOutput>();
    if (!output)
        return nullptr;
    if (curveCount > 0)
    {
        output->m_Values = allocator.AllocateArray<float>(curveCount, 16);
        if (!output->m_Values)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
    }
    output->m_Count = curveCount;
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    allocator.DeallocateArray(output->m_Values);
    allocator.Deallocate(output);
}

void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, float* values)
{
    const CurveSplit split = SplitCurves(clip, memory.m_CurveCount);
    if (split.streamed > 0)
    {
        SeekStream(clip, time, memory);
        EvaluateStreamed(memory, time, values, std::min(split.streamed, memory.m_StreamedCount));
        // A memory made for another clip has fewer cache entries than the clip has curves.
        for (uint32_t i = memory.m_StreamedCount; i < split.streamed; ++i)
            values[i] = 0;
    }
    if (split.dense > 0)
        EvaluateDense(clip.m_DenseClip, time, values + split.streamed, split.dense);
    const uint32_t constants = std::min(split.constants, memory.m_ConstantCount);
    if (constants > 0)
    {
        float* out = values + split.streamed + split.dense;
        const float* data = clip.m_ConstantClip.data.Get();
        const size_t stored = data ? std::min<size_t>(constants, clip.m_ConstantClip.dataSize) : 0;
        std::copy(data, data + stored, out);
        std::fill(out + stored, out + constants, 0.0f);
    }
}

float EvaluateClipCurve(const Clip& clip, float time, ClipMemory& memory, int32_t index)
{
    if (index < 0)
        return 0;
    uint64_t position = uint32_t(index);
    const uint64_t streamed = StreamedCurveCount(clip);
    if (position < streamed)
    {
        if (position >= memory.m_StreamedCount)
            return 0;
        SeekStream(clip, time, memory);
        return StreamedValue(memory.m_KeyCache + size_t(position) * kKeyCacheFloats, time);
    }
    position -= streamed;
    const DenseClip& dense = clip.m_DenseClip;
    if (position < dense.m_CurveCount)
    {
        DenseSpan span;
        if (!LocateDense(dense, time, span))
            return 0;
        return span.first[position] + span.fraction * (span.second[position] - span.first[position]);
    }
    position -= dense.m_CurveCount;
    const float* constants = clip.m_ConstantClip.data.Get();
    return constants && position < clip.m_ConstantClip.dataSize ? constants[size_t(position)] : 0.0f;
}
} // namespace gaitrix
