// Internal calls of VantuEngine.Object, the base of every engine object: comparison, cloning,
// destruction, search by type, names, hide flags and survival across level loads.
#include <string>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/ObjectCloning.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Loading/LevelActivation.h"

namespace
{
Object& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<Object>(self, ClassID_Object, name);
}

// The null-tolerant form: null for a null, unbound or destroyed object.
Object* TryResolve(MonoObject* wrapper, const char* name)
{
    ThrowIfNotMainThread(name);
    return TryGetNativeObjectFromScriptingWrapper(wrapper, ClassID_Object);
}

VANTU_BINDING MonoBoolean Object_CUSTOM_CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs)
{
    return ToBindingBool(CompareBaseObjects(lhs, rhs));
}

VANTU_BINDING MonoObject* Object_CUSTOM_Internal_CloneSingle(MonoObject* data)
{
    return GetScriptingWrapper(DuplicateObject(&Receiver(data, "Internal_CloneSingle")));
}

VANTU_BINDING MonoObject* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* data,
                                                                                 const Vector3f* position,
                                                                                 const Quaternionf* rotation)
{
    Object& source = Receiver(data, "Internal_InstantiateSingle");
    return GetScriptingWrapper(DuplicateObjectAtPose(&source, *position, *rotation));
}

// Only the instance ID goes on: an object that resolves to nothing is ignored there.
VANTU_BINDING void Object_CUSTOM_Destroy(MonoObject* object, float delay)
{
    ThrowIfNotMainThread("Destroy");
    DestroyObjectDelayed(GetInstanceIDFromScriptingWrapper(object), delay);
}

VANTU_BINDING void Object_CUSTOM_DestroyObject(MonoObject* object, float delay)
{
    ThrowIfNotMainThread("DestroyObject");
    DestroyObjectDelayed(GetInstanceIDFromScriptingWrapper(object), delay);
}

// The flag for assets has no effect here.
VANTU_BINDING void Object_CUSTOM_DestroyImmediate(MonoObject* object, MonoBoolean allowDestroyingAssets)
{
    if (Object* native = TryResolve(object, "DestroyImmediate"))
        DestroyObjectImmediate(native);
}

VANTU_BINDING MonoArray* Object_CUSTOM_FindObjectsOfType(MonoReflectionType* type)
{
    ThrowIfNotMainThread("FindObjectsOfType");
    return FindAllObjectsOfType(type, kFindObjectsInScene);
}

VANTU_BINDING MonoString* Object_CUSTOM_get_name(MonoObject* self)
{
    return NewScriptingString(Receiver(self, "get_name").GetName());
}

VANTU_BINDING void Object_CUSTOM_set_name(MonoObject* self, MonoString* name)
{
    Object& object = Receiver(self, "set_name");
    const std::string text = ScriptingStringToUTF8(name);
    object.SetName(text.c_str());
}

VANTU_BINDING void Object_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    if (Object* object = TryResolve(target, "DontDestroyOnLoad"))
        DontDestroyOnLoad(*object);
}

VANTU_BINDING void Object_CUSTOM_set_hideFlags(MonoObject* self, int32_t flags)
{
    Receiver(self, "set_hideFlags").SetHideFlags(uint32_t(flags));
}

VANTU_BINDING MonoString* Object_CUSTOM_ToString(MonoObject* self)
{
    return NewScriptingString(GetObjectDescription(TryResolve(self, "ToString")));
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_Object_CompareBaseObjectsInternal,
                    "VantuEngine.Object::CompareBaseObjectsInternal",
                    Object_CUSTOM_CompareBaseObjectsInternal)
VANTU_INTERNAL_CALL(VantuEngine_Object_Internal_CloneSingle, "VantuEngine.Object::Internal_CloneSingle",
                    Object_CUSTOM_Internal_CloneSingle)
VANTU_INTERNAL_CALL(VantuEngine_Object_INTERNAL_CALL_Internal_InstantiateSingle,
                    "VantuEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                    Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle)
VANTU_INTERNAL_CALL(VantuEngine_Object_Destroy, "VantuEngine.Object::Destroy", Object_CUSTOM_Destroy)
VANTU_INTERNAL_CALL(VantuEngine_Object_DestroyImmediate, "VantuEngine.Object::DestroyImmediate",
                    Object_CUSTOM_DestroyImmediate)
VANTU_INTERNAL_CALL(VantuEngine_Object_FindObjectsOfType, "VantuEngine.Object::FindObjectsOfType",
                    Object_CUSTOM_FindObjectsOfType)
VANTU_INTERNAL_CALL(VantuEngine_Object_get_name, "VantuEngine.Object::get_name", Object_CUSTOM_get_name)
VANTU_INTERNAL_CALL(VantuEngine_Object_set_name, "VantuEngine.Object::set_name", Object_CUSTOM_set_name)
VANTU_INTERNAL_CALL(VantuEngine_Object_DontDestroyOnLoad, "VantuEngine.Object::DontDestroyOnLoad",
                    Object_CUSTOM_DontDestroyOnLoad)
VANTU_INTERNAL_CALL(VantuEngine_Object_set_hideFlags, "VantuEngine.Object::set_hideFlags",
                    Object_CUSTOM_set_hideFlags)
VANTU_INTERNAL_CALL(VantuEngine_Object_DestroyObject, "VantuEngine.Object::DestroyObject",
                    Object_CUSTOM_DestroyObject)
VANTU_INTERNAL_CALL(VantuEngine_Object_ToString, "VantuEngine.Object::ToString", Object_CUSTOM_ToString)
