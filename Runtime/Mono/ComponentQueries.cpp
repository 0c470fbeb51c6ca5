/*
 * Turns a managed type into a target of class pointer and class ID, tests components against it
 * one by one, and hands back the managed objects of those that match. Both public queries resolve
 * the type once and share the same match test. The single query stops at the first hit, while the
 * array query collects native pointers in a temporary list first, because a managed array needs
 * its length when it is created.
 */
#include "Runtime/Mono/ComponentQueries.h"

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Results start with room for this many components.
constexpr size_t kInitialResultCapacity = 10;

typedef dynamic_array<Vantu::Component*> ComponentList;

bool IsMatchedExactly(int32_t classID)
{
    return classID == ClassID_Transform || classID == ClassID_Camera || classID == ClassID_Animation;
}

void CollectOnGameObject(Vantu::GameObject& gameObject, const ComponentQueryTarget& target,
                         bool includeInactive, ComponentList& result)
{
    if (!includeInactive && !gameObject.IsActiveInHierarchy())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vantu::Component* component = gameObject.GetComponentAtIndex(i);
        if (component && ComponentMatchesQuery(gameObject.GetComponentClassIDAtIndex(i), *component, target))
            result.push_back(component);
    }
}

void CollectInParents(Vantu::GameObject& gameObject, const ComponentQueryTarget& target, bool includeInactive,
                      ComponentList& result)
{
    // An inactive object on the way up adds nothing when inactive ones are excluded, but the walk
    // still goes on to its parent.
    for (Vantu::GameObject* walk = &gameObject; walk;)
    {
        CollectOnGameObject(*walk, target, includeInactive, result);
        Transform* transform = walk->GetTransform();
        Transform* parent = transform ? transform->GetParent() : nullptr;
        walk = parent ? parent->GetGameObject() : nullptr;
    }
}

// Pre-order, children in order.
void CollectInChildren(Vantu::GameObject& gameObject, const ComponentQueryTarget& target,
                       bool includeInactive, ComponentList& result)
{
    CollectOnGameObject(gameObject, target, includeInactive, result);
    Transform* transform = gameObject.GetTransform();
    if (!transform)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        // Children are visited even when this object was left out as inactive; each is judged by
        // its own state in the hierarchy.
        if (Vantu::GameObject* childObject = child ? child->GetGameObject() : nullptr)
            CollectInChildren(*childObject, target, includeInactive, result);
    }
}

// A script component is represented by its script instance, which the scripting host supplies;
// other components go through the general wrapper lookup.
MonoObject* WrapperOf(Vantu::Component& component)
{
    if (component.IsDerivedFrom(ClassID_MonoBehaviour))
        return ToMonoObject(GetScriptingHostInterface().GetScriptInstance(component));
    return GetScriptingWrapper(&component);
}

MonoClass* ComponentClass()
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager ? manager->ClassIDToScriptingClass(ClassID_Component) : nullptr;
}
} // namespace

// Failure is reported through the defaults: no manager, a null type or an unresolved one leaves
// klass null, which callers test before searching.
ComponentQueryTarget ResolveComponentQueryTarget(MonoReflectionType* type)
{
    ComponentQueryTarget target;
    MonoManager* manager = GetMonoManagerIfExists();
    if (!manager || !type)
        return target;
    target.klass = manager->GetTypeRegistry().GetTypeFromReflectionType(type);
    if (target.klass)
        target.classID = manager->ScriptingClassToClassID(target.klass);
    return target;
}

bool ComponentMatchesQuery(int32_t componentClassID, Vantu::Component& component,
                           const ComponentQueryTarget& target)
{
    if (!target.klass)
        return false;
    if (target.classID != -1)
    {
        // Equal IDs match whatever the class. With unequal IDs, a Camera target ends here with
        // false, while a target outside the exact set goes on to the derivation test below.
        if (IsMatchedExactly(target.classID) || componentClassID == target.classID)
            return componentClassID == target.classID;
        return Object::IsDerivedFrom(componentClassID, target.classID);
    }
    // A target without an engine class can only be met by a script, so other components are turned
    // away before the host is asked.
    if (componentClassID != ClassID_MonoBehaviour)
        return false;
    MonoClass* scriptClass = ToMonoClass(GetScriptingHostInterface().GetComponentScriptClass(component));
    if (!scriptClass)
        return false;
    MonoManager* manager = GetMonoManagerIfExists();
    // Without a manager the runtime answers directly; the true argument makes implemented
    // interfaces count as well as base classes.
    return manager
               ? manager->GetTypeRegistry().IsSameOrSubclass(scriptClass, target.klass)
               : scriptClass == target.klass || mono_class_is_subclass_of(scriptClass, target.klass, true);
}

MonoObject* GetComponentOfScriptingType(Vantu::GameObject& gameObject, MonoReflectionType* type)
{
    // Raised before anything with a destructor exists in this frame, since the raise unwinds past
    // native cleanup.
    if (!type)
        RaiseArgumentException("Type cannot be null.");
    const ComponentQueryTarget target = ResolveComponentQueryTarget(type);
    if (!target.klass)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vantu::Component* component = gameObject.GetComponentAtIndex(i);
        if (component && ComponentMatchesQuery(gameObject.GetComponentClassIDAtIndex(i), *component, target))
            return WrapperOf(*component);
    }
    return nullptr;
}

MonoArray* GetComponentsOfScriptingType(Vantu::GameObject& gameObject, MonoReflectionType* type,
                                        const ComponentQueryFlags& flags)
{
    // A null type does not raise here: it resolves to an empty target, so nothing is searched.
    const ComponentQueryTarget target = ResolveComponentQueryTarget(type);
    ComponentList found(kMemTempAlloc);
    found.reserve(kInitialResultCapacity);
    if (target.klass)
    {
        // towardParents has an effect only together with recursive.
        if (!flags.recursive)
            CollectOnGameObject(gameObject, target, flags.includeInactive, found);
        else if (flags.towardParents)
            CollectInParents(gameObject, target, flags.includeInactive, found);
        else
            CollectInChildren(gameObject, target, flags.includeInactive, found);
    }
    // A type without a class gives an empty array of components even when a typed one is asked
    // for: there is no element class to make it of.
    MonoClass* elementClass = flags.typedResult && target.klass ? target.klass : ComponentClass();
    // Without an element class no array can be made, so callers must expect null as well as an
    // empty array.
    if (!elementClass)
        return nullptr;
    MonoArray* result = mono_array_new(mono_domain_get(), elementClass, found.size());
    for (size_t i = 0; i < found.size(); ++i)
        mono_array_setref(result, i, WrapperOf(*found[i]));
    return result;
}
