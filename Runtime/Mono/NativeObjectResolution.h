#pragma once
// Internal calls turn the managed engine objects they receive into native objects: through the
// wrapper's cached pointer, else by its instance ID (loading the object when needed) with a
// class check. The raising forms unwind into the managed caller: call them from internal calls
// only.
#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"

class Object;
namespace Vantu
{
class GameObject;
}

// What a script thread that reaches for an engine object is told.
constexpr const char kMainThreadOnlyMessage[] =
    "Engine objects can only be used from the main thread: this call came from another thread";
// InvalidOperationException with that message unless the caller is the main thread. The raising forms
// below check it first.
void RaiseUnlessOnMainThread();

// Null when there is no object of that class.
Object* TryGetNativeObjectFromScriptingWrapper(MonoObject* wrapper, int32_t classID);
// NullReferenceException (empty message) when there is none.
Object* GetNativeObjectFromScriptingWrapper(MonoObject* wrapper, int32_t classID);
// The component's game object; VantuException "The component is not attached to any game
// object!" when the component has none.
Vantu::GameObject& GetComponentGameObjectOrRaise(MonoObject* componentWrapper);
