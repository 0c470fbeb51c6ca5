/*
 * Ties an animator controller asset to what surrounds it: the users told when it goes, the clips
 * it links to, and the animation set built for it. The links are rebuilt from nothing at each
 * registration, so it can be repeated when the clip list changes. A set that passes the size check
 * goes to the caller; one that does not is destroyed here before null is returned.
 */
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Gaitrix/AnimatorMemory.h"

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label)
    : NamedObject(label), m_Users(this, kMemAnimation), m_ClipLinks(this, kMemAnimation)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    // The message goes out while the list still holds its users; cleared first, nobody would hear
    // it. The derived part is already destroyed here, so a virtual call back into this object
    // reaches the base versions, which answer null or empty.
    m_Users.SendMessage(kOnDidModifyAnimatorController);
    m_Users.Clear();
    m_ClipLinks.Clear();
}

void RuntimeAnimatorController::RegisterWithClips()
{
    const AnimationClips clips = GetOriginalAnimationClips();
    m_ClipLinks.Clear();
    m_ClipLinks.Reserve(int32_t(clips.size()));
    for (const PPtr<AnimationClip>& reference : clips)
        if (AnimationClip* clip = reference)
            clip->AddObjectUser(m_ClipLinks);
}

AnimatorBindings::AnimationSetBindings*
RuntimeAnimatorController::CreateAnimationSetWithinLimit(const gaitrix::ControllerConstant& constant,
                                                         const AnimationClips& clips,
                                                         gaitrix::memory::Allocator& allocator)
{
    AnimatorBindings::AnimationSetBindings* set =
        AnimatorBindings::CreateAnimationSet(constant, clips, allocator);
    // A set without its constant cannot be measured and goes back to the caller as it is.
    if (!set || !set->setConstant)
        return set;
    const uint64_t bytes = gaitrix::AnimatorControllerBytes(constant, *set->setConstant);
    if (bytes <= gaitrix::kMaxAnimatorControllerBytes)
        return set;
    // The set is given back to the allocator that made it; a size equal to the limit has already
    // passed above.
    AnimatorBindings::DestroyAnimationSet(set, allocator);
    const char* kind = IsDerivedFrom(ClassID_AnimatorOverrideController) ? "animator override controller"
                                                                         : "animator controller";
    const std::string message = std::string("The ") + kind + " '" + GetName() + "' would take " +
                                std::to_string(bytes) +
                                " bytes in every animator that plays it, more than the " +
                                std::to_string(gaitrix::kMaxAnimatorControllerBytes) + ": it is not used";
    ErrorStringObject(message.c_str(), GetInstanceID());
    return nullptr;
}

namespace
{
void RegisterRuntimeAnimatorControllerClass()
{
    RegisterObjectClass<RuntimeAnimatorController>();
}
} // namespace

void RegisterClass_RuntimeAnimatorController()
{
    RegisterClassCallbacks(ClassID_RuntimeAnimatorController, &RegisterRuntimeAnimatorControllerClass,
                           nullptr, nullptr, nullptr);
}
