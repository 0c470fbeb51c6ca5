/*
 * Calls script methods by name for an animation event. FireEvent walks the MonoBehaviours of the
 * source's game object, AddArgument turns one of the event's values into the method's single
 * argument, and a method with an unsupported signature is reported while the walk goes on. A
 * method that takes the event itself gets a managed object pointing straight at the native record,
 * so that link has to be cut once the call is over. Around the call, immediate destruction is
 * blocked and the event carries its firing state; both are put back afterwards.
 */
#include "Runtime/Animation/AnimationEventDispatch.h"

#include <cstring>

#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingClassQueries.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingObjects.h"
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

// The managed event handed to a method: a link to the record, not its owner, kept from the
// collector until the call ends.
struct ManagedEvent
{
    MonoObject* object = nullptr;
    // Set only together with the object, so a null object also means there is no handle to free.
    uint32_t handle = 0;

    // There is no destructor, so the caller has to run this after the invocation. A second call,
    // or one for a method that took no event, does nothing.
    void Cut()
    {
        if (!object)
            return;
        // A script may have stored the managed event. With its record pointer cleared it cannot
        // reach the native event after the dispatch.
        SetHandleRecord(object, nullptr);
        ScriptingGCHandleFree(handle);
        object = nullptr;
        handle = 0;
    }
};

// Fills the invocation's argument for the method's one parameter; false when its class takes
// none of the event's values.
bool AddArgument(ScriptingInvocation& invocation, MonoClass* klass, AnimationEvent& event,
                 ManagedEvent& managed)
{
    // Exact classes are tested first, then the wider tests for engine objects and enums. An enum
    // takes the int parameter.
    const CommonScriptingClasses& classes = GetMonoManager()->GetCommonClasses();
    if (!klass)
        return false;
    if (klass == classes.floatSingle)
        invocation.AddFloat(event.floatParameter);
    else if (klass == classes.int32)
        invocation.AddInt(event.intParameter);
    else if (klass == classes.string)
        invocation.AddString(event.data.c_str());
    else if (klass == classes.animationEvent)
    {
        managed.object = NewScriptingObject(klass);
        if (managed.object)
        {
            managed.handle = ScriptingGCHandleNewPinned(managed.object);
            SetHandleRecord(managed.object, &event);
            // Zero marks the record as not owned by the managed object. With 8-byte pointers and a
            // 16-byte MonoObject, the flag lies at byte 24.
            std::memset(reinterpret_cast<char*>(managed.object) + kEventOwnsRecordOffset, 0, sizeof(int32_t));
        }
        invocation.AddObject(managed.object);
    }
    else if (classes.engineObject && ScriptingClassIsSubclassOf(klass, classes.engineObject))
    {
        Object* reference = event.objectReferenceParameter;
        invocation.AddObject(reference ? GetScriptingWrapper(reference) : nullptr);
    }
    else if (ScriptingClassIsEnum(klass))
        invocation.AddInt(event.intParameter);
    else
        return false;
    return true;
}
} // namespace

bool FireEvent(AnimationEvent& event, AnimationState* firingState, Object& source)
{
    if (!source.IsDerivedFrom(ClassID_Component))
        return true;
    Vantu::GameObject* gameObject = static_cast<Vantu::Component&>(source).GetGameObject();
    if (!gameObject || !gameObject->IsActiveInHierarchy())
        return false;
    // AddArgument uses the manager without a null test, so this check has to come before the loop.
    if (!GetMonoManagerIfExists())
        return true;
    // A called method may add or remove components: the count is read again after each one.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->GetComponentClassIDAtIndex(i) != ClassID_MonoBehaviour)
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(gameObject->GetComponentAtIndex(i));
        MonoObject* instance = behaviour ? behaviour->GetInstance() : nullptr;
        if (!instance)
            continue;
        ScriptingMethod* method = behaviour->FindMethod(event.functionName.c_str());
        if (!method)
            continue;
        ScriptingInvocation invocation(method);
        invocation.object = instance;
        // Kept as an ID because the pointer alone cannot tell, after the call, whether the
        // behaviour still exists.
        invocation.logContext = behaviour->GetInstanceID();
        invocation.logException = true;
        ManagedEvent managed;
        const int32_t count = GetScriptingMethodParamCount(method);
        // The parameter count is tested first, so AddArgument runs for exactly one parameter; a
        // method with none is invoked without an argument.
        if (count > 1 ||
            (count == 1 && !AddArgument(invocation, GetScriptingMethodParamClass(method), event, managed)))
        {
            ReportBadSignature(*behaviour, event);
            continue;
        }
        // The earlier setting is restored rather than cleared, so a dispatch nested inside another
        // guarded call leaves the outer guard on.
        const bool guarded = IsDestroyImmediateDisallowed();
        SetDisallowDestroyImmediate(true);
        event.firingState = firingState;
        MonoObject* exception = nullptr;
        MonoObject* result = invocation.Invoke(&exception);
        SetDisallowDestroyImmediate(guarded);
        // The method may have destroyed its own component (later, not immediately): look again.
        if (result && Object::IDToPointer(invocation.logContext) == behaviour)
            behaviour->StartCoroutineIfEnumerator(method, result);
        event.firingState = nullptr;
        managed.Cut();
    }
    return true;
}
