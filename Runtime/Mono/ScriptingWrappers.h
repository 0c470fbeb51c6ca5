#pragma once
// Native engine objects and their managed wrappers. A wrapper carries, right after the
// runtime's object header, the instance ID (32-bit) and the native object pointer; the native
// object keeps its wrapper alive with a pinned handle for as long as it holds it.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"

class Object;

// Where the two fields lie in a managed engine object (header 16 bytes on 64-bit).
constexpr size_t kWrapperInstanceIDOffset = sizeof(MonoObject);
constexpr size_t kWrapperCachedPtrOffset = sizeof(MonoObject) + sizeof(void*);

// Creates and binds the wrapper on first demand; null for script components (class 114),
// which get their managed instance from the script component itself, and for classes
// without a managed class.
MonoObject* GetScriptingWrapper(Object* object);
// GetScriptingWrapper in the shape of a component getter's callback; the user data is ignored.
MonoObject* GetScriptingWrapperCallback(Object* object, void* userData);
// First writer wins, under the object-registry lock.
MonoObject* AttachScriptingWrapper(MonoObject* wrapper, Object* object);
Object* GetCachedPtrFromScriptingWrapper(MonoObject* wrapper);
void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, Object* object);
int32_t GetInstanceIDFromScriptingWrapper(MonoObject* wrapper);
void SetInstanceIDOnScriptingWrapper(MonoObject* wrapper, int32_t instanceID);
// 0 gives null; loads the object through the persistent manager when needed.
MonoObject* ScriptingWrapperForInstanceID(int32_t instanceID);
bool IsScriptingWrapperAlive(MonoObject* wrapper);
// A dead or null wrapper counts as null: two nulls are equal; live ones by instance ID.
bool CompareBaseObjects(MonoObject* lhs, MonoObject* rhs);
inline MonoObject* NullScriptingObject()
{
    return nullptr;
}
