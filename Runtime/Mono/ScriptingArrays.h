#pragma once
// Managed arrays as native code reads and writes them. Element addresses come from the
// runtime (its array header differs between word sizes). None of these tests bounds: callers
// test indices (bindings raise IndexOutOfRangeException).
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"

// 0 for a null array.
uint32_t GetScriptingArrayLength(MonoArray* array);
// The same without the null test.
uint32_t GetScriptingArrayLengthNoNullCheck(MonoArray* array);
void* GetScriptingArrayElementAddress(MonoArray* array, uint32_t index, size_t elementSize);

// Arrays of references, one pointer-size element each (4 bytes on the 32-bit phones, 8 here).
// A store goes through the collector's write barrier, which the moving collector needs.
MonoObject* GetScriptingArrayElement(MonoArray* array, uint32_t index);
void SetScriptingArrayElement(MonoArray* array, uint32_t index, MonoObject* value);
MonoObject** GetScriptingArrayElementPointer(MonoArray* array, uint32_t index);
