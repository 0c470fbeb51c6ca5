#include "Runtime/Animation/AnimatorOverrideController.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

AnimatorOverrideController::AnimatorOverrideController(MemoryLabel label)
    : RuntimeAnimatorController(label), m_Allocator(label), m_ControllerLink(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    ClearAnimationSet();
    m_ControllerLink.Unlink();
    m_Clips.clear();
}

void AnimatorOverrideController::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (RuntimeAnimatorController* controller = m_Controller)
        controller->GetUsers().Attach(m_ControllerLink);
    GetUsers().SendMessage(kOnDidModifyAnimatorController);
}

namespace
{
// Marks the controller as answering for the duration of one forwarded request.
struct AnsweringScope
{
    bool& flag;
    explicit AnsweringScope(bool& answering) : flag(answering) { flag = true; }
    ~AnsweringScope() { flag = false; }
};
} // namespace

RuntimeAnimatorController* AnimatorOverrideController::EnterController()
{
    if (m_Answering)
    {
        ErrorStringObject("The override controller overrides itself through other override controllers",
                          GetInstanceID());
        return nullptr;
    }
    return m_Controller;
}

const gaitrix::ControllerConstant* AnimatorOverrideController::GetControllerConstant()
{
    RuntimeAnimatorController* controller = EnterController();
    if (!controller)
        return nullptr;
    AnsweringScope scope(m_Answering);
    return controller->GetControllerConstant();
}

AnimatorBindings::AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    if (!m_AnimationSet)
        BuildAnimationSet();
    return m_AnimationSet;
}

template <bool CheckOverride>
RuntimeAnimatorController::AnimationClips AnimatorOverrideController::RewriteClipList()
{
    RuntimeAnimatorController* controller = EnterController();
    if (!controller)
        return {};
    AnimationClips clips;
    {
        AnsweringScope scope(m_Answering);
        clips = controller->GetAnimationClips();
    }
    for (PPtr<AnimationClip>& clip : clips)
    {
        for (const AnimationClipOverride& pair : m_Clips)
        {
            if (pair.m_OriginalClip.GetInstanceID() != clip.GetInstanceID())
                continue;
            if (!CheckOverride || static_cast<AnimationClip*>(pair.m_OverrideClip))
                clip = pair.m_OverrideClip;
            break;
        }
    }
    return clips;
}

RuntimeAnimatorController::AnimationClips AnimatorOverrideController::GetAnimationClips()
{
    return RewriteClipList<true>();
}

RuntimeAnimatorController::AnimationClips AnimatorOverrideController::GetOriginalAnimationClips()
{
    return RewriteClipList<false>();
}

std::string AnimatorOverrideController::StringFromID(uint32_t id)
{
    RuntimeAnimatorController* controller = EnterController();
    if (!controller)
        return std::string();
    AnsweringScope scope(m_Answering);
    return controller->StringFromID(id);
}

void AnimatorOverrideController::BuildAnimationSet()
{
    ClearAnimationSet();
    const gaitrix::ControllerConstant* constant = GetControllerConstant();
    // Without a controller the pairs are kept: they apply again once the controller loads.
    if (!constant)
        return;
    RegisterWithClips();
    m_AnimationSet = AnimatorBindings::CreateAnimationSet(*constant, GetAnimationClips(), m_Allocator);
}

void AnimatorOverrideController::ClearAnimationSet()
{
    AnimatorBindings::DestroyAnimationSet(m_AnimationSet, m_Allocator);
    m_AnimationSet = nullptr;
}

namespace
{
void HandleControllerOrMotionChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<AnimatorOverrideController*>(receiver)->ClearAnimationSet();
}

void RegisterAnimatorOverrideControllerClass()
{
    RegisterObjectClass<AnimatorOverrideController>();
    RegisterObjectTransfers<AnimatorOverrideController>();
}

void InitializeAnimatorOverrideControllerClass()
{
    RegisterMessageCallback(ClassID_AnimatorOverrideController, kOnDidModifyAnimatorController,
                            &HandleControllerOrMotionChanged, 0);
    RegisterMessageCallback(ClassID_AnimatorOverrideController, kOnDidModifyMotion,
                            &HandleControllerOrMotionChanged, 0);
}
} // namespace

void RegisterClass_AnimatorOverrideController()
{
    RegisterClassCallbacks(ClassID_AnimatorOverrideController, &RegisterAnimatorOverrideControllerClass,
                           &InitializeAnimatorOverrideControllerClass, nullptr, nullptr);
}
