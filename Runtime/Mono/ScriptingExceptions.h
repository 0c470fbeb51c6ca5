#pragma once
// Raising managed exceptions from internal calls, and turning a managed exception that came
// back from a call into a logged error with its message, stack trace, file and line.
#include <cstdint>
#include <string>

#include "Runtime/Mono/MonoTypes.h"

struct ExceptionDescription
{
    std::string message;
    std::string stackTrace;    // post-processed
    std::string rawStackTrace; // empty when the exception had none
    int32_t errorNumber = 0;
    std::string file;
    int32_t line = -1;
};

// These do not return: the runtime unwinds into the managed caller. Messages longer than 5119
// bytes are cut.
[[noreturn]] void RaiseManagedException(const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseSystemException(const char* name, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
[[noreturn]] void RaiseVantuException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseIndexOutOfRangeException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceExceptionForObject();
// The argument when it is not null; else NullReferenceException "(null)".
MonoObject* ScriptingObjectNullCheck(MonoObject* object);
MonoString* ScriptingStringNullCheck(MonoString* string);

ExceptionDescription ExtractExceptionMessageAndStackTrace(MonoObject* exception);
// From the first "(at file:line)" frame, preferring a relative file over an absolute one
// outside the current directory; file and line stay unchanged without one.
void ParseStackTraceFileAndLine(const std::string& trace, std::string& file, int32_t& line);
void LogScriptingException(MonoObject* exception, int32_t contextInstanceID, const char* prefix);
