#pragma once
// One animator frame: the state machines advance, each layer gathers the leaf clips of its
// current and next state (and the frozen result of an interrupted transition) and blends them
// into its values, motion and pose, and the layers combine into the avatar output under their
// weights and masks. Nothing here allocates: every buffer comes with the blocks.
#include <cstdint>

#include "Runtime/Gaitrix/AnimatorMemory.h"
#include "Runtime/Gaitrix/SkeletonValues.h"

namespace gaitrix
{
// The clip time in seconds of a leaf at a normalized time; wholeCycles gets the whole part of
// time plus the offsets.
float ComputeLeafClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset,
                          bool loopTime, bool reverse, float& normalized, float& wholeCycles);
// The clip's curve values routed into the target values. An integer curve whose value is not
// an index into the integer table (negative, too large, NaN, or no stride yet) leaves the
// default with the flag clear.
void BindClipValues(const ValueArray& defaults, const AnimationSetClip& clip, const ClipOutput& curves,
                    int32_t integerStride, ValueArray& target, ValueArrayMask& leafMask);
void GetClipStartStopValues(const ClipMuscleConstant& constant, const AnimationSetClip& clip,
                            const ValueArrayMask& leafMask, ValueArray& start, ValueArray& stop);
void EvaluateLeafClips(const ValueStateView& state, const AvatarInput& input, uint32_t layerIndex,
                       bool additive, float weight, bool useCurrentState, int32_t& count,
                       AvatarWorkspace& workspace, AvatarOutput* output, AnimationSetMemory& setMemory,
                       float* weights);
// True when the only leaf was sampled straight into the output's values (output given).
bool BlendLeafValues(const ValueArray& defaults, const ValueArrayMask& layerMask, ValueArray* const* values,
                     const float* weights, int32_t count, ValueArray& layerValues, ValueArray* snapshotValues,
                     ValueArrayMask* snapshotMask, AvatarOutput* output, bool additive);
int32_t EvaluateLayer(const ValueStateView& state, const AvatarInput& input, uint32_t layerIndex,
                      ValueArray& layerValues, AvatarMemory& memory, AvatarWorkspace& workspace,
                      AvatarOutput* output, AnimationSetMemory& setMemory, bool& writtenToOutput);
void EvaluateStateMachines(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                           AvatarMemory& memory, AvatarWorkspace& workspace,
                           const ControllerConstant* controller, const AnimationSet* set);
void EvaluateLayers(const ValueStateView& state, const AvatarInput& input, AvatarOutput& output,
                    AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& setMemory);
} // namespace gaitrix
