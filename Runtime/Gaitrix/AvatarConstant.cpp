/*
 * Checks a freshly read avatar constant and rebuilds its human index array when the length is
 * wrong. ValidateAvatarConstant goes from the full skeleton to the human and then to the maps and
 * the root-motion skeleton, because the node counts found first are the limits for the indices
 * checked later. It stops at the first failure and changes nothing but brokenField.
 * RepairHumanSkeletonIndexArray relies on hierarchies and indices that have passed, so it belongs
 * after a successful check.
 */
#include "Runtime/Gaitrix/AvatarConstant.h"

#include <cmath>

#include "Runtime/Player/Serialize/SerializationNameTables.h"

namespace gaitrix
{
namespace
{
// Returns false so that a check can name its field and leave in one statement.
bool Fail(std::string& brokenField, const std::string& field)
{
    brokenField = field;
    return false;
}

uint32_t NodeCount(const OffsetPtr<Skeleton>& skeleton)
{
    return skeleton.IsNull() ? 0 : skeleton->m_Count;
}

// A missing pose counts as a pose of 0 nodes, so it passes only beside a missing or empty
// skeleton.
bool PoseMatches(const OffsetPtr<SkeletonPose>& pose, uint32_t nodes)
{
    return pose.IsNull() ? nodes == 0 : pose->m_Count == nodes;
}

// Every entry is -1 (when allowed) or below the limit.
bool IndicesWithin(const int32_t* indices, uint32_t count, uint32_t limit, bool allowNone)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (indices[i] == -1 && allowNone)
            continue;
        // The sign is tested before the cast, which would turn a negative index into a large
        // positive one. With a limit of 0, -1 is the only entry that can pass.
        if (indices[i] < 0 || uint32_t(indices[i]) >= limit)
            return false;
    }
    return true;
}
} // namespace

bool AvatarConstant::IsHuman() const
{
    // The count decides, not the pointer: a non-human avatar also carries a human after a read,
    // but with an empty skeleton.
    return !m_Human.IsNull() && !m_Human->m_Skeleton.IsNull() && m_Human->m_Skeleton->m_Count > 0;
}

void RegisterAvatarConstantRenames()
{
    RegisterFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

// The name is the skeleton's path within the constant and becomes the start of the broken field,
// as in "m_Human.m_Skeleton.m_Node[4].m_ParentId". An empty skeleton passes without its node array
// being touched.
bool ValidateSkeleton(const Skeleton& skeleton, const char* name, std::string& brokenField)
{
    const Node* nodes = skeleton.m_Node.Get();
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        // Node 0 is the root and parents come first: no loops, and the whole-pose passes run
        // in index order.
        const int32_t parent = nodes[i].m_ParentId;
        // Node 3 may name parent 0, 1 or 2; parent 3 would be the node itself and is refused. A
        // second root is refused too, since -1 is accepted for node 0 alone.
        if (i == 0 ? parent != -1 : parent < 0 || uint32_t(parent) >= i)
            return Fail(brokenField, std::string(name) + ".m_Node[" + std::to_string(i) + "].m_ParentId");
        const int32_t axes = nodes[i].m_AxesId;
        if (axes != -1 && (axes < 0 || uint32_t(axes) >= skeleton.m_AxesCount))
            return Fail(brokenField, std::string(name) + ".m_Node[" + std::to_string(i) + "].m_AxesId");
    }
    return true;
}

bool ValidateAvatarConstant(const AvatarConstant& constant, std::string& brokenField)
{
    // Stays 0 without a full skeleton. Every later index into that skeleton must then be -1, and
    // its poses must be missing or empty.
    const uint32_t nodes = NodeCount(constant.m_AvatarSkeleton);
    if (!constant.m_AvatarSkeleton.IsNull() &&
        !ValidateSkeleton(*constant.m_AvatarSkeleton, "m_AvatarSkeleton", brokenField))
        return false;
    if (!PoseMatches(constant.m_AvatarSkeletonPose, nodes))
        return Fail(brokenField, "m_AvatarSkeletonPose");
    if (!PoseMatches(constant.m_DefaultPose, nodes))
        return Fail(brokenField, "m_DefaultPose");
    // A count of 0 means the array was not stored and is accepted; otherwise there must be exactly
    // one ID per node.
    if (constant.m_SkeletonNameIDCount != 0 && constant.m_SkeletonNameIDCount != nodes)
        return Fail(brokenField, "m_SkeletonNameIDArray");

    uint32_t humanNodes = 0;
    if (const Human* human = constant.m_Human.Get())
    {
        // With an empty human skeleton the limit is 0, so bone and hand indices must all be -1,
        // and the required bones are not asked for.
        humanNodes = NodeCount(human->m_Skeleton);
        if (!human->m_Skeleton.IsNull() &&
            !ValidateSkeleton(*human->m_Skeleton, "m_Human.m_Skeleton", brokenField))
            return false;
        if (!PoseMatches(human->m_SkeletonPose, humanNodes))
            return Fail(brokenField, "m_Human.m_SkeletonPose");
        if (!IndicesWithin(human->m_HumanBoneIndex.data, kHumanBoneCount, humanNodes, true))
            return Fail(brokenField, "m_Human.m_HumanBoneIndex");
        // The body measures, the twist steps, the limb solver and the look-at read these bones
        // without a fallback.
        static const int32_t kRequiredBones[] = {kHips,          kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg,
                                                 kRightLowerLeg, kLeftFoot,     kRightFoot,     kSpine,
                                                 kHead,          kLeftUpperArm, kRightUpperArm, kLeftLowerArm,
                                                 kRightLowerArm, kLeftHand,     kRightHand};
        if (humanNodes > 0)
            for (int32_t bone : kRequiredBones)
                if (human->m_HumanBoneIndex[bone] == -1)
                    return Fail(brokenField, "m_Human.m_HumanBoneIndex[" + std::to_string(bone) + "]");
        // These entries index the human's colliders, not its nodes, hence the different limit.
        if (!IndicesWithin(human->m_ColliderIndex.data, kHumanBoneCount, human->m_ColliderCount, true))
            return Fail(brokenField, "m_Human.m_ColliderIndex");
        const OffsetPtr<Hand>* hands[] = {&human->m_LeftHand, &human->m_RightHand};
        const char* handNames[] = {"m_Human.m_LeftHand", "m_Human.m_RightHand"};
        // A hand that is missing is skipped; one that is present may still leave single bones at
        // -1.
        for (int h = 0; h < 2; ++h)
            if (const Hand* hand = hands[h]->Get())
                if (!IndicesWithin(hand->m_HandBoneIndex.data, kHandBoneCount, humanNodes, true))
                    return Fail(brokenField, handNames[h]);
        // The scale multiplies every root motion step and goal; the twist and stretch settings
        // weigh the limbs' rotations and lengths.
        if (!std::isfinite(human->m_Scale) || !(human->m_Scale > 0))
            return Fail(brokenField, "m_Human.m_Scale");
        // Only infinities and NaN are refused here; a finite value of any size or sign passes.
        const std::pair<float, const char*> settings[] = {
            {human->m_ArmTwist, "m_ArmTwist"},           {human->m_ForeArmTwist, "m_ForeArmTwist"},
            {human->m_UpperLegTwist, "m_UpperLegTwist"}, {human->m_LegTwist, "m_LegTwist"},
            {human->m_ArmStretch, "m_ArmStretch"},       {human->m_LegStretch, "m_LegStretch"},
            {human->m_FeetSpacing, "m_FeetSpacing"}};
        for (const auto& [value, field] : settings)
            if (!std::isfinite(value))
                return Fail(brokenField, std::string("m_Human.") + field);
        for (uint32_t i = 0; i < human->m_HandlesCount; ++i)
        {
            // The index is unsigned, so "no parent" is all bits set, the same bits as -1. Without
            // the exception it would fail the range test.
            const uint32_t parent = human->m_Handles.Get()[i].m_ParentHumanIndex;
            if (parent != 0xFFFFFFFF && parent >= uint32_t(kHumanBoneCount))
                return Fail(brokenField, "m_Human.m_Handles[" + std::to_string(i) + "].m_ParentHumanIndex");
        }
    }
    // The repair rebuilds an index array of the wrong length; its entries must still hold.
    if (!IndicesWithin(constant.m_HumanSkeletonIndexArray.Get(), constant.m_HumanSkeletonIndexCount, nodes,
                       true))
        return Fail(brokenField, "m_HumanSkeletonIndexArray");
    // Nothing here rebuilds the reverse map, so unlike the array above its length must be right: 0
    // or one entry per full-skeleton node. The entries point the other way, into the human
    // skeleton.
    if ((constant.m_HumanSkeletonReverseIndexCount != 0 &&
         constant.m_HumanSkeletonReverseIndexCount != nodes) ||
        !IndicesWithin(constant.m_HumanSkeletonReverseIndexArray.Get(),
                       constant.m_HumanSkeletonReverseIndexCount, humanNodes, true))
        return Fail(brokenField, "m_HumanSkeletonReverseIndexArray");
    // -1 stands for no root motion bone and is the only value that passes when the full skeleton
    // is empty.
    if (constant.m_RootMotionBoneIndex != -1 &&
        (constant.m_RootMotionBoneIndex < 0 || uint32_t(constant.m_RootMotionBoneIndex) >= nodes))
        return Fail(brokenField, "m_RootMotionBoneIndex");

    const uint32_t rootNodes = NodeCount(constant.m_RootMotionSkeleton);
    if (!constant.m_RootMotionSkeleton.IsNull() &&
        !ValidateSkeleton(*constant.m_RootMotionSkeleton, "m_RootMotionSkeleton", brokenField))
        return false;
    if (!PoseMatches(constant.m_RootMotionSkeletonPose, rootNodes))
        return Fail(brokenField, "m_RootMotionSkeletonPose");
    // One entry per root-motion node, each an index into the full skeleton: the length is held
    // against rootNodes but the values against nodes.
    if ((constant.m_RootMotionSkeletonIndexCount != 0 &&
         constant.m_RootMotionSkeletonIndexCount != rootNodes) ||
        !IndicesWithin(constant.m_RootMotionSkeletonIndexArray.Get(), constant.m_RootMotionSkeletonIndexCount,
                       nodes, true))
        return Fail(brokenField, "m_RootMotionSkeletonIndexArray");
    return true;
}

// The allocator must be the one that owns the constant, because the new array is never freed on
// its own and has to live as long as the constant does.
void RepairHumanSkeletonIndexArray(AvatarConstant& constant, memory::Allocator& allocator)
{
    const Human* human = constant.m_Human.Get();
    if (!human || human->m_Skeleton.IsNull())
        return;
    const Skeleton& humanSkeleton = *human->m_Skeleton;
    const uint32_t count = humanSkeleton.m_Count;
    // Only the length is compared. With 25 human nodes, a stored count of 0 or 24 leads to a
    // rebuild, while 25 keeps the array whatever it maps to.
    if (count == 0 || constant.m_HumanSkeletonIndexCount == count)
        return;
    // When the allocation fails the constant is left as it was, with the old array and its
    // matching count.
    int32_t* indices = allocator.AllocateArray<int32_t>(count, 4);
    if (!indices)
        return;
    // Without a full skeleton no human node can have a counterpart, so each entry becomes -1.
    if (const Skeleton* full = constant.m_AvatarSkeleton.Get())
        SkeletonBuildIndexMap(indices, humanSkeleton, *full);
    else
        for (uint32_t i = 0; i < count; ++i)
            indices[i] = -1;
    // Pointer and count change together, and only once the array is filled, so the count never
    // promises more entries than the array holds.
    constant.m_HumanSkeletonIndexArray.Reset(indices);
    constant.m_HumanSkeletonIndexCount = count;
}
} // namespace gaitrix
