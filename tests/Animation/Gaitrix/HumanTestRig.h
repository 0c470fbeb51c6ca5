#pragma once
// A human rig made in memory for the humanoid tests: a skeleton in T-pose facing +z with its
// right side at +x (root, hips at height 1, legs, spine, chest, neck, head, eyes, jaw,
// shoulders, arms, both hands with 15 finger bones each), a non-human node between the left
// lower arm and the left hand, Axes of each type with chosen limits, and the avatar constant
// that holds it. Zero muscles give the T-pose. Node IDs are the CRC-32 of each node's path.
#include <string>
#include <vector>

#include "Runtime/Gaitrix/AvatarConstant.h"
#include "Runtime/Gaitrix/HumanMuscles.h"

struct HumanTestRig
{
    HumanTestRig();
    HumanTestRig(const HumanTestRig&) = delete;
    HumanTestRig& operator=(const HumanTestRig&) = delete;

    // The skeleton node of a human bone.
    int32_t Node(int32_t bone) const { return human->m_HumanBoneIndex[bone]; }
    gaitrix::Axes& AxesOf(int32_t node) const;
    // A new pose of the skeleton holding the reference (T-pose) pose.
    gaitrix::SkeletonPose* NewPose();
    // The global form of a local pose, in a new pose.
    gaitrix::SkeletonPose* Global(const gaitrix::SkeletonPose& local);

    gaitrix::memory::ChainedAllocator allocator{1 << 16};
    gaitrix::AvatarConstant* constant = nullptr;
    gaitrix::Human* human = nullptr;
    gaitrix::Skeleton* skeleton = nullptr;
    gaitrix::SkeletonPose* reference = nullptr;
    std::vector<std::string> names; // one per node
    std::vector<std::string> paths; // "/"-joined below the root
    int32_t extraNode = -1;         // between the left lower arm and the left hand
};

// The body measures' out-argument forms as values, for expressions.
inline gaitrix::float4 PostRotated(const gaitrix::Human& h, int32_t node, const gaitrix::float4& q)
{
    gaitrix::float4 out;
    gaitrix::ApplyAxesPostRotation(out, h, node, q);
    return out;
}
inline gaitrix::float4 PostRotationRemoved(const gaitrix::Human& h, int32_t node, const gaitrix::float4& q)
{
    gaitrix::float4 out;
    gaitrix::RemoveAxesPostRotation(out, h, node, q);
    return out;
}
inline gaitrix::float4 BodyPartCentreOf(const gaitrix::Human& h, const gaitrix::SkeletonPose& global,
                                        int32_t bone)
{
    gaitrix::float4 out;
    gaitrix::GetBodyPartCentre(out, h, global, bone);
    return out;
}
inline gaitrix::float4 CentreOfMassOf(const gaitrix::Human& h, const gaitrix::SkeletonPose& global)
{
    gaitrix::float4 out;
    gaitrix::GetCentreOfMass(out, h, global);
    return out;
}
inline gaitrix::float4 BodyRotationOf(const gaitrix::Human& h, const gaitrix::SkeletonPose& global)
{
    gaitrix::float4 out;
    gaitrix::GetBodyRotation(out, h, global);
    return out;
}
inline gaitrix::float4 GoalAxisRotationOf(int32_t goal)
{
    gaitrix::float4 out;
    gaitrix::GetGoalAxisRotation(out, goal);
    return out;
}
