#pragma once
// Controllers and clips as the animator would hand them over: controller constants built in
// memory, controllers with a default constant and the clips the test lists, and clips made for
// the animator with their bindings and a muscle constant whose curve counts and constants the
// test chooses.
#include <string>
#include <vector>

#include "Animation/AnimationTestSupport.h"
#include "Animation/Gaitrix/ClipTestSupport.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Gaitrix/Assets/AnimatorController.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

using gaitrix::ValueConstant;

namespace animator_test
{
// A controller constant built in memory: one layer per mask (an empty mask lets every value
// through), no state machines, and one float parameter per ID with its default value 0.
inline gaitrix::ControllerConstant*
MakeControllerConstant(gaitrix::memory::Allocator& allocator,
                       const std::vector<std::vector<gaitrix::SkeletonMaskElement>>& masks,
                       const std::vector<uint32_t>& parameters = {})
{
    auto* constant = allocator.Construct<gaitrix::ControllerConstant>();
    constant->m_LayerCount = uint32_t(masks.size());
    constant->m_LayerArray.Reset(allocator.AllocateArray<OffsetPtr<gaitrix::LayerConstant>>(masks.size()));
    for (size_t l = 0; l < masks.size(); ++l)
    {
        auto* layer = allocator.Construct<gaitrix::LayerConstant>();
        layer->m_StateMachineIndex = gaitrix::LayerConstant::kNoStateMachine;
        auto* mask = allocator.Construct<gaitrix::SkeletonMask>();
        mask->m_Count = uint32_t(masks[l].size());
        mask->m_Data.Reset(allocator.AllocateArray<gaitrix::SkeletonMaskElement>(masks[l].size()));
        for (size_t e = 0; e < masks[l].size(); ++e)
            mask->m_Data.Get()[e] = masks[l][e];
        layer->m_SkeletonMask.Reset(mask);
        constant->m_LayerArray.Get()[l].Reset(layer);
    }
    std::vector<uint32_t> types(parameters.size(), gaitrix::kFloatType);
    auto* values =
        parameters.empty()
            ? allocator.Construct<gaitrix::ValueArrayConstant>()
            : gaitrix::CreateValueArrayConstantFromTypes(types.data(), uint32_t(types.size()), allocator);
    for (size_t p = 0; p < parameters.size(); ++p)
        values->m_ValueArray.Get()[p].m_ID = parameters[p];
    constant->m_Values.Reset(values);
    constant->m_DefaultValues.Reset(gaitrix::CreateValueArray(*values, allocator));
    return constant;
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
        clip->m_ClipBindingConstant.genericBindings.assign(bindings.begin(), bindings.end());
        clip->m_MuscleClipSize = 1;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*clip, bytes, 0); // makes the default constant
        // The constant is content data: the test writes it in place.
        auto* muscle = const_cast<ClipMuscleConstant*>(clip->GetRuntimeAsset());
        muscle->m_Clip->m_DenseClip.m_CurveCount = animatedCurves;
        gaitrix::ConstantClip& part = muscle->m_Clip->m_ConstantClip;
        clip_test::SetArray(part.dataSize, part.data, constants);
        return clip;
    }

    // A controller listing the clips, with a default constant unless withConstant is false.
    AnimatorController* NewController(std::initializer_list<AnimationClip*> clips, bool withConstant = true)
    {
        auto* controller = static_cast<AnimatorController*>(Make(ClassID_AnimatorController));
        for (AnimationClip* clip : clips)
            controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
        if (withConstant)
            GiveDefaultConstant(*controller);
        return controller;
    }

    static void GiveDefaultConstant(AnimatorController& controller)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(controller, bytes, 0); // makes the default constant
    }

    AnimatorOverrideController* NewOverride(RuntimeAnimatorController* controller)
    {
        auto* result = static_cast<AnimatorOverrideController*>(Make(ClassID_AnimatorOverrideController));
        result->SetController(controller);
        result->AwakeAfterLoad(0);
        return result;
    }
};
