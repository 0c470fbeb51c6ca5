#include "Runtime/Mono/NativeObjectResolution.h"

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"

// These frames may be unwound by the runtime: no address-sanitizer guard zones in them.
#define VANTU_NO_STACK_GUARDS __attribute__((no_sanitize_address))

Object* TryGetNativeObjectFromScriptingWrapper(MonoObject* wrapper, int32_t classID)
{
    const int32_t instanceID = GetInstanceIDFromScriptingWrapper(wrapper);
    if (instanceID == 0)
        return nullptr;
    // A bound wrapper is trusted without a class check.
    if (Object* cached = GetCachedPtrFromScriptingWrapper(wrapper))
        return cached;
    Object* object = ResolveInstanceID(instanceID);
    return object && object->IsDerivedFrom(classID) ? object : nullptr;
}

VANTU_NO_STACK_GUARDS void RaiseUnlessOnMainThread()
{
    // Engine objects belong to the main thread, which may be destroying them meanwhile. The
    // exception class comes from the core library: the engine's own classes are main-thread
    // state too.
    if (!CurrentThread::IsMainThread())
        RaiseSystemException("InvalidOperationException", "%s", kMainThreadOnlyMessage);
}

VANTU_NO_STACK_GUARDS Object* GetNativeObjectFromScriptingWrapper(MonoObject* wrapper, int32_t classID)
{
    RaiseUnlessOnMainThread();
    Object* object = TryGetNativeObjectFromScriptingWrapper(wrapper, classID);
    if (!object)
        RaiseNullReferenceExceptionForObject();
    return object;
}

VANTU_NO_STACK_GUARDS Vantu::GameObject& GetComponentGameObjectOrRaise(MonoObject* componentWrapper)
{
    Object* object = GetNativeObjectFromScriptingWrapper(componentWrapper, ClassID_Component);
    Vantu::GameObject* gameObject = static_cast<Vantu::Component*>(object)->GetGameObject();
    if (!gameObject)
        RaiseVantuException("The component is not attached to any game object!");
    return *gameObject;
}
