/*
 * Expands one stub list twice, first into declarations and then into calls, so both follow the
 * same names and order.
 */
#include "Runtime/Mono/Bindings/InternalCallTable.h"

#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"

#define VANTU_INTERNAL_CALL_STUB(stub) void RegisterIcall_##stub();
#include "Runtime/Mono/Bindings/InternalCallList.h"
#undef VANTU_INTERNAL_CALL_STUB

void RegisterAllInternalCalls()
{
#define VANTU_INTERNAL_CALL_STUB(stub) RegisterIcall_##stub();
#include "Runtime/Mono/Bindings/InternalCallList.h"
#undef VANTU_INTERNAL_CALL_STUB
}
