// Skeleton poses: creation and copies, index maps by node ID, and the local and global
// conversions of whole poses and chains with their stop nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Gaitrix/Skeleton.h"

using namespace gaitrix;

namespace
{
struct SkeletonTest : ::testing::Test
{
    memory::ChainedAllocator allocator{4096};

    // An empty parent list makes a single chain in which node i hangs from i - 1 and node 0 gets
    // -1, the mark of a root. A list that is given must be as long as the IDs.
    Skeleton* Make(std::vector<int32_t> parents, std::vector<uint32_t> ids)
    {
        Skeleton* skeleton = allocator.Construct<Skeleton>();
        skeleton->m_Count = uint32_t(ids.size());
        Node* nodes = allocator.AllocateArray<Node>(ids.size());
        uint32_t* idArray = allocator.AllocateArray<uint32_t>(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
        {
            nodes[i].m_ParentId = parents.empty() ? int32_t(i) - 1 : parents[i];
            idArray[i] = ids[i];
        }
        skeleton->m_Node.Reset(nodes);
        skeleton->m_ID.Reset(idArray);
        return skeleton;
    }
    // A local pose of the chain with a distinct transform per node.
    SkeletonPose* Chain(const Skeleton& skeleton)
    {
        SkeletonPose* pose = CreateSkeletonPose(skeleton, allocator);
        for (uint32_t i = 0; i < pose->m_Count; ++i)
        {
            xform& x = pose->m_X.Get()[i];
            x.t = float4{1.f + i, 0.5f * i, -1.f, 0};
            // This is the half angle, so node 0 turns by 0.6 radians. Sine and cosine of one angle
            // keep the quaternion at unit length, and the shared x axis makes rotations along the
            // chain simply add.
            const float angle = 0.3f + 0.2f * i;
            x.q = float4{std::sin(angle), 0, 0, std::cos(angle)};
            x.s = float4{1.f + 0.1f * i, 1, 2, 1};
        }
        return pose;
    }
};

// Compares bit for bit, which suits copies and untouched transforms. It would tell 0 from -0, so
// computed results go through ExpectNear instead.
bool Same(const xform& a, const xform& b)
{
    return memcmp(&a, &b, sizeof(xform)) == 0;
}
// Reads twelve floats in a row starting at t.x, which relies on t, q and s lying next to each
// other with four floats each. Quaternion signs are not evened out, so a negated rotation counts
// as a mismatch.
void ExpectNear(const xform& a, const xform& b, uint32_t node)
{
    const float* x = &a.t.x;
    const float* y = &b.t.x;
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(x[i], y[i], 1e-4f) << "node " << node << " component " << i;
}
} // namespace

TEST_F(SkeletonTest, PosesAreCreatedAndCopied)
{
    Skeleton* empty = Make({}, {});
    SkeletonPose* none = CreateSkeletonPose(*empty, allocator);
    EXPECT_EQ(none->m_Count, 0u);
    EXPECT_TRUE(none->m_X.IsNull());

    Skeleton* five = Make({}, {1, 2, 3, 4, 5});
    Skeleton* three = Make({}, {1, 2, 3});
    SkeletonPose* big = Chain(*five);
    SkeletonPose* small = CreateSkeletonPose(*three, allocator);
    // A new pose starts with identity rotations, so it can be used before anything is copied in.
    EXPECT_EQ(small->m_X.Get()[2].q.w, 1.0f);
    // Copying from a pose of no nodes leaves the target as it was. The next copy, from five nodes
    // into three, must stop at the smaller count.
    SkeletonPoseCopy(*none, *small);
    EXPECT_EQ(small->m_X.Get()[0].t.x, 0.0f);
    SkeletonPoseCopy(*big, *small);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Same(small->m_X.Get()[i], big->m_X.Get()[i])) << i;

    // Entry i names the target node for source node i, so source 0 goes to node 4 and source 1 to
    // node 0. Index 9 lies beyond the five nodes and must not be written.
    const int32_t indices[] = {4, 0, 9};
    SkeletonPose* target = CreateSkeletonPose(*five, allocator);
    SkeletonPoseCopyToIndices(*small, *target, 3, indices);
    EXPECT_TRUE(Same(target->m_X.Get()[4], small->m_X.Get()[0]));
    EXPECT_TRUE(Same(target->m_X.Get()[0], small->m_X.Get()[1]));
}

TEST_F(SkeletonTest, IndexMapsByNodeID)
{
    Skeleton* a = Make({}, {10, 20, 30});
    Skeleton* b = Make({}, {30, 10});
    int32_t map[3];
    // The map has one entry per node of a: ID 10 is at 1 in b, 20 is absent and gives -1, and 30
    // is at 0.
    SkeletonBuildIndexMap(map, *a, *b);
    EXPECT_EQ(std::vector<int32_t>(map, map + 3), (std::vector<int32_t>{1, -1, 0}));
    int32_t reverse[2];
    // The reverse has one entry per node of b, so its array is sized by b: node 0 leads back to 2
    // and node 1 to 0.
    SkeletonReverseIndexMap(reverse, map, *a, *b);
    EXPECT_EQ(std::vector<int32_t>(reverse, reverse + 2), (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(SkeletonFindNode(*a, 30), 2);
    EXPECT_EQ(SkeletonFindNode(*a, 31), -1);
}

TEST_F(SkeletonTest, ChainsRewriteUpToTheirStopNode)
{
    Skeleton* chain = Make({}, {1, 2, 3, 4}); // 0 <- 1 <- 2 <- 3
    SkeletonPose* local = Chain(*chain);
    SkeletonPose* global = CreateSkeletonPose(*chain, allocator);
    // A root rotation of length 2 is copied, every other rotation comes out normalised.
    local->m_X.Get()[0].q = float4{0, 0, 0, 2};
    SkeletonPoseComputeGlobal(*chain, *local, *global);
    EXPECT_EQ(global->m_X.Get()[0].q.w, 2.0f);
    for (uint32_t i = 1; i < 4; ++i)
        EXPECT_NEAR(std::sqrt(Dot(global->m_X.Get()[i].q, global->m_X.Get()[i].q)), 1.0f, 1e-5f) << i;
    // The unit root goes back before the global pose is built again, since the comparisons below
    // use it as their reference.
    local->m_X.Get()[0].q = float4{0, 0, 0, 1};
    SkeletonPoseComputeGlobal(*chain, *local, *global);

    struct Row
    {
        int32_t stop;
        std::vector<bool> rewritten;
    };
    // The nines are far from the values of the test chain, so a marked node that was not rewritten
    // stands out.
    const xform marker{{9, 9, 9, 9}, {0, 0, 0, 1}, {9, 9, 9, 9}};
    for (const Row& row : {Row{1, {false, true, true, true}}, Row{-1, {true, true, true, true}},
                           Row{3, {false, false, false, true}}})
    {
        SkeletonPose* rebuilt = CreateSkeletonPose(*chain, allocator);
        SkeletonPoseCopy(*global, *rebuilt);
        for (uint32_t i = 0; i < 4; ++i)
            if (row.rewritten[i])
                rebuilt->m_X.Get()[i] = marker;
        // The global chain recomputes the marked nodes from the parent above the stop node.
        if (row.stop != 3)
        {
            // Works on a copy so the marked pose stays intact. With stop node 1 the chain starts
            // from node 0, whose global transform was left correct, and rebuilds 1, 2 and 3 in
            // that order, as each needs its parent's result.
            SkeletonPose* fromMarked = CreateSkeletonPose(*chain, allocator);
            SkeletonPoseCopy(*rebuilt, *fromMarked);
            SkeletonPoseComputeGlobalChain(*chain, *local, *fromMarked, 3, row.stop);
            for (uint32_t i = 0; i < 4; ++i)
                ExpectNear(fromMarked->m_X.Get()[i], global->m_X.Get()[i], i);
        }
        // The local chain rewrites exactly the nodes from 3 up to the stop node.
        SkeletonPose* locals = CreateSkeletonPose(*chain, allocator);
        // With markers everywhere, a node outside the chain can be checked bit for bit.
        for (uint32_t i = 0; i < 4; ++i)
            locals->m_X.Get()[i] = marker;
        // Parents are read from the global pose, not from the pose being written. With stop node 3
        // that node alone is rewritten, though it still needs the global transform of node 2.
        SkeletonPoseComputeLocalChain(*chain, *global, *locals, 3, row.stop);
        for (uint32_t i = 0; i < 4; ++i)
        {
            if (row.rewritten[i])
                ExpectNear(locals->m_X.Get()[i], local->m_X.Get()[i], i);
            else
                EXPECT_TRUE(Same(locals->m_X.Get()[i], marker)) << "stop " << row.stop << " node " << i;
        }
    }
}

TEST_F(SkeletonTest, RotationChainsTouchOnlyRotations)
{
    Skeleton* chain = Make({}, {1, 2, 3});
    SkeletonPose* local = Chain(*chain);
    SkeletonPose* global = CreateSkeletonPose(*chain, allocator);
    SkeletonPoseComputeGlobal(*chain, *local, *global);
    SkeletonPose* rotations = CreateSkeletonPose(*chain, allocator);
    // A stop node of -1 runs the chain through the root. The target starts with zero translations
    // and the local ones are 1 or more, so a stray write to t.x would show. The half angles add up
    // along the chain to 0.3, 0.8 and 1.5.
    SkeletonPoseComputeGlobalRotationChain(*chain, *local, *rotations, 2, -1);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(rotations->m_X.Get()[i].t.x, 0.0f);
        EXPECT_NEAR(rotations->m_X.Get()[i].q.x, global->m_X.Get()[i].q.x, 1e-5f) << i;
    }
    SkeletonPose* back = CreateSkeletonPose(*chain, allocator);
    SkeletonPoseComputeLocalRotationChain(*chain, *global, *back, 2, -1);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(back->m_X.Get()[i].q.x, local->m_X.Get()[i].q.x, 1e-5f) << i;
        // The source pose has z scales of 2 and upwards in the chain's locals, so a scale still at
        // 1 shows that nothing but the rotation was written.
        EXPECT_EQ(back->m_X.Get()[i].s.z, 1.0f);
    }
}
