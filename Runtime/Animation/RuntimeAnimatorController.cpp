#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label)
    : NamedObject(label), m_Users(this, kMemAnimation), m_ClipLinks(this, kMemAnimation)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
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
