#include "Runtime/Mono/ScriptingExceptions.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingStrings.h"

#define VANTU_NO_STACK_GUARDS __attribute__((no_sanitize_address))

namespace
{
const size_t kExceptionMessageSize = 5120;

// The runtime copies the stack around the raising frames when it unwinds: these frames carry no
// address-sanitizer guard zones and the message lives outside the stack.
thread_local char t_ExceptionMessage[kExceptionMessageSize];

VANTU_NO_STACK_GUARDS MonoMethod* FindMessageConstructor(MonoClass* klass)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        void* parameters = nullptr;
        MonoType* first = mono_signature_get_param_count(signature) == 1
                              ? mono_signature_get_params(signature, &parameters)
                              : nullptr;
        if (first && mono_type_get_type(first) == MONO_TYPE_STRING)
            return method;
    }
    return nullptr;
}

// The constructor runs managed code, where a pending thread abort (a background thread while
// the runtime shuts down) is delivered: the runtime's own exception factory treats any
// exception from the constructor as fatal, so the constructor runs here with the exception it
// threw caught, and that exception is what the caller gets.
VANTU_NO_STACK_GUARDS MonoException* NewException(MonoImage* image, const char* nameSpace, const char* name,
                                                   const char* message)
{
    MonoClass* klass = image ? mono_class_from_name(image, nameSpace, name) : nullptr;
    MonoMethod* constructor = klass ? FindMessageConstructor(klass) : nullptr;
    if (!constructor)
        return mono_exception_from_name_msg(image, nameSpace, name, message);
    MonoDomain* domain = mono_domain_get();
    MonoObject* exception = mono_object_new(domain, klass);
    void* arguments[] = {mono_string_new(domain, message)};
    MonoObject* thrown = nullptr;
    mono_runtime_invoke(constructor, exception, arguments, &thrown);
    return reinterpret_cast<MonoException*>(thrown ? thrown : exception);
}

[[noreturn]] VANTU_NO_STACK_GUARDS void Raise(MonoImage* image, const char* nameSpace, const char* name,
                                              const char* format, va_list args)
{
    char* message = t_ExceptionMessage;
    vsnprintf(message, kExceptionMessageSize, format, args);
    mono_raise_exception(NewException(image, nameSpace, name, message));
    std::abort(); // not reached: the runtime unwinds
}
} // namespace

#define VANTU_RAISE(image, nameSpace, name)                                                                  \
    va_list args;                                                                                            \
    va_start(args, format);                                                                                  \
    Raise(image, nameSpace, name, format, args)

VANTU_NO_STACK_GUARDS void RaiseManagedException(const char* nameSpace, const char* name, const char* format,
                                                 ...)
{
    VANTU_RAISE(mono_get_corlib(), nameSpace, name);
}

VANTU_NO_STACK_GUARDS void RaiseSystemException(const char* name, const char* format, ...)
{
    VANTU_RAISE(mono_get_corlib(), "System", name);
}

VANTU_NO_STACK_GUARDS void RaiseVantuException(const char* format, ...)
{
    MonoManager* manager = GetMonoManagerIfExists();
    VANTU_RAISE(manager ? manager->GetEngineImage() : nullptr, "VantuEngine", "VantuException");
}

VANTU_NO_STACK_GUARDS void RaiseIndexOutOfRangeException(const char* format, ...)
{
    VANTU_RAISE(mono_get_corlib(), "System", "IndexOutOfRangeException");
}

VANTU_NO_STACK_GUARDS void RaiseNullReferenceException(const char* format, ...)
{
    VANTU_RAISE(mono_get_corlib(), "System", "NullReferenceException");
}

VANTU_NO_STACK_GUARDS void RaiseArgumentException(const char* format, ...)
{
    VANTU_RAISE(mono_get_corlib(), "System", "ArgumentException");
}

VANTU_NO_STACK_GUARDS void RaiseSecurityException(const char* format, ...)
{
    VANTU_RAISE(mono_get_corlib(), "System.Security", "SecurityException");
}

VANTU_NO_STACK_GUARDS void RaiseNullReferenceExceptionForObject()
{
    RaiseNullReferenceException("%s", "");
}

MonoObject* ScriptingObjectNullCheck(MonoObject* object)
{
    if (!object)
        RaiseNullReferenceException("(null)");
    return object;
}

MonoString* ScriptingStringNullCheck(MonoString* string)
{
    if (!string)
        RaiseNullReferenceException("(null)");
    return string;
}

namespace
{
bool ParseFrame(const std::string& trace, size_t& from, std::string& file, int32_t& line)
{
    const size_t at = trace.find("(at ", from);
    if (at == std::string::npos)
        return false;
    const size_t start = at + 4;
    const size_t colon = trace.find(':', start);
    if (colon == std::string::npos)
        return false;
    file = trace.substr(start, colon - start);
    for (char& c : file)
        if (c == '\\')
            c = '/';
    line = int32_t(std::strtol(trace.c_str() + colon + 1, nullptr, 10));
    from = colon + 1;
    return true;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

void ParseStackTraceFileAndLine(const std::string& trace, std::string& file, int32_t& line)
{
    size_t from = 0;
    std::string firstFile;
    int32_t firstLine = 0;
    if (!ParseFrame(trace, from, firstFile, firstLine))
        return;
    file = firstFile;
    line = firstLine;
    if (firstFile.empty() || firstFile[0] != '/' || StartsWith(firstFile, GetCurrentDirectory()))
        return;
    std::string laterFile;
    int32_t laterLine = 0;
    while (ParseFrame(trace, from, laterFile, laterLine))
        if (laterFile.empty() || laterFile[0] != '/')
        {
            file = laterFile;
            line = laterLine;
            return;
        }
}

ExceptionDescription ExtractExceptionMessageAndStackTrace(MonoObject* exception)
{
    ExceptionDescription description;
    MonoManager* manager = GetMonoManagerIfExists();
    ScriptingMethod* extract =
        manager ? manager->GetCommonClasses().stackTraceUtility_ExtractStringFromExceptionInternal : nullptr;
    if (!extract)
        return description;
    MonoString* message = nullptr;
    MonoString* trace = nullptr;
    void* arguments[] = {exception, &message, &trace};
    MonoObject* second = nullptr;
    mono_runtime_invoke(extract->monoMethod, nullptr, arguments, &second);
    if (second)
    {
        std::string text = "Couldn't extract exception string from exception (another exception of class '";
        text += mono_class_get_name(mono_object_get_class(second));
        text += "' was thrown while processing the stack trace)";
        ErrorString(text.c_str());
        return description;
    }
    description.message = ScriptingStringToUTF8(message);
    description.rawStackTrace = ScriptingStringToUTF8(trace);
    if (!description.rawStackTrace.empty())
    {
        description.stackTrace = description.rawStackTrace;
        PostprocessStacktrace(description.rawStackTrace.c_str(), description.stackTrace);
        ParseStackTraceFileAndLine(description.stackTrace, description.file, description.line);
    }
    return description;
}

void LogScriptingException(MonoObject* exception, int32_t contextInstanceID, const char* prefix)
{
    ExceptionDescription description = ExtractExceptionMessageAndStackTrace(exception);
    if (prefix && *prefix)
        description.message = std::string(prefix) + description.message;
    PrintLogMessage(description.message.c_str(), description.stackTrace.c_str(),
                    description.rawStackTrace.c_str(), description.errorNumber, description.file.c_str(),
                    description.line, kLogModeManagedException, contextInstanceID, 0);
}
