#pragma once
// Managed strings as the log and the console show them.
#include <string>

#include "Runtime/Mono/MonoTypes.h"

// The whole string as UTF-8, each NUL written as the two characters "\0", so that nothing after
// one is lost; "" for a null string or text that is not valid.
std::string ScriptingStringToLogText(MonoString* string);
