/*
 * Carries node transforms between bound value arrays and skeleton poses, and builds the final pose
 * for humanoids. For a generic avatar, the root-motion chain is read from the values into a
 * scratch pose, the motion is taken out of the last bone, and the chain is written back. For a
 * humanoid, the solved human pose is fitted under the default full skeleton and copied over it.
 * Both paths switch single chains between local and global in place, so the order of their steps
 * matters.
 */
#include "Runtime/Gaitrix/SkeletonValues.h"

#include <algorithm>

#include "Runtime/Gaitrix/LimbTwist.h"

namespace gaitrix
{
namespace
{
// Rejects the -1 of an unanimated component as well as indices past the array.
bool Bound(int32_t index, uint32_t count)
{
    return index >= 0 && uint32_t(index) < count;
}

void NodeFromValues(const xform& fallback, const ValueArray& values, const SkeletonValueBindings& bindings,
                    int32_t bindingNode, xform& out)
{
    // The fallback is written before any check, so an unbound node still gets a complete
    // transform. Each component is then replaced on its own: a node with only a bound rotation
    // keeps the fallback's translation and scale.
    out = fallback;
    if (bindingNode < 0 || bindingNode >= bindings.m_NodeCount)
        return;
    const int32_t t = bindings.m_PositionIndex[bindingNode], q = bindings.m_RotationIndex[bindingNode],
                  s = bindings.m_ScaleIndex[bindingNode];
    if (Bound(t, values.m_PositionCount))
        out.t = values.m_PositionValues.Get()[t];
    if (Bound(q, values.m_QuaternionCount))
        out.q = values.m_QuaternionValues.Get()[q];
    if (Bound(s, values.m_ScaleCount))
        out.s = values.m_ScaleValues.Get()[s];
}

// The reverse of NodeFromValues, but without a fallback: components that have no bound value are
// dropped and the values stay untouched.
void NodeToValues(const xform& x, const SkeletonValueBindings& bindings, int32_t bindingNode,
                  ValueArray& values)
{
    if (bindingNode < 0 || bindingNode >= bindings.m_NodeCount)
        return;
    const int32_t t = bindings.m_PositionIndex[bindingNode], q = bindings.m_RotationIndex[bindingNode],
                  s = bindings.m_ScaleIndex[bindingNode];
    if (Bound(t, values.m_PositionCount))
        values.m_PositionValues.Get()[t] = x.t;
    if (Bound(q, values.m_QuaternionCount))
        values.m_QuaternionValues.Get()[q] = x.q;
    if (Bound(s, values.m_ScaleCount))
        values.m_ScaleValues.Get()[s] = x.s;
}

int32_t Parent(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node.Get()[node].m_ParentId;
}
} // namespace

void SkeletonPoseFromValues(const Skeleton& skeleton, const SkeletonPose& defaultPose,
                            const ValueArray& values, const SkeletonValueBindings& bindings,
                            SkeletonPose& pose, const int32_t* nodeMap, int32_t firstNode)
{
    // The smallest of the three counts keeps every pose access in range; a negative firstNode
    // starts at 0.
    const uint32_t count = std::min(std::min(skeleton.m_Count, pose.m_Count), defaultPose.m_Count);
    for (uint32_t k = firstNode < 0 ? 0 : uint32_t(firstNode); k < count; ++k)
        if (!nodeMap || nodeMap[k] == -1)
            NodeFromValues(defaultPose.m_X.Get()[k], values, bindings, int32_t(k), pose.m_X.Get()[k]);
}

void ValuesFromSkeletonPose(const Skeleton& skeleton, const SkeletonPose& pose,
                            const SkeletonValueBindings& bindings, ValueArray& values)
{
    const uint32_t count = std::min(skeleton.m_Count, pose.m_Count);
    for (uint32_t k = 0; k < count; ++k)
        NodeToValues(pose.m_X.Get()[k], bindings, int32_t(k), values);
}

void SkeletonPoseFromValuesChain(const Skeleton& skeleton, const SkeletonPose& defaultPose,
                                 const ValueArray& values, const SkeletonValueBindings& bindings,
                                 const int32_t* indexMap, SkeletonPose& pose, int32_t node, int32_t stop)
{
    // The stop node itself is left out here, unlike in the SkeletonPoseCompute chains, where it is
    // the last one processed. With stop 0 the chain's root is neither read nor written.
    if (node == -1 || node == stop)
        return;
    SkeletonPoseFromValuesChain(skeleton, defaultPose, values, bindings, indexMap, pose,
                                Parent(skeleton, node), stop);
    // The mapped index selects both the default transform and the bindings, while the pose is
    // indexed by the chain's own node. Without a default for that node, a default-constructed
    // xform is the fallback.
    const int32_t avatarNode = indexMap[node];
    const xform fallback =
        Bound(avatarNode, defaultPose.m_Count) ? defaultPose.m_X.Get()[avatarNode] : xform();
    NodeFromValues(fallback, values, bindings, avatarNode, pose.m_X.Get()[node]);
}

void ValuesFromSkeletonPoseChain(const Skeleton& skeleton, const SkeletonPose& pose,
                                 const SkeletonValueBindings& bindings, const int32_t* indexMap,
                                 ValueArray& values, int32_t node, int32_t stop)
{
    if (node == -1 || node == stop)
        return;
    ValuesFromSkeletonPoseChain(skeleton, pose, bindings, indexMap, values, Parent(skeleton, node), stop);
    NodeToValues(pose.m_X.Get()[node], bindings, indexMap[node], values);
}

bool RootMotionChainUsable(const AvatarConstant& avatar)
{
    if (avatar.m_RootMotionBoneIndex == -1 || avatar.m_RootMotionSkeleton.IsNull() ||
        avatar.m_AvatarSkeleton.IsNull() || avatar.m_AvatarSkeletonPose.IsNull())
        return false;
    // The bone needs a parent in the chain to be expressed against, hence at least two nodes, and
    // the map must have one entry for each of them.
    const uint32_t count = avatar.m_RootMotionSkeleton->m_Count;
    if (count < 2 || avatar.m_RootMotionSkeletonIndexCount != count)
        return false;
    const int32_t* map = avatar.m_RootMotionSkeletonIndexArray.Get();
    for (uint32_t i = 0; i < count; ++i)
        if (!Bound(map[i], avatar.m_AvatarSkeleton->m_Count))
            return false;
    return true;
}

void ExtractRootMotionFromValues(const ValueStateView& state, const xform& rootX, ValueArray& values,
                                 SkeletonPose& local, SkeletonPose& global)
{
    const AvatarConstant& avatar = *state.m_Avatar;
    if (!RootMotionChainUsable(avatar))
        return;
    const Skeleton& chain = *avatar.m_RootMotionSkeleton;
    // The root-motion bone is the last node of the chain.
    const int32_t c = int32_t(chain.m_Count), bone = c - 1;
    if (int32_t(local.m_Count) < c || int32_t(global.m_Count) < c)
        return;
    const int32_t* map = avatar.m_RootMotionSkeletonIndexArray.Get();
    // Node 0 is not filled from the values, so the global pass below starts from whatever local
    // entry 0 already holds.
    SkeletonPoseFromValuesChain(chain, *avatar.m_AvatarSkeletonPose, values, state.m_Skeleton, map, local,
                                bone, 0);
    SkeletonPoseComputeGlobal(chain, local, global);
    // The root is moved to rootX and the globals above the bone are recomputed, but the bone's own
    // global stays as animated. With a bone index of 0 the globals are left alone.
    local.m_X.Get()[0] = rootX;
    if (avatar.m_RootMotionBoneIndex >= 1)
        SkeletonPoseComputeGlobalChain(chain, local, global, c - 2, 0);
    // Only the bone is converted, which makes its local the remainder after the motion. With two
    // nodes, no rotation, unit scale and a reset root, a bone at x = 5 and rootX at x = 3 leave x
    // = 2.
    SkeletonPoseComputeLocalChain(chain, global, local, bone, bone);
    // This entry is never written to the values. It is reset for the next extraction, which reads
    // it in its global pass; otherwise the old rootX would leak into that result.
    local.m_X.Get()[0] = xform();
    ValuesFromSkeletonPoseChain(chain, local, state.m_Skeleton, map, values, bone, 0);
}

void ExtractLeafRootMotion(const ValueStateView& state, const MotionOutput& leafMotion,
                           ValueArray& leafValues, AvatarWorkspace& workspace)
{
    if (!workspace.m_RootMotionLocalPose || !workspace.m_RootMotionGlobalPose ||
        !workspace.m_ControllerWorkspace)
        return;
    ControllerWorkspace& controller = *workspace.m_ControllerWorkspace;
    SkeletonPose& local = *workspace.m_RootMotionLocalPose;
    SkeletonPose& global = *workspace.m_RootMotionGlobalPose;
    // Start, stop and current values are each paired with the motion X of the same moment. The
    // three calls share the scratch poses one after another.
    ExtractRootMotionFromValues(state, leafMotion.m_MotionStartX, *controller.m_StartValues, local, global);
    ExtractRootMotionFromValues(state, leafMotion.m_MotionStopX, *controller.m_StopValues, local, global);
    ExtractRootMotionFromValues(state, leafMotion.m_MotionX, leafValues, local, global);
}

void EvaluateRetargetPass(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output,
                          AvatarMemory& memory, AvatarWorkspace& workspace)
{
    if (!AvatarIsHuman(avatar) || !output.m_SkeletonPose || avatar.m_AvatarSkeletonPose.IsNull() ||
        !workspace.m_HumanLocalPose || !workspace.m_HumanGlobalPose || !workspace.m_HumanScratchPose)
        return;
    const Skeleton& full = *avatar.m_AvatarSkeleton;
    const Skeleton& humanSkeleton = *avatar.m_Human->m_Skeleton;
    SkeletonPose& out = *output.m_SkeletonPose;
    if (out.m_Count == 0)
        return;
    // Nodes without a human counterpart keep this default pose.
    SkeletonPoseCopy(*avatar.m_AvatarSkeletonPose, out);
    out.m_X.Get()[0] = memory.m_AvatarX;
    const int32_t* index = avatar.m_HumanSkeletonIndexArray.Get();
    const int32_t h = avatar.m_HumanSkeletonIndexCount > 0 ? index[0] : -1;
    if (!Bound(h, out.m_Count))
        return; // the human root is not in the full skeleton: nothing to place the body on
    // Despite its name, this pose starts as a copy of the solved local pose, and only single
    // entries turn global for a while. The solved pose itself stays unchanged.
    SkeletonPose& body = *workspace.m_HumanGlobalPose;
    SkeletonPoseCopy(*workspace.m_HumanLocalPose, body);
    DistributeLimbTwists(*avatar.m_Human, body, *workspace.m_HumanScratchPose);
    SkeletonPoseComputeGlobalChain(full, out, out, h, 0);
    const bool hasNode1 = body.m_Count > 1;
    // Node 1's global has to be taken while entry 0 is still the solved human root.
    if (hasNode1)
        SkeletonPoseComputeGlobalChain(humanSkeleton, body, body, 1, 1);
    // The human root takes the global place of its node in the full skeleton, so this must come
    // before that chain is turned back to local.
    body.m_X.Get()[0] = out.m_X.Get()[h];
    SkeletonPoseComputeLocalChain(full, out, out, h, 0);
    // Node 1 absorbs the difference between the two roots and keeps its solved global transform.
    // With translations only, a solved root at 4 and node 1 at local 1 give global 5; a
    // full-skeleton root at 3 then makes the local 2. Nodes below it need no change.
    if (hasNode1)
        SkeletonPoseComputeLocalChain(humanSkeleton, body, body, 1, 1);
    // By now the full chain is local again, so the copy below writes a local transform for the
    // root like those of the other nodes.
    body.m_X.Get()[0] = out.m_X.Get()[h];
    SkeletonPoseCopyToIndices(body, out, int32_t(avatar.m_HumanSkeletonIndexCount), index);
}
} // namespace gaitrix
