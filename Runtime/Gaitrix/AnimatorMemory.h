#pragma once
// The per-animator blocks of one animator frame: what survives from frame to frame (the avatar
// memory with the root placement, feet and pivot; the controller memory with the state
// machines, interrupted transitions, layer weights and parameters), the input the animator
// fills each frame, the outputs the passes rewrite and the scratch they share. Plus the
// builders of the avatar, layer and controller constants, and the creation and destruction of
// every block through a gaitrix allocator.
//
// Every creator returns null when the allocator runs out, after giving back what it had made;
// every destroy ignores a null block.
#include <cstdint>

#include "Runtime/Gaitrix/Allocator.h"
#include "Runtime/Gaitrix/AnimationSet.h"
#include "Runtime/Gaitrix/AvatarConstant.h"
#include "Runtime/Gaitrix/ClipMotion.h"
#include "Runtime/Gaitrix/ControllerConstant.h"
#include "Runtime/Gaitrix/HumanPose.h"
#include "Runtime/Gaitrix/StateMachine.h"
#include "Runtime/Gaitrix/ValueArray.h"

namespace gaitrix
{
struct BlendingState
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<MotionOutput> m_MotionBlending;
    OffsetPtr<HumanPose> m_HumanPoseBlending;
    float m_BlendFactor = 0;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    // Per layer, the snapshot of its last blended result during a transition.
    OffsetPtr<BlendingState> m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values; // the controller's parameters
};

struct alignas(16) AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    float m_PivotWeight = 0.5f; // 0 at the left foot, 1 at the right foot
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};

struct AvatarInput
{
    GotoStateInfo* m_GotoStateInfos = nullptr; // one per layer, filled by the controller set-up
    float m_DeltaTime = 0;
    int32_t m_TargetIndex = -1;
    float m_TargetTime = 1.0f;
    float m_FeetPivotActive = 1.0f;
    bool m_StabilizeFeet = false;
    bool m_UseBasePose = false;
};

struct AvatarOutput
{
    ValueArray* m_Values = nullptr; // set by the controller set-up
    SkeletonPose* m_SkeletonPose = nullptr;
    MotionOutput* m_MotionOutput = nullptr;
    HumanPose* m_BasePose = nullptr;   // written only by layers whose body mask has the root
    HumanPose* m_OutputPose = nullptr; // the blend of all layers
};

// The record of one evaluated leaf, from which the animator fires the clip's events.
struct ClipEventRecord
{
    int32_t m_ClipIndex = -1; // in the controller's clip list
    int32_t m_LayerIndex = -1;
    float m_Weight = 0;
    float m_PreviousTime = 0; // seconds
    float m_Time = 0;
    bool m_Reverse = false;
};

// One blend input per leaf of the animation set's capacity.
struct LeafOutputSet
{
    uint32_t m_Count = 0;
    ValueArray** m_Values = nullptr;
    MotionOutput** m_MotionOutputs = nullptr; // human avatars and root-motion bones only
    HumanPose** m_HumanPoses = nullptr;       // human avatars only
    float* m_Weights = nullptr;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspace = nullptr;
    StateMachineOutput** m_StateMachineOutput = nullptr;
    uint32_t m_StateMachineCount = 0;
    float* m_MotionSetWeights = nullptr; // for the state machine with the most motion sets
    LeafOutputSet* m_LeafOutputs = nullptr;
    OffsetPtr<ValueArray> m_LayerValues;
    uint32_t m_ReservedWords[2] = {0, 0}; // zero; nothing reads them
    OffsetPtr<MotionOutput> m_LayerMotion;
    OffsetPtr<HumanPose> m_LayerPose;
    uint32_t m_ReservedWord = 0; // zero; nothing reads it
    uint32_t m_ClipEventCount = 0;
    ClipEventRecord* m_ClipEvents = nullptr; // layer count × leaf capacity
    ValueArray* m_StartValues = nullptr;
    ValueArray* m_StopValues = nullptr;
    ValueArrayMask* m_LeafMask = nullptr;  // values bound by the current leaf clip
    ValueArrayMask* m_LayerMask = nullptr; // values animated by the current layer
    ValueArrayMask* m_FreshMask = nullptr; // values not yet written in this frame
    bool m_IKPending = false;              // owned by the animator
    bool m_WritePending = false;
};

struct alignas(16) AvatarWorkspace
{
    SkeletonPose* m_HumanLocalPose = nullptr;   // pose A
    SkeletonPose* m_HumanGlobalPose = nullptr;  // pose B
    SkeletonPose* m_HumanScratchPose = nullptr; // pose C
    SkeletonPose* m_RootMotionLocalPose = nullptr;
    SkeletonPose* m_RootMotionGlobalPose = nullptr;
    HumanPose* m_ReferencePose = nullptr; // additive human leaves
    ControllerWorkspace* m_ControllerWorkspace = nullptr;
    xform m_PredictedAvatarX;
    float4 m_FootSpeeds;  // left t, left angular, right t, right angular
    uint32_t m_Flags = 0; // byte 0: IK on feet
    bool IKOnFeet() const { return (m_Flags & 0xFF) != 0; }
    void SetIKOnFeet(bool on) { m_Flags = (m_Flags & ~0xFFu) | (on ? 1u : 0u); }
};

// Avatar kinds: human needs a human skeleton with nodes, a human record only m_Human.
bool AvatarIsHuman(const AvatarConstant& avatar);
bool AvatarHasHumanRecord(const AvatarConstant& avatar);
bool AvatarHasRootMotionBone(const AvatarConstant& avatar);

void ResetMotionOutput(MotionOutput& motion);

// Constants built in memory. The parts passed in are pointed at, not copied.
AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose,
                                     SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                     memory::Allocator& allocator);
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);
// Every field 0 or null except m_IKPass.
LayerConstant* CreateLayerConstantBlock(memory::Allocator& allocator);
LayerConstant* CreateLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex,
                                   memory::Allocator& allocator);
void DestroyLayerConstant(LayerConstant* layer, memory::Allocator& allocator);
ControllerConstant* CreateControllerConstant(uint32_t layerCount, LayerConstant* const* layers,
                                             uint32_t stateMachineCount,
                                             StateMachineConstant* const* stateMachines,
                                             ValueArrayConstant* values, ValueArray* defaultValues,
                                             memory::Allocator& allocator);
void DestroyControllerConstant(ControllerConstant* constant, memory::Allocator& allocator);

// Per-animator blocks.
AvatarInput* CreateAvatarInput(memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, bool hasTransformHierarchy,
                                 memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant& avatar,
                                         const ValueArrayConstant& values, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller,
                                               const AvatarConstant& avatar, const AnimationSet& set,
                                               const ValueArrayConstant& values,
                                               memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
// Null for a count of 0.
ClipEventRecord* CreateClipEventRecords(uint32_t count, memory::Allocator& allocator);
void DestroyClipEventRecords(ClipEventRecord* records, memory::Allocator& allocator);

// The bytes the controller memory and workspace take for the avatar (the records and their
// arrays), before they are made; without an avatar, as for a human one (the most).
uint64_t ControllerMemoryBytes(const ControllerConstant& controller, const AvatarConstant* avatar,
                               const ValueArrayConstant& values);
uint64_t ControllerWorkspaceBytes(const ControllerConstant& controller, const AvatarConstant* avatar,
                                  const AnimationSet& set, const ValueArrayConstant& values);
// Every block an animator makes for the controller and its set, as for a human avatar: the
// controller memory and workspace, the animation set memory, the output values and the state
// requests, with the set's bound values.
uint64_t AnimatorControllerBytes(const ControllerConstant& controller, const AnimationSet& set);
// The most that AnimatorControllerBytes may be: a controller past it is not used (each animator
// that plays it would take that much again). Real controllers take kilobytes, a large human one
// a few hundred; 32 MB is a tenth of what a phone of the targeted kind gives a whole game.
constexpr uint64_t kMaxAnimatorControllerBytes = uint64_t(32) << 20;
} // namespace gaitrix
