#pragma once
// Animation curves on blend shape weights of a skinned mesh renderer. A curve names a channel
// by "blendShape." followed by the channel's name; its binding keeps the CRC-32 of that name,
// which binds to the mesh channel of that name hash. The serialized path of the same weight is
// "m_BlendShapeWeights.Array.data[N]". The bound curve keeps the channel index in its target pointer.
#include <string>

#include "Runtime/Core/Objects/AnimationBindingInterface.h"

class BlendshapePropertyBinding final : public IAnimationBinding
{
  public:
    static constexpr int32_t kCustomBindingType = 20;
    static constexpr int32_t kValueType = 100002; // a float value

    float GetFloatValue(const GenericBoundCurve& bound) const override;
    void SetFloatValue(const GenericBoundCurve& bound, float value) const override;
    void SetPPtrValue(const GenericBoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const GenericBoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& output) const override;
    // -1 when the target has no mesh or its mesh no channel of that name hash.
    int32_t BindValue(Object& target, const GenericBinding& binding, void*& targetPtr) const override;
    // "blendShape." + the channel's name for the weight the path names on that component, else "".
    void SerializedPropertyPathToCurveAttribute(Object* component, const std::string& propertyPath,
                                                std::string& attribute) const override;
    // The serialized path of the bound curve's channel index.
    void CurveAttributeToSerializedPropertyPath(const GenericBoundCurve& bound,
                                                std::string& propertyPath) const override;
};

// The skinned mesh renderer class's start-up and shut-down hooks call these.
void InitializeBlendShapeAnimationBinding();
void CleanupBlendShapeAnimationBinding();
