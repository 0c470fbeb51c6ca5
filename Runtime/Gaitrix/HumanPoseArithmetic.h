#pragma once
// Humanoid motion mixed in muscle space: copies of human poses (whole, muscles only, by mask),
// composition and difference, scaling by a weight, mirroring left and right, the weighted
// blend of many poses, the masked blend of one pose into another and the additive layer.
// The elements treated are the root, the four goal transforms, the 52 body muscles and the two
// hands' finger muscles; goal weights, look-at members and the hands' other members are never
// touched.
#include "Runtime/Gaitrix/HumanPose.h"

namespace gaitrix
{
void CopyHandPoseMuscles(const HandPose& source, HandPose& destination);
// The muscles, and unless musclesOnly also the root and goal transforms.
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly);
// Where a mask bit is clear the element is cleared: muscles 0, transforms identity.
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);

// out may be a for these three: each element is read before it is written.
void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b);
void HumanPoseSubtract(HumanPose& out, const HumanPose& a, const HumanPose& b);
void HumanPoseWeight(HumanPose& out, const HumanPose& a, float w);
void HumanPoseMirror(HumanPose& pose);
// out is cleared first and must not be one of the poses; the missing weight is filled with
// the identity rotation.
void HumanPoseBlend(HumanPose& out, const HumanPose* const* poses, const float* weights, int32_t count);
void HumanPoseOverride(HumanPose& out, const HumanPose& input, float weight, const HumanPoseMask& mask);
// The additive layer: destination ⊕ (weighted layer) for each element whose mask bit is set.
void HumanPoseAddWeighted(HumanPose& destination, const HumanPose& layer, float weight,
                          const HumanPoseMask& mask);
} // namespace gaitrix
