#pragma once
// Sampling the curves of a clip made for the animator at a time: every curve at once into a
// float array (streamed curves first, then dense, then constant), or one curve by its index.
// Streamed curves are cubic segments in one key stream; ClipMemory remembers the last key of
// each so that playing forward reads every frame of the stream once, and going back in time
// re-reads it from the start.
//
// The key stream and the dense samples are content: a stream that ends inside a frame stops
// there, a key for a curve the clip does not have is skipped, a curve that no key has reached
// yet (or a dense part whose frames, samples or rate cannot be read) gives 0.
#include <cstdint>

#include "Runtime/Gaitrix/Allocator.h"
#include "Runtime/Gaitrix/ClipMuscleConstant.h"

namespace gaitrix
{
// The words of one key after its frame's time and key count: curve index, then the cubic's
// coefficients a, b, c, d of dt³, dt², dt and 1.
constexpr uint32_t kStreamedKeyWords = 5;
constexpr uint32_t kStreamedFrameHeaderWords = 2;
// A cache entry: the key's time and its four coefficients.
constexpr uint32_t kKeyCacheFloats = 5;

struct ClipMemory
{
    float* m_KeyCache = nullptr; // kKeyCacheFloats per streamed curve, null when none
    uint32_t m_StreamedCount = 0;
    float m_LastTime = 0;  // minus infinity until the first evaluation
    uint32_t m_Cursor = 0; // byte offset of the first frame not yet read
    uint32_t m_ConstantCount = 0;
    // How many of the clip's curves an evaluation writes: the count the memory was made for.
    uint32_t m_CurveCount = 0;
};

struct ClipOutput
{
    float* m_Values = nullptr; // null when the count is 0
    uint32_t m_Count = 0;
};

// The memory evaluates the first curveCount curves of the clip (all of them, or only those the
// animator binds); null when the allocator runs out.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t curveCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
ClipOutput* CreateClipOutput(uint32_t curveCount, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

// Writes the memory's curve count of values: streamed, dense, then constant curves.
void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, float* values);
// The value of one curve; 0 for an index past the clip's curves.
float EvaluateClipCurve(const Clip& clip, float time, ClipMemory& memory, int32_t index);
} // namespace gaitrix
