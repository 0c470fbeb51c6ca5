// Internal calls of VantuEngine.MonoBehaviour: coroutines started and stopped by scripts and
// the GUI-layout switch. The managed constructor does nothing: the engine makes the managed
// instance of a script component itself.
#include <cstddef>
#include <cstring>
#include <string>

#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
MonoBehaviour& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<MonoBehaviour>(self, ClassID_MonoBehaviour, name);
}

VANTU_BINDING MonoBehaviour& CoroutineOwnerOrRaise(MonoObject* self, const char* name)
{
    MonoBehaviour& behaviour = Receiver(self, name);
    if (behaviour.GetInstanceID() == 0 || !behaviour.IsDerivedFrom(ClassID_MonoBehaviour))
        RaiseArgumentException("Coroutines can only be started from a MonoBehaviour");
    return behaviour;
}

void MonoBehaviour_CUSTOM_ctor(MonoObject* self) {}

VANTU_BINDING MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    ScriptingObjectNullCheck(routine);
    return CoroutineOwnerOrRaise(self, "StartCoroutine_Auto").StartCoroutineManagedEnumerator(routine);
}

MonoObject* StartNamedCoroutine(MonoBehaviour& behaviour, MonoString* methodName, MonoObject* value)
{
    const std::string name = ScriptingStringToUTF8(methodName);
    return behaviour.StartCoroutineManaged(name.c_str(), value);
}

VANTU_BINDING MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, MonoString* methodName,
                                                              MonoObject* value)
{
    ScriptingStringNullCheck(methodName);
    return StartNamedCoroutine(CoroutineOwnerOrRaise(self, "StartCoroutine"), methodName, value);
}

VANTU_BINDING void MonoBehaviour_CUSTOM_StopCoroutine(MonoObject* self, MonoString* methodName)
{
    MonoBehaviour& behaviour = Receiver(self, "StopCoroutine");
    const std::string name = ScriptingStringToUTF8(methodName);
    behaviour.StopCoroutine(name.c_str());
}

VANTU_BINDING void MonoBehaviour_CUSTOM_StopAllCoroutines(MonoObject* self)
{
    Receiver(self, "StopAllCoroutines").StopAllCoroutines();
}

VANTU_BINDING void MonoBehaviour_CUSTOM_set_useGUILayout(MonoObject* self, MonoBoolean value)
{
    Receiver(self, "set_useGUILayout").SetUseGUILayout(BindingBool(value));
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_MonoBehaviour_ctor, "VantuEngine.MonoBehaviour::.ctor",
                    MonoBehaviour_CUSTOM_ctor)
VANTU_INTERNAL_CALL(VantuEngine_MonoBehaviour_StartCoroutine_Auto,
                    "VantuEngine.MonoBehaviour::StartCoroutine_Auto",
                    MonoBehaviour_CUSTOM_StartCoroutine_Auto)
VANTU_INTERNAL_CALL(VantuEngine_MonoBehaviour_StartCoroutine, "VantuEngine.MonoBehaviour::StartCoroutine",
                    MonoBehaviour_CUSTOM_StartCoroutine)
VANTU_INTERNAL_CALL(VantuEngine_MonoBehaviour_StopCoroutine, "VantuEngine.MonoBehaviour::StopCoroutine",
                    MonoBehaviour_CUSTOM_StopCoroutine)
VANTU_INTERNAL_CALL(VantuEngine_MonoBehaviour_StopAllCoroutines,
                    "VantuEngine.MonoBehaviour::StopAllCoroutines", MonoBehaviour_CUSTOM_StopAllCoroutines)
VANTU_INTERNAL_CALL(VantuEngine_MonoBehaviour_set_useGUILayout, "VantuEngine.MonoBehaviour::set_useGUILayout",
                    MonoBehaviour_CUSTOM_set_useGUILayout)
