#pragma once
// Text between the engine (UTF-8) and managed strings (UTF-16). Text that is not valid becomes
// the empty string, never null.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Core/Utilities/UTF8Validation.h"
#include "Runtime/Mono/MonoTypes.h"

// A null string gives "". Short ASCII strings convert without the runtime or a heap buffer.
std::string ScriptingStringToUTF8(MonoString* string);
MonoString* NewScriptingString(const char* text);
MonoString* NewScriptingString(const std::string& text);
MonoString* NewScriptingStringWithLength(const char* text, size_t length);
// Zero-terminated.
MonoString* NewScriptingStringFromUTF16(const uint16_t* text);
int32_t GetScriptingStringLength(MonoString* string);

bool IsUTF16ASCII(const uint16_t* text, size_t length);
// False at the first unit of 128 or more.
bool CopyUTF16ToASCII(const uint16_t* text, size_t length, char* output);
bool IsValidUTF16(const uint16_t* text, size_t length);
