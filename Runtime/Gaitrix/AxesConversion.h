#pragma once
// The conversion between a humanoid bone's axis values (x the twist about the bone's own axis,
// y and z the two swing values) and its local rotation, through the Axes of its skeleton node:
// the pre and post rotations, the signs, the limits that map values of ±1 to the joint's
// range, and the type that orders twist and swing. Angles are radians.
#include "Runtime/Gaitrix/Skeleton.h"

namespace gaitrix
{
// The Axes of a node, null when its m_AxesId is -1.
const Axes* GetNodeAxes(const Skeleton& skeleton, int32_t node);

// The rotation that the values give through the axes (null: no Axes), and back. The w lane of
// the values is ignored and written as 0.
float4 AxesValuesToQuat(const Axes* axes, const float4& values);
float4 QuatToAxesValues(const Axes* axes, const float4& q);

// Writes the rotation of the pose entry of node from the values; translation and scale stay.
void AxesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& values, int32_t node);
// Writes the values of the rotation of the pose entry of node.
void RotationToAxes(float4& values, const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
// Turns rotation by the smallest turn that gives it the bone axis direction of reference.
void AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node);
} // namespace gaitrix
