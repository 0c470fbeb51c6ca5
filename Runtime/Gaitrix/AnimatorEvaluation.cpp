/*
 * Turns the state machines and clips of one animator into a frame of values, root motion and human
 * pose. EvaluateStateMachines has to run first, since it leaves the state outputs in the
 * controller workspace from which EvaluateLayers works. For each layer, EvaluateLayer samples the
 * clips of the current and next state into shared leaf entries and blends them, and EvaluateLayers
 * then folds the result into the output with the layer's weight. Masks track which values were
 * bound to curves, and a value that no layer wrote gets its default at the end. The layers reuse
 * the same workspace blocks, so they must run one after another.
 */
#include "Runtime/Gaitrix/AnimatorEvaluation.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Gaitrix/AvatarRoot.h"
#include "Runtime/Gaitrix/ClipEvaluation.h"
#include "Runtime/Gaitrix/HumanClip.h"
#include "Runtime/Gaitrix/HumanPoseArithmetic.h"
#include "Runtime/Gaitrix/MotionBlending.h"
#include "Runtime/Gaitrix/ValueArrayBlend.h"

namespace gaitrix
{
namespace
{
// An index past the count reads as not set, so a mask may be shorter than the values it describes.
bool Flag(const OffsetPtr<bool>& flags, uint32_t count, uint32_t i)
{
    return i < count && flags.Get()[i];
}

// A write past the mask's count is dropped, which matches how Flag reads such an index.
void SetFlag(OffsetPtr<bool>& flags, uint32_t count, uint32_t i, bool on)
{
    if (i < count)
        flags.Get()[i] = on;
}

// Lanes of curve e onwards, or false when the clip output does not have them.
bool Curves(const ClipOutput& curves, int32_t e, int32_t lanes)
{
    // Rotation curves starting at e = 5 need lanes 5 to 8, so at least 9 values. The sign test
    // must come first: -1 as uint32_t plus 4 lanes wraps round to 3 and would pass the count test.
    return e >= 0 && uint32_t(e) + uint32_t(lanes) <= curves.m_Count;
}

// Number of leading entries for which the clip's index map can be read. A missing map or a
// negative size gives 0, and a map longer than the value array is cut to count.
uint32_t MapSize(const AnimationSetClip& clip, int kind, uint32_t count)
{
    return clip.m_IndexMaps[kind]
               ? std::min<uint32_t>(count, uint32_t(std::max(0, clip.m_IndexMapSizes[kind])))
               : 0;
}

ControllerMemory* Controller(AvatarMemory& memory)
{
    return memory.m_ControllerMemory.Get();
}
} // namespace

// Maps a state's normalized time to a time inside the clip. With start 1, stop 3, offset 0.25 and
// normalized time 1.5, a looping clip has u = 1.75: one whole cycle, a fraction of 0.75 and the
// time 1 + 2 * 0.75 = 2.5. Reversed, the fraction becomes 0.25 and the time 1.5.
float ComputeLeafClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset,
                          bool loopTime, bool reverse, float& normalized, float& wholeCycles)
{
    const float u = normalizedTime + cycleOffset;
    float whole;
    const float fraction = std::modf(u, &whole);
    // A clip that does not loop holds its ends, so a normalized time of 1.4 counts as 1. The cycle
    // offset does not move it and shows up only in wholeCycles.
    float n = loopTime ? fraction : std::clamp(normalizedTime, 0.0f, 1.0f);
    if (reverse)
        n = 1.0f - n;
    normalized = n;
    wholeCycles = whole;
    return startTime + (stopTime - startTime) * n;
}

// Writes each value of target: from the clip's curves where the index map leads to curves that
// exist, else from defaults, which must therefore have at least target's counts. leafMask records
// which of the two happened, so that the later steps can tell animated values from filled-in ones.
void BindClipValues(const ValueArray& defaults, const AnimationSetClip& clip, const ClipOutput& curves,
                    int32_t integerStride, ValueArray& target, ValueArrayMask& leafMask)
{
    const float* c = curves.m_Values;
    // Shared walk for the five kinds of value: bind(k, e) copies the curve lanes and reports
    // whether it could, and fallback(k) puts in the default when it could not. Entries beyond the
    // map get e = -1, which Curves turns down.
    auto route =
        [&](int kind, uint32_t count, auto bind, auto fallback, OffsetPtr<bool>& flags, uint32_t flagCount)
    {
        const uint32_t mapped = MapSize(clip, kind, count);
        for (uint32_t k = 0; k < count; ++k)
        {
            const int32_t e = k < mapped ? clip.m_IndexMaps[kind][k] : -1;
            const bool bound = bind(k, e);
            if (!bound)
                fallback(k);
            SetFlag(flags, flagCount, k, bound);
        }
    };
    route(
        kPositionMap, target.m_PositionCount,
        [&](uint32_t k, int32_t e)
        {
            if (!Curves(curves, e, 3))
                return false;
            target.m_PositionValues.Get()[k] = float4{c[e], c[e + 1], c[e + 2], 0};
            return true;
        },
        [&](uint32_t k) { target.m_PositionValues.Get()[k] = defaults.m_PositionValues.Get()[k]; },
        leafMask.m_PositionValues, leafMask.m_PositionCount);
    route(
        kRotationMap, target.m_QuaternionCount,
        [&](uint32_t k, int32_t e)
        {
            if (!Curves(curves, e, 4))
                return false;
            target.m_QuaternionValues.Get()[k] = float4{c[e], c[e + 1], c[e + 2], c[e + 3]};
            return true;
        },
        [&](uint32_t k) { target.m_QuaternionValues.Get()[k] = defaults.m_QuaternionValues.Get()[k]; },
        leafMask.m_QuaternionValues, leafMask.m_QuaternionCount);
    route(
        kScaleMap, target.m_ScaleCount,
        [&](uint32_t k, int32_t e)
        {
            if (!Curves(curves, e, 3))
                return false;
            // The spare fourth lane of a scale is 1, the neutral factor, whereas that of a
            // position is 0.
            target.m_ScaleValues.Get()[k] = float4{c[e], c[e + 1], c[e + 2], 1};
            return true;
        },
        [&](uint32_t k) { target.m_ScaleValues.Get()[k] = defaults.m_ScaleValues.Get()[k]; },
        leafMask.m_ScaleValues, leafMask.m_ScaleCount);
    route(
        kFloatMap, target.m_FloatCount,
        [&](uint32_t k, int32_t e)
        {
            if (!Curves(curves, e, 1))
                return false;
            target.m_FloatValues.Get()[k] = c[e];
            return true;
        },
        [&](uint32_t k) { target.m_FloatValues.Get()[k] = defaults.m_FloatValues.Get()[k]; },
        leafMask.m_FloatValues, leafMask.m_FloatCount);
    route(
        kObjectMap, target.m_IntCount,
        [&](uint32_t k, int32_t e)
        {
            // An int value is not read from the curve directly: the curve holds an index that
            // integerStride turns into a table position. A curve value of 2.7 truncates to 2, and
            // with a stride of 4 it selects entry 8, provided the table has more than 8 entries.
            if (!Curves(curves, e, 1) || integerStride < 0 || !clip.m_IntegerTable)
                return false;
            // Curves are content: only a value that is an index into the table selects.
            // An infinite index times a stride of 0 is NaN: it must fail the range test too.
            const double u = std::trunc(double(c[e]));
            // The tests are negated comparisons because a comparison with NaN is false, so the
            // negation rejects it; a plain u < 0 would let it through. Working in double lets a
            // huge index fail the range test before anything is converted to an integer.
            if (!(u >= 0) || !(u * double(integerStride) < double(clip.m_IntegerCount)))
                return false;
            target.m_IntValues.Get()[k] = clip.m_IntegerTable[int64_t(u * double(integerStride))];
            return true;
        },
        [&](uint32_t k) { target.m_IntValues.Get()[k] = defaults.m_IntValues.Get()[k]; },
        leafMask.m_IntValues, leafMask.m_IntCount);
}

// Fills start and stop with the values at both ends of the clip, taken from its delta table
// through the same index maps that BindClipValues uses. It must run after that function, whose
// leafMask decides which entries are looked at; an entry that is unmasked or outside the table is
// left untouched. Int values take no part.
void GetClipStartStopValues(const ClipMuscleConstant& constant, const AnimationSetClip& clip,
                            const ValueArrayMask& leafMask, ValueArray& start, ValueArray& stop)
{
    const ValueDelta* d = constant.m_ValueArrayDelta.Get();
    const size_t deltas = d ? constant.m_ValueArrayDeltaCount : 0;
    auto delta = [&](int32_t e, int32_t lanes) { return e >= 0 && size_t(e) + size_t(lanes) <= deltas; };
    auto vectors = [&](int kind, uint32_t count, const OffsetPtr<bool>& flags, uint32_t flagCount,
                       OffsetPtr<float4>& a, OffsetPtr<float4>& b, int32_t lanes)
    {
        const uint32_t mapped = MapSize(clip, kind, count);
        for (uint32_t k = 0; k < mapped; ++k)
        {
            const int32_t e = clip.m_IndexMaps[kind][k];
            if (!Flag(flags, flagCount, k) || !delta(e, lanes))
                continue;
            // For three-lane kinds delta() has checked only three entries, so d[e + 3] may be read
            // only when lanes is 4.
            a.Get()[k] =
                float4{d[e].m_Start, d[e + 1].m_Start, d[e + 2].m_Start, lanes == 4 ? d[e + 3].m_Start : 0};
            b.Get()[k] =
                float4{d[e].m_Stop, d[e + 1].m_Stop, d[e + 2].m_Stop, lanes == 4 ? d[e + 3].m_Stop : 0};
        }
    };
    vectors(kPositionMap, start.m_PositionCount, leafMask.m_PositionValues, leafMask.m_PositionCount,
            start.m_PositionValues, stop.m_PositionValues, 3);
    vectors(kRotationMap, start.m_QuaternionCount, leafMask.m_QuaternionValues, leafMask.m_QuaternionCount,
            start.m_QuaternionValues, stop.m_QuaternionValues, 4);
    vectors(kScaleMap, start.m_ScaleCount, leafMask.m_ScaleValues, leafMask.m_ScaleCount, start.m_ScaleValues,
            stop.m_ScaleValues, 3);
    const uint32_t floats = MapSize(clip, kFloatMap, start.m_FloatCount);
    for (uint32_t k = 0; k < floats; ++k)
    {
        const int32_t e = clip.m_IndexMaps[kFloatMap][k];
        if (!Flag(leafMask.m_FloatValues, leafMask.m_FloatCount, k) || !delta(e, 1))
            continue;
        start.m_FloatValues.Get()[k] = d[e].m_Start;
        stop.m_FloatValues.Get()[k] = d[e].m_Stop;
    }
}

// Samples the clips of the current or the next state into the leaf entries from count onwards and
// moves count past each one. Calling it once per state therefore lays the leaves of both side by
// side for a single blend. A leaf whose clip or clip memory is missing is skipped without using up
// an entry.
void EvaluateLeafClips(const ValueStateView& state, const AvatarInput& input, uint32_t layerIndex,
                       bool additive, float weight, bool useCurrentState, int32_t& count,
                       AvatarWorkspace& workspace, AvatarOutput* output, AnimationSetMemory& setMemory,
                       float* weights)
{
    const ControllerConstant& controller = *state.m_Controller;
    const AnimationSet& set = *state.m_AnimationSet;
    const AvatarConstant& avatar = *state.m_Avatar;
    const LayerConstant& layer = controller.Layer(layerIndex);
    const uint32_t s = layer.m_StateMachineIndex, m = layer.m_StateMachineMotionSetIndex;
    ControllerWorkspace& cw = *workspace.m_ControllerWorkspace;
    if (s == LayerConstant::kNoStateMachine || s >= cw.m_StateMachineCount)
        return;
    const StateMachineOutput& machineOutput = *cw.m_StateMachineOutput[s];
    const StateOutput& stateOutput =
        useCurrentState ? machineOutput.m_CurrentState : machineOutput.m_NextState;
    if (m >= machineOutput.m_MotionSetCount || !stateOutput.m_MotionSets)
        return;
    const MotionSetLeaves& leaves = stateOutput.m_MotionSets[m];
    const bool human = AvatarIsHuman(avatar), rootBone = AvatarHasRootMotionBone(avatar);
    LeafOutputSet& entries = *cw.m_LeafOutputs;
    // The event records run on across all layers of the frame, so their limit is layers times leaf
    // entries: 3 layers with 8 entries allow 24. Beyond it a record is dropped, but the leaf still
    // takes part in the blend.
    const uint32_t recordCapacity = controller.m_LayerCount * entries.m_Count;
    for (uint32_t j = 0; j < leaves.m_Count; ++j)
    {
        if (uint32_t(count) >= entries.m_Count)
            return; // no blend input left
        const int32_t c = leaves.m_ClipIndices[j];
        if (c < 0 || uint32_t(c) >= set.m_ClipCount || uint32_t(c) >= setMemory.m_ClipCount)
            continue;
        const AnimationSetClip& entry = set.m_Clips[c];
        ClipMemory* clipMemory = setMemory.m_ClipMemory[c];
        if (!entry.m_Clip || !clipMemory || !setMemory.m_ClipOutput)
            continue;
        const ClipMuscleConstant& clip = *entry.m_Clip;
        ClipMotionInput motionInput;
        motionInput.m_Time = stateOutput.m_NormalizedTime;
        motionInput.m_PreviousTime = stateOutput.m_PreviousNormalizedTime;
        motionInput.m_Reverse = leaves.m_Reverse[j];
        motionInput.m_Mirror = leaves.m_Mirror[j];
        motionInput.m_CycleOffset = leaves.m_CycleOffsets[j];
        // Stays null for an animator that is neither human nor has a root motion bone; the uses of
        // motion below sit behind that same condition.
        MotionOutput* motion = (human || rootBone) ? entries.m_MotionOutputs[count] : nullptr;
        if (human)
            SampleClipPreviousRootAndFeet(clip, motionInput, *motion, *clipMemory);
        else if (rootBone)
            EvaluateGenericClipMotion(clip, motionInput, *motion, *clipMemory);

        // With an output, the first leaf is sampled straight into the output's values, which
        // spares a copy if it turns out to be the only one. Entry 0 of m_Values is then not
        // filled, and BlendLeafValues has to read the output in its place.
        ValueArray& target = (output && count == 0) ? *output->m_Values : *entries.m_Values[count];
        float n, whole;
        // The leaf's offset and the clip's own offset add up. The same sum is used for the
        // previous time further down, so that both times of an event record are on one scale.
        const float offset = motionInput.m_CycleOffset + clip.m_CycleOffset;
        const float time = ComputeLeafClipTime(motionInput.m_Time, clip.m_StartTime, clip.m_StopTime, offset,
                                               clip.m_LoopTime, motionInput.m_Reverse, n, whole);
        ClipOutput& curves = *setMemory.m_ClipOutput;
        // The curve buffer is shared by all clips of the set, so its values must be bound to the
        // target before the next leaf is evaluated.
        EvaluateClip(GetClip(clip), time, *clipMemory, curves.m_Values);
        BindClipValues(*state.m_DefaultValues, entry, curves, set.m_IntegerStride, target, *cw.m_LeafMask);
        // The layer mask is the union over the leaves: one leaf that binds a value is enough for
        // the layer to count it as animated.
        OrValueArrayMask(*cw.m_LayerMask, *cw.m_LeafMask);
        const bool loopBlend = clip.m_LoopTime && clip.m_LoopBlend;
        // An additive leaf needs the start values to subtract, and a loop-blended leaf needs both
        // ends. The two buffers are refilled for each such leaf, so they are valid only until the
        // next one.
        if (additive || loopBlend)
            GetClipStartStopValues(clip, entry, *cw.m_LeafMask, *cw.m_StartValues, *cw.m_StopValues);
        if (human || rootBone)
        {
            if (human)
            {
                HumanPose& pose = *entries.m_HumanPoses[count];
                ClipMotionInput full = motionInput;
                full.m_TargetIndex = std::clamp(input.m_TargetIndex, 0, 5);
                full.m_TargetTime = input.m_TargetTime;
                EvaluateHumanClip(clip, full, curves, *motion, pose, *clipMemory);
                // An additive human leaf is turned into its difference from the clip's start pose.
                // The reference is a shared buffer that is rebuilt for each leaf.
                if (additive && workspace.m_ReferencePose)
                {
                    HumanPose& reference = *workspace.m_ReferencePose;
                    GetHumanPoseFromValueDeltaStart(clip, clip.m_ValueArrayDelta.Get(), reference);
                    if (clip.m_Mirror)
                        HumanPoseMirror(reference);
                    // The root motion is folded into the pose before the subtraction, because the
                    // motion output is reset right afterwards and its share would otherwise be
                    // lost.
                    pose.m_RootX = XformMul(motion->m_MotionX, pose.m_RootX);
                    HumanPoseSubtract(pose, pose, reference);
                    for (int g = 0; g < kHumanGoalCount; ++g)
                        pose.m_GoalArray[g].m_X = xform();
                    ResetMotionOutput(*motion);
                }
            }
            else if (additive)
                ResetMotionOutput(*motion);
            else
                ExtractLeafRootMotion(state, *motion, target, workspace);
            // The gravity weight comes from the clip's float value when this leaf bound it, else
            // from m_LoopBlendPositionY as 1 or 0. It is set after the motion steps above so that
            // none of them, the resets included, can overwrite it.
            const int32_t gravity = set.m_GravityWeightIndex;
            if (gravity >= 0 &&
                Flag(cw.m_LeafMask->m_FloatValues, cw.m_LeafMask->m_FloatCount, uint32_t(gravity)) &&
                uint32_t(gravity) < target.m_FloatCount)
                motion->m_GravityWeight = target.m_FloatValues.Get()[gravity];
            else
                motion->m_GravityWeight = clip.m_LoopBlendPositionY ? 1.0f : 0.0f;
        }
        if (additive)
            ValueArraySubtract(*cw.m_StartValues, target, *cw.m_LeafMask);
        // The loop correction takes n, the leaf's place in its cycle, as its weight: n = 0.25
        // stands for a quarter of the difference between the clip's ends. n is already flipped for
        // a reversed leaf, so it agrees with the time that was sampled.
        if (loopBlend)
            ValueArrayAddWeightedDelta(*cw.m_StartValues, *cw.m_StopValues, target, n, *cw.m_LeafMask);
        // A leaf weighing 0.5 within a state that weighs 0.4 enters the blend with 0.2. The
        // layer's own weight is not included here or in the event record; EvaluateLayers applies
        // it later.
        weights[count] = leaves.m_Weights[j] * weight;
        if (cw.m_ClipEvents && cw.m_ClipEventCount < recordCapacity)
        {
            ClipEventRecord& record = cw.m_ClipEvents[cw.m_ClipEventCount++];
            float pn, pw;
            record.m_ClipIndex = entry.m_ClipIndex;
            record.m_LayerIndex = int32_t(layerIndex);
            record.m_Weight = weights[count];
            record.m_PreviousTime =
                ComputeLeafClipTime(motionInput.m_PreviousTime, clip.m_StartTime, clip.m_StopTime, offset,
                                    clip.m_LoopTime, motionInput.m_Reverse, pn, pw);
            record.m_Time = time;
            record.m_Reverse = motionInput.m_Reverse;
        }
        ++count;
    }
}

// Combines the leaves into layerValues. It returns true when the result already sits in the
// output's values instead, which takes an output and weights that pass IsUnitWeight; layerValues
// then holds nothing new and the caller must not blend it. With no leaves nothing is blended
// either.
bool BlendLeafValues(const ValueArray& defaults, const ValueArrayMask& layerMask, ValueArray* const* values,
                     const float* weights, int32_t count, ValueArray& layerValues, ValueArray* snapshotValues,
                     ValueArrayMask* snapshotMask, AvatarOutput* output, bool additive)
{
    bool written = false;
    if (IsUnitWeight(count, weights))
    {
        if (output)
            written = true;
        else
            ValueArrayMaskedCopy(*values[0], layerValues, layerMask);
    }
    else if (count > 0)
    {
        // With an output the first leaf was sampled into the output's values: blend from there.
        ValueArray* const first = values[0];
        // Entry 0 is redirected only for the length of the blend. The pointer array belongs to the
        // workspace, so without the restore below the next layer would sample its first leaf over
        // the output.
        const_cast<ValueArray**>(values)[0] = output ? output->m_Values : first;
        // The leaves of an additive layer are differences already, so the blend is given no
        // defaults for them.
        ValueArrayWeightedBlend(additive ? nullptr : &defaults, layerValues, values, weights, count,
                                layerMask);
        const_cast<ValueArray**>(values)[0] = first;
    }
    if (snapshotValues && snapshotMask)
    {
        // Recorded difference: a single leaf sampled straight into the output left the layer
        // values as the last frame had them, so the snapshot takes the output's values then;
        // copying the layer values would freeze the last frame into the snapshot (a wrong blend).
        ValueArrayMaskedCopy(written ? *output->m_Values : layerValues, *snapshotValues, layerMask);
        CopyValueArrayMask(*snapshotMask, layerMask);
    }
    return written;
}

// Evaluates one layer: it gathers the entries to mix, first the current state or a recorded
// snapshot and then the next state, and blends them into the layer's values, motion and pose.
// During a transition the blended result is also recorded as the snapshot from which an
// interrupted transition starts. Returns the number of entries used, or 0 for a layer whose state
// machine or index is out of range.
int32_t EvaluateLayer(const ValueStateView& state, const AvatarInput& input, uint32_t layerIndex,
                      ValueArray& layerValues, AvatarMemory& memory, AvatarWorkspace& workspace,
                      AvatarOutput* output, AnimationSetMemory& setMemory, bool& writtenToOutput)
{
    writtenToOutput = false;
    const ControllerConstant& controller = *state.m_Controller;
    const LayerConstant& layer = controller.Layer(layerIndex);
    ControllerMemory& cm = *Controller(memory);
    ControllerWorkspace& cw = *workspace.m_ControllerWorkspace;
    const uint32_t s = layer.m_StateMachineIndex, m = layer.m_StateMachineMotionSetIndex;
    if (s >= cm.m_StateMachineCount || s >= cw.m_StateMachineCount || layerIndex >= cm.m_LayerCount)
        return 0;
    const bool additive = layer.m_LayerBlendingMode == kLayerBlendingAdditive;
    StateMachineMemory& machineMemory = *cm.m_StateMachineMemory.Get()[s];
    BlendingState& snapshot = cm.m_InteruptedTransitionsBlendingStateArray.Get()[layerIndex];
    const StateMachineOutput& machineOutput = *cw.m_StateMachineOutput[s];
    // Share of the next state: with f = 0.25 the current state weighs 0.75 and the next one 0.25.
    // If only one of the two has leaves it gets the full 1, so a state without clips does not fade
    // the layer.
    const float f = machineOutput.m_BlendFactor;
    const bool human = AvatarIsHuman(*state.m_Avatar), rootBone = AvatarHasRootMotionBone(*state.m_Avatar);
    LeafOutputSet& entries = *cw.m_LeafOutputs;
    // A motion set index out of range or a state without motion sets counts as having no leaves.
    auto leafCount = [&](const StateOutput& out)
    { return m < machineOutput.m_MotionSetCount && out.m_MotionSets ? out.m_MotionSets[m].m_Count : 0u; };

    int32_t n = 0;
    // Cleared for each layer, because the leaves only add bits to this shared mask.
    SetValueArrayMask(*cw.m_LayerMask, false);
    const bool interrupted = machineMemory.m_InInterruptedTransition && entries.m_Count > 0;
    if (interrupted)
    {
        entries.m_Weights[0] = 1 - f;
        // An interrupted transition fades out of the recorded blend, so the current state's clips
        // are not sampled at all. The snapshot is copied into entry 0 because, during a
        // transition, this same call records its new blend over the snapshot. Its mask comes
        // along, since no leaf would set those bits.
        ValueArrayCopy(*snapshot.m_DynamicValuesBlending, *entries.m_Values[0]);
        CopyValueArrayMask(*cw.m_LayerMask, *snapshot.m_DynamicValuesBlendingMask);
        if ((human || rootBone) && !snapshot.m_MotionBlending.IsNull())
            CopyMotionOutput(*entries.m_MotionOutputs[0], *snapshot.m_MotionBlending, rootBone, human,
                             layer.m_BodyMask);
        if (human && !snapshot.m_HumanPoseBlending.IsNull())
            CopyHumanPose(*entries.m_HumanPoses[0], *snapshot.m_HumanPoseBlending, false);
        n = 1;
    }
    else
        EvaluateLeafClips(state, input, layerIndex, additive,
                          leafCount(machineOutput.m_NextState) ? 1 - f : 1.0f, true, n, workspace, output,
                          setMemory, entries.m_Weights);
    // Recorded difference: the output takes the first leaf only when no snapshot came first. In
    // an interrupted transition entry 0 is the snapshot; handing the output on would have the
    // blend take entry 0 from the output's values, where nothing was sampled (a wrong blend).
    AvatarOutput* const sampledInto = interrupted ? nullptr : output;
    // After an interruption the next state gets f even if the current state has no leaves, since
    // the snapshot in entry 0 already holds the other 1 - f.
    const float nextWeight = leafCount(machineOutput.m_CurrentState) || interrupted ? f : 1.0f;
    EvaluateLeafClips(state, input, layerIndex, additive, nextWeight, false, n, workspace, sampledInto,
                      setMemory, entries.m_Weights);

    // Outside a transition null snapshots are passed and nothing is recorded, so the blocks keep
    // the blend of the last frame that was in one.
    const bool inTransition = machineMemory.m_InTransition;
    writtenToOutput = BlendLeafValues(
        *state.m_DefaultValues, *cw.m_LayerMask, entries.m_Values, entries.m_Weights, n, layerValues,
        inTransition ? snapshot.m_DynamicValuesBlending.Get() : nullptr,
        inTransition ? snapshot.m_DynamicValuesBlendingMask.Get() : nullptr, sampledInto, additive);
    if (human || rootBone)
        BlendLeafMotion(entries.m_MotionOutputs, entries.m_Weights, n, *cw.m_LayerMotion,
                        inTransition ? snapshot.m_MotionBlending.Get() : nullptr, rootBone, human,
                        layer.m_BodyMask);
    if (human)
        BlendLeafPoses(entries.m_HumanPoses, entries.m_Weights, n, *cw.m_LayerPose,
                       inTransition ? snapshot.m_HumanPoseBlending.Get() : nullptr);
    // With a delta time of 0 or no entries the foot speeds stay as they are: zero from the start
    // of EvaluateLayers, or what a lower layer computed.
    if (human && input.m_DeltaTime != 0 && n != 0)
        UpdateFootSpeeds(entries.m_MotionOutputs, entries.m_HumanPoses, n, input.m_DeltaTime,
                         workspace.m_FootSpeeds);
    return n;
}

// Advances each state machine once by the frame's delta time, however many layers share it. The
// results stay in the workspace for EvaluateLayers, and feet IK is requested as soon as one
// current or next state asks for it.
void EvaluateStateMachines(const AvatarConstant&, const AvatarInput& input, AvatarOutput&,
                           AvatarMemory& memory, AvatarWorkspace& workspace,
                           const ControllerConstant* controller, const AnimationSet* set)
{
    if (!controller)
        return;
    // Cleared for any controller, so a frame whose blocks are missing asks for no feet IK.
    workspace.SetIKOnFeet(false);
    if (!workspace.m_ControllerWorkspace || !Controller(memory))
        return;
    ControllerWorkspace& cw = *workspace.m_ControllerWorkspace;
    ControllerMemory& cm = *Controller(memory);
    // The smallest of the three counts limits the loop, so that i is a valid index into the
    // constant, the workspace and the memory alike.
    const uint32_t machines =
        std::min({controller->m_StateMachineCount, cw.m_StateMachineCount, cm.m_StateMachineCount});
    bool ikOnFeet = false;
    for (uint32_t i = 0; i < machines; ++i)
    {
        const StateMachineConstant& machine = controller->StateMachine(i);
        GotoStateInfo* gotoState = nullptr;
        // Collects the motion set weights for this machine from the layers that use it. Motion set
        // 0 always weighs 1; a further set gets its layer's weight if that layer affects the
        // timing, else 0. A synced layer of weight 0.5 thus counts with 0.5 or not at all. The
        // array is shared, so it has to be filled again before each machine is evaluated.
        for (uint32_t j = 0; j < controller->m_LayerCount; ++j)
        {
            const LayerConstant& layer = controller->Layer(j);
            const uint32_t m = layer.m_StateMachineMotionSetIndex;
            if (layer.m_StateMachineIndex != i || m >= machine.m_MotionSetCount || !cw.m_MotionSetWeights)
                continue;
            if (m == 0)
            {
                cw.m_MotionSetWeights[0] = 1.0f;
                // Goto requests are stored per layer, and the machine takes the one of the layer
                // that uses its motion set 0. Requests on its other layers are not passed on.
                if (input.m_GotoStateInfos)
                    gotoState = &input.m_GotoStateInfos[j];
            }
            else
                cw.m_MotionSetWeights[m] = layer.m_SyncedLayerAffectsTiming && j < cm.m_LayerCount
                                               ? cm.m_LayerWeights.Get()[j]
                                               : 0.0f;
        }
        StateMachineInput machineInput;
        machineInput.m_DeltaTime = input.m_DeltaTime;
        machineInput.m_ParameterValues = cm.m_Values.Get();
        machineInput.m_MotionSetWeights = cw.m_MotionSetWeights;
        machineInput.m_GotoState = gotoState;
        // EvaluateStateMachine is not given the controller, so the description of the parameter
        // values has to reach it through the workspace before the call.
        cw.m_StateMachineWorkspace[i]->m_ValuesConstant = controller->m_Values.Get();
        StateMachineOutput& out = *cw.m_StateMachineOutput[i];
        EvaluateStateMachine(machine, machineInput, out, *cm.m_StateMachineMemory.Get()[i],
                             *cw.m_StateMachineWorkspace[i], set);
        ikOnFeet = ikOnFeet || out.m_CurrentState.m_IKOnFeet || out.m_NextState.m_IKOnFeet;
    }
    workspace.SetIKOnFeet(ikOnFeet);
}

// Clears the frame's accumulated results, then runs the layers from the lowest up, blending each
// over what the ones below left in the output. Without a controller, its memory, a state machine
// or an animation set, the output's values are simply the defaults.
void EvaluateLayers(const ValueStateView& state, const AvatarInput& input, AvatarOutput& output,
                    AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& setMemory)
{
    if (!state.m_Avatar || !workspace.m_ControllerWorkspace || !output.m_Values)
        return;
    const AvatarConstant& avatar = *state.m_Avatar;
    const bool human = AvatarIsHuman(avatar), rootBone = AvatarHasRootMotionBone(avatar);
    ControllerWorkspace& cw = *workspace.m_ControllerWorkspace;
    // The fresh mask marks values that no layer has written yet, so it starts out all true.
    SetValueArrayMask(*cw.m_FreshMask, true);
    cw.m_ClipEventCount = 0;
    if ((human || rootBone) && output.m_MotionOutput)
        ResetMotionOutput(*output.m_MotionOutput);
    if (human)
        workspace.m_FootSpeeds = float4{};
    ControllerMemory* cm = Controller(memory);
    const ControllerConstant* controller = state.m_Controller;
    if (controller && cm && cm->m_StateMachineCount > 0 && state.m_AnimationSet)
    {
        const AnimationSet& set = *state.m_AnimationSet;
        ValueArray& layerValues = *cw.m_LayerValues;
        for (uint32_t i = 0; i < controller->m_LayerCount; ++i)
        {
            const LayerConstant& layer = controller->Layer(i);
            const uint32_t s = layer.m_StateMachineIndex;
            if (s == LayerConstant::kNoStateMachine || s >= cm->m_StateMachineCount)
                continue;
            // Layer 0 always counts in full, and a weight stored for it is not read here. A higher
            // layer's weight is scaled by the automatic weight of its motion set: 0.8 times 0.5
            // gives 0.4. If either is out of range, the layer weighs 0.
            float w = 1.0f;
            if (i > 0)
            {
                const StateMachineMemory& machineMemory = *cm->m_StateMachineMemory.Get()[s];
                const uint32_t m = layer.m_StateMachineMotionSetIndex;
                const float autoWeight = m < machineMemory.m_MotionSetCount
                                             ? machineMemory.m_MotionSetAutoWeightArray.Get()[m]
                                             : 0.0f;
                w = (i < cm->m_LayerCount ? cm->m_LayerWeights.Get()[i] : 0.0f) * autoWeight;
            }
            const bool additive = layer.m_LayerBlendingMode == kLayerBlendingAdditive;
            bool written = false;
            // Only layer 0 is handed the output. A higher layer sampling straight into it would
            // overwrite what the layers below have blended.
            const int32_t n = EvaluateLayer(state, input, i, layerValues, memory, workspace,
                                            i == 0 ? &output : nullptr, setMemory, written);
            // The set's mask is applied after the evaluation, so a snapshot recorded during it
            // still has the mask without this restriction.
            if (set.m_LayerMasks && i < set.m_LayerCount && set.m_LayerMasks[i])
                AndValueArrayMask(*cw.m_LayerMask, *set.m_LayerMasks[i]);
            if (!written)
                ValueArrayLayerBlend(*state.m_DefaultValues, layerValues, *cw.m_LayerMask, w,
                                     additive ? kLayerBlendAdditive : 0, *output.m_Values, *cw.m_FreshMask);
            else
            {
                // The values are already in place, so only the mask is left to update. It can be
                // replaced rather than merged because this happens for layer 0 alone, before any
                // other layer has written. A value that the layer mask excludes counts as fresh
                // again and gets its default at the end, although it was sampled.
                CopyValueArrayMask(*cw.m_FreshMask, *cw.m_LayerMask);
                InvertValueArrayMask(*cw.m_FreshMask);
            }
            if ((human || rootBone) && output.m_MotionOutput)
            {
                // The reset is limited to layer 0; doing it for an empty higher layer would wipe
                // out the motion blended from the layers below.
                if (n == 0 && i == 0)
                    ResetMotionOutput(*output.m_MotionOutput);
                else
                {
                    const bool rootFlag = rootBone && state.m_LayerRootFlags && state.m_LayerRootFlags[i];
                    BlendMotionIntoOutput(*cw.m_LayerMotion, i, w, additive, *output.m_MotionOutput, rootFlag,
                                          human, layer.m_BodyMask);
                }
            }
            if (human && output.m_OutputPose && output.m_BasePose)
            {
                // The same rule holds for the poses: an empty lowest layer starts both from the
                // reset state, and higher layers always go through the blend.
                if (n == 0 && i == 0)
                {
                    ResetHumanPose(*output.m_OutputPose);
                    ResetHumanPose(*output.m_BasePose);
                }
                else
                    BlendHumanPoseIntoOutput(*avatar.m_Human, *cw.m_LayerPose, layer.m_BodyMask, i, w,
                                             additive, *output.m_OutputPose, *output.m_BasePose);
            }
        }
        // Must follow the last layer, since only then is it settled which values are still fresh.
        ValueArrayMaskedCopy(*state.m_DefaultValues, *output.m_Values, *cw.m_FreshMask);
        // Carries output values over into the controller's parameter memory, which
        // EvaluateStateMachines reads, so they take effect the next time it runs. It comes after
        // the defaults are filled in, so that no unwritten value is copied. The value counts must
        // agree, because the map is used against the controller's own value list.
        if (cm->m_Values.Get() && controller->m_Values.Get() && set.m_ValueMap && state.m_BoundValues &&
            set.m_ValueCount == controller->m_Values->m_Count)
            ValueArrayCopyByMap(*state.m_BoundValues, *output.m_Values, *controller->m_Values, *cm->m_Values,
                                set.m_ValueMap);
    }
    else
        ValueArrayMaskedCopy(*state.m_DefaultValues, *output.m_Values, *cw.m_FreshMask);
    // Needs the motion and pose blended from all layers, so it comes last.
    if (human && output.m_MotionOutput && output.m_OutputPose)
        UpdateFeetPivot(*avatar.m_Human, input, *output.m_MotionOutput, *output.m_OutputPose, memory,
                        workspace);
}
} // namespace gaitrix
