// State and state machine constants built in memory, and state machines run frame by frame over
// them with fixed steps: exit times, the transition search and its interruption rules, goto
// requests, triggers, speeds, motion sets and auto weights, and the conditions that must fail
// on parameters of another kind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Animation/Gaitrix/BlendTestSupport.h"
#include "Animation/Gaitrix/CountingAllocator.h"
#include "Runtime/Gaitrix/StateConstantBuilders.h"
#include "Runtime/Gaitrix/StateMachine.h"

using namespace gaitrix;
using namespace blend_test;

namespace
{
// Parameters: two triggers, two booleans, an int and a float.
constexpr uint32_t kT = 1, kU = 2, kA = 3, kB = 4, kI = 5, kF = 6, kC = 7, kD = 8, kE = 9;

// Mirrors the four fields of a condition constant in the order the tables write them, so
// {kConditionIf, kA} is enough for a flag test, while an exit-time condition has to fill the id
// and threshold with zeros to reach its last field.
struct Cond
{
    uint32_t mode;
    uint32_t id = 0;
    float threshold = 0;
    float exitTime = 0;
};

// Tests make states with ClipState and Transition, join them with Build, then alternate between
// changing parameters and calling Step. Constants and run blocks alike come from the one allocator
// and are not destroyed one by one, so raw pointers to them stay usable for the whole test.
struct StateMachineTests : ::testing::Test
{
    // Declared first because the parameters and clips are built from it; members are destroyed in
    // reverse order, so it also outlives them.
    memory::ChainedAllocator a{8192};
    // IDs and types pair up by position: the fifth ID, kI, is the int and the sixth, kF, the
    // float. A new parameter needs an entry at the same place in both lists.
    Parameters parameters{a,
                          {kT, kU, kA, kB, kI, kF, kC, kD, kE},
                          {kTriggerType, kTriggerType, kBoolType, kBoolType, kInt32Type, kFloatType,
                           kBoolType, kBoolType, kBoolType}};
    std::unique_ptr<ClipSet> clips;
    StateMachineConstant* machine = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    // Step passes the address of this member, so a test can edit a pending request between frames.
    // It is only acted on while the memory's m_ActiveGotoState is set.
    GotoStateInfo gotoState;
    // Handed over as a bare pointer without a count, so it needs at least as many entries as the
    // machine has motion sets; two cover the tests here.
    std::vector<float> motionSetWeights{1, 1};
    // A power of two, so sums of steps over 1 s clips are exact in a float (five steps give
    // exactly 0.625) and times can be compared with EXPECT_EQ.
    float deltaTime = 0.125f;

    // The transition gets no ID of its own: the machine identifies it by its position in the list
    // it is passed in, so reordering a list changes the IDs a test must expect.
    TransitionConstant* Transition(uint32_t destination, float duration, std::vector<Cond> conditions,
                                   bool atomic = false, bool canSelf = false, float offset = 0)
    {
        auto* transition = a.Construct<TransitionConstant>(4);
        transition->m_DestinationState = destination;
        transition->m_TransitionDuration = duration;
        transition->m_TransitionOffset = offset;
        transition->m_Atomic = atomic;
        transition->m_CanTransitionToSelf = canSelf;
        transition->m_ConditionConstantCount = uint32_t(conditions.size());
        auto* pointers = a.AllocateArray<OffsetPtr<ConditionConstant>>(conditions.size(), 4);
        for (size_t i = 0; i < conditions.size(); ++i)
        {
            auto* condition = a.Construct<ConditionConstant>(4);
            condition->m_ConditionMode = conditions[i].mode;
            condition->m_EventID = conditions[i].id;
            condition->m_EventThreshold = conditions[i].threshold;
            condition->m_ExitTime = conditions[i].exitTime;
            pointers[i].Reset(condition);
        }
        transition->m_ConditionConstantArray.Reset(pointers);
        return transition;
    }

    // A state playing clip 10 + clip in motion set 0 through clip entry `clip`, 1 s long.
    StateConstant* ClipState(uint32_t clip, std::vector<TransitionConstant*> transitions, float speed = 1,
                             uint32_t motionSets = 1, uint32_t motionSet = 0)
    {
        // One slot per motion set, with null where the state plays nothing; motionSet has to be
        // below motionSets because it indexes this vector unchecked.
        std::vector<BlendTreeConstant*> trees(motionSets, nullptr);
        trees[motionSet] = CreateSingleClipBlendTree(10 + clip, a);
        // The name ID is 100 + clip and the path ID 200 + clip, the numbers goto requests use to
        // find the state. The state loops, is not mirrored and has no tag.
        StateConstant* state =
            CreateStateConstant(transitions.data(), uint32_t(transitions.size()), speed, true, false, 0,
                                trees.data(), motionSets, 100 + clip, 200 + clip, 0, true, a);
        // Points the tree's only leaf at entry `clip` of the clip set. A freshly built state has
        // offset 0, so without this line every state would play the first clip.
        state->m_LeafInfoArray.Get()[motionSet].m_IndexOffset = clip;
        return state;
    }

    // A state's position in the vector is the index that transitions name as their destination,
    // and the run starts in state 0. Calling it again replaces the machine and all its run blocks,
    // which restarts the run, but parameters, gotoState and deltaTime keep their values.
    void Build(std::vector<StateConstant*> states, std::vector<TransitionConstant*> anyState = {},
               uint32_t motionSets = 1, std::vector<float> clipLengths = {1, 1, 1, 1, 1, 1})
    {
        clips = std::make_unique<ClipSet>(a, clipLengths);
        machine = CreateStateMachineConstant(states.data(), uint32_t(states.size()), 0, anyState.data(),
                                             uint32_t(anyState.size()), motionSets, a);
        memory = CreateStateMachineMemory(*machine, a);
        // The 2 is the leaf capacity, given to workspace and output alike; it is ample for the
        // single-leaf trees that ClipState makes.
        workspace = CreateStateMachineWorkspace(*machine, 2, a);
        // Conditions look their parameters up by ID through this constant, so it has to be set
        // before the first Step.
        workspace->m_ValuesConstant = parameters.constant;
        output = CreateStateMachineOutput(*machine, 2, a);
    }

    // The input is put together anew on each call, so changes to deltaTime, the weights or the
    // parameters take effect with the next call; frames within one call share the same input.
    void Step(int frames = 1)
    {
        StateMachineInput input;
        input.m_DeltaTime = deltaTime;
        input.m_ParameterValues = parameters.values;
        input.m_MotionSetWeights = motionSetWeights.data();
        input.m_GotoState = &gotoState;
        for (int f = 0; f < frames; ++f)
            EvaluateStateMachine(*machine, input, *output, *memory, *workspace, clips->set);
    }

    // Refers into the live output, so the next Step overwrites what it shows and a new Build
    // leaves it pointing at the old block.
    const MotionSetLeaves& Current(uint32_t set = 0) const
    {
        return output->m_CurrentState.m_MotionSets[set];
    }
    // Holds the leaves of the frame just evaluated, even when the transition completed in that
    // frame and the memory has already moved on to the next state.
    const MotionSetLeaves& Next(uint32_t set = 0) const { return output->m_NextState.m_MotionSets[set]; }
};

// A transition of the given conditions on a context of the two times and the parameters.
struct StateMachineConditionTests : StateMachineTests
{
    // The context takes the current time before the previous one, the reverse of this method's
    // arguments. The tests write previous first so that a row reads in the direction time runs.
    ConditionResult Evaluate(std::vector<Cond> conditions, float previous = 0, float now = 0)
    {
        ConditionContext context{parameters.values, now, previous};
        ConditionResult result;
        EvaluateConditions(*Transition(0, 0, std::move(conditions)), context, result, parameters.constant);
        return result;
    }
};

TEST_F(StateMachineConditionTests, ExitTimes)
{
    // An exit time holds when previous < exit time <= now: 1.4 to 1.5 reaches 1.5, and 1.5 to 1.6
    // does not count it again. Exit times up to 1 recur in every loop, so 0.95 is crossed between
    // 0.9 and 1.1 with 0.15 left over. Above 1 they count from the state's start, so 0.4 to 0.5
    // does not meet 1.5.
    struct Case
    {
        float exitTime, previous, now;
        bool holds;
        float overshoot;
    } cases[] = {
        {0.75f, 0.7f, 0.8f, true, 0.05f}, {0.75f, 1.7f, 1.8f, true, 0.05f}, // and in the second loop
        {0.75f, 0.8f, 0.9f, false, 0},    {0.75f, 0.6f, 0.7f, false, 0},
        {0.95f, 0.9f, 1.1f, true, 0.15f}, {1.0f, 0.9f, 1.05f, true, 0.05f},
        {1.5f, 1.4f, 1.5f, true, 0},      {1.5f, 1.5f, 1.6f, false, 0}, // only once
        {1.5f, 0.4f, 0.5f, false, 0},     {1.5f, 1.45f, 2.25f, true, 0.75f},
    };
    for (const Case& c : cases)
    {
        const ConditionResult result = Evaluate({{kConditionExitTime, 0, 0, c.exitTime}}, c.previous, c.now);
        EXPECT_EQ(result.m_Holds, c.holds) << c.exitTime << ": " << c.previous << " → " << c.now;
        // The overshoot is compared only where the condition holds, and with a tolerance, since
        // 0.8f - 0.75f is not exactly 0.05f.
        if (c.holds)
            EXPECT_NEAR(result.m_Overshoot, c.overshoot, 1e-5f) << c.exitTime;
    }
}

TEST_F(StateMachineConditionTests, ModesReadOnlyTheirKinds)
{
    // Triggers are set through the same call as booleans; what sets them apart is that a completed
    // transition resets them.
    parameters.SetBool(kT, true);
    parameters.SetBool(kA, false);
    parameters.SetInt(kI, 3);
    // Equal to the threshold of the strictness row, so that Greater fails there on equality alone.
    parameters.SetFloat(kF, 2.5f);
    // Several failing rows would hold if the parameter's kind were ignored: a clear bool read as 0
    // differs from 1, a trigger read as a number is greater than -1, and 2.5 equals 2.5. A missing
    // parameter read as false would likewise satisfy IfNot. A mismatch therefore has to fail the
    // condition instead of falling back to a default value.
    struct Case
    {
        const char* name;
        std::vector<Cond> conditions;
        bool holds;
    } cases[] = {
        {"no conditions", {}, false},
        {"If on a set trigger", {{kConditionIf, kT}}, true},
        {"IfNot on a clear bool", {{kConditionIfNot, kA}}, true},
        {"If on a clear bool", {{kConditionIf, kA}}, false},
        {"Greater on an int", {{kConditionGreater, kI, 2.5f}}, true},
        {"Less on a float", {{kConditionLess, kF, 3}}, true},
        {"Greater is strict", {{kConditionGreater, kF, 2.5f}}, false},
        {"Equals on an int", {{kConditionEquals, kI, 3}}, true},
        {"NotEqual on an int", {{kConditionNotEqual, kI, 3}}, false},
        {"If on a float", {{kConditionIf, kF}}, false},
        {"IfNot on an int", {{kConditionIfNot, kI}}, false},
        {"Equals on a float", {{kConditionEquals, kF, 2.5f}}, false},
        {"NotEqual on a bool", {{kConditionNotEqual, kA, 1}}, false},
        {"Greater on a trigger", {{kConditionGreater, kT, -1}}, false},
        {"missing parameter", {{kConditionIfNot, 999}}, false},
        {"mode 0", {{0, kT}}, false},
        {"mode 8", {{8, kT}}, false},
        {"all hold", {{kConditionIf, kT}, {kConditionEquals, kI, 3}}, true},
        {"one fails", {{kConditionIf, kT}, {kConditionEquals, kI, 4}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Evaluate(c.conditions).m_Holds, c.holds) << c.name;
    // The overshoot is the last exit-time condition's.
    const ConditionResult result =
        Evaluate({{kConditionExitTime, 0, 0, 0.5f}, {kConditionExitTime, 0, 0, 0.25f}}, 0.125f, 0.75f);
    EXPECT_TRUE(result.m_Holds);
    // The step from 0.125 to 0.75 passes both exit times. The first condition alone would give
    // 0.75 - 0.5 = 0.25; the second gives 0.75 - 0.25 = 0.5 and replaces it.
    EXPECT_FLOAT_EQ(result.m_Overshoot, 0.5f);
}

// Follows one transition through its whole life: five frames of waiting, one that starts it and
// one that completes it.
TEST_F(StateMachineTests, ExitTimeTransitionRunsAndCompletes)
{
    Build({ClipState(0, {Transition(1, 0.25f, {{kConditionExitTime, 0, 0, 0.75f}})}), ClipState(1, {})});
    Step(5);
    EXPECT_FALSE(memory->m_InTransition);
    // Five steps of 0.125 s over a 1 s clip, still one step short of the exit time.
    EXPECT_EQ(output->m_CurrentState.m_NormalizedTime, 0.625f);
    ASSERT_EQ(Current().m_Count, 1u);
    EXPECT_EQ(Current().m_ClipIndices[0], 0);
    EXPECT_EQ(Current().m_Weights[0], 1.0f);
    EXPECT_FALSE(Current().m_Reverse[0]);

    Step(); // 0.625 → 0.75: holds with no overshoot
    EXPECT_TRUE(memory->m_InTransition);
    // This is the transition's position in the state's own list.
    EXPECT_EQ(memory->m_TransitionId, 0u);
    EXPECT_EQ(memory->m_NextStateIndex, 1u);
    // The frame that starts a transition also advances it: 0.125 s of a duration of 0.25 is half
    // the blend.
    EXPECT_EQ(output->m_BlendFactor, 0.5f);
    // The next state does not advance in that first frame; it stands at the transition offset plus
    // the overshoot, both zero here.
    EXPECT_EQ(output->m_NextState.m_NormalizedTime, 0.0f);
    ASSERT_EQ(Next().m_Count, 1u);
    EXPECT_EQ(Next().m_ClipIndices[0], 1);
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray.Get()[0], 1.0f);

    Step();
    // The second half step brings the blend to 1, and the next state becomes the current one
    // within the same frame.
    EXPECT_FALSE(memory->m_InTransition);
    EXPECT_EQ(output->m_BlendFactor, 1.0f);
    EXPECT_EQ(memory->m_CurrentStateIndex, 1u);
    // The new state started at 0 and has moved on by one step in the completing frame.
    EXPECT_EQ(memory->m_CurrentStatePreviousTime, 0.125f);
    // The ID falls back to 0, which is also the ID of a state's first transition, so only
    // m_InTransition tells whether one is running.
    EXPECT_EQ(memory->m_TransitionId, 0u);
}

TEST_F(StateMachineTests, OvershootStartsTheNextStateLater)
{
    Build({ClipState(0, {Transition(1, 0.25f, {{kConditionExitTime, 0, 0, 0.7f}}, false, false, 0.25f)}),
           ClipState(1, {})});
    Step(6); // 0.625 → 0.75 crosses 0.7 by 0.05
    ASSERT_TRUE(memory->m_InTransition);
    EXPECT_NEAR(output->m_NextState.m_NormalizedTime, 0.25f + 0.05f, 1e-5f);
    // The previous time lies one whole step behind the start, 0.3 - 0.125 = 0.175, even though
    // that is before the transition offset of 0.25.
    EXPECT_NEAR(output->m_NextState.m_PreviousNormalizedTime, 0.3f - 0.125f, 1e-5f);
    // The overshoot is taken off the step before it is divided by the duration: 0.075 / 0.25 =
    // 0.3, where a transition without overshoot would be at 0.5.
    EXPECT_NEAR(output->m_BlendFactor, (0.125f - 0.05f) / 0.25f, 1e-5f);
    // An ordinary transition with an offset must leave the caller's goto request and its flag
    // alone.
    EXPECT_EQ(gotoState.m_TimeOffset, 0.0f);
    EXPECT_FALSE(memory->m_ActiveGotoState);
}

TEST_F(StateMachineTests, SearchOrder)
{
    // Two any-state transitions hold: the earlier; any-state before the state's own.
    Build({ClipState(0, {Transition(1, 1, {{kConditionIf, kA}})}), ClipState(1, {}), ClipState(2, {}),
           ClipState(3, {})},
          {Transition(2, 1, {{kConditionIf, kA}}), Transition(3, 1, {{kConditionIf, kA}})});
    // All three transitions test the same flag, so they become true in the same frame and only the
    // order of the search decides between them.
    parameters.SetBool(kA, true);
    Step();
    // Any-state transitions are numbered from this base by their position, which keeps them apart
    // from a state's own; the first one gets the base itself.
    EXPECT_EQ(memory->m_TransitionId, kAnyStateTransitionBase);
    EXPECT_EQ(memory->m_NextStateIndex, 2u);
    // Starting from a state at rest is not an interruption.
    EXPECT_FALSE(memory->m_InInterruptedTransition);
}

TEST_F(StateMachineTests, TransitionsWithoutConditionsOrToSelfAreSkipped)
{
    Build({ClipState(0, {Transition(1, 1, {}), Transition(0, 1, {{kConditionIf, kA}}),
                         Transition(2, 1, {{kConditionIf, kA}})}),
           ClipState(1, {}), ClipState(2, {})});
    // kA is still clear, so the only transition that could start in these frames is the one with
    // no conditions.
    Step(3);
    EXPECT_FALSE(memory->m_InTransition); // no conditions: never
    parameters.SetBool(kA, true);
    Step();
    // Skipped transitions keep their places, so the third in the list still has ID 2.
    EXPECT_EQ(memory->m_TransitionId, 2u); // the one back to the state is rejected
    EXPECT_EQ(memory->m_NextStateIndex, 2u);
}

TEST_F(StateMachineTests, Interruptions)
{
    // In the rows where the ID changes, the interrupter comes earlier in the search order than the
    // running transition: any-state transitions first, then the state's own, lower positions
    // before higher. An atomic transition and a goto keep running whatever the interrupter.
    struct Case
    {
        const char* name;
        uint32_t start; // parameter that starts the running transition (0: a goto request)
        bool atomic;
        uint32_t interrupter;
        uint32_t expectedID;
    } cases[] = {
        {"state 2, by state 1", kC, false, kB, 1},
        {"state 2, by state 0", kC, false, kA, 0},
        {"state 2, by any-state 1", kC, false, kE, kAnyStateTransitionBase + 1},
        {"any-state 1, by any-state 0", kE, false, kD, kAnyStateTransitionBase},
        {"any-state 1, not by state 0", kE, false, kA, kAnyStateTransitionBase + 1},
        {"atomic state 2, not by state 0", kC, true, kA, 2},
        {"atomic state 2, not by any-state 0", kC, true, kD, 2},
        {"goto, not by state 0", 0, false, kA, kGotoTransitionID},
        {"goto, not by any-state 0", 0, false, kD, kGotoTransitionID},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The parameters outlive Build, so a flag left set by the previous row would start a
        // transition of its own.
        for (uint32_t id : {kA, kB, kC, kD, kE})
            parameters.SetBool(id, false);
        // A duration of 4 leaves the transition at 0.0625 after two frames, so no row can end by
        // completing.
        Build({ClipState(0, {Transition(1, 4, {{kConditionIf, kA}}), Transition(2, 4, {{kConditionIf, kB}}),
                             Transition(3, 4, {{kConditionIf, kC}}, c.atomic)}),
               ClipState(1, {}), ClipState(2, {}), ClipState(3, {}), ClipState(4, {}), ClipState(5, {})},
              {Transition(4, 4, {{kConditionIf, kD}}), Transition(5, 4, {{kConditionIf, kE}}, c.atomic)});
        // Zero can stand for a goto request because the parameter IDs start at 1.
        if (c.start)
            parameters.SetBool(c.start, true);
        else
        {
            // 203 is the path ID of state 3, and 4 is the duration, as long as that of the other
            // transitions.
            gotoState = GotoStateInfo{203, 0, 4, 0, 0};
            // Has to come after Build, which makes new memory; the flag is what brings the request
            // to the machine's notice.
            memory->m_ActiveGotoState = true;
        }
        Step();
        ASSERT_TRUE(memory->m_InTransition);
        // Clearing the starter leaves the interrupter as the only parameter that is set in the
        // second frame.
        if (c.start)
            parameters.SetBool(c.start, false);
        parameters.SetBool(c.interrupter, true);
        Step();
        EXPECT_TRUE(memory->m_InTransition);
        EXPECT_EQ(memory->m_TransitionId, c.expectedID);
        // An interruption changes the destination but not the source: the machine is still leaving
        // state 0.
        EXPECT_EQ(memory->m_CurrentStateIndex, 0u);
        if (c.expectedID != kGotoTransitionID && c.start != c.interrupter &&
            (c.expectedID < kAnyStateTransitionBase ? c.expectedID != 2
                                                    : c.expectedID != kAnyStateTransitionBase + 1))
            EXPECT_TRUE(memory->m_InInterruptedTransition);
    }
}

TEST_F(StateMachineTests, TriggersResetWhenTheTransitionCompletes)
{
    // Two frames long at 0.125 s each, which leaves a frame in between to look at the triggers
    // while the transition runs.
    Build({ClipState(0, {Transition(1, 0.25f, {{kConditionIf, kT}, {kConditionIfNot, kU}})}),
           ClipState(1, {})});
    parameters.SetBool(kT, true);
    Step();
    ASSERT_TRUE(memory->m_InTransition);
    EXPECT_TRUE(parameters.GetBool(kT)); // still set while the transition runs
    // The IfNot condition no longer holds from here on, yet the transition completes: its
    // conditions decide the start and do not stop it afterwards.
    parameters.SetBool(kU, true);        // set by a script meanwhile
    Step();
    EXPECT_FALSE(memory->m_InTransition);
    EXPECT_FALSE(parameters.GetBool(kT)); // reset in the frame it completes
    EXPECT_TRUE(parameters.GetBool(kU));  // only tested by IfNot: kept
}

// The step cannot be divided by such a duration, so the blend has to go straight to 1.
TEST_F(StateMachineTests, ZeroDurationCompletesAtOnce)
{
    Build({ClipState(0, {Transition(1, 0, {{kConditionIf, kA}})}), ClipState(1, {})});
    parameters.SetBool(kA, true);
    Step();
    EXPECT_EQ(output->m_BlendFactor, 1.0f);
    EXPECT_FALSE(memory->m_InTransition);
    EXPECT_EQ(memory->m_CurrentStateIndex, 1u);
    // The memory already names state 1 as current, while the output still describes the transition
    // frame and carries state 1's leaves on the next side.
    EXPECT_EQ(Next().m_Count, 1u);
}

TEST_F(StateMachineTests, ATransitionTimeThatIsNoNumberEndsTheTransition)
{
    // A constant made in memory skips the check that refuses such a duration at load.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Build({ClipState(0, {Transition(1, nan, {{kConditionIf, kA}})}), ClipState(1, {})});
    parameters.SetBool(kA, true);
    Step();
    // Both comparisons are false for NaN, so this pair checks for a number as well as for the
    // range.
    EXPECT_GE(output->m_BlendFactor, 0.0f);
    EXPECT_LE(output->m_BlendFactor, 1.0f);
    EXPECT_FALSE(memory->m_InTransition);
    EXPECT_EQ(memory->m_CurrentStateIndex, 1u);
    // A second frame shows that no NaN was stored in the memory and carried into the new state's
    // time.
    Step();
    EXPECT_FALSE(std::isnan(output->m_CurrentState.m_NormalizedTime));
}

TEST_F(StateMachineTests, TheBlockBytesAreKnownBeforeTheBlocksAreMade)
{
    // Two motion sets, trees of one and three nodes.
    TreeBuilder wide(a, 3);
    // Node 0 blends the leaves at nodes 1 and 2 by the float parameter, which gives the tree its
    // three nodes.
    wide.Blend1d(0, kF, {0, 1}, {1, 2});
    wide.Leaf(1, 11);
    wide.Leaf(2, 12);
    BlendTreeConstant* trees[] = {wide.Build(), CreateSingleClipBlendTree(13, a)};
    // The first state has a tree in both motion sets and the second only in set 1, so the byte
    // counts must cope with a missing tree and with trees of different sizes.
    StateConstant* states[] = {CreateStateConstant(nullptr, 0, 1, true, false, 0, trees, 2, 1, 2, 0, true, a),
                               ClipState(1, {}, 1, 2, 1)};
    StateMachineConstant* constant = CreateStateMachineConstant(states, 2, 0, nullptr, 0, 2, a);
    CountingAllocator counting;
    // Capacity 0 covers blocks without room for leaves. The memory's byte count takes no capacity,
    // so it has to come out the same on each pass.
    for (uint32_t capacity : {0u, 2u, 7u})
    {
        // The counter is read anew before each creation, so each difference covers one block and
        // must match the predicted bytes exactly.
        uint64_t before = counting.bytes;
        StateMachineMemory* made = CreateStateMachineMemory(*constant, counting);
        EXPECT_EQ(counting.bytes - before, StateMachineMemoryBytes(*constant));
        before = counting.bytes;
        StateMachineWorkspace* space = CreateStateMachineWorkspace(*constant, capacity, counting);
        EXPECT_EQ(counting.bytes - before, StateMachineWorkspaceBytes(*constant, capacity)) << capacity;
        before = counting.bytes;
        StateMachineOutput* out = CreateStateMachineOutput(*constant, capacity, counting);
        EXPECT_EQ(counting.bytes - before, StateMachineOutputBytes(*constant, capacity)) << capacity;
        DestroyStateMachineOutput(out, counting);
        DestroyStateMachineWorkspace(space, counting);
        DestroyStateMachineMemory(made, counting);
    }
}

TEST_F(StateMachineTests, GotoRequests)
{
    Build({ClipState(0, {}), ClipState(1, {})});
    // Moves the state to 0.25 first, so that a restart at 0.5 cannot be mistaken for ordinary
    // progress, which would reach 0.375.
    Step(2);
    // ID 0: the current state restarts at the time, without a transition.
    gotoState = GotoStateInfo{0, 0.5f, 0, 0, 0};
    memory->m_ActiveGotoState = true;
    Step();
    EXPECT_EQ(output->m_CurrentState.m_NormalizedTime, 0.5f);
    // As with an overshoot, the previous time is put one step behind the new one: 0.5 - 0.125.
    EXPECT_EQ(output->m_CurrentState.m_PreviousNormalizedTime, 0.375f);
    EXPECT_FALSE(memory->m_InTransition);
    // A served request clears its flag, so it does not restart the state again in the next frame.
    EXPECT_FALSE(memory->m_ActiveGotoState);
    // An ID no state has stays pending.
    gotoState = GotoStateInfo{777, 0.25f, 0.5f, 0.125f, 0};
    memory->m_ActiveGotoState = true;
    Step();
    EXPECT_TRUE(memory->m_ActiveGotoState);
    EXPECT_FALSE(memory->m_InTransition);
    // By name ID: a transition to it, starting at the request's times.
    gotoState.m_StateID = 101;
    // The flag is still up from the failed attempt, so correcting the ID is enough to have the
    // request served.
    Step();
    EXPECT_FALSE(memory->m_ActiveGotoState);
    EXPECT_EQ(memory->m_TransitionId, kGotoTransitionID);
    EXPECT_EQ(memory->m_NextStateIndex, 1u);
    EXPECT_EQ(memory->m_TransitionOffset, 0.25f);
    // The request starts the blend at 0.125, and the frame's step adds 0.125 / 0.5 = 0.25, so it
    // stands at 0.375.
    EXPECT_EQ(memory->m_TransitionTime, 0.125f + 0.125f / 0.5f);
    EXPECT_EQ(output->m_NextState.m_NormalizedTime, 0.125f + 0.25f + 0.125f);
    // The same lookup accepts both kinds of ID: state 0 answers to 100 and to 200.
    EXPECT_EQ(FindStateIndexByID(*machine, 200), 0); // path ID
    // The result is signed so that -1 can mean no state; check it before using it as an index.
    EXPECT_EQ(FindStateIndexByID(*machine, 5), -1);
}

TEST_F(StateMachineTests, SpeedsAndReversedLeaves)
{
    // A leaf is reversed when the state speed and the leaf's duration factor have opposite signs,
    // so two negatives play forwards. Time still runs upwards when reversed: only the size of the
    // speed counts, 2 * 0.125 * 2 = 0.5 for speed 2. The duration is 1 / |speed|, except that
    // speeds 0 and NaN keep 1 and stand still.
    struct Case
    {
        float speed;
        float treeDuration; // the leaf's own duration factor: negative plays it reversed
        bool reversed;
        float time; // after two steps of 0.125 s over a 1 s clip
        float duration;
    } cases[] = {
        {1, 1, false, 0.25f, 1}, {-1, 1, true, 0.25f, 1},   {-1, -1, false, 0.25f, 1},
        {1, -1, true, 0.25f, 1}, {2, 1, false, 0.5f, 0.5f}, {0, 1, false, 0, 1}, // speed 0 stands still
        {NAN, 1, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        // The transition back to the same state is allowed here. At speed 2 the second step
        // reaches its exit time of 0.5, so the transition time is worked out from a changed
        // duration and must stay finite.
        StateConstant* state =
            ClipState(0, {Transition(0, 0.5f, {{kConditionExitTime, 0, 0, 0.5f}}, false, true)}, c.speed);
        // ClipState has no argument for this factor; a single-clip tree has one node, so node 0 is
        // the leaf.
        state->m_BlendTreeConstantArray.Get()[0]->m_NodeArray.Get()[0]->m_Duration = c.treeDuration;
        Build({state});
        Step(2);
        EXPECT_EQ(Current().m_Reverse[0], c.reversed) << c.speed << " " << c.treeDuration;
        EXPECT_EQ(output->m_CurrentState.m_NormalizedTime, c.time) << c.speed;
        EXPECT_EQ(memory->m_CurrentStateDuration, c.duration) << c.speed;
        EXPECT_TRUE(std::isfinite(memory->m_TransitionTime));
    }
}

TEST_F(StateMachineTests, NoStates)
{
    Build({}, {}, 2);
    // A value no frame would produce, so the zeros below prove that Step wrote them.
    memory->m_MotionSetAutoWeightArray.Get()[0] = 7;
    memory->m_MotionSetAutoWeightArray.Get()[1] = 7;
    Step();
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray.Get()[0], 0.0f);
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray.Get()[1], 0.0f);
    EXPECT_EQ(output->m_BlendFactor, 0.0f);
    EXPECT_EQ(Current(0).m_Count, 0u);
    EXPECT_EQ(Current(1).m_Count, 0u);
    // Without motion sets there is no auto weight to clear.
    Build({}, {}, 0);
    // The pointer is null with zero motion sets, so the following Step passes only if nothing is
    // written through it.
    EXPECT_TRUE(memory->m_MotionSetAutoWeightArray.IsNull());
    Step();
}

TEST_F(StateMachineTests, MotionSetsAndAutoWeights)
{
    // State 0 plays in motion set 0 only, state 1 in motion set 1 only.
    Build({ClipState(0, {Transition(1, 1, {{kConditionIf, kA}})}, 1, 2, 0), ClipState(1, {}, 1, 2, 1)}, {},
          2);
    Step();
    // A motion set's auto weight is the share of it covered by states that have a tree there: all
    // of set 0 and none of set 1.
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray.Get()[0], 1.0f);
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray.Get()[1], 0.0f);
    parameters.SetBool(kA, true);
    deltaTime = 0.25f; // the transition advances 0.25 of its duration of 1 per frame
    Step();
    EXPECT_EQ(output->m_BlendFactor, 0.25f);
    // The state being left counts with 1 - 0.25 in set 0 and the one being entered with 0.25 in
    // set 1; where a state has no tree it adds nothing.
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray.Get()[0], 0.75f);
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray.Get()[1], 0.25f);
    EXPECT_EQ(Current(1).m_Count, 0u);
    EXPECT_EQ(Next(1).m_Count, 1u);
}

TEST_F(StateMachineTests, WeightedDurationOfMotionSets)
{
    // Trees of clips 2 s and 4 s long in two motion sets; the later overrides by its weight.
    std::vector<BlendTreeConstant*> trees = {CreateSingleClipBlendTree(10, a),
                                             CreateSingleClipBlendTree(11, a)};
    StateConstant* state =
        CreateStateConstant(nullptr, 0, 1, true, false, 0, trees.data(), 2, 1, 1, 0, true, a);
    // Sends the second motion set's leaf to the 4 s clip; with the default offset both sets would
    // read the 2 s one.
    state->m_LeafInfoArray.Get()[1].m_IndexOffset = 1;
    motionSetWeights = {1, 0.25f};
    Build({state}, {}, 2, {2, 4});
    Step();
    // Set 1 replaces a quarter of set 0's duration: 1.5 + 1 = 2.5 s. Adding the weighted durations
    // without lowering the first would give 3 s.
    EXPECT_FLOAT_EQ(memory->m_CurrentStateDuration, 2 * 0.75f + 4 * 0.25f);
}

TEST_F(StateMachineTests, LeavesPastTheSetsClipsAreSkipped)
{
    StateConstant* state = ClipState(0, {});
    // Valid entries run from 0 to 5, so 6 is the first one past the end; such a leaf is dropped
    // instead of read.
    state->m_LeafInfoArray.Get()[0].m_IndexOffset = 6; // the set holds 6 clips
    Build({state});
    Step();
    EXPECT_EQ(Current().m_Count, 0u);
}

TEST_F(StateMachineTests, Builders)
{
    std::vector<BlendTreeConstant*> trees = {CreateSingleClipBlendTree(42, a), nullptr};
    StateConstant* two =
        CreateStateConstant(nullptr, 0, 1, false, true, 0.5f, trees.data(), 2, 7, 8, 9, false, a);
    ASSERT_EQ(two->m_MotionSetCount, 2u);
    // The index array maps each motion set to its tree, with -1 for a set without one; the tree
    // count covers only trees that exist.
    EXPECT_EQ(two->m_BlendTreeConstantIndexArray.Get()[0], 0);
    EXPECT_EQ(two->m_BlendTreeConstantIndexArray.Get()[1], -1);
    EXPECT_EQ(two->m_BlendTreeCount, 1u);
    EXPECT_EQ(two->m_LeafInfoArray.Get()[1].m_Count, 0u);
    // An empty leaf list has a null array, so the count must be looked at before the pointer is
    // followed.
    EXPECT_TRUE(two->m_LeafInfoArray.Get()[1].m_IDArray.IsNull());
    EXPECT_TRUE(two->m_TransitionConstantArray.IsNull());
    EXPECT_EQ(GetStateBlendTree(*two, 0), trees[0]);
    EXPECT_EQ(GetStateBlendTree(*two, 1), nullptr);
    EXPECT_TRUE(two->m_Mirror);
    EXPECT_FALSE(two->m_IKOnFeet);
    EXPECT_EQ(two->m_TagID, 9u);

    BlendTreeConstant* tree = CreateSingleClipBlendTree(5, a);
    TransitionConstant* transition = Transition(0, 1, {});
    StateConstant* one = CreateStateConstant(&transition, 1, 1, true, false, 0, &tree, 1, 5, 5, 0, true, a);
    const LeafInfoConstant& leaves = one->m_LeafInfoArray.Get()[0];
    ASSERT_EQ(leaves.m_Count, 1u);
    EXPECT_EQ(leaves.m_IDArray.Get()[0], 5u);
    EXPECT_EQ(leaves.m_IndexOffset, 0u);
    EXPECT_EQ(one->m_TransitionConstantArray.Get()[0].Get(), transition);
    EXPECT_TRUE(one->m_Loop);

    StateMachineConstant* machine1 = CreateStateMachineConstant(&one, 1, 0, nullptr, 0, 1, a);
    EXPECT_TRUE(machine1->m_AnyStateTransitionConstantArray.IsNull());
    EXPECT_EQ(machine1->m_StateConstantArray.Get()[0].Get(), one);
    EXPECT_EQ(GetTransitionConstant(*machine1, *one, 0), transition);
    // A goto has no constant behind its ID, so whoever looks up the running transition must be
    // ready for null.
    EXPECT_EQ(GetTransitionConstant(*machine1, *one, kGotoTransitionID), nullptr);
    std::string broken;
    ControllerConstant controller;
    // The controller refers to this local as its array of one, so it has to stay alive until the
    // validation below is done.
    OffsetPtr<StateMachineConstant> pointer(machine1);
    controller.m_StateMachineCount = 1;
    controller.m_StateMachineArray.Reset(&pointer);
    EXPECT_TRUE(ValidateControllerConstant(controller, broken)) << broken;
}

// Here the blocks are handed back one by one, to the same allocator that made them.
TEST_F(StateMachineTests, BlocksWithAnAllocatorThatFrees)
{
    memory::GaitrixAllocator allocator{kMemAnimation};
    Build({ClipState(0, {}), ClipState(1, {})}, {}, 2);
    StateMachineMemory* m = CreateStateMachineMemory(*machine, allocator);
    StateMachineWorkspace* w = CreateStateMachineWorkspace(*machine, 3, allocator);
    StateMachineOutput* o = CreateStateMachineOutput(*machine, 3, allocator);
    EXPECT_EQ(w->m_BlendTrees->m_Count, 2u);
    EXPECT_EQ(w->m_BlendTrees->m_Workspaces[1]->m_Count, 1u);
    EXPECT_EQ(w->m_BlendTrees->m_Outputs[0]->m_Capacity, 3u);
    EXPECT_NE(o->m_NextState.m_MotionSets[1].m_CycleOffsets, nullptr);
    // With no room for leaves the arrays are null, and destroying such an output must still work.
    StateMachineOutput* none = CreateStateMachineOutput(*machine, 0, allocator);
    EXPECT_EQ(none->m_CurrentState.m_MotionSets[0].m_Weights, nullptr);
    DestroyStateMachineMemory(m, allocator);
    DestroyStateMachineWorkspace(w, allocator);
    DestroyStateMachineOutput(o, allocator);
    DestroyStateMachineOutput(none, allocator);
    // Destroying null does nothing, so clean-up code can call these without a check.
    DestroyStateMachineMemory(nullptr, allocator);
    DestroyStateMachineWorkspace(nullptr, allocator);
    DestroyStateMachineOutput(nullptr, allocator);
}
} // namespace
