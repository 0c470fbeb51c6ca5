#pragma once
// The controller constant: the compiled, read-only form of an animator controller. Its layers,
// the state machines with their states, transitions and conditions, the blend trees of the
// states, the controller's parameters and their initial values. One relocatable block, like
// the avatar constant: records refer to each other through OffsetPtr, an array of records is a
// count and an OffsetPtr to them, an array of pointers a count and an OffsetPtr to one OffsetPtr
// per element, each to its own record. Every record comes from one allocator of its owner.
#include <cstdint>
#include <string>

#include "Runtime/Gaitrix/HumanPose.h"
#include "Runtime/Gaitrix/ValueArray.h"

namespace gaitrix
{
// The meta flag that every two-float vector element of a blend tree carries in the type tree.
constexpr uint32_t kVector2MetaFlag = 0x200000;

// "Vector2f" as the blend trees store it.
struct BlendVector2
{
    static constexpr uint64_t kSerializedSize = 8;
    float x = 0, y = 0;
    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The children inherit the flag from the element node.
        if constexpr (requires { transfer.GetCurrentNode(); })
            transfer.GetCurrentNode()->m_MetaFlag |= kVector2MetaFlag;
        TRANSFER(x);
        TRANSFER(y);
    }
};

struct SkeletonMaskElement
{
    static constexpr uint64_t kSerializedSize = 8;
    uint32_t m_PathHash = 0; // the path ID of a transform
    float m_Weight = 0;
    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_PathHash);
        TRANSFER(m_Weight);
    }
};

struct SkeletonMask
{
    static constexpr uint64_t kSerializedSize = 4;
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;
    static const char* GetTypeString() { return "SkeletonMask"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedArray(transfer, m_Count, m_Data, "m_Data", 4);
    }
};

enum LayerBlendingMode : int32_t
{
    kLayerBlendingOverride = 0,
    kLayerBlendingAdditive = 1, // any other value blends as an override
};

struct LayerConstant
{
    static constexpr uint64_t kSerializedSize = 36;
    uint32_t m_StateMachineIndex = 0; // kNoStateMachine for none
    uint32_t m_StateMachineMotionSetIndex = 0;
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = kLayerBlendingOverride;
    float m_DefaultWeight = 0;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    static constexpr uint32_t kNoStateMachine = 0xFFFFFFFF;

    static const char* GetTypeString() { return "LayerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StateMachineIndex);
        TRANSFER(m_StateMachineMotionSetIndex);
        TRANSFER(m_BodyMask);
        TransferOffsetPtrObject(transfer, m_SkeletonMask, "m_SkeletonMask", 4);
        TRANSFER(m_Binding);
        // The stored name carries the cast through which the mode is written.
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        TRANSFER(m_DefaultWeight);
        TRANSFER(m_IKPass);
        TRANSFER(m_SyncedLayerAffectsTiming);
        transfer.Align();
    }
};

enum ConditionMode : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionExitTime = 5,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

struct ConditionConstant
{
    static constexpr uint64_t kSerializedSize = 16;
    uint32_t m_ConditionMode = kConditionIf;
    uint32_t m_EventID = 0; // the value ID of the parameter tested
    float m_EventThreshold = 0;
    float m_ExitTime = 0;

    static const char* GetTypeString() { return "ConditionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ConditionMode);
        TRANSFER(m_EventID);
        TRANSFER(m_EventThreshold);
        TRANSFER(m_ExitTime);
    }
};

struct TransitionConstant
{
    static constexpr uint64_t kSerializedSize = 28;
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_Atomic = true;
    bool m_CanTransitionToSelf = false;

    static const char* GetTypeString() { return "TransitionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedPointerArray(transfer, m_ConditionConstantCount, m_ConditionConstantArray,
                                    "m_ConditionConstantArray", 4);
        TRANSFER(m_DestinationState);
        TRANSFER(m_ID);
        TRANSFER(m_UserID);
        TRANSFER(m_TransitionDuration);
        TRANSFER(m_TransitionOffset);
        TRANSFER(m_Atomic);
        TRANSFER(m_CanTransitionToSelf);
        transfer.Align();
    }
};

struct LeafInfoConstant
{
    static constexpr uint64_t kSerializedSize = 8;
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_IDArray; // the clip IDs of the motion set's leaves, in node order
    uint32_t m_IndexOffset = 0;

    static const char* GetTypeString() { return "LeafInfoConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedArray(transfer, m_Count, m_IDArray, "m_IDArray", 4);
        TRANSFER(m_IndexOffset);
    }
};

// One-dimensional blend data: a threshold per child. Stored under the 2D data's type name.
struct Blend1dDataConstant
{
    static constexpr uint64_t kSerializedSize = 4;
    uint32_t m_ChildCount = 0;
    OffsetPtr<float> m_ChildThresholdArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedArray(transfer, m_ChildCount, m_ChildThresholdArray, "m_ChildThresholdArray", 4);
    }
};

struct MotionNeighborList
{
    static constexpr uint64_t kSerializedSize = 4;
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_NeighborArray;

    static const char* GetTypeString() { return "MotionNeighborList"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedArray(transfer, m_Count, m_NeighborArray, "m_NeighborArray", 4);
    }
};

// Two-dimensional blend data of n children: positions and magnitudes per child, pair vectors and
// inverse average magnitudes per pair (i + j * n), neighbour lists per child.
struct Blend2dDataConstant
{
    static constexpr uint64_t kSerializedSize = 20;
    uint32_t m_ChildCount = 0;
    OffsetPtr<BlendVector2> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairCount = 0;
    OffsetPtr<BlendVector2> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedArray(transfer, m_ChildCount, m_ChildPositionArray, "m_ChildPositionArray", 4);
        TransferCountedArray(transfer, m_ChildMagnitudeCount, m_ChildMagnitudeArray, "m_ChildMagnitudeArray",
                             4);
        TransferCountedArray(transfer, m_ChildPairCount, m_ChildPairVectorArray, "m_ChildPairVectorArray", 4);
        TransferCountedArray(transfer, m_ChildPairAvgMagInvCount, m_ChildPairAvgMagInvArray,
                             "m_ChildPairAvgMagInvArray", 4);
        TransferCountedArray(transfer, m_ChildNeighborListCount, m_ChildNeighborListArray,
                             "m_ChildNeighborListArray", 4);
    }
};

enum BlendTreeType : uint32_t
{
    kSimple1D = 0,
    kSimpleDirectional2D = 1,
    kFreeformDirectional2D = 2,
    kFreeformCartesian2D = 3,
};

struct BlendTreeNodeConstant
{
    static constexpr uint64_t kSerializedSize = 60;
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    uint32_t m_BlendType = kSimple1D;
    uint32_t m_BlendEventID = kNone;
    uint32_t m_BlendEventYID = kNone;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    uint32_t m_ClipID = kNone; // kNone marks a blend node
    uint32_t m_ClipIndex = kNone;
    float m_Duration = 0;
    float m_CycleOffset = 0;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_BlendType);
        TRANSFER(m_BlendEventID);
        TRANSFER(m_BlendEventYID);
        TransferCountedArray(transfer, m_ChildCount, m_ChildIndices, "m_ChildIndices", 4);
        TransferOffsetPtrObject(transfer, m_Blend1dData, "m_Blend1dData", 4);
        TransferOffsetPtrObject(transfer, m_Blend2dData, "m_Blend2dData", 4);
        TRANSFER(m_ClipID);
        TRANSFER(m_ClipIndex);
        TRANSFER(m_Duration);
        TRANSFER(m_CycleOffset);
        TRANSFER(m_Mirror);
        transfer.Align();
    }
};

struct BlendTreeConstant
{
    static constexpr uint64_t kSerializedSize = 4;
    uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray; // node 0 is the root

    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedPointerArray(transfer, m_NodeCount, m_NodeArray, "m_NodeArray", 4);
    }
};

struct StateConstant
{
    static constexpr uint64_t kSerializedSize = 40;
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    uint32_t m_MotionSetCount = 0; // shared by the next two arrays
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_TagID = 0;
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedPointerArray(transfer, m_TransitionConstantCount, m_TransitionConstantArray,
                                    "m_TransitionConstantArray", 4);
        uint32_t indexCount = m_MotionSetCount;
        TransferCountedArray(transfer, indexCount, m_BlendTreeConstantIndexArray,
                             "m_BlendTreeConstantIndexArray", 4);
        TransferCountedArray(transfer, m_MotionSetCount, m_LeafInfoArray, "m_LeafInfoArray", 4);
        // Both arrays are indexed by motion set: counts that differ make the state unusable.
        if (TransferFunction::IsReading() && indexCount != m_MotionSetCount && !ReadFailed(transfer))
            FailRead(transfer);
        TransferCountedPointerArray(transfer, m_BlendTreeCount, m_BlendTreeConstantArray,
                                    "m_BlendTreeConstantArray", 4);
        TRANSFER(m_NameID);
        TRANSFER(m_PathID);
        TRANSFER(m_TagID);
        TRANSFER(m_Speed);
        TRANSFER(m_CycleOffset);
        TRANSFER(m_IKOnFeet);
        TRANSFER(m_Loop);
        TRANSFER(m_Mirror);
        transfer.Align();
    }
};

struct StateMachineConstant
{
    static constexpr uint64_t kSerializedSize = 16;
    uint32_t m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    uint32_t m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 0;

    static const char* GetTypeString() { return "StateMachineConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedPointerArray(transfer, m_StateConstantCount, m_StateConstantArray,
                                    "m_StateConstantArray", 4);
        TransferCountedPointerArray(transfer, m_AnyStateTransitionConstantCount,
                                    m_AnyStateTransitionConstantArray, "m_AnyStateTransitionConstantArray",
                                    4);
        TRANSFER(m_DefaultState);
        TRANSFER(m_MotionSetCount);
    }
};

struct ControllerConstant
{
    static constexpr uint64_t kSerializedSize = 36;
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    // The layer or state machine at the index; the index is below its count.
    const LayerConstant& Layer(uint32_t index) const { return *m_LayerArray.Get()[index]; }
    const StateMachineConstant& StateMachine(uint32_t index) const
    {
        return *m_StateMachineArray.Get()[index];
    }

    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferCountedPointerArray(transfer, m_LayerCount, m_LayerArray, "m_LayerArray", 4);
        TransferCountedPointerArray(transfer, m_StateMachineCount, m_StateMachineArray, "m_StateMachineArray",
                                    4);
        TransferOffsetPtrObject(transfer, m_Values, "m_Values", 4);
        TransferOffsetPtrObject(transfer, m_DefaultValues, "m_DefaultValues", 4);
    }
};

// Registers the earlier names of the constant's renamed fields.
void RegisterControllerConstantRenames();

// Checks once, after a read, that every stored index lies in range and every shared count
// agrees, so that no evaluation indexes outside an array; that every speed, cycle offset,
// transition duration and offset, condition threshold and exit time, leaf duration, 1D
// threshold and 2D position (magnitude, pair vector) is finite; and that no blend tree weighs
// more than kMaxBlendedLeafCount leaves at once (BlendTree.h). False with the first broken field.
bool ValidateControllerConstant(const ControllerConstant& constant, std::string& brokenField);
} // namespace gaitrix
