/*
 * Builds the managed wrapper by allocating the object and writing the operation's address straight
 * into its m_NativeRecord field.
 */
#include "Runtime/Mono/Bindings/AsyncOperationWrapper.h"

#include <cstring>

#include "Runtime/Core/Utilities/AsyncOperationInterface.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjects.h"

MonoObject* WrapAsyncOperation(AsyncOperation* operation)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* klass = manager ? manager->GetCommonClasses().asyncOperation : nullptr;
    MonoObject* wrapper = klass ? NewScriptingObject(klass) : nullptr;
    MonoClassField* field = wrapper ? mono_class_get_field_from_name(klass, "m_NativeRecord") : nullptr;
    // A null from any step above carries down to field, so this one test covers them all; after a
    // null result the caller no longer holds the reference.
    if (!field)
    {
        GetAsyncOperationInterface().Release(operation);
        return nullptr;
    }
    // A native address, not a managed reference: no write barrier is involved.
    std::memcpy(reinterpret_cast<char*>(wrapper) + mono_field_get_offset(field), &operation,
                sizeof(operation));
    return wrapper;
}
