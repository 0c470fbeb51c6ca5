#include "Runtime/Mono/ScriptingArrays.h"

uint32_t GetScriptingArrayLength(MonoArray* array)
{
    return array ? GetScriptingArrayLengthNoNullCheck(array) : 0;
}

uint32_t GetScriptingArrayLengthNoNullCheck(MonoArray* array)
{
    return uint32_t(mono_array_length(array));
}

void* GetScriptingArrayElementAddress(MonoArray* array, uint32_t index, size_t elementSize)
{
    return mono_array_addr_with_size(array, int(elementSize), uintptr_t(index));
}

MonoObject* GetScriptingArrayElement(MonoArray* array, uint32_t index)
{
    return *GetScriptingArrayElementPointer(array, index);
}

void SetScriptingArrayElement(MonoArray* array, uint32_t index, MonoObject* value)
{
    mono_gc_wbarrier_set_arrayref(array, GetScriptingArrayElementPointer(array, index), value);
}

MonoObject** GetScriptingArrayElementPointer(MonoArray* array, uint32_t index)
{
    return static_cast<MonoObject**>(GetScriptingArrayElementAddress(array, index, sizeof(MonoObject*)));
}
