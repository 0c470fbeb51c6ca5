#include "Runtime/Mono/HostBindings/BindingSupport.h"

#include <cstring>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/ScriptingExceptions.h"

void* GetHandleRecord(MonoObject* handle)
{
    if (!handle)
        return nullptr;
    void* record = nullptr;
    std::memcpy(&record, reinterpret_cast<char*>(handle) + sizeof(MonoObject), sizeof(record));
    return record;
}

VANTU_BINDING void* GetHandleRecordOrRaise(MonoObject* handle, const char* message)
{
    void* record = GetHandleRecord(handle);
    if (!record)
        RaiseNullReferenceException("%s", message);
    return record;
}

VANTU_BINDING void ThrowIfNotMainThread(const char* bindingName)
{
    // The exception class comes from the core library: finding the engine's own classes is
    // main-thread state too, and the main thread may be shutting the engine down meanwhile.
    if (!CurrentThread::IsMainThread())
        RaiseSystemException("InvalidOperationException", "%s can only be called from the main thread.",
                             bindingName);
}
