#pragma once
// A managed method as native code calls it, and the flags of method searches.
#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"

struct ScriptingMethod
{
    MonoMethod* monoMethod;
    // A compiled entry taking (object, exception slot), for instance methods without parameters.
    // The direct-call switch is off on this platform, so it stays null.
    void* fastMonoMethod;
    bool isInstance;
};

enum ScriptingMethodSearchFlags : int32_t
{
    kScriptingMethodAny = 0,
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodWithoutArguments = 4,
    kScriptingMethodDontSearchBaseTypes = 8,
};

// The method's own signature against the instance, static and parameter flags.
bool MonoMethodMatchesSearchFlags(MonoMethod* method, int32_t flags);
