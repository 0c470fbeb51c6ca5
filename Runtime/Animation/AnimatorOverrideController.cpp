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
    // The users may still read the set while they hear of it.
    NotifyUsersAndClear();
    m_ControllerLink.Unlink();
    m_Clips.clear();
}

void AnimatorOverrideController::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (RuntimeAnimatorController* controller = m_Controller)
        controller->GetUsers().Attach(m_ControllerLink);
    // Read again, the pairs may be others: what was built from the earlier ones goes.
    NotifyUsersAndClear();
}

void AnimatorOverrideController::NotifyUsersAndClear()
{
    // Override controllers that override each other in a loop hear each other: each passes a
    // change on once.
    if (m_Notifying)
        return;
    m_Notifying = true;
    m_Refused = false;
    AnimatorBindings::AnimationSetBindings* set = m_AnimationSet;
    m_AnimationSet = nullptr;
    // Animators drop their bindings into the set, outer override controllers their own sets,
    // before the set's memory goes; each binds again on demand.
    GetUsers().SendMessage(kOnDidModifyAnimatorController);
    AnimatorBindings::DestroyAnimationSet(set, m_Allocator);
    m_Notifying = false;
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
    if (!m_AnimationSet && !m_Refused)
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
    m_AnimationSet = CreateAnimationSetWithinLimit(*constant, GetAnimationClips(), m_Allocator);
    // Refused (or out of memory): not asked for again until a change is heard.
    m_Refused = m_AnimationSet == nullptr;
}

void AnimatorOverrideController::ClearAnimationSet()
{
    if (m_AnimationSet)
        NotifyUsersAndClear();
}

namespace
{
void HandleControllerOrMotionChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<AnimatorOverrideController*>(receiver)->NotifyUsersAndClear();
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
