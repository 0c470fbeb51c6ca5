#pragma once
// Components of a game object by managed type: an engine class (its class ID through the
// class-to-ID map) or a script class, interfaces included. The first match on the game object,
// or all matches on it, up its parents or down its children. Main thread only.
#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"

namespace Vantu
{
class GameObject;
class Component;
} // namespace Vantu

// What a managed type stands for when matching components.
struct ComponentQueryTarget
{
    MonoClass* klass = nullptr; // null: the type resolves to no class, nothing matches
    int32_t classID = -1;       // the engine class, or -1 for a script class
};

ComponentQueryTarget ResolveComponentQueryTarget(MonoReflectionType* type);
// Transform, Camera and Animation match only exactly; other engine classes by derivation;
// script classes match script components (class 114) whose class is or derives from them.
bool ComponentMatchesQuery(int32_t componentClassID, Vantu::Component& component,
                           const ComponentQueryTarget& target);

// The first matching component's wrapper on the game object itself (inactive or not), or null.
// A null type raises the managed ArgumentException: call from an internal call only.
MonoObject* GetComponentOfScriptingType(Vantu::GameObject& gameObject, MonoReflectionType* type);

struct ComponentQueryFlags
{
    bool typedResult = false; // the array's element class is the type's, else Component
    bool recursive = false;
    bool includeInactive = false;
    bool towardParents = false;
};
// A new managed array of the wrappers of the matching components, in search order.
MonoArray* GetComponentsOfScriptingType(Vantu::GameObject& gameObject, MonoReflectionType* type,
                                        const ComponentQueryFlags& flags);
