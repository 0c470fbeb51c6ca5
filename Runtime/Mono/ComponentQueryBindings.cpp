/*
 * Connects four managed methods to the component queries. Registration gives the runtime a name
 * and a function address for each, and later managed calls arrive at those functions. Each one
 * turns its managed receiver into a native game object, then passes the type on. A call on a
 * component searches the game object it belongs to, so its siblings can match too.
 */
#include "Runtime/Mono/ComponentQueryBindings.h"

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/NativeObjectResolution.h"

// These frames may be unwound by the runtime: no address-sanitizer guard zones in them.
#define VANTU_NO_STACK_GUARDS __attribute__((no_sanitize_address))

namespace
{
// The class ID passed here is what backs the static cast: the lookup is asked for a GameObject,
// not for some other native class.
Vantu::GameObject& GameObjectReceiver(MonoObject* self)
{
    return *static_cast<Vantu::GameObject*>(GetNativeObjectFromScriptingWrapper(self, ClassID_GameObject));
}

VANTU_NO_STACK_GUARDS MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    return GetComponentOfScriptingType(GameObjectReceiver(self), type);
}

VANTU_NO_STACK_GUARDS MonoArray*
GameObject_CUSTOM_GetComponentsInternal(MonoObject* self, MonoReflectionType* type, MonoBoolean typedResult,
                                        MonoBoolean recursive, MonoBoolean includeInactive,
                                        MonoBoolean towardParents)
{
    ComponentQueryFlags flags;
    // Managed booleans arrive as bytes, so any non-zero value, 2 as well as 1, becomes true.
    flags.typedResult = typedResult != 0;
    flags.recursive = recursive != 0;
    flags.includeInactive = includeInactive != 0;
    flags.towardParents = towardParents != 0;
    return GetComponentsOfScriptingType(GameObjectReceiver(self), type, flags);
}

VANTU_NO_STACK_GUARDS MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    return GetComponentOfScriptingType(GetComponentGameObjectOrRaise(self), type);
}

VANTU_NO_STACK_GUARDS MonoArray* Component_CUSTOM_GetComponentsWithCorrectReturnType(MonoObject* self,
                                                                                     MonoReflectionType* type)
{
    // recursive stays false, so the search covers this one game object; includeInactive is set, so
    // an inactive object still yields its components.
    ComponentQueryFlags flags;
    flags.typedResult = true;
    flags.includeInactive = true;
    return GetComponentsOfScriptingType(GetComponentGameObjectOrRaise(self), type, flags);
}

void RegisterIcall_VantuEngine_Component_GetComponent()
{
    // The string has to spell the managed namespace, class and method exactly, because the runtime
    // finds the function by that name.
    mono_add_internal_call("VantuEngine.Component::GetComponent",
                           reinterpret_cast<const void*>(&Component_CUSTOM_GetComponent));
}

void RegisterIcall_VantuEngine_Component_GetComponentsWithCorrectReturnType()
{
    mono_add_internal_call(
        "VantuEngine.Component::GetComponentsWithCorrectReturnType",
        reinterpret_cast<const void*>(&Component_CUSTOM_GetComponentsWithCorrectReturnType));
}

void RegisterIcall_VantuEngine_GameObject_GetComponent()
{
    mono_add_internal_call("VantuEngine.GameObject::GetComponent",
                           reinterpret_cast<const void*>(&GameObject_CUSTOM_GetComponent));
}

void RegisterIcall_VantuEngine_GameObject_GetComponentsInternal()
{
    mono_add_internal_call("VantuEngine.GameObject::GetComponentsInternal",
                           reinterpret_cast<const void*>(&GameObject_CUSTOM_GetComponentsInternal));
}
} // namespace

void RegisterComponentQueryBindings()
{
    RegisterIcall_VantuEngine_Component_GetComponent();
    RegisterIcall_VantuEngine_Component_GetComponentsWithCorrectReturnType();
    RegisterIcall_VantuEngine_GameObject_GetComponent();
    RegisterIcall_VantuEngine_GameObject_GetComponentsInternal();
}
