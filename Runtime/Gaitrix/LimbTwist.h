#pragma once
// The twist of the long limb bones spread along the limb: a fraction of the twist that a bone
// carries about its own axis stays in it and the rest goes to the next bone of the limb,
// without moving that bone in the world. Lower bones go first, so the twist an upper bone
// hands down stays in the bone below it.
#include "Runtime/Gaitrix/Human.h"

namespace gaitrix
{
// Keeps weight (every lane) of the twist of bone; the next bone (a descendant) takes the rest.
// The scratch pose, of the same skeleton, holds no result afterwards.
void DistributeBoneTwist(const Human& human, SkeletonPose& local, SkeletonPose& scratch, int32_t bone,
                         int32_t nextBone, const float4& weight);
// The eight steps over arms and legs with the human's twist settings.
void DistributeLimbTwists(const Human& human, SkeletonPose& local, SkeletonPose& scratch);
} // namespace gaitrix
