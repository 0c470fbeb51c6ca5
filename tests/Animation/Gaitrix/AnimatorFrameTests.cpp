// One animator frame run over controllers built in memory: the state machines advance, the
// layers sample and blend their leaf clips into the output values, the defaults fill what no
// layer wrote, animated parameters are copied back, and no pass allocates. Plus the leaf clip
// helpers: clip times, routing of curve values (integers through the table) and the loop blend.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <algorithm>
#include <functional>
#include <thread>
#include <memory>

#include "Animation/Gaitrix/BlendTestSupport.h"
#include "Animation/Gaitrix/ClipTestSupport.h"
#include "Animation/Gaitrix/CountingAllocator.h"
#include "Animation/Gaitrix/HumanTestRig.h"
#include "Runtime/Gaitrix/AnimatorEvaluation.h"
#include "Runtime/Gaitrix/AvatarRoot.h"
#include "Runtime/Gaitrix/CurveBindingNames.h"
#include "Runtime/Gaitrix/HumanPasses.h"
#include "Runtime/Gaitrix/HumanPose.h"
#include "Runtime/Gaitrix/StateConstantBuilders.h"

using namespace gaitrix;
using namespace blend_test;

namespace
{
// Parameters: Go (bool), P (float, the blend parameter), Q (float), R (float).
constexpr uint32_t kGo = 1, kP = 2, kQ = 3, kR = 4;

// A generic controller: state A plays clip 0 (F = 1); state B blends clips 1 (F = 2) and
// 2 (F = 4) by P at thresholds 0 and 1; A goes to B over 0.25 when Go is set. Bound values: F
// and G (floats) and I (an integer); Q is animated by G and R by I (of another type).
struct GenericFrame
{
    // Constants are built in this arena and released with it, while the blocks a frame works on
    // come from the counting allocator below. This split lets a test compare blocks.calls before
    // and after its frames.
    memory::ChainedAllocator a{1 << 16};
    CountingAllocator blocks;
    Parameters parameters{a, {kGo, kP, kQ, kR}, {kBoolType, kFloatType, kFloatType, kFloatType}};
    std::unique_ptr<ClipSet> clips;
    ValueArrayConstant* bound = nullptr;
    ValueArray* defaults = nullptr;
    std::vector<LayerConstant*> layers;
    StateMachineConstant* machine = nullptr;
    ControllerConstant* controller = nullptr;
    AvatarConstant* avatar = nullptr;
    AvatarInput* input = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarOutput* output = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AnimationSetMemory* setMemory = nullptr;
    // Indexed by bound float: entry 0 (F) reads the clip's curve 0, and -1 leaves entry 1 (G)
    // without a curve. The maps are members because the clip set holds pointers to them, so they
    // must live as long as the set is used.
    int16_t floatMaps[3][2] = {{0, -1}, {0, -1}, {0, -1}};
    // One entry per parameter in the order Go, P, Q, R, holding the bound value that drives it or
    // -1 for none. Q takes bound value 1 (G) and R points at bound value 2 (I).
    int32_t valueMap[4] = {-1, -1, 1, 2};
    ValueStateView view;

    // Builds the constants first and then the memory, output and workspaces sized from them, so
    // the order of the steps matters. machines needs at least layerCount entries. A caller's
    // avatar must outlive the fixture, which keeps only the pointer.
    explicit GenericFrame(uint32_t layerCount = 1, std::vector<uint32_t> machines = {0},
                          uint32_t motionSets = 1, const AvatarConstant* avatarIn = nullptr,
                          std::function<void(GenericFrame&)> configure = nullptr)
    {
        const uint32_t types[] = {kFloatType, kFloatType, kInt32Type, kPositionType};
        bound = CreateValueArrayConstantFromTypes(types, 4, a);
        // The defaults differ from the clip values 1, 2 and 4, so a result shows whether a value
        // came from a clip or from the fill.
        defaults = CreateValueArray(*bound, a);
        defaults->m_FloatValues.Get()[0] = 0.5f;
        defaults->m_FloatValues.Get()[1] = 0.75f;
        defaults->m_IntValues.Get()[0] = 3;

        auto* go = a.Construct<ConditionConstant>(4);
        go->m_ConditionMode = kConditionIf;
        go->m_EventID = kGo;
        auto* conditions = a.AllocateArray<OffsetPtr<ConditionConstant>>(1, 4);
        conditions[0].Reset(go);
        auto* toB = a.Construct<TransitionConstant>(4);
        toB->m_DestinationState = 1;
        toB->m_TransitionDuration = 0.25f;
        toB->m_ConditionConstantCount = 1;
        toB->m_ConditionConstantArray.Reset(conditions);
        BlendTreeConstant* single = CreateSingleClipBlendTree(10, a);
        // Node 0 is the blend and nodes 1 and 2 are its leaves. P = 0.25 lies a quarter of the way
        // between the thresholds, giving weights 0.75 and 0.25.
        TreeBuilder tree(a, 3);
        tree.Leaf(1, 11);
        tree.Leaf(2, 12);
        tree.Blend1d(0, kP, {0, 1}, {1, 2});
        BlendTreeConstant* blend = tree.Build();
        TransitionConstant* transitions[] = {toB};
        // Only A has a way out. B has no transitions, so a machine that has crossed over stays
        // there however many more frames run, even with Go still set.
        StateConstant* states[] = {
            CreateStateConstant(transitions, 1, 1, true, false, 0, &single, 1, 100, 200, 0, true, a),
            CreateStateConstant(nullptr, 0, 1, false, false, 0, &blend, 1, 101, 201, 0, true, a)};
        machine = CreateStateMachineConstant(states, 2, 0, nullptr, 0, motionSets, a);
        // With layerCount 0 the loop never reads machines, so an empty vector is valid there.
        for (uint32_t i = 0; i < layerCount; ++i)
            layers.push_back(CreateLayerConstant(machines[i], 0, a));
        controller = CreateControllerConstant(layerCount, layers.data(), 1, &machine, parameters.constant,
                                              parameters.values, a);

        clips = std::make_unique<ClipSet>(a, std::vector<float>{1, 1, 1});
        const float values[] = {1, 2, 4};
        // The curves are constants, so the sampled value does not depend on the clip time and the
        // expected results follow from the weights alone.
        for (int c = 0; c < 3; ++c)
        {
            ClipMuscleConstant& clip = *clips->clips[c];
            clip.m_StartTime = 0;
            clip.m_StopTime = 1;
            clip.m_LoopTime = true;
            clip_test::SetConstants(clip_test::EditClip(clip), {values[c]});
            clips->set->m_Clips[c].m_IndexMaps[kFloatMap] = floatMaps[c];
            clips->set->m_Clips[c].m_IndexMapSizes[kFloatMap] = 2;
        }
        clips->set->m_MaxBlendStateCount = 4;
        clips->set->m_ValueCount = 4;
        clips->set->m_ValueMap = valueMap;

        // Runs once the clips and layers exist but before the avatar's blocks are made. A callback
        // can therefore replace curves or maps and the workspaces are still created from the final
        // clip set.
        if (configure)
            configure(*this);
        // Without an avatar from the caller this is a generic one: no skeleton, no human and -1
        // for the root-motion bone, so its output has no motion part.
        avatar = avatarIn ? const_cast<AvatarConstant*>(avatarIn)
                          : CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), a);
        // The view only points at constants and holds no state of a single animator, which is why
        // the threaded test can pass one view to many of them.
        view.m_BoundValues = bound;
        view.m_DefaultValues = defaults;
        view.m_Avatar = avatar;
        view.m_Controller = controller;
        view.m_AnimationSet = clips->set;
        input = CreateAvatarInput(blocks);
        memory = CreateAvatarMemory(blocks);
        output = CreateAvatarOutput(*avatar, true, blocks);
        output->m_Values = CreateValueArray(*bound, blocks);
        workspace = CreateAvatarWorkspace(*avatar, blocks);
        // The controller blocks hang off the avatar blocks made just above, so those have to exist
        // first.
        memory->m_ControllerMemory.Reset(CreateControllerMemory(*controller, *avatar, *bound, blocks));
        workspace->m_ControllerWorkspace =
            CreateControllerWorkspace(*controller, *avatar, *clips->set, *bound, blocks);
        setMemory = CreateAnimationSetMemory(*clips->set, false, blocks);
        input->m_GotoStateInfos = blocks.AllocateArray<GotoStateInfo>(layerCount);
    }
    ~GenericFrame()
    {
        // The controller workspace and memory are reached through the avatar workspace and memory,
        // so they go first; the other order would read their pointers out of freed blocks.
        DestroyAnimationSetMemory(setMemory, blocks);
        DestroyControllerWorkspace(workspace->m_ControllerWorkspace, blocks);
        DestroyControllerMemory(memory->m_ControllerMemory.Get(), blocks);
        DestroyAvatarWorkspace(workspace, blocks);
        DestroyAvatarOutput(output, blocks);
        DestroyAvatarMemory(memory, blocks);
        DestroyAvatarInput(input, blocks);
    }
    ControllerMemory& Memory() { return *memory->m_ControllerMemory.Get(); }
    ValueArray& ParameterValues() { return *Memory().m_Values; }
    // Writes the animator's own copy in the controller memory, not the constant defaults. m_Index
    // counts within the array of the entry's type, so the type picks the array; everything that is
    // not a bool is taken as a float, which holds for the four parameters here.
    void SetParameter(uint32_t id, float value)
    {
        const ValueConstant& entry = parameters.Entry(id);
        if (entry.m_Type == kBoolType)
            ParameterValues().m_BoolValues.Get()[entry.m_Index] = value != 0;
        else
            ParameterValues().m_FloatValues.Get()[entry.m_Index] = value;
    }
    // Valid for the float parameters only: the index of Go belongs to the bool array.
    float Parameter(uint32_t id)
    {
        return ParameterValues().m_FloatValues.Get()[parameters.Entry(id).m_Index];
    }
    // The state machine pass has to come first because the layer pass reads the states, leaves and
    // blend factor it leaves in the controller workspace. Moving the avatar and the human passes
    // are not part of this; tests that need them call them afterwards.
    void Frame(float dt)
    {
        input->m_DeltaTime = dt;
        EvaluateStateMachines(*avatar, *input, *output, *memory, *workspace, controller, clips->set);
        EvaluateLayers(view, *input, *output, *memory, *workspace, *setMemory);
    }
    float F() const { return output->m_Values->m_FloatValues.Get()[0]; }
    float G() const { return output->m_Values->m_FloatValues.Get()[1]; }
    const StateMachineOutput& MachineOutput() const
    {
        return *workspace->m_ControllerWorkspace->m_StateMachineOutput[0];
    }
};
} // namespace

// Follows F through the whole fade and rebuilds the expected value from the state machine's own
// output. At a blend factor of 0.4, for example, F is 0.6·1 + 0.4·2.5 = 1.6.
TEST(AnimatorFrameTests, CrossFadeOverFramesMatchesTheBlend)
{
    GenericFrame g;
    g.SetParameter(kP, 0.25f); // B = 0.75·2 + 0.25·4 = 2.5
    g.Frame(0.05f);
    EXPECT_FLOAT_EQ(g.F(), 1.0f); // one leaf at weight 1: sampled straight into the output
    EXPECT_EQ(g.MachineOutput().m_NextState.m_MotionSets[0].m_Count, 0u);
    EXPECT_FLOAT_EQ(g.G(), 0.75f); // not animated: the default
    // Counted after setup and a first frame, so the comparison at the end covers only the frames
    // of the fade and those that follow it.
    const int callsBefore = g.blocks.calls;
    g.SetParameter(kGo, 1);
    bool sawBlend = false;
    // Twelve steps of 0.05 make 0.6, well beyond the 0.25 of the transition, so the run ends with
    // frames that play B alone.
    for (int frame = 0; frame < 12; ++frame)
    {
        SCOPED_TRACE(frame);
        g.Frame(0.05f);
        const StateMachineOutput& out = g.MachineOutput();
        // The blend factor only counts while a next state has leaves. With f = 1 outside a
        // transition, a frame still in A without a next state would expect 2.5 and fail, so the
        // loop also requires the fade to begin on its first frame.
        const float f = out.m_NextState.m_MotionSets[0].m_Count ? out.m_BlendFactor : 1.0f;
        const bool inB = g.Memory().m_StateMachineMemory.Get()[0]->m_CurrentStateIndex == 1;
        const float expected = inB ? 2.5f : (1 - f) * 1 + f * 2.5f;
        EXPECT_NEAR(g.F(), expected, 1e-5f);
        // Needs one frame strictly inside the fade; without this a jump straight from A to B would
        // satisfy the other checks.
        sawBlend = sawBlend || (f > 0.01f && f < 0.99f && !inB);
        EXPECT_FLOAT_EQ(g.G(), 0.75f);
        // One record per leaf played: 1 in A alone, 1 + 2 = 3 during the fade and 2 in B alone.
        const uint32_t records = g.workspace->m_ControllerWorkspace->m_ClipEventCount;
        EXPECT_EQ(records,
                  out.m_CurrentState.m_MotionSets[0].m_Count + out.m_NextState.m_MotionSets[0].m_Count);
    }
    EXPECT_TRUE(sawBlend);
    EXPECT_NEAR(g.F(), 2.5f, 1e-5f);
    EXPECT_EQ(g.blocks.calls, callsBefore) << "a pass allocated during a frame";
    // Animated parameters: Q takes G, R (a float) is not written by the integer I.
    EXPECT_FLOAT_EQ(g.Parameter(kQ), 0.75f);
    EXPECT_FLOAT_EQ(g.Parameter(kR), 0.0f);
}

TEST(AnimatorFrameTests, ControllerWithoutLayersGivesTheDefaults)
{
    GenericFrame g(0, {});
    // Starts from a value that is neither a default nor a clip value, so 0.5 afterwards proves
    // that the frame wrote it.
    g.output->m_Values->m_FloatValues.Get()[0] = 9;
    g.Frame(0.1f);
    EXPECT_FLOAT_EQ(g.F(), 0.5f);
    EXPECT_FLOAT_EQ(g.G(), 0.75f);
    EXPECT_EQ(g.output->m_Values->m_IntValues.Get()[0], 3);
    EXPECT_FALSE(g.output->m_MotionOutput); // a generic avatar without a root-motion bone
}

TEST(AnimatorFrameTests, FeetIKIsClearedWheneverAControllerIsGiven)
{
    GenericFrame g;
    // Sets the flag before the pass and returns what is left of it, so false can only come from
    // the pass clearing it.
    auto evaluate = [&](const ControllerConstant* controller)
    {
        g.workspace->SetIKOnFeet(true);
        EvaluateStateMachines(*g.avatar, *g.input, *g.output, *g.memory, *g.workspace, controller,
                              g.clips->set);
        return g.workspace->IKOnFeet();
    };
    EXPECT_TRUE(evaluate(nullptr)) << "without a controller the pass does nothing";
    // The pointer is taken away for one call and put back at once: the later checks read through
    // it and the fixture's destructor destroys what it points to. The controller memory below is
    // handled the same way.
    ControllerWorkspace* cw = g.workspace->m_ControllerWorkspace;
    g.workspace->m_ControllerWorkspace = nullptr;
    EXPECT_FALSE(evaluate(g.controller)) << "no workspace";
    g.workspace->m_ControllerWorkspace = cw;
    ControllerMemory* cm = g.memory->m_ControllerMemory.Get();
    g.memory->m_ControllerMemory.Reset(nullptr);
    EXPECT_FALSE(evaluate(g.controller)) << "no controller memory";
    g.memory->m_ControllerMemory.Reset(cm);
    g.workspace->SetIKOnFeet(true);
    const bool asked = evaluate(g.controller);
    const StateMachineOutput& out = g.MachineOutput();
    // The flag ends as the OR of both states, so during a transition either one is enough to ask
    // for it.
    EXPECT_EQ(asked, out.m_CurrentState.m_IKOnFeet || out.m_NextState.m_IKOnFeet) << "what the states ask";
}

TEST(AnimatorFrameTests, LayerWithoutStateMachineContributesNothing)
{
    // Layer 1 has full weight but no machine. F staying at 1 and the single clip record, A's one
    // leaf, show that it neither blends nor adds leaves.
    GenericFrame g(2, {0, LayerConstant::kNoStateMachine});
    g.Memory().m_LayerWeights.Get()[0] = 0; // layer 0 still weighs 1
    g.Memory().m_LayerWeights.Get()[1] = 1;
    g.Frame(0.1f);
    EXPECT_FLOAT_EQ(g.F(), 1.0f);
    EXPECT_EQ(g.workspace->m_ControllerWorkspace->m_ClipEventCount, 1u);
}

// Two layers run the same machine, each with its own motion set. The second one's weight enters
// the machine's timing only if the layer is flagged for it; otherwise its motion set weighs 0
// there, although the layer itself still has weight 0.8.
TEST(AnimatorFrameTests, SyncedLayerTimingWeight)
{
    for (bool affects : {false, true})
    {
        SCOPED_TRACE(affects);
        GenericFrame g(2, {0, 0}, 2);
        // The layer constants can be edited after construction because the passes read them on
        // each frame.
        g.layers[1]->m_StateMachineMotionSetIndex = 1;
        g.layers[1]->m_SyncedLayerAffectsTiming = affects;
        g.Memory().m_LayerWeights.Get()[1] = 0.8f;
        g.Frame(0.1f);
        const float* weights = g.workspace->m_ControllerWorkspace->m_MotionSetWeights;
        EXPECT_EQ(weights[0], 1.0f);
        EXPECT_FLOAT_EQ(weights[1], affects ? 0.8f : 0.0f);
    }
}

// The input time is counted in loops, not seconds. The result is mapped onto the clip range 2 to
// 4, so a fraction of 0.7 becomes 2 + 2·0.7 = 3.4.
TEST(AnimatorFrameTests, LeafClipTime)
{
    struct Case
    {
        const char* name;
        float time, offset;
        bool loop, reverse;
        float expected; // fraction of the range
    };
    const Case cases[] = {
        {"non-looping ignores the offset", 0.2f, 0.5f, false, false, 0.2f},
        {"looping adds the offset", 0.2f, 0.5f, true, false, 0.7f},
        {"reverse", 0.2f, 0, false, true, 0.8f},
        {"non-looping past the end", 1.5f, 0, false, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float n, whole;
        const float t = ComputeLeafClipTime(c.time, 2, 4, c.offset, c.loop, c.reverse, n, whole);
        EXPECT_NEAR(t, 2 + 2 * c.expected, 1e-5f);
        EXPECT_NEAR(n, c.expected, 1e-6f);
    }
    float n, whole;
    // 2.25 plus the offset 0.5 is 2.75 loops, so two whole ones are reported; the offset counts
    // towards them.
    ComputeLeafClipTime(2.25f, 0, 1, 0.5f, true, false, n, whole);
    EXPECT_EQ(whole, 2.0f);
}

// The curve value is cut to a whole number, multiplied by the stride and used as an index into the
// table. 1.7 with stride 2 gives 1·2 = 2 and so 200. Whatever does not land inside the table
// leaves the default and a cleared mask.
TEST(AnimatorFrameTests, IntegerCurvesSelectOnlyInsideTheTable)
{
    memory::ChainedAllocator a{4096};
    const uint32_t types[] = {kInt32Type, kFloatType};
    ValueArrayConstant* constant = CreateValueArrayConstantFromTypes(types, 2, a);
    ValueArray* defaults = CreateValueArray(*constant, a);
    defaults->m_IntValues.Get()[0] = -7;
    ValueArray* target = CreateValueArray(*constant, a);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, a);
    const int32_t table[] = {100, 101, 200, 201, 300, 301};
    // The integer reads curve 0 and the float reads curve 1, so the float can be checked to arrive
    // whatever happens to the integer.
    int16_t intMap[] = {0}, floatMap[] = {1};
    AnimationSetClip entry;
    entry.m_IndexMaps[kObjectMap] = intMap;
    entry.m_IndexMapSizes[kObjectMap] = 1;
    entry.m_IndexMaps[kFloatMap] = floatMap;
    entry.m_IndexMapSizes[kFloatMap] = 1;
    entry.m_IntegerTable = table;
    entry.m_IntegerCount = 6;
    struct Case
    {
        const char* name;
        float value;
        int32_t stride;
        int32_t expected;
        bool flag;
    };
    // 3.0 gives 3·2 = 6, one past the last of six entries. 3e9 does not fit an int32_t, so it must
    // be judged before any such conversion. With stride 0 a huge finite value still selects entry
    // 0, while infinity is refused because it is not a number of steps at all.
    const Case cases[] = {
        {"index 1", 1.7f, 2, 200, true},
        {"index 0", 0.2f, 2, 100, true},
        {"last", 2.0f, 2, 300, true},
        {"past the table", 3.0f, 2, -7, false},
        {"negative", -1.0f, 2, -7, false},
        {"huge", 3e9f, 2, -7, false},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 2, -7, false},
        {"stride not set", 1.0f, -1, -7, false},
        {"stride 0, huge value", 3e9f, 0, 100, true},
        {"stride 0, infinite value", std::numeric_limits<float>::infinity(), 0, -7, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float curves[] = {c.value, 0.25f};
        ClipOutput output{curves, 2};
        // Target and mask are reused from case to case, so a refused value must actively restore
        // the default and clear the mask. Otherwise "past the table" would still show the 300 of
        // the case before it.
        BindClipValues(*defaults, entry, output, c.stride, *target, *mask);
        EXPECT_EQ(target->m_IntValues.Get()[0], c.expected);
        EXPECT_EQ(mask->m_IntValues.Get()[0], c.flag);
        EXPECT_EQ(target->m_FloatValues.Get()[0], 0.25f);
        EXPECT_TRUE(mask->m_FloatValues.Get()[0]);
    }
    // A curve index the clip output does not have leaves the default.
    float curves[] = {1.0f};
    ClipOutput shortOutput{curves, 1};
    // The float mask is still true from the last case, so false here shows that the missing curve
    // clears it.
    BindClipValues(*defaults, entry, shortOutput, 2, *target, *mask);
    EXPECT_FALSE(mask->m_FloatValues.Get()[0]);
}

// The curve is held at its end value 3, so the whole change in F comes from the loop blend and not
// from sampling.
TEST(AnimatorFrameTests, LoopBlendMeetsTheStartAtTheEnd)
{
    // A looping clip with loop blend whose curve runs 1 → 3: at nc = 1 the value is its start.
    GenericFrame g;
    ClipMuscleConstant& clip = *g.clips->clips[0];
    clip.m_LoopBlend = true;
    clip_test::AddDelta(clip, ValueDelta{1, 3});
    clip_test::SetConstants(clip_test::EditClip(clip), {3});
    // One step to just below the end: a full 1 would be a whole loop with fraction 0, where the
    // blend adds nothing and F would be 3.
    g.Frame(0.999999f);
    // The state's normalized time is just short of 1: value 3 + (1 - 3)·n ≈ 1.
    EXPECT_NEAR(g.F(), 1.0f, 1e-4f);
}

TEST(AnimatorFrameTests, AdditiveLayerSubtractsTheStart)
{
    // Two layers on the same motion set of one machine (the second numbering after the first
    // would point past the clips): give both the first layer's leaves.
    GenericFrame g(2, {0, 0});
    // A has one leaf, on clip 0, and B's two leaves follow from clip 1, so the offset of a state's
    // first leaf equals its index.
    for (uint32_t s = 0; s < 2; ++s)
        g.machine->m_StateConstantArray.Get()[s]->m_LeafInfoArray.Get()[0].m_IndexOffset = s;
    g.layers[1]->m_LayerBlendingMode = kLayerBlendingAdditive;
    g.Memory().m_LayerWeights.Get()[1] = 1;
    // Start and stop are equal, which leaves only the start value to matter. Layer 0 blends
    // normally and ignores it, so its share stays 1.
    clip_test::AddDelta(*g.clips->clips[0], ValueDelta{0.25f, 0.25f});
    g.Frame(0.1f);
    // Layer 0 gives 1; the additive layer adds 1 - 0.25.
    EXPECT_NEAR(g.F(), 1.75f, 1e-5f);
}

namespace
{
// A looping walk for the human rig: the root moves 1 forward per loop at height 1, the feet
// stay beside it; a muscle and the float F are animated too.
void WalkClip(GenericFrame& frame)
{
    ClipMuscleConstant& clip = *frame.clips->clips[0];
    // Clears every channel first, since -1 means that no curve drives it; only the channels
    // assigned below are animated.
    for (int i = 0; i < ClipMuscleConstant::kIndexCount; ++i)
        clip.m_IndexArray[i] = -1;
    std::vector<std::vector<float>> samples;
    // Eleven samples for ten intervals, so both ends of the loop are stored and the last one can
    // be reached by interpolation.
    for (int k = 0; k <= 10; ++k)
    {
        const float t = k / 10.0f;
        samples.push_back({1 + t, 1, t, -0.1f, -0.9f, t, 0.1f, -0.9f, t, 0.3f});
    }
    clip_test::SetDense(clip_test::EditClip(clip), 10, 0, samples);
    // The constructor gave this clip one constant curve. Emptying it leaves just the ten dense
    // columns that the indices below refer to.
    clip_test::SetConstants(clip_test::EditClip(clip), {});
    clip.m_IndexArray[kRootChannels + 1] = 1;
    clip.m_IndexArray[kRootChannels + 2] = 2;
    clip.m_IndexArray[kGoalChannels + 0] = 3;
    clip.m_IndexArray[kGoalChannels + 1] = 4;
    clip.m_IndexArray[kGoalChannels + 2] = 5;
    // The second goal's channels begin seven after the first's, so 7, 8 and 9 are the right foot's
    // position.
    clip.m_IndexArray[kGoalChannels + 7] = 6;
    clip.m_IndexArray[kGoalChannels + 8] = 7;
    clip.m_IndexArray[kGoalChannels + 9] = 8;
    clip.m_IndexArray[kBodyMuscleChannels + 20] = 9;
    clip.m_StartX.t = float4{0, 1, 0, 0};
    // The delta runs from the end of the loop back to its start: z goes from 1 to 0, hence -1. It
    // has to agree with the samples above or the step over the loop point would be off.
    clip.m_DeltaPose.m_RootX.t = float4{0, 0, -1, 0};
    clip.m_LeftFootStartX.t = float4{-0.1f, -0.9f, 0, 0};
    clip.m_RightFootStartX.t = float4{0.1f, -0.9f, 0, 0};
}
} // namespace

// Checks the root motion on each frame as well as in total. Twenty-five steps of 0.1 pass the loop
// point at 1 and 2 and end at 2.5 loops, so a wrong step at a crossing shows up at once.
TEST(AnimatorFrameTests, HumanWalkOverLoopCrossings)
{
    // One state playing a looping walk: the root moves 1 forward per loop at height 1, the feet
    // stay beside it; a muscle and the float F are animated too.
    HumanTestRig rig;
    GenericFrame g(1, {0}, 1, rig.constant, WalkClip);
    InitFullHumanPoseMask(g.layers[0]->m_BodyMask);
    g.input->m_StabilizeFeet = true;
    const int callsBefore = g.blocks.calls;
    for (int frame = 0; frame < 25; ++frame)
    {
        SCOPED_TRACE(frame);
        // Read before the frame so that the avatar's own movement can be compared with the step
        // the layers report.
        const float z = g.memory->m_AvatarX.t.z;
        g.Frame(0.1f);
        // The pivot lies between the feet of the blended pose.
        const HumanPose& pose = *g.output->m_OutputPose;
        EXPECT_GE(g.memory->m_Pivot.x, pose.m_GoalArray[0].m_X.t.x - 1e-5f);
        EXPECT_LE(g.memory->m_Pivot.x, pose.m_GoalArray[1].m_X.t.x + 1e-5f);
        EXPECT_LT(pose.m_GoalArray[0].m_X.t.x, pose.m_GoalArray[1].m_X.t.x);
        // This pass applies the motion that Frame has just put into the output, and the human, IK
        // and retarget passes then run in sequence on the same blocks.
        UpdateAvatarX(*g.avatar, *g.input, *g.output, *g.memory, *g.workspace);
        EvaluateHumanPass(*g.avatar, *g.input, *g.output, *g.memory, *g.workspace, g.controller);
        EvaluateIKPass(*g.avatar, *g.input, *g.output, *g.memory, *g.workspace, g.controller);
        EvaluateRetargetPass(*g.avatar, *g.input, *g.output, *g.memory, *g.workspace);
        g.memory->m_FirstEval = false;
        const float dz = g.output->m_MotionOutput->m_DX.t.z;
        EXPECT_NEAR(dz, 0.1f, 1e-4f) << "the step, also over the loop point";
        // The step is in the units of the normalised human, so the avatar moves by the step times
        // the human's scale.
        EXPECT_NEAR(g.memory->m_AvatarX.t.z - z, dz * rig.human->m_Scale, 1e-4f);
        EXPECT_NEAR(g.F(), 1 + std::fmod(0.1f * (frame + 1), 1.0f), 1e-3f);
        const SkeletonPose& out = *g.output->m_SkeletonPose;
        for (uint32_t i = 0; i < out.m_Count; ++i)
            for (float v :
                 {out.m_X.Get()[i].t.x, out.m_X.Get()[i].t.y, out.m_X.Get()[i].t.z, out.m_X.Get()[i].q.w})
                ASSERT_TRUE(std::isfinite(v)) << "node " << i;
    }
    EXPECT_NEAR(g.memory->m_AvatarX.t.z, 2.5f * rig.human->m_Scale, 1e-3f);
    EXPECT_EQ(g.blocks.calls, callsBefore) << "a pass allocated during a frame";
}

// Puts a machine into a transition, edits its output and the snapshot by hand, and then runs only
// the layer pass. Calling Frame instead would run the state machines again and replace the edits.
TEST(AnimatorFrameTests, InterruptedTransitionBlendsTheSnapshot)
{
    GenericFrame g;
    g.SetParameter(kP, 0.25f);
    g.Frame(0.05f);
    g.SetParameter(kGo, 1);
    g.Frame(0.05f);
    ASSERT_TRUE(g.Memory().m_StateMachineMemory.Get()[0]->m_InTransition);
    // The transition counts as interrupted: the snapshot (F = 10) stands in for the current
    // state, which is not sampled.
    StateMachineOutput& out = *g.workspace->m_ControllerWorkspace->m_StateMachineOutput[0];
    out.m_BlendFactor = 0.25f;
    g.Memory().m_StateMachineMemory.Get()[0]->m_InInterruptedTransition = true;
    BlendingState& snapshot = g.Memory().m_InteruptedTransitionsBlendingStateArray.Get()[0];
    // 10 is far from anything the clips can give, so F shows clearly how much of the snapshot was
    // used: 0.75·10 + 0.25·2.5 = 8.125.
    snapshot.m_DynamicValuesBlending->m_FloatValues.Get()[0] = 10;
    snapshot.m_DynamicValuesBlendingMask->m_FloatValues.Get()[0] = true;
    EvaluateLayers(g.view, *g.input, *g.output, *g.memory, *g.workspace, *g.setMemory);
    EXPECT_NEAR(g.F(), 0.75f * 10 + 0.25f * 2.5f, 1e-5f);
    const ControllerWorkspace& cw = *g.workspace->m_ControllerWorkspace;
    ASSERT_EQ(cw.m_ClipEventCount, 2u); // the next state's two leaves only
    EXPECT_NEAR(cw.m_LeafOutputs->m_Weights[0], 0.75f, 1e-6f);
    // A leaf's weight is its share in the tree times the blend factor: 0.1875 and 0.0625. Together
    // they make 0.25, and the snapshot holds the other 0.75.
    EXPECT_NEAR(cw.m_ClipEvents[0].m_Weight, 0.25f * 0.75f, 1e-6f);
    EXPECT_NEAR(cw.m_ClipEvents[1].m_Weight, 0.25f * 0.25f, 1e-6f);
    EXPECT_EQ(cw.m_ClipEvents[0].m_LayerIndex, 0);
    // In a transition the layer's result is kept as the next snapshot.
    EXPECT_NEAR(snapshot.m_DynamicValuesBlending->m_FloatValues.Get()[0], g.F(), 1e-5f);
}

// The constants are compared byte for byte before and after the threads run, so a pass that wrote
// to shared data is caught even if the values still come out right.
TEST(AnimatorFrameTests, ManyAnimatorsOnThreadsShareTheConstants)
{
    // One set of constants, one set of blocks per animator; each thread runs its own animators.
    GenericFrame shared;
    shared.SetParameter(kP, 0.25f);
    struct Animator
    {
        AvatarInput* input;
        AvatarMemory* memory;
        AvatarOutput* output;
        AvatarWorkspace* workspace;
        AnimationSetMemory* setMemory;
    };
    constexpr int kThreads = 4, kPerThread = 3;
    // Used by the main thread to create the blocks before the threads start and to destroy them
    // after the join.
    memory::GaitrixAllocator heap(kMemAnimation);
    std::vector<Animator> animators;
    for (int i = 0; i < kThreads * kPerThread; ++i)
    {
        Animator an;
        an.input = CreateAvatarInput(heap);
        an.input->m_GotoStateInfos = heap.AllocateArray<GotoStateInfo>(1);
        an.memory = CreateAvatarMemory(heap);
        an.output = CreateAvatarOutput(*shared.avatar, true, heap);
        an.output->m_Values = CreateValueArray(*shared.bound, heap);
        an.workspace = CreateAvatarWorkspace(*shared.avatar, heap);
        an.memory->m_ControllerMemory.Reset(
            CreateControllerMemory(*shared.controller, *shared.avatar, *shared.bound, heap));
        an.workspace->m_ControllerWorkspace = CreateControllerWorkspace(
            *shared.controller, *shared.avatar, *shared.clips->set, *shared.bound, heap);
        an.setMemory = CreateAnimationSetMemory(*shared.clips->set, false, heap);
        ControllerMemory& cm = *an.memory->m_ControllerMemory.Get();
        cm.m_Values->m_FloatValues.Get()[shared.parameters.Entry(kP).m_Index] = 0.25f;
        // Even animators are told to go and odd ones are not, so neighbours on one thread are in
        // different states and mixed-up memory would show in F.
        cm.m_Values->m_BoolValues.Get()[shared.parameters.Entry(kGo).m_Index] = i % 2 == 0;
        animators.push_back(an);
    }
    std::vector<std::vector<uint8_t>> before;
    // Copies the full capacity of the arena's blocks, not only the used part. It has to come after
    // the last constant is built and before the first thread starts.
    for (const auto* block = shared.a.GetFirstBlock(); block; block = block->next)
        before.emplace_back(block->data, block->data + block->capacity);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int frame = 0; frame < 20; ++frame)
                    for (int k = 0; k < kPerThread; ++k)
                    {
                        // Thread t owns the three entries from t·3 on, so thread 1 has 3 to 5. The
                        // ranges do not overlap and the vector no longer grows, so no lock is
                        // needed.
                        Animator& an = animators[t * kPerThread + k];
                        an.input->m_DeltaTime = 0.05f;
                        EvaluateStateMachines(*shared.avatar, *an.input, *an.output, *an.memory,
                                              *an.workspace, shared.controller, shared.clips->set);
                        EvaluateLayers(shared.view, *an.input, *an.output, *an.memory, *an.workspace,
                                       *an.setMemory);
                    }
            });
    for (std::thread& thread : threads)
        thread.join();

    size_t i = 0;
    for (const auto* block = shared.a.GetFirstBlock(); block; block = block->next, ++i)
        EXPECT_TRUE(std::equal(before[i].begin(), before[i].end(), block->data)) << "constant block " << i;
    for (size_t k = 0; k < animators.size(); ++k)
    {
        Animator& an = animators[k];
        // Those told to go have crossed to B by now; the others still play A.
        EXPECT_NEAR(an.output->m_Values->m_FloatValues.Get()[0], k % 2 == 0 ? 2.5f : 1.0f, 1e-5f) << k;
        DestroyAnimationSetMemory(an.setMemory, heap);
        DestroyControllerWorkspace(an.workspace->m_ControllerWorkspace, heap);
        DestroyControllerMemory(an.memory->m_ControllerMemory.Get(), heap);
        DestroyAvatarWorkspace(an.workspace, heap);
        DestroyAvatarOutput(an.output, heap);
        DestroyAvatarMemory(an.memory, heap);
        DestroyAvatarInput(an.input, heap);
    }
}

TEST(AnimatorFrameTests, TargetIndexIsClampedForTheClip)
{
    HumanTestRig rig;
    // A fresh fixture per call gives both runs of a pair the same starting state, so their results
    // can be compared exactly. The target is returned by value because the fixture is gone once
    // the call ends.
    auto target = [&](int32_t index)
    {
        GenericFrame g(1, {0}, 1, rig.constant, WalkClip);
        InitFullHumanPoseMask(g.layers[0]->m_BodyMask);
        g.input->m_TargetIndex = index;
        g.input->m_TargetTime = 0.5f;
        g.Frame(0.1f);
        return g.output->m_MotionOutput->m_TargetX;
    };
    // Indices below the range act as 0 and those above it as 5; the pair 2 and 2 shows that a
    // valid index passes unchanged.
    const std::pair<int32_t, int32_t> cases[] = {{-1, 0}, {9, 5}, {2, 2}};
    for (const auto& [given, used] : cases)
    {
        SCOPED_TRACE(given);
        const xform a = target(given), b = target(used);
        EXPECT_EQ(a.t.x, b.t.x);
        EXPECT_EQ(a.t.y, b.t.y);
        EXPECT_EQ(a.t.z, b.t.z);
    }
    // Without this the comparisons above would also hold if the index were ignored altogether.
    EXPECT_NE(target(0).t.y, target(2).t.y); // the motion target and the left foot differ
}

namespace
{
// A generic chain root (0) → hips (1) → root-motion bone (2); the clip moves the bone 1 forward
// per loop and its motion curves move the same way.
struct GenericRootMotion
{
    memory::ChainedAllocator a{4096};
    Skeleton skeleton;
    Node nodes[3];
    uint32_t ids[3] = {10, 11, 12};
    SkeletonPose* pose = nullptr;
    AvatarConstant* avatar = nullptr;
    // One entry per node: only the bone, node 2, has its position driven, by bound position 0. The
    // all -1 table serves for the bindings that drive nothing.
    int32_t positions[3] = {-1, -1, 0}, none[3] = {-1, -1, -1};
    uint8_t rootFlags[1] = {1};
    int16_t positionMap[1] = {0};
    GenericRootMotion()
    {
        nodes[1].m_ParentId = 0;
        nodes[2].m_ParentId = 1;
        skeleton.m_Count = 3;
        skeleton.m_Node.Reset(nodes);
        skeleton.m_ID.Reset(ids);
        pose = CreateSkeletonPose(skeleton, a);
        // Raises the hips so that the bone's parent is not the identity; taking the motion out of
        // the bone must then allow for the parent's pose.
        pose->m_X.Get()[1].t = float4{0, 1, 0, 0};
        avatar = CreateAvatarConstant(&skeleton, pose, pose, nullptr, &skeleton, 2, xform(), a);
    }
    void Configure(GenericFrame& frame)
    {
        ClipMuscleConstant& clip = *frame.clips->clips[0];
        for (int i = 0; i < ClipMuscleConstant::kIndexCount; ++i)
            clip.m_IndexArray[i] = -1;
        std::vector<std::vector<float>> samples;
        // Columns 0 to 2 are the bone's position and 3 and 4 the motion's x and z. The bone and
        // the motion cover the same distance, so removing one from the other leaves nothing.
        for (int k = 0; k <= 10; ++k)
            samples.push_back({0, 0, k / 10.0f, 0, k / 10.0f});
        clip_test::SetDense(clip_test::EditClip(clip), 10, 0, samples);
        clip_test::SetConstants(clip_test::EditClip(clip), {});
        // Gives the five curves their start and stop values. Only the two z columns change over
        // the loop, from 0 to 1.
        for (int c = 0; c < 5; ++c)
            clip_test::AddDelta(clip, ValueDelta{0, c == 2 || c == 4 ? 1.0f : 0.0f});
        clip.m_IndexArray[kMotionChannels + 0] = 3;
        clip.m_IndexArray[kMotionChannels + 2] = 4;
        clip.m_KeepOriginalPositionY = false;
        // The entry names the first of three consecutive curves, so position 0 takes columns 0, 1
        // and 2.
        frame.clips->set->m_Clips[0].m_IndexMaps[kPositionMap] = positionMap;
        frame.clips->set->m_Clips[0].m_IndexMapSizes[kPositionMap] = 1;
    }
};
} // namespace

// Runs the same clip on a normal and on an additive layer: the forward movement ends up either in
// the avatar or in the bone, never in both.
TEST(AnimatorFrameTests, GenericRootMotionLeavesTheBoneAndMovesTheAvatar)
{
    for (bool additive : {false, true})
    {
        SCOPED_TRACE(additive);
        GenericRootMotion rig;
        GenericFrame g(1, {0}, 1, rig.avatar, [&](GenericFrame& frame) { rig.Configure(frame); });
        g.view.m_Skeleton = SkeletonValueBindings{3, rig.positions, rig.none, rig.none};
        g.view.m_LayerRootFlags = rig.rootFlags;
        if (additive)
            g.layers[0]->m_LayerBlendingMode = kLayerBlendingAdditive;
        // The root-motion bone alone is enough for a motion output, while a human pose is absent
        // because the avatar has no human.
        ASSERT_TRUE(g.output->m_MotionOutput);
        EXPECT_FALSE(g.output->m_OutputPose);
        // Five steps of 0.1 stay inside the first loop, so the additive bone value grows from 0.1
        // to 0.5 without wrapping.
        for (int frame = 0; frame < 5; ++frame)
        {
            SCOPED_TRACE(frame);
            g.Frame(0.1f);
            UpdateAvatarX(*g.avatar, *g.input, *g.output, *g.memory, *g.workspace);
            const float bone = g.output->m_Values->m_PositionValues.Get()[0].z;
            EXPECT_NEAR(g.output->m_MotionOutput->m_DX.t.z, additive ? 0.0f : 0.1f, 1e-5f);
            // Taken out of the bone: inverse(X·P)·(P·B) with the hips P at height 1. Additive:
            // the bone's difference from its start, and no root motion.
            EXPECT_NEAR(bone, additive ? 0.1f * (frame + 1) : 0.0f, 1e-5f);
        }
        EXPECT_NEAR(g.memory->m_AvatarX.t.z, additive ? 0.0f : 0.5f, 1e-4f);
    }
}

TEST(AnimatorFrameTests, LeafWithoutClipIsSkipped)
{
    // In B at P = 0.25 the tree gives clip 1 0.75 and clip 2 0.25; without clip 1's constant only
    // clip 2 is an input, at 0.25, and the defaults (F = 0.5) fill the missing 0.75.
    GenericFrame g;
    g.SetParameter(kP, 0.25f);
    g.SetParameter(kGo, 1);
    // Removed after the workspaces were made, so the leaf still exists in the tree and has its
    // weight; the layer pass has to notice the empty entry by itself.
    g.clips->set->m_Clips[1].m_Clip = nullptr;
    for (int frame = 0; frame < 12; ++frame)
        g.Frame(0.05f);
    ASSERT_EQ(g.Memory().m_StateMachineMemory.Get()[0]->m_CurrentStateIndex, 1u);
    EXPECT_EQ(g.workspace->m_ControllerWorkspace->m_ClipEventCount, 1u);
    // 0.25·4 + 0.75·0.5 = 1.375. The remaining weight is not scaled up to 1, which would have
    // given 4.
    EXPECT_NEAR(g.F(), 0.25f * 4 + 0.75f * 0.5f, 1e-5f);
}
