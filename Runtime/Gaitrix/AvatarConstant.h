#pragma once
// The avatar constant: the immutable description of a rig that the animator reads every frame.
// The full skeleton with its rest and default poses and node name IDs, the human description
// (always present after a read or write; a non-human avatar's human has an empty skeleton),
// the index maps between the human and the full skeleton, and the root-motion sub-skeleton.
// Every object of a constant comes from one allocator of its owner and goes with it.
#include <cstdint>
#include <string>

#include "Runtime/Gaitrix/Human.h"

namespace gaitrix
{
struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    bool IsHuman() const;

    static const char* GetTypeString() { return "AvatarConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TransferOffsetPtrObject(transfer, m_AvatarSkeleton, "m_AvatarSkeleton", 4);
        TransferOffsetPtrObject(transfer, m_AvatarSkeletonPose, "m_AvatarSkeletonPose", 16);
        TransferOffsetPtrObject(transfer, m_DefaultPose, "m_DefaultPose", 16);
        TransferCountedArray(transfer, m_SkeletonNameIDCount, m_SkeletonNameIDArray, "m_SkeletonNameIDArray",
                             4);
        TransferOffsetPtrObject(transfer, m_Human, "m_Human", 16);
        TransferCountedArray(transfer, m_HumanSkeletonIndexCount, m_HumanSkeletonIndexArray,
                             "m_HumanSkeletonIndexArray", 4);
        TransferCountedArray(transfer, m_HumanSkeletonReverseIndexCount, m_HumanSkeletonReverseIndexArray,
                             "m_HumanSkeletonReverseIndexArray", 4);
        TRANSFER(m_RootMotionBoneIndex);
        TRANSFER(m_RootMotionBoneX);
        TransferOffsetPtrObject(transfer, m_RootMotionSkeleton, "m_RootMotionSkeleton", 4);
        TransferOffsetPtrObject(transfer, m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose", 16);
        TransferCountedArray(transfer, m_RootMotionSkeletonIndexCount, m_RootMotionSkeletonIndexArray,
                             "m_RootMotionSkeletonIndexArray", 4);
        transfer.Align();
    }
};

// Registers the earlier names of the constant's renamed fields.
void RegisterAvatarConstantRenames();

// Checks once, after a read, that every stored index lies in range and every paired count
// agrees, so that no evaluation indexes outside an array; and that a human's scale is finite and
// above 0 and its twist, stretch and feet spacing settings finite. False with the first broken
// field.
bool ValidateAvatarConstant(const AvatarConstant& constant, std::string& brokenField);
// False with the broken field when the skeleton's hierarchy or axes are out of order.
bool ValidateSkeleton(const Skeleton& skeleton, const char* name, std::string& brokenField);

// The human skeleton's index array rebuilt from the name IDs when it does not hold one entry
// per human node: each human node's index in the full skeleton, -1 where it has none.
void RepairHumanSkeletonIndexArray(AvatarConstant& constant, memory::Allocator& allocator);
} // namespace gaitrix
