/*
 * Hands one fired animation event to the scripts that sit beside the given component.
 * SendAnimationEventToScripts walks the game object's components by index and looks up a method by
 * the event's function name, and CallWithEvent turns that method's signature into one managed
 * call. The outcome comes back through two pointers: an exception is logged, a returned object may
 * start a coroutine, and a signature that fits nothing is reported as an error. Script code runs
 * in the middle of the walk, so the component count is read anew at each step.
 */
#include "Runtime/Animation/AnimationScriptEvents.h"

#include <cstring>

#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/Bindings/HandleReleaseQueue.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Offset of the managed event's ownership flag: right after its record pointer.
constexpr size_t kEventOwnsRecordOffset = sizeof(MonoObject) + sizeof(void*);

void ReportBadSignature(MonoBehaviour& behaviour, const AnimationEvent& event)
{
    const std::string message =
        "Failed to call AnimationEvent " + event.functionName + " of class " +
        behaviour.GetScriptClassName() +
        ".\nThe function must have either 0 or 1 parameters and the parameter can only be: "
        "string, float, int, enum, Object and AnimationEvent.";
    ErrorStringObject(message.c_str(), behaviour.GetInstanceID());
}

// Calls the method with the event's argument for its parameter; false when the signature takes
// none of the event's values.
bool CallWithEvent(MonoBehaviour& behaviour, ScriptingMethod* method, AnimationEvent& event,
                   MonoObject** result, MonoObject** exception)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    // A missing signature counts as two parameters, so it is turned down below like a method with
    // too many and is never read.
    const uint32_t count = signature ? mono_signature_get_param_count(signature) : 2;
    MonoObject* instance = behaviour.GetInstance();
    if (count == 0)
    {
        *result = InvokeScriptingMethod(method, instance, static_cast<void**>(nullptr), exception);
        return true;
    }
    if (count != 1)
        return false;
    void* iterator = nullptr;
    MonoType* type = mono_signature_get_params(signature, &iterator);
    MonoClass* klass = type ? mono_class_from_mono_type(type) : nullptr;
    const CommonScriptingClasses& classes = GetMonoManager()->GetCommonClasses();
    const int kind = type ? mono_type_get_type(type) : 0;
    void* argument = nullptr;
    // A string goes in as the managed object itself, float and int as the address of the event's
    // own field, which is how Mono takes reference and value types. An enum's type kind is not I4,
    // hence the extra class test.
    if (kind == MONO_TYPE_STRING)
        argument = NewScriptingString(event.data);
    else if (kind == MONO_TYPE_R4)
        argument = &event.floatParameter;
    else if (kind == MONO_TYPE_I4 || (klass && mono_class_is_enum(klass)))
        argument = &event.intParameter;
    else if (klass && klass == classes.animationEvent)
    {
        // A handle on the clip's own record, valid only during the call.
        MonoObject* handle = NewScriptingObject(klass);
        // Without a handle there is no call, but the signature did fit: true keeps the caller from
        // reporting it, and result and exception stay null.
        if (!handle)
            return true;
        SetHandleRecord(handle, &event);
        std::memset(reinterpret_cast<char*>(handle) + kEventOwnsRecordOffset, 0, sizeof(int32_t));
        void* arguments[1] = {handle};
        *result = InvokeScriptingMethod(method, instance, arguments, exception);
        // A script may keep the event object after the call. With its pointer cleared it cannot
        // reach a record that may be gone by then.
        SetHandleRecord(handle, nullptr);
        return true;
    }
    else if (klass && classes.engineObject &&
             (klass == classes.engineObject || mono_class_is_subclass_of(klass, classes.engineObject, false)))
    {
        Object* reference = event.objectReferenceParameter;
        // An unset reference reaches the script as null; the call is still made.
        argument = reference ? GetScriptingWrapper(reference) : nullptr;
        void* arguments[1] = {argument};
        *result = InvokeScriptingMethod(method, instance, arguments, exception);
        return true;
    }
    else
        return false;
    void* arguments[1] = {argument};
    *result = InvokeScriptingMethod(method, instance, arguments, exception);
    return true;
}
} // namespace

void SendAnimationEventToScripts(AnimationEvent& event, Object& component)
{
    // The class test makes the cast below valid, and the manager must exist before CallWithEvent
    // asks it for the common classes.
    if (!GetMonoManagerIfExists() || !component.IsDerivedFrom(ClassID_Component))
        return;
    Vantu::GameObject* gameObject = static_cast<Vantu::Component&>(component).GetGameObject();
    if (!gameObject || !gameObject->IsActiveInHierarchy())
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->GetComponentClassIDAtIndex(i) != ClassID_MonoBehaviour)
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(gameObject->GetComponentAtIndex(i));
        ScriptingMethod* method = behaviour ? behaviour->FindMethod(event.functionName.c_str()) : nullptr;
        if (!method || !behaviour->GetInstance())
            continue;
        MonoObject* result = nullptr;
        MonoObject* exception = nullptr;
        if (!CallWithEvent(*behaviour, method, event, &result, &exception))
        {
            // The walk goes on after a bad signature: a later script may have a method of the same
            // name that fits.
            ReportBadSignature(*behaviour, event);
            continue;
        }
        // An exception takes precedence over a result and does not by itself end the walk.
        if (exception)
            LogScriptingException(exception, behaviour->GetInstanceID(), "");
        else if (result)
            behaviour->StartCoroutineIfEnumerator(method, result);
        // A script that destroyed the game object ends the walk.
        if (!gameObject->IsActiveInHierarchy() || i >= gameObject->GetComponentCount())
            break;
    }
}
