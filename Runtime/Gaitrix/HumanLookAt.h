#pragma once
// The humanoid's upper body, head and eyes turned towards the pose's look-at target, in place on
// the local and global poses of its human skeleton. The four weights of m_LookAtWeight are the
// clamp (how far off the look ray the target may be), the body, the head and the eyes.
#include "Runtime/Gaitrix/Human.h"

namespace gaitrix
{
// The turn about pivot that swings the look ray (from origin along rotate(frame, axis), at the
// target's distance) towards target, scaled by weight. A turn left undefined by a zero-length
// vector is the identity; a target exactly opposite the ray gives a half turn.
float4 LookAtRotation(const float4& pivot, const float4& origin, const float4& frame, const float4& axis,
                      const float4& target, float weight);
// The look-at step of the IK solver: the global pose is the global form of the local one.
void HumanLookAt(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global);
} // namespace gaitrix
