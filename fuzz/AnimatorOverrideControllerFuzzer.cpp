// Fuzz target of the override controller reader: the bytes are an override controller's binary
// form, read with the class's own transfer over a few live objects its references may name (two
// clips, another override controller, which may in turn name the one read, and an animator
// controller with a constant over the two clips), then used the
// ways the animator uses one: linked, its clip lists, its animation set, a write back. Whatever
// the bytes: never a crash, an overread, an unbounded allocation or endless recursion.
#include <cstddef>
#include <cstdint>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Gaitrix/Assets/AnimatorController.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
struct Targets
{
    AnimationClip* clips[2];
    AnimatorOverrideController* other;
    AnimatorController* controller;
};

Targets& GetTargets()
{
    static Targets targets = []
    {
        Targets made{};
        for (AnimationClip*& clip : made.clips)
            clip = static_cast<AnimationClip*>(
                Object::Produce(ClassID_AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
        made.other = static_cast<AnimatorOverrideController*>(
            Object::Produce(ClassID_AnimatorOverrideController, 0, kMemAnimation, kCreateObjectDefault));
        made.controller = static_cast<AnimatorController*>(
            Object::Produce(ClassID_AnimatorController, 0, kMemAnimation, kCreateObjectDefault));
        made.controller->m_AnimationClips = {PPtr<AnimationClip>(made.clips[0]),
                                             PPtr<AnimationClip>(made.clips[1])};
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*made.controller, bytes, 0); // makes the default constant
        made.controller->AwakeAfterLoad(0);
        return made;
    }();
    return targets;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
    Targets& targets = GetTargets();
    auto* controller = static_cast<AnimatorOverrideController*>(
        Object::Produce(ClassID_AnimatorOverrideController, 0, kMemAnimation, kCreateObjectDefault));
    // References are read as instance IDs, so that they can name the live objects.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    ReadObjectFromBuffer(*controller, bytes, 0);
    controller->AwakeAfterLoad(0);
    // The other controller overrides the one read, which may override it back.
    targets.other->SetController(controller);
    targets.other->GetClips() = {
        {PPtr<AnimationClip>(targets.clips[0]), PPtr<AnimationClip>(targets.clips[1])}};
    targets.other->AwakeAfterLoad(0);
    controller->GetAnimationClips();
    controller->GetOriginalAnimationClips();
    controller->StringFromID(1);
    controller->GetAnimationSetBindings();
    targets.other->GetAnimationSetBindings();
    targets.clips[0]->ClipWasModified(false);
    WriteObjectToBuffer(*controller, bytes, 0);
    targets.other->SetController(nullptr);
    Object::Delete(controller);
    return 0;
}
