#pragma once
// The humanoid IK solver: the look-at turn, then the hands and feet pulled to the goals'
// positions (the limb lengthened when the goal is out of reach) and turned to the goals'
// rotations, in place on the local and global poses of the human skeleton.
#include "Runtime/Gaitrix/Human.h"

namespace gaitrix
{
// The global pose must be the global form of the local pose on entry. The scratch pose, of the
// same skeleton, is working space.
void HumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
             SkeletonPose& scratch);
// Lengthens the limb (middle and end translations) by up to 1 + stretch as the target goes
// beyond 1 − stretch of its length.
void StretchLimb(const Skeleton& skeleton, int32_t upper, int32_t middle, int32_t end, const float4& target,
                 float stretch, SkeletonPose& local, SkeletonPose& global);
// Bends the middle joint and aims the upper bone so that the end reaches the target, blended
// back to the input by weight. A limb with a zero-length bone is left as it is.
void SolveLimb(const Skeleton& skeleton, int32_t upper, int32_t middle, int32_t end, const float4& target,
               float weight, SkeletonPose& local, SkeletonPose& global);
// Gives the end bone of a goal the global rotation, its twist carried by the middle bone.
void SetGoalRotation(const Human& human, const float4& rotation, int32_t goal, SkeletonPose& local,
                     SkeletonPose& global);
// Twists the middle bone about its own axis so that the end bone's global rotation (kept) needs
// the least twist of its own.
void MoveTwistToMiddleBone(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t middleBone,
                           int32_t endBone);
} // namespace gaitrix
