#pragma once
// RuntimeAnimatorController: the base of the assets an animator plays (state-machine controllers
// and override controllers). It answers the animator with the compiled controller, its clips and
// the animation set bound for them. Two user lists: the animators and override controllers that
// use this controller, told "OnDidModifyAnimatorController" when it changes or goes; and its
// links to the clips it plays, through which it hears "OnDidModifyMotion". Stores only its name.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Core/Objects/MutualLinkList.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"

class AnimationClip;

class RuntimeAnimatorController : public NamedObject
{
    VANTU_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
  public:
    typedef std::vector<PPtr<AnimationClip>> AnimationClips;

    explicit RuntimeAnimatorController(MemoryLabel label);
    ~RuntimeAnimatorController() override;

    // The compiled controller; null when there is none.
    virtual const gaitrix::ControllerConstant* GetControllerConstant() { return nullptr; }
    // The animation set bound for the controller's clips; may be null.
    virtual AnimatorBindings::AnimationSetBindings* GetAnimationSetBindings() { return nullptr; }
    // The clips the animator plays.
    virtual AnimationClips GetAnimationClips() { return {}; }
    // The name a parameter or state ID stands for; empty when unknown.
    virtual std::string StringFromID(uint32_t id) { return std::string(); }
    // Replaces the clip links with one to every clip of the original clip list that resolves.
    virtual void RegisterWithClips();
    // The clips to link with: for an override controller, the clip list as it is overridden,
    // without checking that the overrides load.
    virtual AnimationClips GetOriginalAnimationClips() { return {}; }

    // The animation set of the constant over the clips, from the allocator; null when it cannot
    // be had, and null with an error naming the controller when the blocks each animator makes
    // for it would pass gaitrix::kMaxAnimatorControllerBytes (the animators stay unbound).
    AnimatorBindings::AnimationSetBindings*
    CreateAnimationSetWithinLimit(const gaitrix::ControllerConstant& constant, const AnimationClips& clips,
                                  gaitrix::memory::Allocator& allocator);

    MutualLinkList& GetUsers() { return m_Users; }
    MutualLinkList& GetClipLinks() { return m_ClipLinks; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

  private:
    MutualLinkList m_Users;
    MutualLinkList m_ClipLinks;
};

void RegisterClass_RuntimeAnimatorController();
