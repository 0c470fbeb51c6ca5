/*
 * Advances a state machine by one frame and reports which clips play, with their weights and
 * times, for the current state and, during a transition, for the next one. EvaluateStateMachine
 * evaluates the current state first, then lets a jump request or the transition conditions choose
 * a next state, evaluates that one through the same blend tree buffers, and on completion moves
 * next into current. Progress between frames is kept in StateMachineMemory, but triggers and the
 * jump request are changed in the caller's input. Memory, workspace and output come from paired
 * create and destroy functions, and each pair must use the same allocator.
 */
#include "Runtime/Gaitrix/StateMachine.h"

#include <algorithm>
#include <cmath>

namespace gaitrix
{
namespace
{
// Null covers three cases alike: no state array, an index past the end and an empty entry. Callers
// therefore test only the pointer, even for an index read from memory or from a transition.
const StateConstant* State(const StateMachineConstant& machine, uint32_t index)
{
    const OffsetPtr<StateConstant>* states = machine.m_StateConstantArray.Get();
    return states && index < machine.m_StateConstantCount ? states[index].Get() : nullptr;
}

// Serves both the transitions of a state and the any-state transitions of the machine, which have
// the same array layout but different counts.
const TransitionConstant* PointerAt(const OffsetPtr<OffsetPtr<TransitionConstant>>& array, uint32_t count,
                                    uint32_t index)
{
    const OffsetPtr<TransitionConstant>* pointers = array.Get();
    return pointers && index < count ? pointers[index].Get() : nullptr;
}

const ConditionConstant* Condition(const TransitionConstant& transition, uint32_t index)
{
    const OffsetPtr<ConditionConstant>* pointers = transition.m_ConditionConstantArray.Get();
    return pointers && index < transition.m_ConditionConstantCount ? pointers[index].Get() : nullptr;
}

// The parameter's entry when it has one of the two types; null otherwise.
const ValueConstant* Parameter(const ValueArrayConstant* values, uint32_t id, uint32_t type,
                               uint32_t otherType)
{
    // The ID is only a key. The entry found gives the type and, in m_Index, the position within
    // the value array of that type. To accept a single type, callers pass it twice.
    const int32_t index = FindValueIndex(values, id);
    if (index < 0)
        return nullptr;
    const ValueConstant& entry = values->m_ValueArray.Get()[index];
    return entry.m_Type == type || entry.m_Type == otherType ? &entry : nullptr;
}

// Bools and triggers share m_BoolValues, so this reads both. False means that the index is out of
// range and that value was left untouched; it does not mean that the parameter is false.
bool ReadBool(const ValueArray& values, const ValueConstant& entry, bool& value)
{
    if (entry.m_Index >= values.m_BoolCount)
        return false;
    value = values.m_BoolValues.Get()[entry.m_Index];
    return true;
}

// An int parameter as a float, or a float parameter.
bool ReadNumber(const ValueArray& values, const ValueConstant& entry, float& value)
{
    if (entry.m_Type == kInt32Type)
    {
        if (entry.m_Index >= values.m_IntCount)
            return false;
        value = float(values.m_IntValues.Get()[entry.m_Index]);
        return true;
    }
    if (entry.m_Index >= values.m_FloatCount)
        return false;
    value = values.m_FloatValues.Get()[entry.m_Index];
    return true;
}

// Whether the state's time crossed the exit time during the frame, and by how much.
bool ExitTimeHolds(float exitTime, float previous, float current, float& overshoot)
{
    // An exit time above 1 counts loops from the start of the state and is compared with the
    // unwrapped time, so 2.5 is crossed once, halfway through the third loop. The test is previous
    // < exit <= current, so a frame that lands exactly on the exit time fires and the following
    // frame does not.
    if (exitTime > 1)
    {
        if (previous < exitTime && current >= exitTime)
        {
            overshoot = current - exitTime;
            return true;
        }
        return false;
    }
    // An exit time up to 1 is a point within every loop, so only the fractions of the two times
    // count. A current fraction smaller than the previous one means that the loop ended during the
    // frame. The frame then covers two pieces, the end of the old loop and the start of the new
    // one, and each is tested below.
    const float pf = std::fmod(previous, 1.0f), cf = std::fmod(current, 1.0f);
    const bool wrapped = pf > cf;
    const float pw = wrapped ? pf - 1 : pf, cw = wrapped ? cf + 1 : cf;
    // The start of the new loop, or the plain case without a wrap. From 0.9 to 1.1 the fractions
    // are 0.9 and 0.1, and pw is -0.1, so an exit time of 0.05 is crossed with an overshoot of
    // 0.05.
    if (pw < exitTime && cf >= exitTime)
    {
        overshoot = cf - exitTime;
        return true;
    }
    // The end of the old loop. With the same step from 0.9 to 1.1, cw is 1.1, so an exit time of
    // 0.95 is crossed with an overshoot of 0.15. An exit time of exactly 1 is also caught here,
    // since cf stays below 1.
    if (pf < exitTime && cw >= exitTime)
    {
        overshoot = cw - exitTime;
        return true;
    }
    return false;
}

bool ConditionHolds(const ConditionConstant& condition, const ConditionContext& context,
                    const ValueArrayConstant* values, float& overshoot)
{
    const uint32_t mode = condition.m_ConditionMode;
    // Exit time needs only the state's times, so it is tested before the check for parameter
    // values and works without them. It is also the one mode that writes overshoot.
    if (mode == kConditionExitTime)
        return ExitTimeHolds(condition.m_ExitTime, context.m_StatePreviousTime, context.m_StateTime,
                             overshoot);
    if (!context.m_Values)
        return false;
    // Each mode reads only the kinds it is made for; a parameter of another kind fails.
    switch (mode)
    {
    case kConditionIf:
    case kConditionIfNot:
    {
        const ValueConstant* entry = Parameter(values, condition.m_EventID, kBoolType, kTriggerType);
        bool value = false;
        if (!entry || !ReadBool(*context.m_Values, *entry, value))
            return false;
        // A missing parameter has already returned false above, so IfNot holds only for a
        // parameter that exists and is false.
        return mode == kConditionIf ? value : !value;
    }
    case kConditionGreater:
    case kConditionLess:
    {
        const ValueConstant* entry = Parameter(values, condition.m_EventID, kInt32Type, kFloatType);
        float value = 0;
        if (!entry || !ReadNumber(*context.m_Values, *entry, value))
            return false;
        return mode == kConditionGreater ? value > condition.m_EventThreshold
                                         : value < condition.m_EventThreshold;
    }
    case kConditionEquals:
    case kConditionNotEqual:
    {
        // Int is passed as both types, which shuts out float parameters: equality is offered for
        // ints only, while Greater and Less take both kinds.
        const ValueConstant* entry = Parameter(values, condition.m_EventID, kInt32Type, kInt32Type);
        float value = 0;
        if (!entry || !ReadNumber(*context.m_Values, *entry, value))
            return false;
        return mode == kConditionEquals ? value == condition.m_EventThreshold
                                        : value != condition.m_EventThreshold;
    }
    default:
        return false;
    }
}

// Setting the counts to zero is enough to empty the leaves; the arrays keep their old contents,
// and readers must stop at m_Count.
void ClearLeafCounts(StateOutput& output, uint32_t motionSets)
{
    for (uint32_t i = 0; output.m_MotionSets && i < motionSets; ++i)
        output.m_MotionSets[i].m_Count = 0;
}

// Resets the triggers that the transition's If conditions test.
void ResetTriggers(const TransitionConstant& transition, const ValueArrayConstant* values,
                   ValueArray* parameters)
{
    if (!parameters)
        return;
    for (uint32_t c = 0; c < transition.m_ConditionConstantCount; ++c)
    {
        const ConditionConstant* condition = Condition(transition, c);
        // Only If conditions consume a trigger. One tested by IfNot was false when the condition
        // held, so there is nothing to reset.
        if (!condition || condition->m_ConditionMode != kConditionIf)
            continue;
        // Asking for the trigger type alone keeps plain bool parameters as they are, although they
        // sit in the same value array.
        const ValueConstant* entry = Parameter(values, condition->m_EventID, kTriggerType, kTriggerType);
        if (entry && entry->m_Index < parameters->m_BoolCount)
            parameters->m_BoolValues.Get()[entry->m_Index] = false;
    }
}

// The workspace has one node buffer per motion set, reused for every state, so each buffer must
// fit the largest tree of the whole machine. Creation and the byte count both use this number and
// so stay in step.
uint32_t LargestNodeCount(const StateMachineConstant& machine)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        if (const StateConstant* state = State(machine, s))
            for (uint32_t m = 0; m < state->m_MotionSetCount; ++m)
                if (const BlendTreeConstant* tree = GetStateBlendTree(*state, m))
                    largest = std::max(largest, tree->m_NodeCount);
    return largest;
}

// The inner arrays are freed before the array of structs that holds their pointers. This also runs
// on output whose allocation stopped partway, when AllocateLeaves has failed.
void FreeLeaves(MotionSetLeaves* sets, uint32_t count, memory::Allocator& allocator)
{
    for (uint32_t i = 0; sets && i < count; ++i)
    {
        allocator.DeallocateArray(sets[i].m_ClipIndices);
        allocator.DeallocateArray(sets[i].m_Weights);
        allocator.DeallocateArray(sets[i].m_Reverse);
        allocator.DeallocateArray(sets[i].m_Mirror);
        allocator.DeallocateArray(sets[i].m_CycleOffsets);
    }
    allocator.DeallocateArray(sets);
}

// On failure, whatever was allocated stays in output and the caller must free it with FreeLeaves.
// A count of 0 succeeds with no array at all, and a capacity of 0 succeeds with motion sets that
// have no leaf arrays.
bool AllocateLeaves(StateOutput& output, uint32_t count, uint32_t capacity, memory::Allocator& allocator)
{
    if (count == 0)
        return true;
    output.m_MotionSets = allocator.AllocateArray<MotionSetLeaves>(count);
    if (!output.m_MotionSets)
        return false;
    for (uint32_t i = 0; capacity > 0 && i < count; ++i)
    {
        MotionSetLeaves& leaves = output.m_MotionSets[i];
        leaves.m_ClipIndices = allocator.AllocateArray<int32_t>(capacity, 4);
        leaves.m_Weights = allocator.AllocateArray<float>(capacity, 4);
        leaves.m_Reverse = allocator.AllocateArray<bool>(capacity, 1);
        leaves.m_Mirror = allocator.AllocateArray<bool>(capacity, 1);
        leaves.m_CycleOffsets = allocator.AllocateArray<float>(capacity, 4);
        if (!leaves.m_ClipIndices || !leaves.m_Weights || !leaves.m_Reverse || !leaves.m_Mirror ||
            !leaves.m_CycleOffsets)
            return false;
    }
    return true;
}
} // namespace

// An ID may be that of the state's path or of its name. The lowest index wins, so when several
// states share a name, only the path ID can pick out a later one. Returns -1 when nothing matches.
int32_t FindStateIndexByID(const StateMachineConstant& machine, uint32_t id)
{
    for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        if (const StateConstant* state = State(machine, s);
            state && (state->m_PathID == id || state->m_NameID == id))
            return int32_t(s);
    return -1;
}

// One number covers three ranges: below kAnyStateTransitionBase it is an index into the state's
// own transitions, from there up to kGotoTransitionID an index into the any-state transitions, and
// from kGotoTransitionID on it stands for a jump that has no constant and gives null. An ID of the
// first range has meaning only together with the state it was started from.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& machine,
                                                const StateConstant& state, uint32_t transitionID)
{
    if (transitionID < kAnyStateTransitionBase)
        return PointerAt(state.m_TransitionConstantArray, state.m_TransitionConstantCount, transitionID);
    if (transitionID < kGotoTransitionID)
        return PointerAt(machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount,
                         transitionID - kAnyStateTransitionBase);
    return nullptr;
}

// The lookup takes two steps: the motion set gives an index, and the index gives a tree. Motion
// sets can thus share a tree, and a negative index marks a motion set without motion. Null is an
// ordinary result that callers must handle.
const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t motionSetIndex)
{
    const int32_t* indices = state.m_BlendTreeConstantIndexArray.Get();
    if (!indices || motionSetIndex >= state.m_MotionSetCount)
        return nullptr;
    const int32_t tree = indices[motionSetIndex];
    const OffsetPtr<BlendTreeConstant>* trees = state.m_BlendTreeConstantArray.Get();
    if (tree < 0 || !trees || uint32_t(tree) >= state.m_BlendTreeCount)
        return nullptr;
    return trees[tree].Get();
}

// The new memory starts in the default state with no check that this state exists;
// EvaluateStateMachine makes that check each frame. If the weights can't be allocated, the struct
// is freed again, so the caller gets either complete memory or null.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& machine,
                                             memory::Allocator& allocator)
{
    StateMachineMemory* memory = allocator.Construct<StateMachineMemory>(4);
    if (!memory)
        return nullptr;
    memory->m_CurrentStateIndex = machine.m_DefaultState;
    memory->m_MotionSetCount = machine.m_MotionSetCount;
    if (machine.m_MotionSetCount > 0)
    {
        float* weights = allocator.AllocateArray<float>(machine.m_MotionSetCount, 4);
        if (!weights)
        {
            allocator.Deallocate(memory);
            return nullptr;
        }
        memory->m_MotionSetAutoWeightArray.Reset(weights);
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    // The weights must go first, because their pointer lies inside the struct freed next.
    allocator.DeallocateArray(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

BlendTreeSet* CreateBlendTreeSet(uint32_t count, uint32_t nodeCapacity, uint32_t leafCapacity,
                                 memory::Allocator& allocator)
{
    BlendTreeSet* set = allocator.Construct<BlendTreeSet>();
    if (!set)
        return nullptr;
    // The count is stored before the arrays exist because DestroyBlendTreeSet relies on it to
    // clean up after a partial failure.
    set->m_Count = count;
    if (count == 0)
        return set;
    set->m_Inputs = allocator.AllocateArray<BlendTreeInput*>(count);
    set->m_Outputs = allocator.AllocateArray<BlendTreeOutput*>(count);
    set->m_Workspaces = allocator.AllocateArray<BlendTreeWorkspace*>(count);
    bool complete = set->m_Inputs && set->m_Outputs && set->m_Workspaces;
    // Stops at the first entry that fails, and the whole set is then destroyed below, so no caller
    // sees a set with gaps.
    for (uint32_t i = 0; complete && i < count; ++i)
    {
        set->m_Inputs[i] = CreateBlendTreeInput(allocator);
        set->m_Outputs[i] = CreateBlendTreeOutput(leafCapacity, allocator);
        set->m_Workspaces[i] = CreateBlendTreeWorkspace(nodeCapacity, allocator);
        complete = set->m_Inputs[i] && set->m_Outputs[i] && set->m_Workspaces[i];
    }
    if (!complete)
    {
        DestroyBlendTreeSet(set, allocator);
        return nullptr;
    }
    return set;
}

void DestroyBlendTreeSet(BlendTreeSet* set, memory::Allocator& allocator)
{
    if (!set)
        return;
    // Each array is tested on its own, since any of the three may be missing when creation failed.
    for (uint32_t i = 0; i < set->m_Count; ++i)
    {
        if (set->m_Inputs)
            DestroyBlendTreeInput(set->m_Inputs[i], allocator);
        if (set->m_Outputs)
            DestroyBlendTreeOutput(set->m_Outputs[i], allocator);
        if (set->m_Workspaces)
            DestroyBlendTreeWorkspace(set->m_Workspaces[i], allocator);
    }
    allocator.DeallocateArray(set->m_Inputs);
    allocator.DeallocateArray(set->m_Outputs);
    allocator.DeallocateArray(set->m_Workspaces);
    allocator.Deallocate(set);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& machine, uint32_t leafCapacity,
                                                   memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = allocator.Construct<StateMachineWorkspace>();
    if (!workspace)
        return nullptr;
    // One blend tree set serves the current and the next state in turn. m_ValuesConstant is not
    // filled here; the caller sets it before evaluating, as parameters are found by ID through it.
    workspace->m_BlendTrees =
        CreateBlendTreeSet(machine.m_MotionSetCount, LargestNodeCount(machine), leafCapacity, allocator);
    if (!workspace->m_BlendTrees)
    {
        allocator.Deallocate(workspace);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    DestroyBlendTreeSet(workspace->m_BlendTrees, allocator);
    allocator.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& machine, uint32_t leafCapacity,
                                             memory::Allocator& allocator)
{
    StateMachineOutput* output = allocator.Construct<StateMachineOutput>();
    if (!output)
        return nullptr;
    // The count must be set before allocating: DestroyStateMachineOutput uses it to walk the
    // leaves if one of the two allocations fails.
    output->m_MotionSetCount = machine.m_MotionSetCount;
    if (!AllocateLeaves(output->m_CurrentState, output->m_MotionSetCount, leafCapacity, allocator) ||
        !AllocateLeaves(output->m_NextState, output->m_MotionSetCount, leafCapacity, allocator))
    {
        DestroyStateMachineOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    FreeLeaves(output->m_CurrentState.m_MotionSets, output->m_MotionSetCount, allocator);
    FreeLeaves(output->m_NextState.m_MotionSets, output->m_MotionSetCount, allocator);
    allocator.Deallocate(output);
}

// Adds up what CreateStateMachineMemory requests. The count is widened to 64 bits before
// multiplying, so a large count can't wrap in 32 bits.
uint64_t StateMachineMemoryBytes(const StateMachineConstant& machine)
{
    return sizeof(StateMachineMemory) + uint64_t(machine.m_MotionSetCount) * sizeof(float);
}

uint64_t StateMachineWorkspaceBytes(const StateMachineConstant& machine, uint32_t leafCapacity)
{
    using memory::AddBytes;
    using memory::BytesOf;
    // Per motion set: the three pointers, an input, an output of the leaf capacity and a
    // workspace of the largest tree's nodes.
    const uint64_t nodes = LargestNodeCount(machine);
    const uint64_t perNode = 3 * sizeof(float) + sizeof(BlendVector2);
    const uint64_t perMotionSet = AddBytes(
        3 * sizeof(void*) + sizeof(BlendTreeInput) + sizeof(BlendTreeOutput) + sizeof(BlendTreeWorkspace),
        AddBytes(BytesOf(leafCapacity, sizeof(BlendTreeMotion)), BytesOf(nodes, perNode)));
    return AddBytes(sizeof(StateMachineWorkspace) + sizeof(BlendTreeSet),
                    BytesOf(machine.m_MotionSetCount, perMotionSet));
}

uint64_t StateMachineOutputBytes(const StateMachineConstant& machine, uint32_t leafCapacity)
{
    using memory::AddBytes;
    using memory::BytesOf;
    // Two states, each with per motion set the five leaf arrays.
    const uint64_t perLeaf = sizeof(int32_t) + 2 * sizeof(float) + 2 * sizeof(bool);
    const uint64_t perMotionSet = AddBytes(sizeof(MotionSetLeaves), BytesOf(leafCapacity, perLeaf));
    return AddBytes(sizeof(StateMachineOutput),
                    BytesOf(2 * uint64_t(machine.m_MotionSetCount), perMotionSet));
}

// All conditions must hold, and the loop stops at the first that fails. A transition without
// conditions never holds, nor does one with a null condition entry. The overshoot stays 0 unless
// an exit time condition was met; with several of them, the last one sets it. It means something
// only when m_Holds is true.
void EvaluateConditions(const TransitionConstant& transition, const ConditionContext& context,
                        ConditionResult& result, const ValueArrayConstant* values)
{
    result.m_Holds = transition.m_ConditionConstantCount > 0;
    result.m_Overshoot = 0;
    for (uint32_t c = 0; c < transition.m_ConditionConstantCount && result.m_Holds; ++c)
    {
        result.m_Holds = false;
        const ConditionConstant* condition = Condition(transition, c);
        if (condition)
            result.m_Holds = ConditionHolds(*condition, context, values, result.m_Overshoot);
    }
}

float EvaluateStateMotionSets(const StateConstant& state, StateResult& result, BlendTreeSet& blendTrees,
                              const ValueArrayConstant* values, const StateMachineInput& input,
                              float leafWeight, const AnimationSet* set)
{
    // The state may name more motion sets than the buffers were made for, so the smaller count is
    // used.
    const uint32_t motionSets = std::min(state.m_MotionSetCount, blendTrees.m_Count);
    const LeafInfoConstant* leafInfos = state.m_LeafInfoArray.Get();
    StateOutput& output = *result.m_Output;
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        const BlendTreeConstant* tree = GetStateBlendTree(state, i);
        if (!tree || !leafInfos || !output.m_MotionSets)
            continue;
        BlendTreeInput& treeInput = *blendTrees.m_Inputs[i];
        treeInput.m_ValuesConstant = values;
        treeInput.m_Values = input.m_ParameterValues;
        BlendTreeOutput& treeOutput = *blendTrees.m_Outputs[i];
        const LeafInfoConstant& info = leafInfos[i];
        EvaluateBlendTree(*tree, treeInput, treeOutput, *blendTrees.m_Workspaces[i], set, info.m_IndexOffset);
        MotionSetLeaves& leaves = output.m_MotionSets[i];
        const uint32_t* ids = info.m_IDArray.Get();
        // Leaves are matched to the ID list in order, each search starting behind the last match,
        // so that a clip used twice gets two entries. With IDs 7, 9, 7 and an index offset of 10,
        // two leaves with clip 7 become clips 10 and 12. A leaf whose ID stands only before the
        // search position is not found, so the list must follow the order of the leaves.
        uint32_t search = 0;
        for (uint32_t e = 0; e < treeOutput.m_Capacity; ++e)
        {
            const BlendTreeMotion& motion = treeOutput.m_Motions[e];
            // A clip ID of -1 ends the list when fewer leaves than the capacity are in use.
            if (motion.m_ClipID == -1)
                break;
            // The slot is filled before the clip is known to be valid, and m_Count grows only at
            // the end of the loop body. A leaf that is dropped on the way is overwritten by the
            // following one, so the arrays have no gaps. As n never passes e, leaf arrays as large
            // as the tree output's capacity are enough.
            const uint32_t n = leaves.m_Count;
            leaves.m_Weights[n] = motion.m_Weight * leafWeight;
            // The two directions combine: a reversed motion in a state with negative speed plays
            // forward again. Mirroring works the same way below, where two mirrors cancel out.
            leaves.m_Reverse[n] = motion.m_Reverse ? state.m_Speed >= 0 : state.m_Speed < 0;
            leaves.m_Mirror[n] = state.m_Mirror != motion.m_Mirror;
            leaves.m_CycleOffsets[n] = motion.m_CycleOffset + state.m_CycleOffset;
            uint32_t p = search;
            while (ids && p < info.m_Count && ids[p] != uint32_t(motion.m_ClipID))
                ++p;
            if (!ids || p >= info.m_Count)
                continue; // not listed: the next leaf takes this slot
            search = p + 1;
            // Added in 64 bits so that a large offset can't wrap round to a valid-looking index
            // before the range checks.
            const uint64_t clip = uint64_t(info.m_IndexOffset) + p;
            if ((set && clip >= set->m_ClipCount) || clip > uint64_t(INT32_MAX))
                continue; // no clip of the set
            leaves.m_ClipIndices[n] = int32_t(clip);
            ++leaves.m_Count;
        }
    }
    // Later motion sets override earlier ones by their weight.
    float duration = 0;
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        if (!GetStateBlendTree(state, i))
            continue;
        // Without weights from the caller the first motion set counts fully and the others not at
        // all. With weights 1 and 0.25 and durations of 2 and 4 seconds, the first is cut to 1 *
        // (1 - 0.25) = 0.75, and the result is 2 * 0.75 + 4 * 0.25 = 2.5 seconds. Motion sets
        // without a tree neither add time nor cut the earlier ones.
        float weight = input.m_MotionSetWeights ? input.m_MotionSetWeights[i] : (i == 0 ? 1.0f : 0.0f);
        for (uint32_t m = i + 1; m < motionSets; ++m)
            if (GetStateBlendTree(state, m))
                weight *= 1 - (input.m_MotionSetWeights ? input.m_MotionSetWeights[m] : 0.0f);
        duration += blendTrees.m_Outputs[i]->m_Duration * weight;
    }
    return duration;
}

void EvaluateState(const ValueArrayConstant* values, const StateConstant& state,
                   const StateMachineInput& input, StateMachineMemory& memory, StateResult& result,
                   BlendTreeSet& blendTrees, bool isCurrent, const AnimationSet* set)
{
    StateOutput& output = *result.m_Output;
    // Clears every motion set of the buffers, not just those of this state, so that no leaves of a
    // state evaluated earlier remain in sets this one lacks.
    ClearLeafCounts(output, blendTrees.m_Count);
    output.m_IKOnFeet = state.m_IKOnFeet;
    const float weighted = EvaluateStateMotionSets(state, result, blendTrees, values, input, 1.0f, set);
    // A state that does not play (speed 0, or no number) stands still and reports the length
    // of its motions.
    const float speed = std::fabs(state.m_Speed);
    const bool plays = speed > 0;
    const float duration = plays ? weighted / speed : weighted;
    result.m_Duration = duration;
    // Times are fractions of the duration. A state of zero length divides by 1 instead, so its
    // time advances in seconds rather than becoming infinite.
    const float divisor = duration != 0 ? duration : 1.0f;
    const float step = plays ? input.m_DeltaTime / divisor : 0.0f;
    float time, previous;
    GotoStateInfo* request = input.m_GotoState;
    // A request with state ID 0 means the state being evaluated. It sets the time outright,
    // without adding this frame's step, and previous is worked out backwards so that the frame
    // still covers a full step for exit times. Clearing the flag makes sure it applies once.
    if (memory.m_ActiveGotoState && request && request->m_StateID == 0)
    {
        time = request->m_NormalizedTime + request->m_TimeOffset / divisor;
        previous = time - step;
        memory.m_ActiveGotoState = false;
        request->m_TimeOffset = 0;
    }
    else
    {
        previous = isCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        time = previous + step;
    }
    output.m_NormalizedTime = time;
    output.m_PreviousNormalizedTime = previous;
    if (isCurrent)
    {
        // The time reached is stored as the previous time from which the next frame continues. The
        // current and the next state have separate fields, so both can advance during a
        // transition.
        memory.m_CurrentStatePreviousTime = time;
        memory.m_CurrentStateDuration = duration;
    }
    else
    {
        memory.m_NextStatePreviousTime = time;
        memory.m_NextStateDuration = duration;
    }
}

void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineWorkspace& workspace, const AnimationSet* set)
{
    output.m_BlendFactor = 0;
    // Both states are emptied up front, because the next state is evaluated only during a
    // transition and the function has several early returns.
    ClearLeafCounts(output.m_CurrentState, output.m_MotionSetCount);
    ClearLeafCounts(output.m_NextState, output.m_MotionSetCount);
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    const uint32_t motionSets = std::min(memory.m_MotionSetCount, output.m_MotionSetCount);
    const StateConstant* current = State(machine, memory.m_CurrentStateIndex);
    if (machine.m_StateConstantCount == 0 || !current || !workspace.m_BlendTrees)
    {
        if (autoWeights)
            std::fill(autoWeights, autoWeights + memory.m_MotionSetCount, 0.0f);
        return;
    }
    const ValueArrayConstant* values = workspace.m_ValuesConstant;
    StateResult currentResult{0, &output.m_CurrentState};
    // This must come before the conditions: it produces the times they test and the duration used
    // to convert the overshoot. It also consumes a request with state ID 0, so the search by ID
    // further down only sees requests that name a state.
    EvaluateState(values, *current, input, memory, currentResult, *workspace.m_BlendTrees, true, set);
    // Kept now because evaluating the next state overwrites the shared blend tree outputs.
    const float currentDuration = currentResult.m_Duration;
    const ConditionContext context{input.m_ParameterValues, output.m_CurrentState.m_NormalizedTime,
                                   output.m_CurrentState.m_PreviousNormalizedTime};

    // Taken before a request or a new transition changes the memory, since the choice of
    // candidates and the interruption flag depend on what was running at the start of the frame.
    const bool wasInTransition = memory.m_InTransition;
    const uint32_t runningID = memory.m_TransitionId;
    const TransitionConstant* running =
        wasInTransition ? GetTransitionConstant(machine, *current, runningID) : nullptr;

    for (uint32_t i = 0; autoWeights && i < motionSets; ++i)
        autoWeights[i] = output.m_CurrentState.m_MotionSets[i].m_Count > 0 ? 1.0f : 0.0f;

    float overshoot = 0;
    GotoStateInfo* request = input.m_GotoState;
    if (memory.m_ActiveGotoState && request)
    {
        const int32_t found = FindStateIndexByID(machine, request->m_StateID);
        if (found >= 0)
        {
            // With the flag cleared, EvaluateState takes the ordinary path for the next state and
            // adds this frame's step to the start time set here. A request may begin partway
            // through its transition by giving a transition time. An ID that matches no state
            // leaves the request active.
            memory.m_ActiveGotoState = false;
            memory.m_InTransition = true;
            memory.m_NextStateIndex = uint32_t(found);
            memory.m_TransitionId = kGotoTransitionID;
            memory.m_TransitionDuration = request->m_TransitionDuration;
            memory.m_TransitionOffset = request->m_NormalizedTime;
            memory.m_TransitionTime = request->m_TransitionTime;
            memory.m_NextStatePreviousTime = request->m_TransitionTime + request->m_NormalizedTime;
            memory.m_InInterruptedTransition = wasInTransition;
        }
    }

    // Conditions are not looked at while a jump is in progress, so no transition can interrupt it;
    // only another request can.
    if (memory.m_TransitionId != kGotoTransitionID)
    {
        uint32_t anyCandidates = machine.m_AnyStateTransitionConstantCount;
        uint32_t stateCandidates = current->m_TransitionConstantCount;
        if (memory.m_InTransition)
        {
            // A running transition can be interrupted only by one of higher priority, and by none
            // if it is atomic. Any-state transitions rank above those of the state, and within
            // each list a lower index ranks higher. While transition 2 of the state runs, all
            // any-state transitions and its transitions 0 and 1 can take over; while any-state
            // transition 1 runs, only any-state transition 0 can.
            if (running && running->m_Atomic)
                anyCandidates = stateCandidates = 0;
            else if (runningID < kAnyStateTransitionBase)
                stateCandidates = std::min(stateCandidates, runningID);
            else
            {
                anyCandidates = std::min(anyCandidates, runningID - kAnyStateTransitionBase);
                stateCandidates = 0;
            }
        }
        bool started = false;
        for (uint32_t pass = 0; pass < 2 && !started; ++pass)
        {
            const bool anyState = pass == 0;
            const uint32_t candidates = anyState ? anyCandidates : stateCandidates;
            for (uint32_t k = 0; k < candidates && !started; ++k)
            {
                const TransitionConstant* transition =
                    anyState ? PointerAt(machine.m_AnyStateTransitionConstantArray,
                                         machine.m_AnyStateTransitionConstantCount, k)
                             : PointerAt(current->m_TransitionConstantArray,
                                         current->m_TransitionConstantCount, k);
                if (!transition || transition->m_DestinationState >= machine.m_StateConstantCount)
                    continue;
                ConditionResult result;
                EvaluateConditions(*transition, context, result, values);
                if (!result.m_Holds)
                    continue;
                if (!transition->m_CanTransitionToSelf &&
                    transition->m_DestinationState == memory.m_CurrentStateIndex)
                    continue;
                started = true;
                memory.m_InTransition = true;
                memory.m_NextStateIndex = transition->m_DestinationState;
                memory.m_TransitionId = anyState ? kAnyStateTransitionBase + k : k;
                memory.m_TransitionDuration = transition->m_TransitionDuration;
                memory.m_TransitionOffset = transition->m_TransitionOffset;
                // A transition that interrupts another starts from zero and replaces only the next
                // state; the current state stays the source.
                memory.m_TransitionTime = 0;
                memory.m_InInterruptedTransition = wasInTransition;
                // The next state starts at the offset plus what of this frame lay beyond the
                // exit time.
                if (request)
                {
                    // The request is reused to place the next state: ID 0 makes the EvaluateState
                    // call below consume it in this same frame. The overshoot is turned into
                    // seconds because the two states differ in length. An overshoot of 0.1 in a 2
                    // second state is 0.2 seconds, which is 0.05 of a 4 second next state.
                    memory.m_ActiveGotoState = true;
                    request->m_StateID = 0;
                    request->m_NormalizedTime = transition->m_TransitionOffset;
                    request->m_TimeOffset = result.m_Overshoot * memory.m_CurrentStateDuration;
                }
                overshoot = result.m_Overshoot;
            }
        }
    }

    if (!memory.m_InTransition)
        return;
    const StateConstant* next = State(machine, memory.m_NextStateIndex);
    // The destination index was in range but its entry is empty. The transition is dropped and the
    // current state plays on alone.
    if (!next)
    {
        memory.m_InTransition = false;
        memory.m_TransitionId = 0;
        return;
    }
    // Transition durations are fractions of the current state's duration. With a frame of 0.1
    // seconds, a state of 2 seconds, a transition duration of 0.25 and no overshoot, the step is
    // 0.05 / 0.25 = 0.2. A duration of 0 adds a full 1, so the transition starts and ends within
    // this frame.
    const float increment =
        memory.m_TransitionDuration == 0
            ? 1.0f
            : (input.m_DeltaTime / (currentDuration != 0 ? currentDuration : 1.0f) - overshoot) /
                  memory.m_TransitionDuration;
    memory.m_TransitionTime += increment;
    // A time that is no number (infinite steps of opposite signs, a script's request) ends the
    // transition: the factor stays within 0..1 and the next state takes over.
    if (std::isnan(memory.m_TransitionTime))
        memory.m_TransitionTime = 1;
    output.m_BlendFactor = std::min(std::max(memory.m_TransitionTime, 0.0f), 1.0f);
    StateResult nextResult{0, &output.m_NextState};
    EvaluateState(values, *next, input, memory, nextResult, *workspace.m_BlendTrees, false, set);

    // A motion set that only one state fills fades with the transition: at a factor of 0.25 it
    // gets 0.25 if only the next state plays there and 0.75 if only the current one does. When
    // both or neither play, the value of 1 or 0 set earlier stands.
    for (uint32_t i = 0; autoWeights && i < motionSets; ++i)
    {
        const bool currentPlays = output.m_CurrentState.m_MotionSets[i].m_Count > 0;
        const bool nextPlays = output.m_NextState.m_MotionSets[i].m_Count > 0;
        if (!currentPlays && nextPlays)
            autoWeights[i] = output.m_BlendFactor;
        else if (currentPlays && !nextPlays)
            autoWeights[i] = 1 - output.m_BlendFactor;
    }

    if (memory.m_TransitionTime >= 1)
    {
        // Triggers are reset when the transition ends, not when it starts, so an interrupted
        // transition leaves its own set. This must come before the ID is cleared below, and it
        // looks the ID up in the state the transition left. A finished jump has no constant and
        // resets nothing.
        if (const TransitionConstant* finished =
                GetTransitionConstant(machine, *current, memory.m_TransitionId))
            ResetTriggers(*finished, values, input.m_ParameterValues);
        memory.m_InTransition = false;
        memory.m_TransitionTime = 0;
        memory.m_TransitionId = 0;
        memory.m_TransitionDuration = 0;
        memory.m_TransitionOffset = 0;
        memory.m_InInterruptedTransition = false;
        // The next state becomes current together with its time and duration, so it continues
        // without a jump in the next frame. The output is not swapped: for this frame the new
        // state is still in m_NextState, and the factor of 1 gives it full weight.
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        output.m_BlendFactor = 1;
    }
}
} // namespace gaitrix
