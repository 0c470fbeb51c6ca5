// The internal calls of the managed MonoBehaviour that reach the script component, and the
// release of the managed Coroutine object.
#include <cstring>
#include <string>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourBindings.h"
#include "Runtime/Mono/MonoBehaviourCoroutines.h"
#include "Runtime/Mono/NativeObjectResolution.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// The raise calls do not return, so callers use the result without a null check. A null self and a
// wrapper whose native pointer has been cleared end in the same managed exception.
Object* ReceiverOrRaise(MonoObject* self)
{
    RaiseUnlessOnMainThread();
    Object* object = self ? GetCachedPtrFromScriptingWrapper(self) : nullptr;
    if (!object)
        RaiseNullReferenceExceptionForObject();
    return object;
}

MonoBehaviour& CoroutineOwnerOrRaise(MonoObject* self)
{
    // A dead receiver is reported first, so the type test below has an object to ask. The cast at
    // the end relies on that test.
    Object* object = ReceiverOrRaise(self);
    if (object->GetInstanceID() == 0 || !object->IsDerivedFrom(ClassID_MonoBehaviour))
        RaiseArgumentException("Coroutines can only be started from a MonoBehaviour");
    return *static_cast<MonoBehaviour*>(object);
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    // The routine is checked before the receiver: a null routine started on a destroyed behaviour
    // is reported as the null routine.
    if (!routine)
        RaiseNullReferenceException("(null)");
    return CoroutineOwnerOrRaise(self).StartCoroutineManagedEnumerator(routine);
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
{
    if (!methodName)
        RaiseNullReferenceException("(null)");
    MonoBehaviour& behaviour = CoroutineOwnerOrRaise(self);
    // The UTF-8 copy lives until this function returns, which covers the whole start, including
    // the coroutine's first step.
    const std::string name = ScriptingStringToUTF8(methodName);
    return behaviour.StartCoroutineManaged(name.c_str(), value);
}

void MonoBehaviour_CUSTOM_StopCoroutine(MonoObject* self, MonoString* methodName)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(ReceiverOrRaise(self));
    const std::string name = ScriptingStringToUTF8(methodName);
    if (behaviour.IsDerivedFrom(ClassID_MonoBehaviour))
        behaviour.StopCoroutine(name.c_str());
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(MonoObject* self)
{
    Object* object = ReceiverOrRaise(self);
    // An object of another type is passed over silently here, while starting a coroutine on one
    // raises an argument exception.
    if (object->IsDerivedFrom(ClassID_MonoBehaviour))
        static_cast<MonoBehaviour*>(object)->StopAllCoroutines();
}

void MonoBehaviour_CUSTOM_set_useGUILayout(MonoObject* self, MonoBoolean value)
{
    Object* object = ReceiverOrRaise(self);
    if (object->IsDerivedFrom(ClassID_MonoBehaviour))
        static_cast<MonoBehaviour*>(object)->SetUseGUILayout(value != 0);
}

void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    // CreateManagedCoroutineObject fills this same field by the same name, so the two lookups and
    // the managed declaration have to change together.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(self), "m_NativeRecord");
    if (!field)
        return;
    // For a reference type the runtime's field offset counts from the start of the object, header
    // included, so it is added to the object address as it is.
    char* slot = reinterpret_cast<char*>(self) + mono_field_get_offset(field);
    Coroutine* record = nullptr;
    std::memcpy(&record, slot, sizeof(record));
    // A second release (an explicit call, then the finalizer) finds nothing to give back.
    Coroutine* none = nullptr;
    std::memcpy(slot, &none, sizeof(none));
    // There is no main-thread check here, unlike in the calls above: the finalizer arrives on its
    // own thread, and the release goes through the any-thread cleanup.
    ReleaseCoroutineFromManaged(record);
}

void Add(const char* name, const void* function)
{
    mono_add_internal_call(name, function);
}
} // namespace

// Each name is the managed namespace, class and method without a signature, and it must match the
// managed extern declaration exactly. The runtime looks it up when the managed method is first
// needed, so a mismatch shows only then.
void RegisterMonoBehaviourBindings()
{
    Add("VantuEngine.MonoBehaviour::StartCoroutine_Auto",
        reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StartCoroutine_Auto));
    Add("VantuEngine.MonoBehaviour::StartCoroutine",
        reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StartCoroutine));
    Add("VantuEngine.MonoBehaviour::StopCoroutine",
        reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StopCoroutine));
    Add("VantuEngine.MonoBehaviour::StopAllCoroutines",
        reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_StopAllCoroutines));
    Add("VantuEngine.MonoBehaviour::set_useGUILayout",
        reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_set_useGUILayout));
    Add("VantuEngine.Coroutine::ReleaseCoroutine",
        reinterpret_cast<const void*>(&Coroutine_CUSTOM_ReleaseCoroutine));
}
