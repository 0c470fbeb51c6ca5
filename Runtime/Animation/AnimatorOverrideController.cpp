#include "Runtime/Animation/AnimatorOverrideController.h"

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
// The override controllers still to clear in the notification that is running, when one is. A
// change passes up a chain of override controllers, each the user of the one it overrides: one
// at a time from this list, so that no length of chain is a depth of recursion.
std::vector<AnimatorOverrideController*>* g_NotifyQueue = nullptr;
} // namespace

AnimatorOverrideController::AnimatorOverrideController(MemoryLabel label)
    : RuntimeAnimatorController(label), m_Allocator(label), m_ControllerLink(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The users may still read the set while they hear of it. Going while a notification runs,
    // it is cleared now and taken off that notification's list.
    if (g_NotifyQueue)
    {
        std::replace(g_NotifyQueue->begin(), g_NotifyQueue->end(), this,
                     static_cast<AnimatorOverrideController*>(nullptr));
        TellUsersAndClear();
    }
    else
        NotifyUsersAndClear();
    m_ControllerLink.Unlink();
    m_Clips.clear_dealloc();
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
    if (g_NotifyQueue)
    {
        g_NotifyQueue->push_back(this);
        return;
    }
    std::vector<AnimatorOverrideController*> queue(1, this);
    g_NotifyQueue = &queue;
    for (size_t i = 0; i < queue.size(); ++i)
        if (queue[i])
            queue[i]->TellUsersAndClear();
    for (AnimatorOverrideController* controller : queue)
        if (controller)
            controller->m_Notifying = false;
    g_NotifyQueue = nullptr;
}

void AnimatorOverrideController::TellUsersAndClear()
{
    m_Refused = false;
    AnimatorBindings::AnimationSetBindings* set = m_AnimationSet;
    m_AnimationSet = nullptr;
    // Animators drop their bindings into the set before its memory goes; outer override
    // controllers are queued and drop their own sets after. Each binds again on demand.
    GetUsers().SendMessage(kOnDidModifyAnimatorController);
    AnimatorBindings::DestroyAnimationSet(set, m_Allocator);
}

RuntimeAnimatorController*
AnimatorOverrideController::WalkChain(std::vector<AnimatorOverrideController*>& chain)
{
    chain.clear();
    AnimatorOverrideController* at = this;
    for (;;)
    {
        // Content can make override controllers that override each other in a loop.
        if (std::find(chain.begin(), chain.end(), at) != chain.end())
        {
            ErrorStringObject("The override controller overrides itself through other override controllers",
                              GetInstanceID());
            return nullptr;
        }
        if (chain.size() == kMaxOverrideChainDepth)
        {
            const std::string message = std::string("The override controller \"") + GetName() +
                                        "\" overrides a chain of more than " +
                                        std::to_string(kMaxOverrideChainDepth) +
                                        " override controllers: it answers as one without a controller";
            ErrorStringObject(message.c_str(), GetInstanceID());
            return nullptr;
        }
        chain.push_back(at);
        RuntimeAnimatorController* next = at->m_Controller;
        if (!next || !next->IsDerivedFrom(ClassID_AnimatorOverrideController))
            return next;
        at = static_cast<AnimatorOverrideController*>(next);
    }
}

const gaitrix::ControllerConstant* AnimatorOverrideController::GetControllerConstant()
{
    std::vector<AnimatorOverrideController*> chain;
    RuntimeAnimatorController* controller = WalkChain(chain);
    return controller ? controller->GetControllerConstant() : nullptr;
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
    std::vector<AnimatorOverrideController*> chain;
    RuntimeAnimatorController* controller = WalkChain(chain);
    if (!controller)
        return {};
    AnimationClips clips = controller->GetAnimationClips();
    // From the innermost override controller out: each rewrites the list the one below it gives,
    // and only this one's own pairs may give an override that does not load.
    for (size_t level = chain.size(); level-- > 0;)
    {
        const bool checkOverride = level > 0 || CheckOverride;
        for (PPtr<AnimationClip>& clip : clips)
        {
            for (const AnimationClipOverride& pair : chain[level]->m_Clips)
            {
                if (pair.m_OriginalClip.GetInstanceID() != clip.GetInstanceID())
                    continue;
                if (!checkOverride || static_cast<AnimationClip*>(pair.m_OverrideClip))
                    clip = pair.m_OverrideClip;
                break;
            }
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
    std::vector<AnimatorOverrideController*> chain;
    RuntimeAnimatorController* controller = WalkChain(chain);
    return controller ? controller->StringFromID(id) : std::string();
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
