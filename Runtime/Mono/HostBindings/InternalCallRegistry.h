#pragma once
// How internal calls reach the runtime. Each internal call has a registration stub,
// RegisterIcall_<name with "." and "::" as "_", the constructor's dot dropped>, defined beside
// its binding with VANTU_INTERNAL_CALL; InternalCallList.h lists every stub in registration
// order, and the table of InternalCallTable.h runs them.
//
// Every call is registered with the runtime's ordinary internal-call entry, so the runtime's
// wrapper runs around it: a frame record lets an exception that the binding raises unwind into
// the managed caller, and a pending thread abort or interruption is raised after the binding
// returns.

// Where the stubs hand their names: the runtime's internal-call table (mono_add_internal_call)
// unless a test installs a recorder; null restores the runtime's.
typedef void (*InternalCallAdder)(const char* name, const void* function);
void SetInternalCallAdder(InternalCallAdder adder);
void AddInternalCall(const char* name, const void* function);

#define VANTU_INTERNAL_CALL(stub, name, function)                                                            \
    void RegisterIcall_##stub()                                                                              \
    {                                                                                                        \
        AddInternalCall(name, reinterpret_cast<const void*>(&function));                                     \
    }
