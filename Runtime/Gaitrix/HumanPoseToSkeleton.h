#pragma once
// A body-relative human pose put on an avatar's human skeleton: root and goals scaled to the
// avatar and placed in its space, the bones turned by the muscles, and the hips placed so that
// the body frame (centre of mass and body rotation) sits on the skeleton's root node.
#include "Runtime/Gaitrix/Human.h"

namespace gaitrix
{
// second (may be null) supplies the goals and the final muscles; the hips are placed from the
// first pose's muscles. The global pose is that of the first pose's muscles before the hips
// are placed: callers that need the final one recompute it.
void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* second,
                         const xform& avatarX, HumanPose& retargeted, SkeletonPose& local,
                         SkeletonPose& global);
} // namespace gaitrix
