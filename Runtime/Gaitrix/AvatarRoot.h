#pragma once
// Where a humanoid's feet go and where the avatar root ends up: the speed of each foot over the
// frame's blend inputs, the feet pivot (the point between the feet that should stay planted,
// handed towards the slower foot) with its correction of the root motion, the predicted root
// after the frame, and the pass that moves the avatar root by the frame's root motion.
#include <cstdint>

#include "Runtime/Gaitrix/AnimatorMemory.h"

namespace gaitrix
{
// Per component 2·atan(r.xyz / r.w), the reciprocal of r.w clamped to the largest float, so a
// half turn gives ±π.
float4 QuatToAngleVector(const float4& r);
float Length3(const float4& v);

void UpdateFootSpeeds(const MotionOutput* const* motions, const HumanPose* const* poses, int32_t count,
                      float deltaTime, float4& footSpeeds);
void UpdateFeetPivot(const Human& human, const AvatarInput& input, MotionOutput& motion,
                     const HumanPose& outputPose, AvatarMemory& memory, AvatarWorkspace& workspace);
void UpdateAvatarX(const AvatarConstant& avatar, const AvatarInput& input, const AvatarOutput& output,
                   AvatarMemory& memory, AvatarWorkspace& workspace);
} // namespace gaitrix
