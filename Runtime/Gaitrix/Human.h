#pragma once
// The humanoid part of an avatar constant: the human sub-skeleton with its pose, the hands,
// handles and colliders, the skeleton node and mass of each of the 24 human bones, and the
// body model's numbering and names (bones, muscles, fingers, phalanges, finger muscles).
#include <cstdint>

#include "Runtime/Gaitrix/HumanPose.h"
#include "Runtime/Gaitrix/Skeleton.h"

namespace gaitrix
{
constexpr int kHumanBoneCount = 24;
constexpr int kFingerCount = 5;
constexpr int kPhalangeCount = 3;
constexpr int kFingerMuscleCount = 4;
constexpr int kHandBoneCount = kFingerCount * kPhalangeCount;

enum HumanBone
{
    kHips,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw
};

struct Hand
{
    staticvector<int32_t, kHandBoneCount> m_HandBoneIndex;
    Hand();
    static const char* GetTypeString() { return "Hand"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TRANSFER(m_HandBoneIndex); }
};

struct alignas(16) Handle
{
    static constexpr uint64_t kSerializedSize = 56;
    xform m_X;
    uint32_t m_ParentHumanIndex = 0xFFFFFFFF;
    uint32_t m_ID = 0xFFFFFFFF;
    static const char* GetTypeString() { return "Handle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_ParentHumanIndex);
        TRANSFER(m_ID);
    }
};

// The human collider of a bone (not the physics component).
struct alignas(16) Collider
{
    static constexpr uint64_t kSerializedSize = 80;
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0, m_YMotionType = 0, m_ZMotionType = 0;
    float m_MinLimitX = 0, m_MaxLimitX = 0, m_MaxLimitY = 0, m_MaxLimitZ = 0;
    static const char* GetTypeString() { return "Collider"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_Type);
        TRANSFER(m_XMotionType);
        TRANSFER(m_YMotionType);
        TRANSFER(m_ZMotionType);
        TRANSFER(m_MinLimitX);
        TRANSFER(m_MaxLimitX);
        TRANSFER(m_MaxLimitY);
        TRANSFER(m_MaxLimitZ);
    }
};

struct alignas(16) Human
{
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    uint32_t m_HandlesCount = 0;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount = 0;
    OffsetPtr<Collider> m_ColliderArray;
    staticvector<int32_t, kHumanBoneCount> m_HumanBoneIndex;
    staticvector<float, kHumanBoneCount> m_HumanBoneMass;
    staticvector<int32_t, kHumanBoneCount> m_ColliderIndex;
    float m_Scale, m_ArmTwist, m_ForeArmTwist, m_UpperLegTwist, m_LegTwist, m_ArmStretch, m_LegStretch,
        m_FeetSpacing;
    bool m_HasLeftHand, m_HasRightHand;

    Human();
    static const char* GetTypeString() { return "Human"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_RootX);
        TransferOffsetPtrObject(transfer, m_Skeleton, "m_Skeleton", 4);
        TransferOffsetPtrObject(transfer, m_SkeletonPose, "m_SkeletonPose", 16);
        TransferOffsetPtrObject(transfer, m_LeftHand, "m_LeftHand", 4);
        TransferOffsetPtrObject(transfer, m_RightHand, "m_RightHand", 4);
        TransferCountedArray(transfer, m_HandlesCount, m_Handles, "m_Handles", 16);
        TransferCountedArray(transfer, m_ColliderCount, m_ColliderArray, "m_ColliderArray", 16);
        TRANSFER(m_HumanBoneIndex);
        TRANSFER(m_HumanBoneMass);
        TRANSFER(m_ColliderIndex);
        TRANSFER(m_Scale);
        TRANSFER(m_ArmTwist);
        TRANSFER(m_ForeArmTwist);
        TRANSFER(m_UpperLegTwist);
        TRANSFER(m_LegTwist);
        TRANSFER(m_ArmStretch);
        TRANSFER(m_LegStretch);
        TRANSFER(m_FeetSpacing);
        TRANSFER(m_HasLeftHand);
        TRANSFER(m_HasRightHand);
        transfer.Align();
    }
};

void InitHuman(Human& human);
void InitHand(Hand& hand);

// The names of the body model; an index outside its list gives the empty string.
const char* GetHumanBoneName(int32_t index);
const char* GetMuscleName(int32_t index);
const char* GetFingerName(int32_t index);
const char* GetPhalangeName(int32_t index);
const char* GetFingerMuscleName(int32_t index);
// The body muscle of each component (x, y, z) of a bone's muscle vector, -1 where none.
int32_t GetBoneMuscle(int32_t bone, int32_t component);
// The finger muscle (0 to 3) of each component of a phalanx, -1 where none.
int32_t GetPhalangeMuscle(int32_t phalange, int32_t component);
} // namespace gaitrix
