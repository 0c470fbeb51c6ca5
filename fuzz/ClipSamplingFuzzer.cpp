// Fuzz target of clip sampling: a clip's key stream, dense frames, constants and motion channel
// indices come from the bytes, as a damaged clip from content would bring them, and the clip is
// sampled at the times the bytes choose: all curves (for all of them and for fewer, as for bound
// curves only), single curves, the motion transform and the generic root motion between times.
// Whatever the bytes: never a read or write past the clip's data or the output.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzEngine.h"
#include "Runtime/Gaitrix/ClipMotion.h"
#include "Runtime/Gaitrix/CurveBindingNames.h"
#include "ClipSamplingInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    clip_fuzz::Reader in{data, size};
    gaitrix::ClipMuscleConstant constant;
    clip_fuzz::ReadClip(in, constant);
    const uint32_t total = uint32_t(gaitrix::GetClipCurveCount(constant));
    const uint32_t fewer = in.Word() % (total + 2); // may be one more than the clip has
    gaitrix::memory::GaitrixAllocator allocator(kMemAnimation);
    gaitrix::ClipMemory* all = gaitrix::CreateClipMemory(constant.m_Clip, total, allocator);
    gaitrix::ClipMemory* bound = gaitrix::CreateClipMemory(constant.m_Clip, fewer, allocator);
    std::vector<float> values(std::max(total, fewer));
    float previous = 0;
    for (uint32_t t = 0; t < clip_fuzz::kMaxTimes && !in.AtEnd(); ++t)
    {
        const float time = in.Float();
        gaitrix::EvaluateClip(constant.m_Clip, time, *all, values.data());
        gaitrix::EvaluateClip(constant.m_Clip, time, *bound, values.data());
        gaitrix::EvaluateClipCurve(constant.m_Clip, time, *all, int32_t(in.Word() % (total + 3)) - 1);
        gaitrix::xform motion;
        gaitrix::GetMotionX(motion, constant, *all, time);
        gaitrix::GetRootX(motion, constant, *all, time);
        gaitrix::ClipMotionInput input;
        input.m_PreviousTime = previous;
        input.m_Time = time;
        input.m_Reverse = t & 1;
        gaitrix::MotionOutput output;
        gaitrix::EvaluateGenericClipMotion(constant, input, output, *all);
        previous = time;
    }
    gaitrix::DestroyClipMemory(all, allocator);
    gaitrix::DestroyClipMemory(bound, allocator);
    return 0;
}
