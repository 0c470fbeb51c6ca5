// Internal calls of VantuEngine.ScriptableObject: script objects made from code.
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// The managed constructor: an object the engine did not make gets a native script object of
// its own, with a warning. One the engine made (a script asset read by the loading thread) is
// bound already and needs nothing, on any thread.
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
