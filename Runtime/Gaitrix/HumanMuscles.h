#pragma once
// Muscles on an avatar's human skeleton and the measures of its body: muscle values become the
// local rotations of the human and finger bones, the muscles of a missing neck, chest or
// shoulder move onto their neighbours, and a global pose gives the centre of each body part,
// the centre of mass and the body's orientation.
#include "Runtime/Gaitrix/Human.h"

namespace gaitrix
{
// The skeleton node of a human bone, -1 when the avatar has none.
inline int32_t HumanBoneNode(const Human& human, int32_t bone)
{
    return human.m_HumanBoneIndex[bone];
}

// Sets the local rotation of every mapped human bone (1 to 23) and finger bone from the muscles.
void ApplyMusclesToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local);
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose);

// Each writes its result to `out`, which may be the same variable as `q`.
void GetBodyPartCentre(float4& out, const Human& human, const SkeletonPose& global, int32_t bone);
// The mass-weighted centre of the mapped bones; the hips' position when their masses are all 0.
void GetCentreOfMass(float4& out, const Human& human, const SkeletonPose& global);
// The body frame from the hips and the upper arms, relative to the human's root rotation; the
// identity when hips or shoulders coincide.
void GetBodyRotation(float4& out, const Human& human, const SkeletonPose& global);

// normalise(q ⊗ PostQ) and normalise(q ⊗ conj(PostQ)) with the node's Axes (none: no change).
void ApplyAxesPostRotation(float4& out, const Human& human, int32_t node, const float4& q);
void RemoveAxesPostRotation(float4& out, const Human& human, int32_t node, const float4& q);

// The fixed axis rotation of goal 0 to 3 (the identity outside them).
void GetGoalAxisRotation(float4& out, int32_t goal);
} // namespace gaitrix
