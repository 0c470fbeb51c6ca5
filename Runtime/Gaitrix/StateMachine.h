#pragma once
// One frame of a layer's state machine: whether a transition starts (from the current state,
// from any state, or because the animator asked to go to a state), the normalized times of the
// current and, during a transition, the next state, the transition's progress and end, and per
// motion set the leaf clips of both states with their weights, direction, mirror and cycle
// offset. Plus the three per-layer blocks it works on and the queries on the constant.
#include <cstdint>

#include "Runtime/Gaitrix/Allocator.h"
#include "Runtime/Gaitrix/AnimationSet.h"
#include "Runtime/Gaitrix/BlendTree.h"
#include "Runtime/Gaitrix/ControllerConstant.h"
#include "Runtime/Gaitrix/ValueArray.h"

namespace gaitrix
{
// Transition IDs: below 20000 a transition of the current state, from 20000 on 20000 plus an
// any-state transition's index, 30000 a transition to a requested state (it has no constant).
constexpr uint32_t kAnyStateTransitionBase = 20000;
constexpr uint32_t kGotoTransitionID = 30000;

// Per layer, kept from frame to frame.
struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_TransitionId = 0;
    float m_CurrentStatePreviousTime = 0; // normalized time reached in the last evaluation
    float m_NextStatePreviousTime = 0;
    float m_CurrentStateDuration = 0; // seconds
    float m_NextStateDuration = 0;
    float m_ExitStateDuration = 0;
    float m_TransitionTime = 0; // normalized progress, not clamped
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_ActiveGotoState = false;
};

// A request to go to a state, one per layer, owned by the animator: it writes the first four
// fields and sets the memory's m_ActiveGotoState.
struct GotoStateInfo
{
    uint32_t m_StateID = 0; // the state's path or name ID; 0 the current state
    float m_NormalizedTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    float m_TimeOffset = 0; // seconds; written by the evaluation
};

struct StateMachineInput
{
    float m_DeltaTime = 0;
    ValueArray* m_ParameterValues = nullptr;   // triggers are reset in it
    const float* m_MotionSetWeights = nullptr; // one per motion set
    GotoStateInfo* m_GotoState = nullptr;
};

// The leaves of one motion set of one state, five arrays of the output's leaf capacity.
struct MotionSetLeaves
{
    uint32_t m_Count = 0;
    int32_t* m_ClipIndices = nullptr; // into the animation set's clips
    float* m_Weights = nullptr;
    bool* m_Reverse = nullptr;
    bool* m_Mirror = nullptr;
    float* m_CycleOffsets = nullptr;
};

struct StateOutput
{
    MotionSetLeaves* m_MotionSets = nullptr; // one per motion set
    float m_NormalizedTime = 0;
    float m_PreviousNormalizedTime = 0;
    bool m_IKOnFeet = false;
};

// Rewritten every frame.
struct StateMachineOutput
{
    float m_BlendFactor = 0; // 0 only the current state, 1 only the next
    StateOutput m_CurrentState;
    StateOutput m_NextState;
    uint32_t m_MotionSetCount = 0;
};

// The blend tree blocks of each motion set.
struct BlendTreeSet
{
    BlendTreeInput** m_Inputs = nullptr;
    BlendTreeOutput** m_Outputs = nullptr;
    BlendTreeWorkspace** m_Workspaces = nullptr;
    uint32_t m_Count = 0;
};

struct StateMachineWorkspace
{
    BlendTreeSet* m_BlendTrees = nullptr;
    const ValueArrayConstant* m_ValuesConstant = nullptr; // set by the caller before use
};

// What an evaluated state reports: its duration in seconds and where its output went.
struct StateResult
{
    float m_Duration = 0;
    StateOutput* m_Output = nullptr;
};

struct ConditionContext
{
    const ValueArray* m_Values = nullptr;
    float m_StateTime = 0;         // the current state's normalized time
    float m_StatePreviousTime = 0; // and its previous normalized time
};

struct ConditionResult
{
    bool m_Holds = false;
    float m_Overshoot = 0;
};

// Queries on the constant.
int32_t FindStateIndexByID(const StateMachineConstant& machine, uint32_t id);
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& machine,
                                                const StateConstant& state, uint32_t transitionID);
const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t motionSetIndex);

// Blocks; null when the allocator runs out, destroy functions ignore null.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& machine,
                                             memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& machine, uint32_t leafCapacity,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
BlendTreeSet* CreateBlendTreeSet(uint32_t count, uint32_t nodeCapacity, uint32_t leafCapacity,
                                 memory::Allocator& allocator);
void DestroyBlendTreeSet(BlendTreeSet* set, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& machine, uint32_t leafCapacity,
                                             memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
// The bytes the three blocks take (the records and their arrays), before they are made.
uint64_t StateMachineMemoryBytes(const StateMachineConstant& machine);
uint64_t StateMachineWorkspaceBytes(const StateMachineConstant& machine, uint32_t leafCapacity);
uint64_t StateMachineOutputBytes(const StateMachineConstant& machine, uint32_t leafCapacity);

// Evaluation.
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineWorkspace& workspace, const AnimationSet* set);
void EvaluateState(const ValueArrayConstant* values, const StateConstant& state,
                   const StateMachineInput& input, StateMachineMemory& memory, StateResult& result,
                   BlendTreeSet& blendTrees, bool isCurrent, const AnimationSet* set);
// The weighted duration of the state's motions; later motion sets override earlier ones.
float EvaluateStateMotionSets(const StateConstant& state, StateResult& result, BlendTreeSet& blendTrees,
                              const ValueArrayConstant* values, const StateMachineInput& input,
                              float leafWeight, const AnimationSet* set);
void EvaluateConditions(const TransitionConstant& transition, const ConditionContext& context,
                        ConditionResult& result, const ValueArrayConstant* values);
} // namespace gaitrix
