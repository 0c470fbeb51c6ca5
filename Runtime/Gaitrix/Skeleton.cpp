/*
 * Allocates and copies poses, matches the nodes of two skeletons by ID, and converts transforms
 * between local and global. The full global pass runs over the nodes in index order, while the
 * chain versions follow parent links from one node. Global chains write ancestors before
 * descendants and local chains write descendants before ancestors, so each may be given one pose
 * as both input and output.
 */
#include "Runtime/Gaitrix/Skeleton.h"

#include <cstring>

namespace gaitrix
{
namespace
{
int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node.Get()[node].m_ParentId;
}
} // namespace

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    // Two allocations can fail differently: without the pose the result is null, without the
    // elements it is a pose with m_Count 0. A caller has to check both.
    SkeletonPose* pose = allocator.Construct<SkeletonPose>(16);
    if (!pose)
        return nullptr;
    xform* elements = allocator.AllocateArray<xform>(skeleton.m_Count, 16);
    pose->m_Count = elements ? skeleton.m_Count : 0;
    pose->m_X.Reset(elements);
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (!pose)
        return;
    // The elements go first because their pointer is stored inside the pose.
    allocator.DeallocateArray(pose->m_X.Get());
    allocator.Deallocate(pose);
}

void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination)
{
    // With unequal sizes the shorter count wins, and destination nodes beyond it keep their old
    // transforms.
    const uint32_t count = source.m_Count < destination.m_Count ? source.m_Count : destination.m_Count;
    if (count)
        memcpy(destination.m_X.Get(), source.m_X.Get(), sizeof(xform) * count);
}

void SkeletonPoseCopyToIndices(const SkeletonPose& source, SkeletonPose& destination, int32_t count,
                               const int32_t* indices)
{
    for (int32_t i = 0; i < count && uint32_t(i) < source.m_Count; ++i)
        if (indices[i] >= 0 && uint32_t(indices[i]) < destination.m_Count)
            destination.m_X.Get()[indices[i]] = source.m_X.Get()[i];
}

int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id)
{
    const uint32_t* ids = skeleton.m_ID.Get();
    // With duplicate IDs the lowest node index is returned.
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (ids[i] == id)
            return int32_t(i);
    return -1;
}

void SkeletonBuildIndexMap(int32_t* map, const Skeleton& a, const Skeleton& b)
{
    for (uint32_t i = 0; i < a.m_Count; ++i)
        map[i] = SkeletonFindNode(b, a.m_ID.Get()[i]);
}

void SkeletonReverseIndexMap(int32_t* reverse, const int32_t* map, const Skeleton& a, const Skeleton& b)
{
    // Filling with -1 first marks the nodes of b that nothing maps to. If several nodes of a map
    // to one node, the highest index wins: map {0, 2, 2} onto three nodes gives {0, -1, 2}.
    for (uint32_t j = 0; j < b.m_Count; ++j)
        reverse[j] = -1;
    for (uint32_t i = 0; i < a.m_Count; ++i)
        if (map[i] >= 0 && uint32_t(map[i]) < b.m_Count)
            reverse[map[i]] = int32_t(i);
}

void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    g[0] = l[0];
    // The parent's global must be finished before it is read, which holds only because parents
    // have lower indices.
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        g[i] = XformMul(g[ParentOf(skeleton, int32_t(i))], l[i]);
}

void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                    int32_t node, int32_t stop)
{
    const int32_t parent = ParentOf(skeleton, node);
    if (parent == -1)
    {
        global.m_X.Get()[node] = local.m_X.Get()[node];
        return;
    }
    // At the stop node the climb ends and its parent's global is used as it stands, so that entry
    // must already be valid. In a chain 0-1-2-3, node 3 with stop 2 recomputes 2, then 3, from the
    // existing global of 1.
    if (node != stop)
        SkeletonPoseComputeGlobalChain(skeleton, local, global, parent, stop);
    global.m_X.Get()[node] = XformMul(global.m_X.Get()[parent], local.m_X.Get()[node]);
}

void SkeletonPoseComputeGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local,
                                            SkeletonPose& global, int32_t node, int32_t stop)
{
    const int32_t parent = ParentOf(skeleton, node);
    if (parent == -1)
    {
        global.m_X.Get()[node].q = local.m_X.Get()[node].q;
        return;
    }
    if (node != stop)
        SkeletonPoseComputeGlobalRotationChain(skeleton, local, global, parent, stop);
    // Only q is written; translation and scale keep their old values. Normalizing at each joint
    // keeps rounding errors from growing along the chain.
    global.m_X.Get()[node].q = Normalize(QuatMul(global.m_X.Get()[parent].q, local.m_X.Get()[node].q));
}

void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t node, int32_t stop)
{
    for (int32_t c = node;;)
    {
        const int32_t parent = ParentOf(skeleton, c);
        if (parent == -1)
        {
            local.m_X.Get()[c] = global.m_X.Get()[c];
            return;
        }
        // Walking upward means the parent entry is still global here even when both poses are the
        // same object.
        local.m_X.Get()[c] = XformInvMul(global.m_X.Get()[parent], global.m_X.Get()[c]);
        if (c == stop)
            return;
        c = parent;
    }
}

void SkeletonPoseComputeLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global,
                                           SkeletonPose& local, int32_t node, int32_t stop)
{
    for (int32_t c = node;;)
    {
        const int32_t parent = ParentOf(skeleton, c);
        if (parent == -1)
        {
            local.m_X.Get()[c].q = global.m_X.Get()[c].q;
            return;
        }
        // The conjugate stands in for the inverse, which is right only for unit rotations.
        local.m_X.Get()[c].q =
            Normalize(QuatMul(QuatConj(global.m_X.Get()[parent].q), global.m_X.Get()[c].q));
        if (c == stop)
            return;
        c = parent;
    }
}
} // namespace gaitrix
