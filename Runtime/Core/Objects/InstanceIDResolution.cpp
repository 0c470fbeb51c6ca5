/*
 * Looks an object up in the instance-ID map first and turns to the persistent manager only on a
 * miss; the file reference translations go straight to that manager.
 */
#include "Runtime/Core/Objects/InstanceIDResolution.h"

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Threads/Thread.h"

Object* ResolveInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // Negative IDs are looked up too; only the load after a miss refuses them.
    if (Object* object = Object::IDToPointerUnlocked(instanceID))
        return object;
    return LoadObjectByInstanceID(instanceID);
}

Object* LoadObjectByInstanceID(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    return GetPersistentManagerInterface().LoadObject(instanceID);
}

Object* InstanceIDToObjectThreadSafe(int32_t instanceID)
{
    if (CurrentThread::IsMainThread())
        return ResolveInstanceID(instanceID);
    // Off the main thread the map is read through IDToPointer, not the unlocked variant. The sign
    // test must follow this lookup, or live objects with negative IDs would not be found.
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    if (instanceID <= 0)
        return nullptr;
    return GetPersistentManagerInterface().LoadObjectThreaded(instanceID);
}

bool IsObjectAvailable(int32_t instanceID)
{
    if (Object::IDToPointerUnlocked(instanceID))
        return true;
    return GetPersistentManagerInterface().IsObjectLoadable(instanceID);
}

FileReference InstanceIDToFileAndLocalID(int32_t instanceID)
{
    return GetPersistentManagerInterface().InstanceIDToFileReference(instanceID);
}

int32_t LocalFileIDToInstanceID(int32_t fileID, int32_t pathID)
{
    return GetPersistentManagerInterface().FileReferenceToInstanceID(fileID, pathID);
}
