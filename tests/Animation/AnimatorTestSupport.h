#pragma once
// Controllers and clips as the animator would hand them over: a stand-in state-machine
// controller (its compiled constant, clips and parameter names set by the test), and clips made
// for the animator with their bindings and a muscle constant whose curve counts and constants
// the test chooses.
#include <string>
#include <vector>

#include "Animation/AnimationTestSupport.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

using gaitrix::ValueConstant;

namespace animator_test
{
class AnimatorController : public RuntimeAnimatorController
{
    VANTU_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
  public:
    explicit AnimatorController(MemoryLabel label) : RuntimeAnimatorController(label) {}
    const gaitrix::ControllerConstant* GetAsset() override { return hasConstant ? &constant : nullptr; }
    AnimationClips GetAnimationClips() override { return clips; }
    AnimationClips GetOverrideClipList() override { return clips; }
    std::string StringFromID(uint32_t id) override { return "id" + std::to_string(id); }

    bool hasConstant = true;
    gaitrix::ControllerConstant constant;
    AnimationClips clips;
};

inline void RegisterClass_TestAnimatorController()
{
    RegisterClassCallbacks(
        ClassID_AnimatorController, [] { RegisterObjectClass<AnimatorController>(); }, nullptr, nullptr,
        nullptr);
}
} // namespace animator_test

inline GenericBinding Binding(uint16_t classID, uint32_t path, uint32_t attribute, uint8_t customType = 0,
                              uint8_t isPPtr = 0)
{
    GenericBinding binding;
    binding.classID = classID;
    binding.path = path;
    binding.attribute = attribute;
    binding.customType = customType;
    binding.isPPtrCurve = isPPtr;
    return binding;
}

struct AnimatorFixture : AnimationFixture
{
    // A clip for the animator: its first animatedCurves curves are animated, the rest constant
    // with the given values.
    AnimationClip* NewAnimatorClip(const char* name, std::vector<GenericBinding> bindings,
                                   uint32_t animatedCurves, std::vector<float> constants)
    {
        AnimationClip* clip = NewClip(name);
        clip->m_AnimationType = AnimationClip::kGeneric;
        clip->m_ClipBindingConstant.genericBindings = std::move(bindings);
        clip->m_MuscleClipSize = 1;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*clip, bytes, 0); // makes the default constant
        // The constant is content data: the test writes it in place.
        auto* muscle = const_cast<ClipMuscleConstant*>(clip->GetRuntimeAsset());
        muscle->m_Clip.m_DenseClip.m_CurveCount = animatedCurves;
        muscle->m_Clip.m_ConstantClip.data.assign(constants.begin(), constants.end());
        return clip;
    }

    animator_test::AnimatorController* NewController(std::initializer_list<AnimationClip*> clips)
    {
        auto* controller = static_cast<animator_test::AnimatorController*>(Make(ClassID_AnimatorController));
        for (AnimationClip* clip : clips)
            controller->clips.push_back(PPtr<AnimationClip>(clip));
        return controller;
    }

    AnimatorOverrideController* NewOverride(RuntimeAnimatorController* controller)
    {
        auto* result = static_cast<AnimatorOverrideController*>(Make(ClassID_AnimatorOverrideController));
        result->SetController(controller);
        result->AwakeAfterLoad(0);
        return result;
    }
};
