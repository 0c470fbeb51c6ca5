#pragma once
// Making managed objects from native code, running their constructors, and the collector
// handles through which native code holds managed objects across collections.
#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"

// Fields zeroed, no constructor run.
MonoObject* NewScriptingObject(MonoClass* klass);
// Null for a null class.
MonoObject* NewCommonClassInstance(MonoClass* klass);
// From the cached vtable of the engine class; null without a managed class.
MonoObject* NewScriptingObjectForClassID(int32_t classID);
// Runs the first parameterless ".ctor"; nothing when the class has none.
void RunDefaultConstructor(MonoObject* object, MonoObject** exception);
// Logs what the constructor throws; nothing for a null object.
void RunDefaultConstructorLogged(MonoObject* object);

// Where a field's value lives: a managed object (with its header) or raw value data.
struct ScriptingFieldDataContext
{
    void* data;
    bool isManagedObject;
};
// The field's object, made (constructor run) when null and stored back when store is set.
MonoObject* GetOrCreateFieldObject(MonoClassField* field, const ScriptingFieldDataContext& context,
                                   bool store);

uint32_t ScriptingGCHandleNewPinned(MonoObject* object);
void ScriptingGCHandleFree(uint32_t handle);
MonoObject* ScriptingGCHandleGetTarget(uint32_t handle);
// One managed object per native slot: the target while it exists, else a new object (no
// constructor) whose first field holds the slot's address.
MonoObject* GetOrCreateHandleTarget(uint32_t* handleSlot, MonoClass* klass);
bool IsBoxedBooleanTrue(MonoObject* object);
