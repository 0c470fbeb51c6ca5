#pragma once
// Mixing root motion and human poses: the copy and the weighted blend of a layer's blend
// inputs, and a layer's result put into the avatar output by override or addition. Which
// members of a motion a layer owns follows from the avatar kind and the layer's body mask:
// m_DX and the gravity weight with a root-motion bone or the root bit, the motion transforms
// with a root-motion bone, the previous root and feet with all leg muscles, the target with
// the root bit.
#include <cstdint>

#include "Runtime/Gaitrix/ClipMotion.h"
#include "Runtime/Gaitrix/Human.h"
#include "Runtime/Gaitrix/HumanPose.h"

namespace gaitrix
{
void CopyMotionOutput(MotionOutput& destination, const MotionOutput& source, bool rootBone, bool human,
                      const HumanPoseMask& bodyMask);
// The missing weight is filled with the identity rotation; translations are not divided by the
// total weight, the gravity weight is.
void BlendMotionOutputs(MotionOutput& destination, const MotionOutput* const* motions, const float* weights,
                        int32_t count, bool rootBone, bool human, const HumanPoseMask& bodyMask);
// A single input counts as unit weight within 1e-6.
bool IsUnitWeight(int32_t count, const float* weights);
void BlendLeafMotion(const MotionOutput* const* motions, const float* weights, int32_t count,
                     MotionOutput& layerMotion, MotionOutput* snapshot, bool rootBone, bool human,
                     const HumanPoseMask& bodyMask);
void BlendLeafPoses(const HumanPose* const* poses, const float* weights, int32_t count, HumanPose& layerPose,
                    HumanPose* snapshot);

void BlendMotionOverride(MotionOutput& output, const MotionOutput& layer, float weight, bool rootFlag,
                         bool human, const HumanPoseMask& bodyMask);
void BlendMotionAdditive(MotionOutput& output, const MotionOutput& layer, float weight, bool rootFlag,
                         bool human, const HumanPoseMask& bodyMask);
// Layer 0 copies everything, whatever its weight, mode and masks.
void BlendMotionIntoOutput(const MotionOutput& layer, uint32_t layerIndex, float weight, bool additive,
                           MotionOutput& output, bool rootFlag, bool human, const HumanPoseMask& bodyMask);
// A hand the avatar lacks is never written; the base pose takes only layer 0 and layers with
// the root bit.
void BlendHumanPoseIntoOutput(const Human& human, const HumanPose& layerPose, const HumanPoseMask& bodyMask,
                              uint32_t layerIndex, float weight, bool additive, HumanPose& outputPose,
                              HumanPose& basePose);
} // namespace gaitrix
