// Internal calls of VantuEngine.ScriptableObject: script objects made from code.
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// The managed constructor: an object the engine did not make gets a native script object of
// its own, with a warning. An asset the engine loads (on whichever thread loads it) is bound to
// its native object before its constructor runs and needs nothing.
VANTU_BINDING void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(MonoObject* self)
{
    if (self && GetInstanceIDFromScriptingWrapper(self) != 0)
        return;
    ThrowIfNotMainThread("Internal_CreateScriptableObject");
    CreateScriptableObjectForManagedObject(self);
}

VANTU_BINDING MonoObject* ScriptableObject_CUSTOM_CreateInstanceFromType(MonoReflectionType* type)
{
    ThrowIfNotMainThread("CreateInstanceFromType");
    return CreateScriptableObjectFromType(type);
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_ScriptableObject_Internal_CreateScriptableObject,
                    "VantuEngine.ScriptableObject::Internal_CreateScriptableObject",
                    ScriptableObject_CUSTOM_Internal_CreateScriptableObject)
VANTU_INTERNAL_CALL(VantuEngine_ScriptableObject_CreateInstanceFromType,
                    "VantuEngine.ScriptableObject::CreateInstanceFromType",
                    ScriptableObject_CUSTOM_CreateInstanceFromType)
