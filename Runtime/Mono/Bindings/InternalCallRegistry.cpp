/*
 * Passes each internal call's name and function through one replaceable adder, by default the Mono
 * runtime's own. Set another adder before registration runs: names already passed to the previous
 * one are not replayed.
 */
#include "Runtime/Mono/Bindings/InternalCallRegistry.h"

#include "Runtime/Mono/MonoTypes.h"

#define VANTU_INTERNAL_CALL_STUB(stub) void RegisterIcall_##stub();
#include "Runtime/Mono/Bindings/InternalCallList.h"
#undef VANTU_INTERNAL_CALL_STUB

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

void RegisterAllInternalCalls()
{
#define VANTU_INTERNAL_CALL_STUB(stub) RegisterIcall_##stub();
#include "Runtime/Mono/Bindings/InternalCallList.h"
#undef VANTU_INTERNAL_CALL_STUB
}
