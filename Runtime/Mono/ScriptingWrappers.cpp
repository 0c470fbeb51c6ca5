/*
 * Ties native objects to managed wrappers through two raw fields in the wrapper and a cached
 * managed object on the native side. GetScriptingWrapper returns the cached wrapper or makes one,
 * and AttachScriptingWrapper binds it under the registry lock. Liveness and comparison start from
 * the wrapper and fall back to its instance ID when its native pointer is null.
 */
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstring>

#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
char* FieldAddress(MonoObject* wrapper, size_t offset)
{
    return reinterpret_cast<char*>(wrapper) + offset;
}

Object* ResolveOrLoad(int32_t instanceID)
{
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return LoadObjectByInstanceID(instanceID);
}
} // namespace

Object* GetCachedPtrFromScriptingWrapper(MonoObject* wrapper)
{
    if (!wrapper)
        return nullptr;
    Object* object;
    std::memcpy(&object, FieldAddress(wrapper, kWrapperCachedPtrOffset), sizeof(object));
    return object;
}

void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, Object* object)
{
    // A native address, not a managed reference: no write barrier is involved.
    std::memcpy(FieldAddress(wrapper, kWrapperCachedPtrOffset), &object, sizeof(object));
}

int32_t GetInstanceIDFromScriptingWrapper(MonoObject* wrapper)
{
    if (!wrapper)
        return 0;
    int32_t instanceID;
    std::memcpy(&instanceID, FieldAddress(wrapper, kWrapperInstanceIDOffset), sizeof(instanceID));
    return instanceID;
}

void SetInstanceIDOnScriptingWrapper(MonoObject* wrapper, int32_t instanceID)
{
    std::memcpy(FieldAddress(wrapper, kWrapperInstanceIDOffset), &instanceID, sizeof(instanceID));
}

MonoObject* GetScriptingWrapper(Object* object)
{
    if (!object)
        return nullptr;
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
        return ToMonoObject(cached);
    if (object->GetClassID() == ClassID_MonoBehaviour)
        return nullptr;
    MonoObject* wrapper = NewScriptingObjectForClassID(object->GetClassID());
    if (!wrapper)
        return nullptr;
    // The result can differ from the wrapper made above: if another one was attached since the
    // first check, that one is returned and the new one stays unbound.
    return AttachScriptingWrapper(wrapper, object);
}

MonoObject* AttachScriptingWrapper(MonoObject* wrapper, Object* object)
{
    LockObjectRegistry();
    // Checked again because GetScriptingWrapper looked without the lock.
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
    {
        UnlockObjectRegistry();
        return ToMonoObject(cached);
    }
    // Both fields are filled before the object publishes the wrapper, since GetScriptingWrapper
    // hands out a cached one without taking the lock.
    SetCachedPtrOnScriptingWrapper(wrapper, object);
    SetInstanceIDOnScriptingWrapper(wrapper, object->GetInstanceID());
    object->SetCachedScriptingObject(ToScriptingObject(wrapper));
    UnlockObjectRegistry();
    return wrapper;
}

MonoObject* ScriptingWrapperForInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetScriptingWrapper(ResolveOrLoad(instanceID));
}

bool IsScriptingWrapperAlive(MonoObject* wrapper)
{
    if (!wrapper)
        return false;
    if (GetCachedPtrFromScriptingWrapper(wrapper))
        return true;
    const int32_t instanceID = GetInstanceIDFromScriptingWrapper(wrapper);
    if (instanceID == 0)
        return false;
    // A null pointer alone does not mean dead: the object may be loaded here, so even a comparison
    // can cause a load. Script components are excluded because GetScriptingWrapper creates no
    // wrapper for them.
    Object* object = ResolveOrLoad(instanceID);
    return object && object->GetClassID() != ClassID_MonoBehaviour;
}

bool CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
    const bool lhsNull = !IsScriptingWrapperAlive(lhs);
    const bool rhsNull = !IsScriptingWrapperAlive(rhs);
    if (lhsNull || rhsNull)
        return lhsNull && rhsNull;
    return GetInstanceIDFromScriptingWrapper(lhs) == GetInstanceIDFromScriptingWrapper(rhs);
}

MonoObject* GetScriptingWrapperCallback(Object* object, void*)
{
    return GetScriptingWrapper(object);
}
