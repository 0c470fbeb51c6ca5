// Internal call of VantuEngine.AsyncOperation: the managed handle gives back its reference to
// the engine's operation. Only the finalizer calls it, on the collector's finalizer thread, so
// the release itself waits for the main thread.
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Player/Loading/AsyncOperation.h"

namespace
{
VANTU_BINDING void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self)
{
    AsyncOperation* operation = static_cast<AsyncOperation*>(GetHandleRecordOrRaise(self, "GetRef"));
    // The field keeps its value: the finalizer runs once.
    operation->ReleaseFromAnyThread();
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_AsyncOperation_InternalDestroy, "VantuEngine.AsyncOperation::InternalDestroy",
                    AsyncOperation_CUSTOM_InternalDestroy)
