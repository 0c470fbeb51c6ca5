#include "Runtime/Gaitrix/Assets/AnimatorController.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

AnimatorController::AnimatorController(MemoryLabel label) : RuntimeAnimatorController(label) {}

AnimatorController::~AnimatorController()
{
    // The users may still read the constant while they hear of it.
    NotifyUsers();
    m_TOS.clear();
    ReleaseConstant();
    m_AnimationClips.clear();
}

void AnimatorController::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (m_AnimationSetBindings || !GetControllerConstant())
        return;
    m_RebuildPending = false;
    RegisterWithClips();
    m_AnimationSetBindings = CreateAnimationSetWithinLimit(*m_Controller, GetAnimationClips(), m_Allocator);
}

AnimatorBindings::AnimationSetBindings* AnimatorController::GetAnimationSetBindings()
{
    if (m_RebuildPending && !m_AnimationSetBindings && GetControllerConstant())
    {
        // Once per change: a set refused or out of memory is not asked for again every frame.
        m_RebuildPending = false;
        RegisterWithClips();
        m_AnimationSetBindings =
            CreateAnimationSetWithinLimit(*m_Controller, GetAnimationClips(), m_RebuildAllocator);
        m_SetRebuilt = m_AnimationSetBindings != nullptr;
    }
    return m_AnimationSetBindings;
}

void AnimatorController::NotifyUsers()
{
    GetUsers().SendMessage(kOnDidModifyAnimatorController);
}

void AnimatorController::ClipsChanged()
{
    // The users may still read the set while they hear of it.
    NotifyUsers();
    if (!GetControllerConstant())
        return;
    // Unlike a bare notice, the set is dropped and built again on the next request: each of its
    // clips points to the clip's muscle constant, which a modified or destroyed clip frees
    // (ClipWasModified, the clip's destructor). A kept set would be read after that memory
    // went, a crash.
    DropAnimationSet();
    m_RebuildPending = true;
}

void AnimatorController::DropAnimationSet()
{
    if (m_SetRebuilt)
        AnimatorBindings::DestroyAnimationSet(m_AnimationSetBindings, m_RebuildAllocator);
    // A set from the chained allocator goes with its blocks.
    m_AnimationSetBindings = nullptr;
    m_SetRebuilt = false;
}

void AnimatorController::ReleaseConstant()
{
    // The bindings and the constant live in the allocator's blocks.
    DropAnimationSet();
    m_RebuildPending = false;
    m_Allocator.Reset();
    m_Controller = nullptr;
    m_Valid = false;
}

void AnimatorController::FinishRead(bool failed)
{
    std::string brokenField;
    if (failed)
        brokenField = "m_Controller";
    else if (!gaitrix::ValidateControllerConstant(*m_Controller, brokenField))
        failed = true;
    m_BrokenField = failed ? brokenField : std::string();
    if (!failed)
    {
        m_Valid = true;
        return;
    }
    const std::string message = "The animator controller '" + std::string(GetName()) +
                                "' has a broken constant (" + brokenField + "): it is not used";
    ErrorStringObject(message.c_str(), GetInstanceID());
    // Nothing may evaluate it; the next read starts from a fresh constant.
    ReleaseConstant();
}

namespace
{
void HandleMotionChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<AnimatorController*>(receiver)->ClipsChanged();
}

void RegisterAnimatorControllerClass()
{
    RegisterObjectClass<AnimatorController>();
    RegisterObjectTransfers<AnimatorController>();
}

void InitializeAnimatorControllerClass()
{
    gaitrix::RegisterControllerConstantRenames();
    RegisterMessageCallback(ClassID_AnimatorController, kOnDidModifyMotion, &HandleMotionChanged, 0);
}
} // namespace

void RegisterClass_AnimatorController()
{
    RegisterClassCallbacks(ClassID_AnimatorController, &RegisterAnimatorControllerClass,
                           &InitializeAnimatorControllerClass, nullptr, nullptr);
}
