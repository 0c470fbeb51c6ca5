#pragma once
// How internal calls reach the runtime. Each internal call has a registration stub,
// RegisterIcall_<name with "." and "::" as "_", the constructor's dot dropped>, defined beside
// its binding with VANTU_INTERNAL_CALL or VANTU_RAW_INTERNAL_CALL; InternalCallList.h lists
// every stub in registration order, and the table of InternalCallTable.h runs them.
//
// A wrapped call (VANTU_INTERNAL_CALL) runs behind the runtime's wrapper: the thread is marked
// safe for the collector, a frame record lets exceptions unwind through it, and it may do
// anything a binding does. A raw call (VANTU_RAW_INTERNAL_CALL) is entered directly from the
// script's code, with none of that, which makes it several times cheaper. The collector cannot
// stop the world while a thread is inside one, and nothing can unwind through it, so a raw call
// must be short and must not raise a managed exception, block or take a lock another attached
// thread may hold, load or resolve objects, allocate managed memory (a wrapper included), or
// call managed code. Object references in its frame stay alive: the collector scans native
// stacks conservatively. A binding whose work can hit any of those keeps a raw fast path that
// answers false when it cannot finish, and the managed side then makes the wrapped call.

enum InternalCallKind
{
    kWrappedInternalCall,
    kRawInternalCall
};

// Where the stubs hand their names: the runtime's internal-call table (mono_add_internal_call,
// mono_dangerous_add_raw_internal_call) unless a test installs a recorder; null restores the
// runtime's.
typedef void (*InternalCallAdder)(const char* name, const void* function, InternalCallKind kind);
void SetInternalCallAdder(InternalCallAdder adder);
void AddInternalCall(const char* name, const void* function);
void AddRawInternalCall(const char* name, const void* function);

#define VANTU_INTERNAL_CALL(stub, name, function)                                                            \
    void RegisterIcall_##stub()                                                                              \
    {                                                                                                        \
        AddInternalCall(name, reinterpret_cast<const void*>(&function));                                     \
    }

#define VANTU_RAW_INTERNAL_CALL(stub, name, function)                                                        \
    void RegisterIcall_##stub()                                                                              \
    {                                                                                                        \
        AddRawInternalCall(name, reinterpret_cast<const void*>(&function));                                  \
    }
