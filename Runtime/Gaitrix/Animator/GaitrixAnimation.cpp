/*
 * Answers the engine's bone queries for an object that may or may not be an animator: a query on
 * an object first narrows it through AsAnimator and gives null or false when it is something else.
 * Matrices and skinning are forwarded to free functions, while the mapping from bone hashes to
 * skeleton nodes is done here. One instance sits in a file-level pointer; creating it registers it
 * with the engine, and destroying it takes that registration back.
 */
#include "Runtime/Gaitrix/Animator/GaitrixAnimation.h"

#include <string>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Gaitrix/Animator/Animator.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"

namespace
{
GaitrixAnimation* g_Animation = nullptr;

Animator* AsAnimator(Object& object)
{
    // The class test has to come first, because static_cast does no check of its own.
    return object.IsDerivedFrom(ClassID_Animator) ? static_cast<Animator*>(&object) : nullptr;
}

// 0xFFFF stands for no node, so a skeleton of that many nodes cannot be indexed.
constexpr uint32_t kMaxMappableNodes = 0xFFFF;
} // namespace

const gaitrix::SkeletonPose* GaitrixAnimation::GetSkeletonPose(Object& object)
{
    Animator* animator = AsAnimator(object);
    return animator ? animator->GetSkeletonPoseOutput() : nullptr;
}

bool GaitrixAnimation::GetBoneMatrices(Object& object, const uint16_t* boneIndices, int32_t boneCount,
                                       Matrix4x4f* output)
{
    Animator* animator = AsAnimator(object);
    // The leading :: picks the free function; the plain name would find this member instead.
    return animator && ::GetBoneMatrices(*animator, boneIndices, boneCount, output);
}

SkinPoseJobFunction GaitrixAnimation::GetSkinningJob()
{
    return &ComputeSkinMatricesJob;
}

bool GaitrixAnimation::MapBonesToSkeleton(Object& object, const uint32_t* boneHashes, int32_t count,
                                          uint16_t* indices)
{
    Animator* animator = AsAnimator(object);
    // An animator with a transform hierarchy is refused silently: no index is written and nothing
    // is logged.
    if (!animator || animator->m_HasTransformHierarchy)
        return false;
    const gaitrix::AvatarConstant* constant = animator->GetAvatarConstant();
    if (!constant)
        return false;
    // Returning here also keeps the write to indices[0] below away from an empty array.
    if (count <= 0)
        return true;
    const gaitrix::Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    bool mapped = skeleton && skeleton->m_Count < kMaxMappableNodes;
    // Without a (mappable) skeleton the first bone is the one that fails.
    if (!mapped)
        indices[0] = uint16_t(0xFFFF);
    for (int32_t i = 0; mapped && i < count; ++i)
    {
        const int32_t node = gaitrix::SkeletonFindNode(*skeleton, boneHashes[i]);
        // The first miss ends the loop: with bones 0 and 1 found and bone 2 missing, indices[2]
        // becomes 0xFFFF and the entries from 3 on keep what the caller had there.
        indices[i] = node < 0 ? uint16_t(0xFFFF) : uint16_t(node);
        mapped = node >= 0;
    }
    if (mapped)
        return true;
    // Without an avatar object (the empty constant) the message names nothing.
    Avatar* avatar = animator->GetAvatar();
    const std::string message =
        std::string("The input bones do not match the skeleton of the Avatar(") +
        (avatar ? avatar->GetName() : "") +
        ").\nPlease check if the Avatar is generated in optimized mode, or if the Avatar is "
        "valid for the attached SkinnedMeshRenderer.";
    ReportLogMessage(message.c_str(), 0, "", 0, LogModeError, avatar ? avatar->GetInstanceID() : 0, 0);
    return false;
}

void CreateGaitrixAnimation()
{
    if (g_Animation)
        return;
    g_Animation = new GaitrixAnimation();
    SetAnimationInterface(g_Animation);
}

void DestroyGaitrixAnimation()
{
    // Unregistered before the delete so that no dangling pointer stays behind, and only while the
    // registered interface is still this one.
    if (GetAnimationInterface() == g_Animation)
        SetAnimationInterface(nullptr);
    delete g_Animation;
    g_Animation = nullptr;
}
