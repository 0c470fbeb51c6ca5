#pragma once
// A humanoid leaf clip evaluated: its sampled curves read as a human pose, the pose expressed
// in the frame of the clip's motion, the motion step (from the motion curves, or from the body
// root when the clip has none), the previous feet re-expressed, the loop-blend correction,
// mirroring and the match target.
#include "Runtime/Gaitrix/ClipMotion.h"
#include "Runtime/Gaitrix/HumanPose.h"

namespace gaitrix
{
// Unbound channels read 0 (a quaternion's w 1); goal scales and weights, look-at and the hands'
// other members are left as they were. The curve values are the clip's output, which carries
// its count, and the deltas the constant's own array, counted by the constant: a curve index
// from content that lies past the count reads as unbound.
void GetHumanPoseFromValues(const ClipMuscleConstant& constant, const ClipOutput& values, HumanPose& pose);
void GetHumanPoseFromValueDeltaStart(const ClipMuscleConstant& constant,
                                     const ValueDelta* deltas, HumanPose& pose);
void SampleClipPreviousRootAndFeet(const ClipMuscleConstant& constant, const ClipMotionInput& input,
                                   MotionOutput& motion, ClipMemory& memory);
// Run after SampleClipPreviousRootAndFeet for the same leaf and motion.
void EvaluateHumanClip(const ClipMuscleConstant& constant, const ClipMotionInput& input,
                       const ClipOutput& values, MotionOutput& motion, HumanPose& pose, ClipMemory& memory);
// A fraction w of a transform: t·w, the rotation by QuatWeight, the scale sign(s)·|s|^w.
xform XformWeight(const xform& x, float w);
} // namespace gaitrix
