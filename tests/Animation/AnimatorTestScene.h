#pragma once
// Animators on small scenes: the moving clips and two-state controllers of the shared animator
// content as assets of the test, avatars with a constant the test builds, and an animator added
// to a game object as content would add it.
#include <cstring>
#include <functional>

#include "Animation/AnimatorTestControllers.h"
#include "Animation/AnimatorTestSupport.h"
#include "Animation/Gaitrix/ClipTestSupport.h"
#include "Runtime/Gaitrix/Animator/Animator.h"
#include "Runtime/Gaitrix/Animator/AnimatorManager.h"
#include "Runtime/Gaitrix/Animator/AnimatorUpdate.h"
#include "Runtime/Gaitrix/AnimatorMemory.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Gaitrix/BlendTree.h"
#include "Runtime/Gaitrix/StateConstantBuilders.h"

namespace animator_scene
{
using animator_content::NameID;
} // namespace animator_scene

struct AnimatorSceneFixture : AnimatorFixture
{
    // x of the transform at path goes from x0 at 0 s to x1 at 1 s; the clip loops.
    AnimationClip* NewMovingClip(const char* name, const char* path, float x0, float x1)
    {
        AnimationClip* clip = NewClip(name);
        animator_content::MakeMovingClip(*clip, path, x0, x1);
        return clip;
    }

    // The controller asset over the clips with the two-state constant.
    AnimatorController* NewTwoStateController(AnimationClip* a, AnimationClip* b, bool exitToB = true,
                                              uint32_t layers = 1)
    {
        AnimatorController* controller = NewController({}, false);
        animator_content::GiveTwoStateConstant(*controller, *a, *b, exitToB, layers);
        return controller;
    }

    // An avatar whose constant the test builds in the avatar's own allocator.
    Avatar* NewAvatar(const char* name,
                      const std::function<gaitrix::AvatarConstant*(gaitrix::memory::Allocator&)>& build)
    {
        auto* avatar = static_cast<Avatar*>(Make(ClassID_Avatar));
        avatar->SetName(name);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*avatar, bytes, 0); // makes the default constant
        auto* constant = const_cast<gaitrix::AvatarConstant*>(avatar->GetAsset());
        *constant = *build(avatar->GetAllocator());
        return avatar;
    }

    Animator* AddAnimator(Vantu::GameObject* gameObject, RuntimeAnimatorController* controller,
                          Avatar* avatar = nullptr, int32_t updateMode = 0, int32_t cullingMode = 0,
                          bool hierarchy = true)
    {
        auto* animator = static_cast<Animator*>(Make(ClassID_Animator));
        animator->Reset();
        animator->m_Controller = controller;
        animator->m_Avatar = avatar;
        animator->m_UpdateMode = updateMode;
        animator->m_CullingMode = cullingMode;
        animator->m_HasTransformHierarchy = hierarchy;
        gameObject->AddComponentInternal(animator);
        return animator;
    }

    static void Step(Animator* animator, float dt, bool pass1 = true, bool pass2 = true, float unscaled = 0)
    {
        UpdateAnimators(&animator, 1, dt, pass1, pass2, unscaled);
    }

    static gaitrix::StateMachineMemory& Machine(Animator* animator)
    {
        return *animator->GetWorkspace().avatarMemory->m_ControllerMemory->m_StateMachineMemory.Get()[0];
    }
};
