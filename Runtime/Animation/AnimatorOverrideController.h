#pragma once
// AnimatorOverrideController: a controller that borrows the state machines of another and swaps
// some of its clips for others. Everything the animator asks of it is answered from the
// overridden controller with the clip list rewritten; the animation set for that list is built
// on first request and dropped whenever the overridden controller or one of its clips changes.
// Its users (animators and override controllers that override it) hear
// "OnDidModifyAnimatorController" before the set goes, whether or not it had one, and when the
// controller is read again or destroyed: they drop what they derived and bind again on demand.
// A chain of override controllers is walked and told of changes one controller at a time, never
// by recursion.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_OriginalClip);
        TRANSFER(m_OverrideClip);
    }
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    VANTU_OBJECT_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
  public:
    typedef dynamic_array<AnimationClipOverride> ClipOverrides;

    explicit AnimatorOverrideController(MemoryLabel label);
    ~AnimatorOverrideController() override;

    // Links this controller to the one it overrides and tells its own users.
    void AwakeAfterLoad(int32_t awakeMode) override;

    const gaitrix::ControllerConstant* GetControllerConstant() override;
    AnimatorBindings::AnimationSetBindings* GetAnimationSetBindings() override;
    // The overridden controller's clips, each replaced by the first pair naming it when that
    // pair's override loads.
    AnimationClips GetAnimationClips() override;
    std::string StringFromID(uint32_t id) override;
    // As GetAnimationClips, but a pair always gives its override, loadable or not.
    AnimationClips GetOriginalAnimationClips() override;

    virtual void BuildAnimationSet();
    // Tells the users and drops the set, when there is one.
    virtual void ClearAnimationSet();
    // Tells the users (once, also through a loop of override controllers) and drops the set.
    void NotifyUsersAndClear();

    RuntimeAnimatorController* GetController() const { return m_Controller; }
    void SetController(RuntimeAnimatorController* controller) { m_Controller = controller; }
    ClipOverrides& GetClips() { return m_Clips; }
    bool IsLinkedToController() const { return m_ControllerLink.IsLinked(); }
    bool HasAnimationSet() const { return m_AnimationSet != nullptr; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Controller);
        TRANSFER(m_Clips);
    }

    PPtr<RuntimeAnimatorController> m_Controller;
    ClipOverrides m_Clips{kMemAnimation};
    AnimatorBindings::AnimationSetBindings* m_AnimationSet = nullptr;
    gaitrix::memory::GaitrixAllocator m_Allocator;
    MutualLinkNode m_ControllerLink;

    // The longest chain of override controllers, each over the next, that is answered (this one
    // counts): a longer one answers as an override controller without a controller, with an
    // error naming it.
    static constexpr size_t kMaxOverrideChainDepth = 64;

  private:
    template <bool CheckOverride> AnimationClips RewriteClipList();
    // Walks the chain of override controllers from this one inward, without recursion, into
    // chain (this one first), and answers the controller at its end that is not an override
    // controller: null without one, for a loop (content can make override controllers that
    // override each other) and for a chain deeper than kMaxOverrideChainDepth.
    RuntimeAnimatorController* WalkChain(std::vector<AnimatorOverrideController*>& chain);
    void TellUsersAndClear();

    // A notification passing through this controller is running: override controllers that
    // override each other in a loop would otherwise pass one change around without end (a hang);
    // each passes it on once.
    bool m_Notifying = false;
    // The set was refused (see BuildAnimationSet): not built again until a change is heard.
    bool m_Refused = false;
};

void RegisterClass_AnimatorOverrideController();
