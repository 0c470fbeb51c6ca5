// The animation set of a controller (its sizes, cleared tables and the largest number of leaves
// its trees blend) and the per-animator memory whose clip memories and shared output are sized
// for what each clip is actually evaluated for.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Animation/Gaitrix/BlendTestSupport.h"
#include "Animation/Gaitrix/ClipTestSupport.h"
#include "Runtime/Gaitrix/StateConstantBuilders.h"

using namespace gaitrix;
using namespace blend_test;

namespace
{
struct AnimationSetTests : ::testing::Test
{
    // Holds the controllers and trees. Its Deallocate gives nothing back singly, so the tests
    // never free a constant.
    memory::ChainedAllocator a{8192};
    // Sets and their memories come from here, and each one goes back through its own Destroy call.
    memory::GaitrixAllocator blocks{kMemAnimation};

    // A controller of one layer per state machine (plus one layer without) whose states play the
    // given trees, with three parameters.
    ControllerConstant* Controller(const std::vector<std::vector<BlendTreeConstant*>>& machines)
    {
        auto* controller = a.Construct<ControllerConstant>(4);
        std::vector<StateMachineConstant*> built;
        for (const std::vector<BlendTreeConstant*>& trees : machines)
        {
            std::vector<StateConstant*> states;
            // A null tree still makes a state, whose one tree entry is null. The address passed is
            // that of the loop variable and is good only for this round.
            for (BlendTreeConstant* tree : trees)
                states.push_back(
                    CreateStateConstant(nullptr, 0, 1, true, false, 0, &tree, 1, 0, 0, 0, true, a));
            built.push_back(
                CreateStateMachineConstant(states.data(), uint32_t(states.size()), 0, nullptr, 0, 1, a));
        }
        controller->m_StateMachineCount = uint32_t(built.size());
        // One slot more than m_StateMachineCount, so there is an array even without machines. The
        // last slot is not set, and the count leaves it out.
        auto* machinePointers = a.AllocateArray<OffsetPtr<StateMachineConstant>>(built.size() + 1, 4);
        for (size_t m = 0; m < built.size(); ++m)
            machinePointers[m].Reset(built[m]);
        controller->m_StateMachineArray.Reset(machinePointers);
        controller->m_LayerCount = uint32_t(built.size() + 1);
        auto* layers = a.AllocateArray<OffsetPtr<LayerConstant>>(built.size() + 1, 4);
        // Runs one past the machines: two machines give layers with the machine indices 0 and 1
        // and a third with kNoStateMachine.
        for (size_t l = 0; l <= built.size(); ++l)
        {
            auto* layer = a.Construct<LayerConstant>(4);
            layer->m_StateMachineIndex = l < built.size() ? uint32_t(l) : LayerConstant::kNoStateMachine;
            layers[l].Reset(layer);
        }
        controller->m_LayerArray.Reset(layers);
        const uint32_t types[] = {kFloatType, kBoolType, kFloatType};
        controller->m_Values.Reset(CreateValueArrayConstantFromTypes(types, 3, a));
        return controller;
    }

    // A 1D blend at node 0 over leaves at nodes 1 to leaves, hence room for leaves + 1 nodes. Leaf
    // l has the threshold l, so OneD(3) has the thresholds 1, 2, 3 for the children 1, 2, 3.
    BlendTreeConstant* OneD(uint32_t leaves)
    {
        TreeBuilder tree(a, leaves + 1);
        std::vector<float> thresholds;
        std::vector<uint32_t> children;
        for (uint32_t l = 1; l <= leaves; ++l)
        {
            tree.Leaf(l, l);
            thresholds.push_back(float(l));
            children.push_back(l);
        }
        tree.Blend1d(0, 1, thresholds, children);
        return tree.Build();
    }
};

TEST_F(AnimationSetTests, SizesAndClearedTables)
{
    // One machine with two states, the second without a tree. The helper's extra layer makes the
    // layer count 2.
    ControllerConstant* controller = Controller({{CreateSingleClipBlendTree(1, a), nullptr}});
    AnimationSet* set = CreateAnimationSet(*controller, 3, blocks);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_MaxBlendStateCount, 2u); // one leaf at a time
    EXPECT_EQ(set->m_LayerCount, 2u);
    // Follows the argument of the call, not the single clip that the trees play; the value count
    // follows the controller's three parameters.
    EXPECT_EQ(set->m_ClipCount, 3u);
    EXPECT_EQ(set->m_ValueCount, 3u);
    // A new set is not bound to anything yet. The index fields start at -1 because 0 would already
    // name a real entry.
    for (uint32_t v = 0; v < 3; ++v)
        EXPECT_EQ(set->m_ValueMap[v], -1);
    for (uint32_t l = 0; l < 2; ++l)
        EXPECT_EQ(set->m_LayerMasks[l], nullptr);
    for (uint32_t c = 0; c < 3; ++c)
    {
        EXPECT_EQ(set->m_Clips[c].m_Clip, nullptr);
        EXPECT_EQ(set->m_Clips[c].m_ClipIndex, -1);
        EXPECT_EQ(set->m_Clips[c].m_BoundCurveCount, 0);
    }
    EXPECT_EQ(set->m_GravityWeightIndex, -1);
    EXPECT_EQ(set->m_IntegerStride, -1);
    EXPECT_EQ(set->m_BoundValues, nullptr);
    DestroyAnimationSet(set, blocks);
    DestroyAnimationSet(nullptr, blocks);

    // With no layers, values or clips the tables are null and not arrays of length 0, while the
    // blend state count still has its floor of 2.
    ControllerConstant empty;
    set = CreateAnimationSet(empty, 0, blocks);
    EXPECT_EQ(set->m_Clips, nullptr);
    EXPECT_EQ(set->m_ValueMap, nullptr);
    EXPECT_EQ(set->m_LayerMasks, nullptr);
    EXPECT_EQ(set->m_MaxBlendStateCount, 2u);
    DestroyAnimationSet(set, blocks);
}

TEST_F(AnimationSetTests, MaxBlendStateCountIsTwiceTheMostLeavesAtOnce)
{
    // A 1D tree blends two neighbouring leaves at a time however many it has, so OneD(4) gives 2 *
    // 2 = 4. Layers are compared, not added: OneD(2) and OneD(3) in two layers also give 4, not 8.
    // Without a tree the result stays at 2.
    struct Case
    {
        const char* name;
        std::vector<std::vector<BlendTreeConstant*>> machines;
        uint32_t expected;
    } cases[] = {
        {"single clips", {{CreateSingleClipBlendTree(1, a)}, {CreateSingleClipBlendTree(2, a)}}, 2},
        {"a 1D tree blending two", {{CreateSingleClipBlendTree(1, a), OneD(4)}}, 4},
        {"the largest over every layer", {{OneD(2)}, {OneD(3), CreateSingleClipBlendTree(2, a)}}, 4},
        {"no trees", {{nullptr}}, 2},
    };
    for (const Case& c : cases)
    {
        AnimationSet* set = CreateAnimationSet(*Controller(c.machines), 1, blocks);
        EXPECT_EQ(set->m_MaxBlendStateCount, c.expected) << c.name;
        DestroyAnimationSet(set, blocks);
    }
}

TEST_F(AnimationSetTests, MemoriesAreSizedForWhatEachClipEvaluates)
{
    // Left empty because only the clip count of 3 matters here; the test fills in the clip entries
    // itself.
    ControllerConstant controller;
    AnimationSet* set = CreateAnimationSet(controller, 3, blocks);
    // Clip 0: 2 streamed, 1 dense, 3 constant curves, 4 of them bound. Clip 1 missing. Clip 2:
    // 2 constant curves, a bound count past them.
    ClipMuscleConstant first, third;
    clip_test::EncodeStream(clip_test::EditClip(first), 2, {{0, {{0, 0, 0, 0, 1}, {1, 0, 0, 0, 2}}}});
    clip_test::SetDense(clip_test::EditClip(first), 1, 0, {{3}});
    clip_test::SetConstants(clip_test::EditClip(first), {4, 5, 6});
    clip_test::SetConstants(clip_test::EditClip(third), {7, 8});
    // The set keeps a bare pointer to a local of this test, which lives until after the set is
    // destroyed at the end.
    set->m_Clips[0].m_Clip = &first;
    set->m_Clips[0].m_BoundCurveCount = 4;
    set->m_Clips[2].m_Clip = &third;
    set->m_Clips[2].m_BoundCurveCount = 9;
    // Clip 0 has 2 + 1 + 3 = 6 curves, cut to 4 when only bound curves count. Clip 2 has 2 curves,
    // and its bound count of 9 does not raise that. The output takes the larger of the two, 6 or
    // 4, and not their sum.
    struct Case
    {
        bool boundOnly;
        uint32_t first, third, output;
    } cases[] = {{false, 6, 2, 6}, {true, 4, 2, 4}};
    for (const Case& c : cases)
    {
        AnimationSetMemory* memory = CreateAnimationSetMemory(*set, c.boundOnly, blocks);
        ASSERT_NE(memory, nullptr);
        ASSERT_EQ(memory->m_ClipCount, 3u);
        EXPECT_EQ(memory->m_ClipMemory[0]->m_CurveCount, c.first);
        // The missing clip keeps its slot as null, so the index of a memory is still the index of
        // its clip.
        EXPECT_EQ(memory->m_ClipMemory[1], nullptr);
        EXPECT_EQ(memory->m_ClipMemory[2]->m_CurveCount, c.third);
        EXPECT_EQ(memory->m_ClipOutput->m_Count, c.output);
        // Each clip fits the shared output.
        for (uint32_t clip : {0u, 2u})
        {
            const Clip& data = GetClip(*set->m_Clips[clip].m_Clip);
            // Every clip writes from the start of the same output, so a result must be used before
            // the next clip is evaluated.
            EvaluateClip(data, 0.5f, *memory->m_ClipMemory[clip], memory->m_ClipOutput->m_Values);
        }
        // Clip 2 was evaluated last, so its first constant, 7, has replaced what clip 0 left in
        // slot 0.
        EXPECT_EQ(memory->m_ClipOutput->m_Values[0], 7.0f);
        DestroyAnimationSetMemory(memory, blocks);
    }
    DestroyAnimationSetMemory(nullptr, blocks);

    // Bound curves only, and nothing bound: every memory covers 0 curves, the output is empty.
    set->m_Clips[0].m_BoundCurveCount = 0;
    set->m_Clips[2].m_BoundCurveCount = 0;
    AnimationSetMemory* memory = CreateAnimationSetMemory(*set, true, blocks);
    EXPECT_EQ(memory->m_ClipMemory[0]->m_CurveCount, 0u);
    // The clip itself still has three constants; the count in the memory covers only what is
    // evaluated.
    EXPECT_EQ(memory->m_ClipMemory[0]->m_ConstantCount, 0u);
    EXPECT_EQ(memory->m_ClipOutput->m_Count, 0u);
    EXPECT_EQ(memory->m_ClipOutput->m_Values, nullptr);
    DestroyAnimationSetMemory(memory, blocks);
    DestroyAnimationSet(set, blocks);
}
} // namespace
