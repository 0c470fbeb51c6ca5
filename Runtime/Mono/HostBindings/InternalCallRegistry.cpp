/*
 * Registration goes through one replaceable function pointer, which falls back to the runtime's
 * own table on null and so can be called without a check.
 */
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"

#include "Runtime/Mono/MonoTypes.h"

namespace
{
void AddToRuntime(const char* name, const void* function)
{
    mono_add_internal_call(name, function);
}

InternalCallAdder g_Adder = &AddToRuntime;
} // namespace

void SetInternalCallAdder(InternalCallAdder adder)
{
    g_Adder = adder ? adder : &AddToRuntime;
}

void AddInternalCall(const char* name, const void* function)
{
    g_Adder(name, function);
}
