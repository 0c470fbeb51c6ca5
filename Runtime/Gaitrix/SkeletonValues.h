#pragma once
// The animated result on the avatar skeleton: a humanoid's solved human skeleton written into
// the full skeleton pose (the retarget pass), a generic skeleton read from and written to the
// bound values of its nodes, and the root motion of a generic avatar taken out of its
// root-motion bone's values.
#include <cstdint>

#include "Runtime/Gaitrix/AnimatorMemory.h"

namespace gaitrix
{
// Per avatar skeleton node the index of its bound position, rotation and scale value, -1 when
// not animated.
struct SkeletonValueBindings
{
    int32_t m_NodeCount = 0;
    const int32_t* m_PositionIndex = nullptr;
    const int32_t* m_RotationIndex = nullptr;
    const int32_t* m_ScaleIndex = nullptr;
};

// What the evaluation reads of the animator's bound-value table (the binding code's value
// state): the layout and defaults of the animator's values, the skeleton bindings, per layer
// whether its skeleton mask reaches the root-motion bone, and the constants.
struct ValueStateView
{
    const ValueArrayConstant* m_BoundValues = nullptr;
    const ValueArray* m_DefaultValues = nullptr;
    SkeletonValueBindings m_Skeleton;
    const uint8_t* m_LayerRootFlags = nullptr; // one per layer
    const AvatarConstant* m_Avatar = nullptr;
    const ControllerConstant* m_Controller = nullptr;
    const AnimationSet* m_AnimationSet = nullptr;
};

// Nodes first … last; with a node map only nodes whose entry is -1.
void SkeletonPoseFromValues(const Skeleton& skeleton, const SkeletonPose& defaultPose,
                            const ValueArray& values, const SkeletonValueBindings& bindings,
                            SkeletonPose& pose, const int32_t* nodeMap, int32_t firstNode);
void ValuesFromSkeletonPose(const Skeleton& skeleton, const SkeletonPose& pose,
                            const SkeletonValueBindings& bindings, ValueArray& values);
// Along the parent chain of node, stopping before stop (or at -1); pose nodes are those of the
// chain's skeleton, bindings and defaults those of the avatar node the index map gives.
void SkeletonPoseFromValuesChain(const Skeleton& skeleton, const SkeletonPose& defaultPose,
                                 const ValueArray& values, const SkeletonValueBindings& bindings,
                                 const int32_t* indexMap, SkeletonPose& pose, int32_t node, int32_t stop);
void ValuesFromSkeletonPoseChain(const Skeleton& skeleton, const SkeletonPose& pose,
                                 const SkeletonValueBindings& bindings, const int32_t* indexMap,
                                 ValueArray& values, int32_t node, int32_t stop);
// Whether the avatar's root-motion chain can be used: a bone, at least two chain nodes, each
// mapped onto a node of the full skeleton.
bool RootMotionChainUsable(const AvatarConstant& avatar);
// The motion X taken out of the root-motion bone's values. Nothing without a usable chain.
void ExtractRootMotionFromValues(const ValueStateView& state, const xform& rootX, ValueArray& values,
                                 SkeletonPose& local, SkeletonPose& global);
void ExtractLeafRootMotion(const ValueStateView& state, const MotionOutput& leafMotion,
                           ValueArray& leafValues, AvatarWorkspace& workspace);
// Human avatars only. A human root node missing from the full skeleton leaves the default pose
// with m_AvatarX at node 0; other missing human nodes are skipped.
void EvaluateRetargetPass(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                          AvatarMemory& memory, AvatarWorkspace& workspace);
} // namespace gaitrix
