#pragma once
// What every internal call of the engine interface shares: receiver resolution with the class
// check of the binding's class, the managed booleans, handle objects and the refusal of calls
// from other threads.
//
// The raising functions unwind into the managed caller without running native destructors:
// a binding converts its strings and resolves its objects first, and raises only when nothing
// it owns (a std::string, a buffer) is still alive in its frame or below. Frames that may be
// unwound carry VANTU_BINDING (no address-sanitizer guard zones in them).
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/NativeObjectResolution.h"
#include "Runtime/Mono/ScriptingWrappers.h"

class Object;
namespace Vantu
{
class GameObject;
}

#define VANTU_BINDING __attribute__((no_sanitize_address))

// Bindings that touch main-thread state refuse other threads: InvalidOperationException "<name> can only
// be called from the main thread." (a managed thread of a script is attached to the runtime,
// so the exception reaches it).
void ThrowIfNotMainThread(const char* bindingName);

// The native object of the wrapper when its class derives from classID, on the main thread;
// NullReferenceException with an empty message when there is none.
template <class T> inline T& GetReceiverOrRaise(MonoObject* wrapper, int32_t classID, const char* bindingName)
{
    ThrowIfNotMainThread(bindingName);
    return *static_cast<T*>(GetNativeObjectFromScriptingWrapper(wrapper, classID));
}

// Booleans arrive as the runtime passes them: one byte here (MonoBoolean), so any non-zero
// byte is true.
inline bool BindingBool(MonoBoolean value)
{
    return value != 0;
}
inline MonoBoolean ToBindingBool(bool value)
{
    return value ? 1 : 0;
}

// The native record a handle object keeps in its first instance field (right after the
// object header). A null handle object or a zero pointer raises NullReferenceException with
// the message ("GetRef" for every handle class but WWW).
void* GetHandleRecordOrRaise(MonoObject* handle, const char* message);
// The same read without raising: null for a null object.
void* GetHandleRecord(MonoObject* handle);
