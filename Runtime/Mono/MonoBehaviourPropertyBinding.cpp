/*
 * Reads and writes a behaviour's enabled flag as a float for animation curves. Both accessors
 * resolve their target through TargetBehaviour. Initialisation and clean-up own the single
 * instance in g_Binding, whose raw pointer the binding cache receives.
 */
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Objects/ClassIDs.h"

namespace
{
MonoBehaviourPropertyBinding* g_Binding = nullptr;

// Curves only bind script components; anything else is left alone.
Behaviour* TargetBehaviour(const GenericBoundCurve& bound)
{
    Object* target = bound.targetObject;
    // The test is for Behaviour, the class the cast needs, so other classes derived from it pass
    // too.
    return target && target->IsDerivedFrom(ClassID_Behaviour) ? static_cast<Behaviour*>(target) : nullptr;
}
} // namespace

float MonoBehaviourPropertyBinding::GetFloatValue(const GenericBoundCurve& bound) const
{
    Behaviour* behaviour = TargetBehaviour(bound);
    // A null or unsuitable target reads as 0, the same as a disabled one.
    return behaviour && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const GenericBoundCurve& bound, float value) const
{
    // The band around zero is inclusive: 0.0005 disables, while 0.5 and -1 both enable.
    if (Behaviour* behaviour = TargetBehaviour(bound))
        behaviour->SetEnabled(value > 0.001f || value < -0.001f);
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                   GenericBinding&) const
{
    return attribute == "m_Enabled" && !isPPtrCurve;
}

void InitializeMonoBehaviourAnimationBindingInterface()
{
    // A repeated call keeps the registered instance instead of leaking it.
    if (g_Binding)
        return;
    g_Binding = new MonoBehaviourPropertyBinding();
    GetAnimationBindingCacheInterface().RegisterIAnimationBinding(
        ClassID_MonoBehaviour, MonoBehaviourPropertyBinding::kCustomBindingType, g_Binding);
}

void CleanupMonoBehaviourAnimationBindingInterface()
{
    if (!g_Binding)
        return;
    // The cache must not keep a pointer to the freed binding.
    GetAnimationBindingCacheInterface().RegisterIAnimationBinding(
        ClassID_MonoBehaviour, MonoBehaviourPropertyBinding::kCustomBindingType, nullptr);
    delete g_Binding;
    // Lets a later initialisation create and register a new binding.
    g_Binding = nullptr;
}

MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding()
{
    return g_Binding;
}
