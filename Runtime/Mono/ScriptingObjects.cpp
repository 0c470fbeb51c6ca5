/*
 * Creates managed objects, runs their parameterless constructors and wraps the collector's handles
 * for native callers. Allocation and construction are separate steps: GetOrCreateFieldObject does
 * both, while GetOrCreateHandleTarget only allocates and then ties the object to a native slot. A
 * handle value of 0 means no handle throughout.
 */
#include "Runtime/Mono/ScriptingObjects.h"

#include <cstring>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/ScriptingExceptions.h"

MonoObject* NewScriptingObject(MonoClass* klass)
{
    return mono_object_new(mono_domain_get(), klass);
}

MonoObject* NewCommonClassInstance(MonoClass* klass)
{
    return klass ? NewScriptingObject(klass) : nullptr;
}

MonoObject* NewScriptingObjectForClassID(int32_t classID)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoVTable* vtable = manager ? manager->GetClassVTable(classID) : nullptr;
    if (!vtable)
        return nullptr;
    // This allocation does not switch to the managed state by itself (see MonoThreadStates.h).
    MonoGCUnsafeRegion managedState;
    return mono_object_new_specific(vtable);
}

// The object must not be null. Only its own class is searched, not the base classes.
void RunDefaultConstructor(MonoObject* object, MonoObject** exception)
{
    if (exception)
        *exception = nullptr;
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        if (!signature)
        {
            ErrorString(FormatString("Error looking up signature for method %s.%s",
                                     mono_class_get_name(klass), mono_method_get_name(method))
                            .c_str());
            continue;
        }
        // The name is needed besides the count, since a static constructor, \".cctor\", has no
        // parameters either.
        if (mono_signature_get_param_count(signature) != 0 ||
            std::strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        if (!IsCurrentThreadAttachedToRuntime())
        {
            ReportLogMessage("Thread is not attached to scripting runtime", 0, "", __LINE__, 0x40001, 0, 0);
            // The constructor has not run here, yet the exception slot stays null, so a caller
            // cannot tell this from success by the exception.
            return;
        }
        mono_runtime_invoke(method, object, nullptr, exception);
        return;
    }
}

void RunDefaultConstructorLogged(MonoObject* object)
{
    if (!object)
        return;
    MonoObject* exception = nullptr;
    RunDefaultConstructor(object, &exception);
    if (exception)
        LogScriptingException(exception, 0, "");
}

MonoObject* GetOrCreateFieldObject(MonoClassField* field, const ScriptingFieldDataContext& context,
                                   bool store)
{
    // Raw value data has no object header before it.
    char* base = static_cast<char*>(context.data) - (context.isManagedObject ? 0 : sizeof(MonoObject));
    // Field offsets count the object header. With a 16-byte header the first field has offset 16;
    // for raw data the base lies 16 bytes before it, so the sum lands on the data itself.
    MonoObject** slot = reinterpret_cast<MonoObject**>(base + mono_field_get_offset(field));
    if (*slot)
        return *slot;
    MonoObject* created = NewScriptingObject(mono_class_from_mono_type(mono_field_get_type(field)));
    RunDefaultConstructorLogged(created);
    // Without store the field stays null, and the next call makes another object.
    if (store && created)
    {
        // Stores into managed memory go through the collector's barrier.
        if (context.isManagedObject)
            mono_gc_wbarrier_set_field(static_cast<MonoObject*>(context.data), slot, created);
        else
            mono_gc_wbarrier_generic_store(slot, created);
    }
    return created;
}

// A pinned handle keeps the object alive and at its address until the handle is freed.
uint32_t ScriptingGCHandleNewPinned(MonoObject* object)
{
    return mono_gchandle_new(object, true);
}

void ScriptingGCHandleFree(uint32_t handle)
{
    if (handle)
        mono_gchandle_free(handle);
}

MonoObject* ScriptingGCHandleGetTarget(uint32_t handle)
{
    return handle ? mono_gchandle_get_target(handle) : nullptr;
}

MonoObject* GetOrCreateHandleTarget(uint32_t* handleSlot, MonoClass* klass)
{
    if (!handleSlot)
        return nullptr;
    if (MonoObject* target = ScriptingGCHandleGetTarget(*handleSlot))
        return target;
    // A handle whose target is gone still takes up an entry in the runtime's table, so it is freed
    // before the slot is reused.
    ScriptingGCHandleFree(*handleSlot);
    *handleSlot = 0;
    MonoObject* object = NewScriptingObject(klass);
    // The slot already holds 0 here, so a later call can try again.
    if (!object)
        return nullptr;
    *handleSlot = ScriptingGCHandleNewPinned(object);
    // Copies the slot's address, not the handle. The class needs a pointer-sized first field, and
    // the slot must stay in place as long as the object uses that address.
    std::memcpy(reinterpret_cast<char*>(object) + sizeof(MonoObject), &handleSlot, sizeof(handleSlot));
    return object;
}

bool IsBoxedBooleanTrue(MonoObject* object)
{
    // The class is compared before unboxing, so a boxed integer 1 gives false.
    if (!object || mono_object_get_class(object) != mono_get_boolean_class())
        return false;
    return *static_cast<MonoBoolean*>(mono_object_unbox(object)) != 0;
}
