// Blend tree evaluation into weighted leaves and a duration, the leaf queries, the one-clip
// tree, and the trees whose missing parameters, orphan nodes, short outputs and leaf ordinals
// past the set's clips must not spread stale weights or write past the output.
#include <gtest/gtest.h>

#include <vector>

#include "Animation/Gaitrix/BlendTestSupport.h"

using namespace gaitrix;
using namespace blend_test;

namespace
{
constexpr uint32_t kP = 100, kQ = 101, kR = 102, kMissing = 999;

struct BlendTreeTests : ::testing::Test
{
    memory::ChainedAllocator a{4096};
    Parameters parameters{a, {kP, kQ, kR}};
    BlendTreeInput input{parameters.constant, parameters.values};

    struct Emitted
    {
        int32_t clip;
        float weight;
        bool reverse;
    };

    std::vector<Emitted> Run(const BlendTreeConstant& tree, const AnimationSet* set, float& duration,
                             uint32_t capacity = 8, uint32_t leafBase = 0,
                             BlendTreeWorkspace* workspace = nullptr)
    {
        BlendTreeOutput* output = CreateBlendTreeOutput(capacity, a);
        if (!workspace)
            workspace = CreateBlendTreeWorkspace(tree.m_NodeCount, a);
        EvaluateBlendTree(tree, input, *output, *workspace, set, leafBase);
        std::vector<Emitted> emitted;
        for (uint32_t e = 0; e < output->m_Capacity && output->m_Motions[e].m_ClipID != -1; ++e)
            emitted.push_back({output->m_Motions[e].m_ClipID, output->m_Motions[e].m_Weight,
                               output->m_Motions[e].m_Reverse});
        duration = output->m_Duration;
        return emitted;
    }

    static void Expect(const std::vector<Emitted>& actual, const std::vector<Emitted>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
        {
            EXPECT_EQ(actual[i].clip, expected[i].clip) << i;
            EXPECT_NEAR(actual[i].weight, expected[i].weight, 1e-6f) << i;
            EXPECT_EQ(actual[i].reverse, expected[i].reverse) << i;
        }
    }
};

TEST_F(BlendTreeTests, SingleClipTree)
{
    ClipSet clips(a, {2, 5});
    BlendTreeConstant* tree = CreateSingleClipBlendTree(33, a);
    ASSERT_EQ(tree->m_NodeCount, 1u);
    const BlendTreeNodeConstant& node = *tree->m_NodeArray.Get()[0];
    EXPECT_EQ(node.m_ClipID, 33u);
    EXPECT_EQ(node.m_Duration, 1.0f);
    EXPECT_EQ(node.m_ChildCount, 0u);
    EXPECT_EQ(node.m_BlendEventID, BlendTreeNodeConstant::kNone);
    float duration = 0;
    Expect(Run(*tree, clips.set, duration), {{33, 1, false}});
    EXPECT_FLOAT_EQ(duration, 2);
    // The leaf base picks the clip entry.
    Run(*tree, clips.set, duration, 8, 1);
    EXPECT_FLOAT_EQ(duration, 5);
    // A negative length × duration plays reversed and still adds a positive duration.
    tree->m_NodeArray.Get()[0]->m_Duration = -1.5f;
    Expect(Run(*tree, clips.set, duration), {{33, 1, true}});
    EXPECT_FLOAT_EQ(duration, 3);
    // Without a set every clip length is 0.
    Expect(Run(*tree, nullptr, duration), {{33, 1, false}});
    EXPECT_FLOAT_EQ(duration, 0);
}

// Node 0: 1D on P over nodes 1 and 5. Node 1: 1D on Q over the leaves 2, 3, 4 (clips 10, 11,
// 12). Node 5: leaf of clip 13. Leaf ordinals 0 to 3 use clip entries of lengths 1, 2, 3, 4.
BlendTreeConstant* NestedTree(memory::Allocator& a, uint32_t innerParameter = kQ)
{
    TreeBuilder tree(a, 6);
    tree.Blend1d(0, kP, {0, 1}, {1, 5});
    tree.Blend1d(1, innerParameter, {0, 1, 2}, {2, 3, 4});
    tree.Leaf(2, 10);
    tree.Leaf(3, 11);
    tree.Leaf(4, 12);
    tree.Leaf(5, 13);
    return tree.Build();
}

TEST_F(BlendTreeTests, WeightsMultiplyDownAndLeafOrdinalsCountSilentLeaves)
{
    ClipSet clips(a, {1, 2, 3, 4});
    parameters.SetFloat(kP, 0.5f);
    parameters.SetFloat(kQ, 0.5f);
    float duration = 0;
    Expect(Run(*NestedTree(a), clips.set, duration),
           {{10, 0.25f, false}, {11, 0.25f, false}, {13, 0.5f, false}});
    // Clip 12 emits nothing, yet clip 13 is the fourth leaf: 0.25·1 + 0.25·2 + 0.5·4.
    EXPECT_FLOAT_EQ(duration, 2.75f);
}

TEST_F(BlendTreeTests, NothingEmittedGivesDurationOne)
{
    ClipSet clips(a, {1, 2});
    TreeBuilder tree(a, 3);
    // Two children at the centre: the simple directional type gives every child 0.
    tree.Blend2d(0, kSimpleDirectional2D, kP, kQ, Data2d(a, {{0, 0}, {0, 0}}), {1, 2});
    tree.Leaf(1, 10);
    tree.Leaf(2, 11);
    parameters.SetFloat(kP, 0.5f);
    float duration = 0;
    EXPECT_TRUE(Run(*tree.Build(), clips.set, duration).empty());
    EXPECT_EQ(duration, 1.0f);
    BlendTreeConstant empty;
    EXPECT_TRUE(Run(empty, clips.set, duration).empty());
    EXPECT_EQ(duration, 1.0f);
}

TEST_F(BlendTreeTests, LeafCountsAndIDs)
{
    BlendTreeConstant* nested = NestedTree(a);
    EXPECT_EQ(GetBlendTreeLeafCount(*nested), 4u);
    std::vector<uint32_t> ids(5, 0);
    GetBlendTreeLeafClipIDs(*nested, ids.data());
    EXPECT_EQ(ids, (std::vector<uint32_t>{10, 11, 12, 13, 0}));

    TreeBuilder oneD(a, 5);
    oneD.Blend1d(0, kP, {0, 1, 2, 3}, {1, 2, 3, 4});
    TreeBuilder twoD(a, 5);
    twoD.Blend2d(0, kFreeformCartesian2D, kP, kQ, Data2d(a, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}), {1, 2, 3, 4});
    TreeBuilder nested2D(a, 9);
    nested2D.Blend1d(0, kP, {0, 1}, {1, 5});
    nested2D.Blend2d(1, kSimpleDirectional2D, kP, kQ, Data2d(a, {{1, 0}, {0, 1}, {-1, 0}}), {2, 3, 4});
    nested2D.Blend2d(5, kFreeformDirectional2D, kP, kQ, Data2d(a, {{1, 0}, {0, 1}, {-1, 0}}), {6, 7, 8});
    for (TreeBuilder* tree : {&oneD, &twoD})
        for (uint32_t leaf = 1; leaf < 5; ++leaf)
            tree->Leaf(leaf, leaf);
    for (uint32_t leaf : {2, 3, 4, 6, 7, 8})
        nested2D.Leaf(leaf, leaf);
    EXPECT_EQ(GetMaxBlendedLeafCount(*oneD.Build()), 2u);
    EXPECT_EQ(GetMaxBlendedLeafCount(*twoD.Build()), 4u);
    EXPECT_EQ(GetMaxBlendedLeafCount(*nested2D.Build()), 6u);
    EXPECT_EQ(GetMaxBlendedLeafCount(*nested), 3u); // leaves 2 + 3 next to leaf 5
    BlendTreeConstant empty;
    EXPECT_EQ(GetMaxBlendedLeafCount(empty), 0u);
}

TEST_F(BlendTreeTests, SharedChildrenAreCountedOnceEachInOneBackwardPass)
{
    // Node i weighs nodes i + 1 and i + 2 at once: walked child by child, the count grows like
    // the Fibonacci numbers (past 32 bits by node 47) and so does the walk.
    const uint32_t count = 60;
    TreeBuilder tree(a, count);
    uint64_t childEntries = 0;
    for (uint32_t i = 0; i + 2 < count; ++i)
    {
        tree.Blend2d(i, kFreeformCartesian2D, kP, kQ, Data2d(a, {{0, 0}, {1, 0}}), {i + 1, i + 2});
        childEntries += 2;
    }
    tree.Leaf(count - 2, 1);
    tree.Leaf(count - 1, 2);
    uint64_t steps = 0;
    // The evaluation emits each leaf node once at most: two.
    EXPECT_EQ(GetMaxBlendedLeafCount(*tree.Build(), &steps), 2u);
    EXPECT_EQ(steps, count + childEntries);

    // Fifty shared leaves under a chain of 2D nodes that each list all of them: each leaf
    // counts once per parent in the pass, the result never more than the leaves.
    const uint32_t chain = 40, leaves = 50;
    TreeBuilder wide(a, chain + leaves);
    std::vector<BlendVector2> positions;
    for (uint32_t l = 0; l < leaves + 1; ++l)
        positions.push_back({float(l), 0});
    for (uint32_t i = 0; i < chain; ++i)
    {
        std::vector<uint32_t> children;
        if (i + 1 < chain)
            children.push_back(i + 1);
        for (uint32_t l = 0; l < leaves; ++l)
            children.push_back(chain + l);
        std::vector<BlendVector2> own(positions.begin(), positions.begin() + children.size());
        wide.Blend2d(i, kSimpleDirectional2D, kP, kQ, Data2d(a, own), children);
    }
    for (uint32_t l = 0; l < leaves; ++l)
        wide.Leaf(chain + l, 10 + l);
    steps = 0;
    EXPECT_EQ(GetMaxBlendedLeafCount(*wide.Build(), &steps), leaves);
    EXPECT_EQ(steps, uint64_t(chain + leaves) + (chain - 1) + uint64_t(chain) * leaves);
}

TEST_F(BlendTreeTests, ADeepChainIsCountedWithoutRecursion)
{
    // 150,000 nodes of one child each: a walk that recursed would go as deep.
    const uint32_t count = 150000;
    memory::ChainedAllocator big(1 << 22);
    TreeBuilder tree(big, count);
    for (uint32_t i = 0; i + 1 < count; ++i)
        tree.Blend1d(i, kP, {0}, {i + 1});
    tree.Leaf(count - 1, 7);
    uint64_t steps = 0;
    EXPECT_EQ(GetMaxBlendedLeafCount(*tree.Build(), &steps), 1u);
    EXPECT_EQ(steps, uint64_t(count) + (count - 1));
}

TEST_F(BlendTreeTests, AMissingParameterCountsAsZero)
{
    ClipSet clips(a, {1, 2, 3, 4});
    parameters.SetFloat(kP, 0.5f);
    float duration = 0;
    // The inner node's parameter is missing: its children are weighed at 0, not by the root's
    // weights left in the scratch.
    Expect(Run(*NestedTree(a, kMissing), clips.set, duration), {{10, 0.5f, false}, {13, 0.5f, false}});
}

TEST_F(BlendTreeTests, OrphanNodesStaySilent)
{
    ClipSet clips(a, {1, 2, 3, 4});
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(6, a);
    parameters.SetFloat(kP, 1);
    float duration = 0;
    Run(*NestedTree(a), clips.set, duration, 8, 0, workspace); // node 5 weighs 1
    // Node 5 is nobody's child here.
    TreeBuilder tree(a, 6);
    tree.Blend1d(0, kP, {0, 1}, {1, 2});
    tree.Leaf(1, 10);
    tree.Leaf(2, 11);
    tree.Leaf(5, 13);
    Expect(Run(*tree.Build(), clips.set, duration, 8, 0, workspace), {{11, 1, false}});
}

TEST_F(BlendTreeTests, OutputsAndClipEntriesBoundTheLeaves)
{
    ClipSet clips(a, {1, 2, 3, 4});
    parameters.SetFloat(kP, 0.5f);
    parameters.SetFloat(kQ, 0.5f);
    float duration = 0;
    // Room for one entry: only the first is written.
    Expect(Run(*NestedTree(a), clips.set, duration, 1), {{10, 0.25f, false}});
    // Leaf ordinals from 2 on: entries 2 and 3 exist, 4 and 5 do not; those leaves are skipped.
    Expect(Run(*NestedTree(a), clips.set, duration, 8, 2), {{10, 0.25f, false}, {11, 0.25f, false}});
    EXPECT_FLOAT_EQ(duration, 0.25f * 3 + 0.25f * 4);
    // A clip entry without a clip constant plays with length 0.
    ClipSet holes(a, {-1, 2, 3, 4});
    Run(*NestedTree(a), holes.set, duration);
    EXPECT_FLOAT_EQ(duration, 0.25f * 2 + 0.5f * 4);
}

TEST_F(BlendTreeTests, BlocksCreatedEmptyForZero)
{
    memory::GaitrixAllocator allocator{kMemAnimation};
    BlendTreeOutput* output = CreateBlendTreeOutput(0, allocator);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(0, allocator);
    BlendTreeInput* fresh = CreateBlendTreeInput(allocator);
    EXPECT_EQ(output->m_Motions, nullptr);
    EXPECT_EQ(output->m_Duration, 0.0f);
    EXPECT_EQ(workspace->m_NodeWeights, nullptr);
    EXPECT_EQ(fresh->m_Values, nullptr);
    DestroyBlendTreeOutput(output, allocator);
    DestroyBlendTreeWorkspace(workspace, allocator);
    DestroyBlendTreeInput(fresh, allocator);
    DestroyBlendTreeOutput(nullptr, allocator);
    DestroyBlendTreeWorkspace(nullptr, allocator);
    DestroyBlendTreeInput(nullptr, allocator);
}
} // namespace
