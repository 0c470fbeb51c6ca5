/*
 * Gathers Mono's embedding headers in one include and defines the casts in both directions for
 * classes and objects. Each cast merely reinterprets the pointer: null stays null, the type is not
 * checked and no GC handle is taken, so a converted object pointer does not keep its object alive
 * any better than the original did.
 */
#pragma once
// The runtime's embedding interface, and the casts between its handles and the opaque handles
// the core passes around (ScriptingClassPtr, ScriptingObjectPtr).
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>

#include "Runtime/Core/Objects/ScriptingHostInterface.h"

inline MonoClass* ToMonoClass(ScriptingClassPtr klass)
{
    return reinterpret_cast<MonoClass*>(klass);
}
inline ScriptingClassPtr ToScriptingClass(MonoClass* klass)
{
    return reinterpret_cast<ScriptingClassPtr>(klass);
}
inline MonoObject* ToMonoObject(ScriptingObjectPtr object)
{
    return reinterpret_cast<MonoObject*>(object);
}
inline ScriptingObjectPtr ToScriptingObject(MonoObject* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}
