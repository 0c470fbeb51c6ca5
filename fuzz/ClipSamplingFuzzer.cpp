// Fuzz target of clip sampling: a clip's key stream, dense frames, constants and motion channel
// indices come from the bytes, as a damaged clip from content would bring them, and the clip is
// sampled at the times the bytes choose: all curves (for all of them and for fewer, as for bound
// curves only), single curves, the motion transform and the generic root motion between times,
// the humanoid evaluation (pose, motion, mirroring, match target) and the routing of the curve
// values into an animator's values, integer curves through a small table.
// Whatever the bytes: never a read or write past the clip's data, the output or the table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzEngine.h"
#include "Runtime/Gaitrix/AnimatorEvaluation.h"
#include "Runtime/Gaitrix/ClipMotion.h"
#include "Runtime/Gaitrix/HumanClip.h"
#include "Runtime/Gaitrix/CurveBindingNames.h"
#include "ClipSamplingInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    clip_fuzz::Reader in{data, size};
    gaitrix::memory::ChainedAllocator parts(4096);
    gaitrix::ClipMuscleConstant constant;
    clip_fuzz::ReadClip(in, constant, parts);
    const uint32_t total = uint32_t(gaitrix::GetClipCurveCount(constant));
    const uint32_t fewer = in.Word() % (total + 2); // may be one more than the clip has
    gaitrix::memory::GaitrixAllocator allocator(kMemAnimation);
    gaitrix::ClipMemory* all = gaitrix::CreateClipMemory(gaitrix::GetClip(constant), total, allocator);
    gaitrix::ClipMemory* bound = gaitrix::CreateClipMemory(gaitrix::GetClip(constant), fewer, allocator);
    std::vector<float> values(std::max(total, fewer));
    // An animator's values with one of each routed kind, their curves chosen by the bytes.
    const uint32_t types[] = {gaitrix::kPositionType, gaitrix::kQuaternionType, gaitrix::kScaleType,
                              gaitrix::kFloatType, gaitrix::kInt32Type};
    gaitrix::ValueArrayConstant* layout = gaitrix::CreateValueArrayConstantFromTypes(types, 5, allocator);
    gaitrix::ValueArray* defaults = gaitrix::CreateValueArray(*layout, allocator);
    gaitrix::ValueArray* target = gaitrix::CreateValueArray(*layout, allocator);
    gaitrix::ValueArrayMask* mask = gaitrix::CreateValueArrayMask(*layout, allocator);
    int16_t maps[gaitrix::kIndexMapCount];
    gaitrix::AnimationSetClip entry;
    for (int kind = 0; kind < gaitrix::kIndexMapCount; ++kind)
    {
        maps[kind] = int16_t(int32_t(in.Word() % (total + 3)) - 1);
        entry.m_IndexMaps[kind] = &maps[kind];
        entry.m_IndexMapSizes[kind] = 1;
    }
    const int32_t table[] = {1, 2, 3, 4, 5};
    entry.m_IntegerTable = table;
    entry.m_IntegerCount = 5;
    const int32_t stride = int32_t(in.Word() % 4) - 1;
    gaitrix::ClipOutput curves{values.data(), total};
    float previous = 0;
    for (uint32_t t = 0; t < clip_fuzz::kMaxTimes && !in.AtEnd(); ++t)
    {
        const float time = in.Float();
        gaitrix::EvaluateClip(gaitrix::GetClip(constant), time, *all, values.data());
        gaitrix::EvaluateClip(gaitrix::GetClip(constant), time, *bound, values.data());
        gaitrix::EvaluateClipCurve(gaitrix::GetClip(constant), time, *all, int32_t(in.Word() % (total + 3)) - 1);
        gaitrix::xform motion;
        gaitrix::GetMotionX(motion, constant, *all, time);
        gaitrix::GetRootX(motion, constant, *all, time);
        gaitrix::ClipMotionInput input;
        input.m_PreviousTime = previous;
        input.m_Time = time;
        input.m_Reverse = t & 1;
        gaitrix::MotionOutput output;
        gaitrix::EvaluateGenericClipMotion(constant, input, output, *all);
        gaitrix::EvaluateClip(gaitrix::GetClip(constant), time, *all, values.data());
        gaitrix::BindClipValues(*defaults, entry, curves, stride, *target, *mask);
        gaitrix::GetClipStartStopValues(constant, entry, *mask, *defaults, *target);
        input.m_Mirror = (t & 2) != 0;
        input.m_TargetIndex = int32_t(in.Word() % 6);
        input.m_TargetTime = (t & 4) ? 1.0f : in.Float();
        gaitrix::HumanPose pose;
        gaitrix::InitHumanPose(pose);
        gaitrix::SampleClipPreviousRootAndFeet(constant, input, output, *all);
        gaitrix::EvaluateHumanClip(constant, input, curves, output, pose, *all);
        gaitrix::GetHumanPoseFromValueDeltaStart(constant, constant.m_ValueArrayDelta.Get(), pose);
        previous = time;
    }
    gaitrix::DestroyValueArrayMask(mask, allocator);
    gaitrix::DestroyValueArray(target, allocator);
    gaitrix::DestroyValueArray(defaults, allocator);
    gaitrix::DestroyValueArrayConstant(layout, allocator);
    gaitrix::DestroyClipMemory(all, allocator);
    gaitrix::DestroyClipMemory(bound, allocator);
    return 0;
}
