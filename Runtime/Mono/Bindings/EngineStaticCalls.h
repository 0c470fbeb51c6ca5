#pragma once
// Native code calling static members of the engine assembly's classes by name, for the
// platform's events that scripts subscribe to (displays changed, banner clicked or loaded).
#include "Runtime/Mono/MonoTypes.h"

// A class of the engine assembly's VantuEngine namespace; null while no engine assembly is
// loaded.
MonoClass* FindEngineClass(const char* name);
// Calls the static method of that name and parameter count; an exception it raises is logged.
// False when the method is missing or raised.
bool CallEngineStatic(MonoClass* klass, const char* method, void** arguments, int argumentCount);
