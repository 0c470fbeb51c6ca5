// The per-animator blocks and the constants built in memory: leaf index offsets, which blocks
// each avatar kind gets, the initial values, every destroy giving back every block, and a
// creation that runs out of memory at any point giving back what it made.
#include <gtest/gtest.h>

#include "Animation/Gaitrix/CountingAllocator.h"
#include "Animation/Gaitrix/HumanTestRig.h"
#include "Runtime/Gaitrix/AnimatorMemory.h"

using namespace gaitrix;

namespace
{
// Builds animator constants and blocks through an allocator that keeps count, then checks their
// contents and that each destroy hands its memory back. The fixture makes state machines and
// layers by hand and remembers them in lists, because a controller constant refers to them without
// owning them. A test therefore destroys its blocks first, then the controller and avatar
// constants, and lets Release free the rest. Tests that look for leaks compare the allocator's
// live blocks with an empty set or with a count taken earlier.
struct Fixture
{
    CountingAllocator a;
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;
    std::vector<StateMachineConstant*> machines;
    std::vector<LayerConstant*> layers;
    std::vector<StateConstant*> states;

    // The defaults are non-zero so that a later read of 2.5 and 7 from a controller memory proves
    // they were copied there, and not just left cleared.
    Fixture()
    {
        const uint32_t types[] = {kFloatType, kInt32Type, kPositionType};
        values = CreateValueArrayConstantFromTypes(types, 3, a);
        defaults = CreateValueArray(*values, a);
        defaults->m_FloatValues.Get()[0] = 2.5f;
        defaults->m_IntValues.Get()[0] = 7;
    }
    // After an explicit Release this runs it a second time, with empty lists and null value
    // arrays, so both value-array destroy functions have to accept null.
    ~Fixture() { Release(); }
    // Frees in the order the addresses are needed: whatever hangs off a block goes before the
    // block that holds its pointer. States are found through their own list, not through the
    // machines, so freeing a machine's pointer array loses nothing.
    void Release()
    {
        for (StateConstant* state : states)
        {
            // The leaf array has to go first, since its address is read out of the state freed on
            // the next line.
            a.DeallocateArray(state->m_LeafInfoArray.Get());
            a.Deallocate(state);
        }
        for (StateMachineConstant* machine : machines)
        {
            a.DeallocateArray(machine->m_StateConstantArray.Get());
            a.Deallocate(machine);
        }
        for (LayerConstant* layer : layers)
            DestroyLayerConstant(layer, a);
        DestroyValueArray(defaults, a);
        DestroyValueArrayConstant(values, a);
        // Emptying the lists and nulling the pointers keeps the call from the destructor from
        // freeing the same blocks again.
        states.clear();
        machines.clear();
        layers.clear();
        defaults = nullptr;
        values = nullptr;
    }
    // One state per entry of leafCounts, each entry the leaf count per motion set.
    StateMachineConstant* Machine(std::vector<std::vector<uint32_t>> leafCounts, uint32_t motionSets)
    {
        // Every inner list needs at least motionSets entries, because the loop below indexes it
        // without a check. For {{2, 3}, {1, 4}} with two sets, state 0 has 2 leaves in set 0 and 3
        // in set 1, and state 1 has 1 and 4.
        auto* machine = a.Construct<StateMachineConstant>();
        machine->m_MotionSetCount = motionSets;
        machine->m_StateConstantCount = uint32_t(leafCounts.size());
        auto* pointers = a.AllocateArray<OffsetPtr<StateConstant>>(leafCounts.size());
        machine->m_StateConstantArray.Reset(pointers);
        for (size_t s = 0; s < leafCounts.size(); ++s)
        {
            auto* state = a.Construct<StateConstant>();
            state->m_MotionSetCount = motionSets;
            auto* infos = a.AllocateArray<LeafInfoConstant>(motionSets);
            for (uint32_t m = 0; m < motionSets; ++m)
                infos[m].m_Count = leafCounts[s][m];
            state->m_LeafInfoArray.Reset(infos);
            // The state is linked from its slot in the machine and also listed in the fixture,
            // which is the list Release frees it through.
            pointers[s].Reset(state);
            states.push_back(state);
        }
        machines.push_back(machine);
        return machine;
    }
    // The weight is written after creation because the creator takes no weight; a test that gives
    // none therefore gets 0 from here, not from the creator.
    LayerConstant* Layer(uint32_t machine, uint32_t motionSet, float weight = 0)
    {
        LayerConstant* layer = CreateLayerConstant(machine, motionSet, a);
        layer->m_DefaultWeight = weight;
        layers.push_back(layer);
        return layer;
    }
    // Reads what CreateControllerConstant wrote into the leaf info, so it tells something useful
    // after the controller has been made. The machine number follows the order of the Machine
    // calls.
    uint32_t Offset(uint32_t machine, uint32_t state, uint32_t motionSet)
    {
        return machines[machine]
            ->m_StateConstantArray.Get()[state]
            ->m_LeafInfoArray.Get()[motionSet]
            .m_IndexOffset;
    }
};
} // namespace

// Offsets are a running total over layers, then over the states of the layer's machine in the
// layer's motion set. Layer 0 uses set 0 with 2 and 1 leaves, giving offsets 0 and 2 and a total
// of 3. Layer 1 adds nothing. Layer 2 uses set 1 with 3 and 4 leaves, giving 3 and 3 + 3 = 6.
TEST(AnimatorMemoryTests, LeafIndexOffsetsRunOverLayersInOrder)
{
    Fixture f;
    StateMachineConstant* machine = f.Machine({{2, 3}, {1, 4}}, 2);
    StateMachineConstant* other = f.Machine({{5}}, 1);
    LayerConstant* layers[] = {f.Layer(0, 0), f.Layer(LayerConstant::kNoStateMachine, 0), f.Layer(0, 1)};
    StateMachineConstant* machines[] = {machine, other};
    ControllerConstant* controller =
        CreateControllerConstant(3, layers, 2, machines, f.values, f.defaults, f.a);
    ASSERT_TRUE(controller);
    EXPECT_EQ(f.Offset(0, 0, 0), 0u);
    EXPECT_EQ(f.Offset(0, 1, 0), 2u);
    EXPECT_EQ(f.Offset(0, 0, 1), 3u); // the layer without a machine added nothing
    EXPECT_EQ(f.Offset(0, 1, 1), 6u);
    // Comparing addresses shows that the controller points at the caller's value constant and
    // layers and holds no copies, which is why they must outlive it.
    EXPECT_EQ(controller->m_Values.Get(), f.values);
    EXPECT_EQ(&controller->Layer(2), layers[2]);
    DestroyControllerConstant(controller, f.a);
}

// No machine exists here, so creating a layer just records the two indices; whether they fit a
// controller plays no part. The default weight is left out because the Layer helper overwrites it.
TEST(AnimatorMemoryTests, LayerConstantDefaults)
{
    Fixture f;
    LayerConstant* layer = f.Layer(3, 1);
    EXPECT_EQ(layer->m_StateMachineIndex, 3u);
    EXPECT_EQ(layer->m_StateMachineMotionSetIndex, 1u);
    EXPECT_TRUE(layer->m_IKPass);
    EXPECT_FALSE(layer->m_SyncedLayerAffectsTiming);
    EXPECT_EQ(layer->m_LayerBlendingMode, 0);
    EXPECT_TRUE(layer->m_SkeletonMask.IsNull());
}

TEST(AnimatorMemoryTests, InitialValuesOfTheInputAndMemory)
{
    // A bare allocator is used in place of the fixture, so that an empty live set at the end
    // speaks for these two blocks alone.
    CountingAllocator a;
    AvatarInput* input = CreateAvatarInput(a);
    AvatarMemory* memory = CreateAvatarMemory(a);
    ASSERT_TRUE(input && memory);
    EXPECT_EQ(input->m_TargetIndex, -1);
    EXPECT_EQ(input->m_TargetTime, 1.0f);
    EXPECT_EQ(input->m_FeetPivotActive, 1.0f);
    EXPECT_EQ(input->m_DeltaTime, 0.0f);
    EXPECT_FALSE(input->m_StabilizeFeet || input->m_UseBasePose);
    EXPECT_EQ(memory->m_PivotWeight, 0.5f);
    EXPECT_TRUE(memory->m_FirstEval);
    EXPECT_FALSE(memory->m_SkeletonPoseOutputReady);
    // A rotation with w of 1 and a scale of 1 make the starting transform an identity; an all-zero
    // block would collapse whatever it is applied to.
    EXPECT_EQ(memory->m_AvatarX.q.w, 1.0f);
    EXPECT_EQ(memory->m_AvatarX.s.y, 1.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 16, 0u);
    EXPECT_TRUE(memory->m_ControllerMemory.IsNull());
    DestroyAvatarInput(input, a);
    DestroyAvatarMemory(memory, a);
    EXPECT_TRUE(a.live.empty());
}

namespace
{
// One row of the table: how the avatar is built, then which optional blocks are expected for it.
struct KindCase
{
    const char* name;
    bool human;
    // -1 stands for no root-motion bone; other values also make the test build the separate
    // two-node chain.
    int32_t rootBone;
    // Goes straight to CreateAvatarOutput and has no part in building the avatar.
    bool hierarchy;
    // Expected presence of the blocks, checked in the output and, for motion and poses, again in
    // the blending states, leaf outputs and layer arrays.
    bool skeletonPose, motion, poses;
};
} // namespace

// Motion blocks come with a root-motion bone or a human, and human poses with a human alone. A
// kept hierarchy drops the skeleton pose of a generic avatar but not that of a human, which is why
// the human row also sets it.
TEST(AnimatorMemoryTests, BlocksFollowTheAvatarKind)
{
    const KindCase cases[] = {
        {"generic", false, -1, false, true, false, false},
        {"generic with root bone", false, 1, false, true, true, false},
        {"generic keeping its hierarchy", false, -1, true, false, false, false},
        {"human", true, -1, true, true, true, true},
    };
    for (const KindCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rig is declared before the fixture, so it is destroyed after it and outlives the
        // avatar that points into it.
        HumanTestRig rig;
        Fixture f;
        Skeleton* chain = nullptr;
        xform boneX;
        if (c.rootBone != -1)
        {
            chain = f.a.Construct<Skeleton>();
            chain->m_Count = 2;
            auto* nodes = f.a.AllocateArray<Node>(2);
            auto* ids = f.a.AllocateArray<uint32_t>(2);
            nodes[1].m_ParentId = 0;
            // The chain reuses the IDs of the rig's first two nodes, so matching by ID must map
            // chain node 1 to skeleton node 1, as expected further down.
            ids[0] = rig.skeleton->m_ID.Get()[0];
            ids[1] = rig.skeleton->m_ID.Get()[1];
            chain->m_Node.Reset(nodes);
            chain->m_ID.Reset(ids);
        }
        AvatarConstant* avatar =
            CreateAvatarConstant(rig.skeleton, rig.reference, rig.reference, c.human ? rig.human : nullptr,
                                 chain, c.rootBone, boneX, f.a);
        ASSERT_TRUE(avatar);
        if (c.human)
        {
            // An assert and not an expect, since element 3 is read next and needs the array to be
            // there in full.
            ASSERT_EQ(avatar->m_HumanSkeletonIndexCount, rig.human->m_Skeleton->m_Count);
            EXPECT_EQ(avatar->m_HumanSkeletonIndexArray.Get()[3],
                      rig.constant->m_HumanSkeletonIndexArray.Get()[3]);
            // The reverse array has one entry per avatar skeleton node, whereas the forward array
            // above has one per human skeleton node.
            EXPECT_EQ(avatar->m_HumanSkeletonReverseIndexCount, rig.skeleton->m_Count);
        }
        if (chain)
        {
            ASSERT_EQ(avatar->m_RootMotionSkeletonIndexCount, 2u);
            EXPECT_EQ(avatar->m_RootMotionSkeletonIndexArray.Get()[1], 1);
        }
        StateMachineConstant* machine = f.Machine({{1}, {2}}, 1);
        // Two layers share machine 0 and the third uses machine 1, so layer count 3 and machine
        // count 2 can't be mistaken for each other. The three weights differ so that a swapped
        // order shows.
        LayerConstant* layers[] = {f.Layer(0, 0, 0.25f), f.Layer(0, 0, 0.75f), f.Layer(1, 0, 0.5f)};
        StateMachineConstant* machines[] = {machine, f.Machine({{1}}, 1)};
        ControllerConstant* controller =
            CreateControllerConstant(3, layers, 2, machines, f.values, f.defaults, f.a);
        AnimationSet set;
        // Sets the number of leaf outputs: the workspace is expected to hold 4, whatever leaf
        // counts the machines carry.
        set.m_MaxBlendStateCount = 4;

        AvatarOutput* output = CreateAvatarOutput(*avatar, c.hierarchy, f.a);
        AvatarWorkspace* workspace = CreateAvatarWorkspace(*avatar, f.a);
        ControllerMemory* memory = CreateControllerMemory(*controller, *avatar, *f.values, f.a);
        ControllerWorkspace* cw = CreateControllerWorkspace(*controller, *avatar, set, *f.values, f.a);
        ASSERT_TRUE(output && workspace && memory && cw);

        EXPECT_EQ(output->m_SkeletonPose != nullptr, c.skeletonPose);
        EXPECT_EQ(output->m_MotionOutput != nullptr, c.motion);
        EXPECT_EQ(output->m_OutputPose != nullptr, c.poses);
        EXPECT_EQ(output->m_BasePose != nullptr, c.poses);
        EXPECT_EQ(workspace->m_HumanLocalPose != nullptr, c.human);
        EXPECT_EQ(workspace->m_ReferencePose != nullptr, c.human);
        EXPECT_EQ(workspace->m_RootMotionLocalPose != nullptr, chain != nullptr);
        EXPECT_EQ(workspace->m_PredictedAvatarX.q.w, 1.0f);

        EXPECT_EQ(memory->m_StateMachineCount, 2u);
        EXPECT_EQ(memory->m_LayerCount, 3u);
        // Three entries are read although there are two machines, because this array runs over
        // layers. The dynamic values are there for every avatar kind; motion and human pose follow
        // the kind.
        const BlendingState* blending = memory->m_InteruptedTransitionsBlendingStateArray.Get();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FALSE(blending[i].m_DynamicValuesBlending.IsNull());
            EXPECT_EQ(blending[i].m_MotionBlending.IsNull(), !c.motion);
            EXPECT_EQ(blending[i].m_HumanPoseBlending.IsNull(), !c.poses);
        }
        // Exact comparison works here because these weights are copied and not computed.
        EXPECT_EQ(memory->m_LayerWeights.Get()[0], 0.25f);
        EXPECT_EQ(memory->m_LayerWeights.Get()[1], 0.75f);
        EXPECT_EQ(memory->m_LayerWeights.Get()[2], 0.5f);
        EXPECT_EQ(memory->m_Values->m_FloatValues.Get()[0], 2.5f);
        EXPECT_EQ(memory->m_Values->m_IntValues.Get()[0], 7);

        ASSERT_TRUE(cw->m_LeafOutputs);
        EXPECT_EQ(cw->m_LeafOutputs->m_Count, 4u);
        EXPECT_EQ(cw->m_LeafOutputs->m_MotionOutputs != nullptr, c.motion);
        EXPECT_EQ(cw->m_LeafOutputs->m_HumanPoses != nullptr, c.poses);
        EXPECT_EQ(cw->m_LayerMotion.IsNull(), !c.motion);
        EXPECT_EQ(cw->m_LayerPose.IsNull(), !c.poses);
        EXPECT_EQ(cw->m_StateMachineCount, 2u);
        ASSERT_TRUE(cw->m_ClipEvents);
        // The last element is looked at, so the whole array must have been filled with -1 and not
        // just its start.
        EXPECT_EQ(cw->m_ClipEvents[11].m_ClipIndex, -1); // 3 layers × 4 leaves
        EXPECT_EQ(cw->m_ClipEvents[11].m_LayerIndex, -1);
        EXPECT_EQ(cw->m_ClipEventCount, 0u);
        // Joining the words with OR gives 0 only if all three are 0.
        EXPECT_EQ(cw->m_ReservedWords[0] | cw->m_ReservedWords[1] | cw->m_ReservedWord, 0u);

        // The blocks go before the controller and avatar they were made from, and those go before
        // the chain and the fixture's machines and layers.
        DestroyControllerWorkspace(cw, f.a);
        DestroyControllerMemory(memory, f.a);
        DestroyAvatarWorkspace(workspace, f.a);
        DestroyAvatarOutput(output, f.a);
        DestroyControllerConstant(controller, f.a);
        DestroyAvatarConstant(avatar, f.a);
        if (chain)
        {
            // The chain belongs to the test: the avatar constant refers to it, and destroying the
            // avatar leaves it live.
            f.a.Deallocate(chain->m_Node.Get());
            f.a.Deallocate(chain->m_ID.Get());
            f.a.Deallocate(chain);
        }
        // Called by hand because the destructor would run after the check below, which would then
        // still see the fixture's own blocks.
        f.Release();
        EXPECT_TRUE(f.a.live.empty()) << f.a.live.size() << " blocks still live";
    }
}

// The byte functions have to give the exact sum the creators then allocate. A new allocation in a
// creator needs the same amount added to its byte function, or this comparison breaks.
TEST(AnimatorMemoryTests, TheBlockBytesAreKnownBeforeTheBlocksAreMade)
{
    HumanTestRig rig;
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        Fixture f;
        StateMachineConstant* machine = f.Machine({{1, 2}, {3, 1}}, 2);
        StateMachineConstant* other = f.Machine({{4}}, 1);
        LayerConstant* layers[] = {f.Layer(0, 0), f.Layer(0, 1), f.Layer(1, 0)};
        StateMachineConstant* machines[] = {machine, other};
        ControllerConstant* controller =
            CreateControllerConstant(3, layers, 2, machines, f.values, f.defaults, f.a);
        // Generic without and with a root-motion bone, and human.
        AvatarConstant* avatar = kind == 2 ? CreateAvatarConstant(rig.skeleton, rig.reference, rig.reference,
                                                                  rig.human, nullptr, -1, xform(), f.a)
                                           : CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                  kind == 1 ? 0 : -1, xform(), f.a);
        ASSERT_TRUE(controller && avatar);
        AnimationSet set;
        set.m_MaxBlendStateCount = 40;
        // Taken after the controller and avatar exist, so the difference covers the controller
        // memory and workspace and nothing else.
        const uint64_t before = f.a.bytes;
        ControllerMemory* memory = CreateControllerMemory(*controller, *avatar, *f.values, f.a);
        ControllerWorkspace* workspace = CreateControllerWorkspace(*controller, *avatar, set, *f.values, f.a);
        ASSERT_TRUE(memory && workspace);
        const uint64_t made = f.a.bytes - before;
        // The avatar goes in as a pointer here, unlike in the creators, because the size can also
        // be asked for before an avatar is known.
        EXPECT_EQ(ControllerMemoryBytes(*controller, avatar, *f.values) +
                      ControllerWorkspaceBytes(*controller, avatar, set, *f.values),
                  made);
        // Without an avatar: as for a human one.
        if (kind == 2)
            EXPECT_EQ(ControllerMemoryBytes(*controller, nullptr, *f.values) +
                          ControllerWorkspaceBytes(*controller, nullptr, set, *f.values),
                      made);
        DestroyControllerWorkspace(workspace, f.a);
        DestroyControllerMemory(memory, f.a);
        DestroyControllerConstant(controller, f.a);
        DestroyAvatarConstant(avatar, f.a);
    }
    // Counts past 64 bits stand at the largest count.
    EXPECT_EQ(memory::BytesOf(uint64_t(1) << 40, uint64_t(1) << 30), UINT64_MAX);
    // Wrapping arithmetic would give 3 here, and 0 for the product of 2^70 above, both of which
    // would pass for a small request.
    EXPECT_EQ(memory::AddBytes(UINT64_MAX - 1, 5), UINT64_MAX);
}

// Each round moves the failure one allocation further. A creator that makes 5 allocations is hit
// for failAt 0 to 4 and gets through at 5.
TEST(AnimatorMemoryTests, CreationThatRunsOutGivesBackWhatItMade)
{
    HumanTestRig rig;
    // Every creator, failing at each of its allocations in turn, returns null and leaves
    // nothing live.
    for (int failAt = 0; failAt < 200; ++failAt)
    {
        Fixture f;
        StateMachineConstant* machine = f.Machine({{1}, {2}}, 1);
        LayerConstant* layers[] = {f.Layer(0, 0), f.Layer(0, 0)};
        ControllerConstant* controller =
            CreateControllerConstant(2, layers, 1, &machine, f.values, f.defaults, f.a);
        AvatarConstant* avatar = CreateAvatarConstant(rig.skeleton, rig.reference, rig.reference, rig.human,
                                                      nullptr, -1, xform(), f.a);
        // Both constants are made before any failure is set up, so the failures land in the four
        // creators under test.
        ASSERT_TRUE(controller && avatar);
        AnimationSet set;
        set.m_MaxBlendStateCount = 2;
        // The baseline includes the fixture, controller and avatar, so the comparison is with this
        // count and not with zero.
        const size_t before = f.a.live.size();
        f.a.failFrom = f.a.calls + failAt;
        bool allMade = true;
        // The creator has already run when this is entered, as its result is an argument. A null
        // block must have left the count at the baseline, and a made block must return to it once
        // destroyed, so one comparison serves both outcomes.
        auto check = [&](auto* block, auto destroy)
        {
            allMade = allMade && block;
            if (block)
                destroy(block, f.a);
            EXPECT_EQ(f.a.live.size(), before) << "fail at " << failAt;
        };
        f.a.failFrom = f.a.calls + failAt;
        check(CreateAvatarOutput(*avatar, false, f.a), DestroyAvatarOutput);
        f.a.failFrom = f.a.calls + failAt;
        // The failure point is counted afresh from the current number of calls before each
        // creator; otherwise the calls of the previous one would use up the distance.
        check(CreateAvatarWorkspace(*avatar, f.a), DestroyAvatarWorkspace);
        f.a.failFrom = f.a.calls + failAt;
        check(CreateControllerMemory(*controller, *avatar, *f.values, f.a), DestroyControllerMemory);
        f.a.failFrom = f.a.calls + failAt;
        check(CreateControllerWorkspace(*controller, *avatar, set, *f.values, f.a),
              DestroyControllerWorkspace);
        // Failing is turned off before the clean-up, and the next round starts with a new
        // allocator.
        f.a.failFrom = -1;
        DestroyAvatarConstant(avatar, f.a);
        DestroyControllerConstant(controller, f.a);
        // Once all four creators succeed, failAt lies past the last allocation of each, and
        // further rounds would repeat this one.
        if (allMade)
            break;
    }
}
