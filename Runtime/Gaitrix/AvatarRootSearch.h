#pragma once
// Finding the transform below an animator that stands for the root of its avatar's skeleton:
// every transform of the subtree is scored by how much of the skeleton lies below it, by path
// IDs when the skeleton exists as child transforms and by name IDs when it does not.
#include <cstdint>

#include "Runtime/Gaitrix/Skeleton.h"

class Transform;

namespace gaitrix
{
// nameIDs holds the name ID of each skeleton node's own name (one per node). Null when no
// transform of the subtree scores above 0. Among equal scores the earlier transform in
// depth-first pre-order wins.
Transform* FindAvatarRoot(const Skeleton& skeleton, const uint32_t* nameIDs, Transform& root,
                          bool hasTransformHierarchy);

// The number of skeleton nodes below node that have a transform below t, matched by path.
// state is the running path state of t (kEmptyPathState for the search's start).
int32_t MatchSkeleton(const Skeleton& skeleton, Transform& t, uint32_t node, uint32_t state);
// Over t's direct children: how many node name IDs equal a child's name ID.
int32_t CountNameMatches(const Skeleton& skeleton, const uint32_t* nameIDs, Transform& t);
} // namespace gaitrix
