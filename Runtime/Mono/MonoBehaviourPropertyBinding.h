#pragma once
// Lets animation curves switch script components on and off: the one animated property of a
// script component is "m_Enabled", read as 1 or 0 and written as enabled when the value is
// away from zero. One process-wide instance, registered with the animation binding cache for
// script components (class 114) as custom binding type 24.
#include "Runtime/Core/Objects/AnimationBindingInterface.h"

class MonoBehaviourPropertyBinding final : public IAnimationBinding
{
  public:
    float GetFloatValue(const GenericBoundCurve& bound) const override;
    void SetFloatValue(const GenericBoundCurve& bound, float value) const override;
    void SetPPtrValue(const GenericBoundCurve& bound, int32_t instanceID) const override {}
    int32_t GetPPtrValue(const GenericBoundCurve& bound) const override { return 0; }
    // "m_Enabled" float curves only; the binding's attribute is left as it is.
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& output) const override;
    int32_t BindValue(Object&, const GenericBinding&, void*&) const override { return kBooleanValueType; }

    static constexpr int32_t kCustomBindingType = 24;
    static constexpr int32_t kBooleanValueType = 100001;
};

// The script component class's initialisation and clean-up hooks call these: create and
// register the binding, and unregister and free it.
void InitializeMonoBehaviourAnimationBindingInterface();
void CleanupMonoBehaviourAnimationBindingInterface();
// Null outside the two calls above.
MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding();
