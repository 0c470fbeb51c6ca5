#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"

#include "Runtime/Mono/MonoTypes.h"

namespace
{
void AddToRuntime(const char* name, const void* function, InternalCallKind kind)
{
    if (kind == kRawInternalCall)
        mono_dangerous_add_raw_internal_call(name, function);
    else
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
    g_Adder(name, function, kWrappedInternalCall);
}

void AddRawInternalCall(const char* name, const void* function)
{
    g_Adder(name, function, kRawInternalCall);
}
