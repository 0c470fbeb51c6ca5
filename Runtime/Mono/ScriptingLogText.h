#pragma once
// Managed strings as the log and the console show them.
#include <string>

#include "Runtime/Mono/MonoTypes.h"

// The whole string as UTF-8, each NUL written as the two characters "\0", so that nothing after
// one is lost; "" for a null string or text that is not valid.
std::string ScriptingStringToLogText(MonoString* string);

// The whole string as UTF-8, NULs included; "" for a null string.
// Recorded difference: a surrogate without its partner is written as U+FFFD and the rest of the
// text is kept. UTF-8 cannot hold a lone surrogate, so the text cannot go out exactly as it is.
std::string ScriptingStringToVerbatimUTF8(MonoString* string);
