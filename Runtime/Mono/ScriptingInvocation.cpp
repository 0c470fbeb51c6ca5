#include "Runtime/Mono/ScriptingInvocation.h"

#include <cstring>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"

void ScriptingArguments::Clear()
{
    std::memset(this, 0, sizeof(*this));
}

bool ScriptingArguments::HasRoom()
{
    if (count < kMaxArguments)
        return true;
    if (!overflowed)
        ErrorString(FormatString("A scripting call takes at most %d arguments: the argument %d is refused",
                                 kMaxArguments, kMaxArguments + 1)
                        .c_str());
    overflowed = true;
    return false;
}

void ScriptingArguments::AddBoolean(bool value)
{
    if (!HasRoom())
        return;
    values[count].intValue = 0;
    values[count].booleanValue = value ? 1 : 0;
    arguments[count] = &values[count];
    types[count++] = kScriptingArgumentBoolean;
}

void ScriptingArguments::AddInt(int32_t value)
{
    if (!HasRoom())
        return;
    values[count].intValue = value;
    arguments[count] = &values[count];
    types[count++] = kScriptingArgumentInt;
}

void ScriptingArguments::AddFloat(float value)
{
    if (!HasRoom())
        return;
    values[count].floatValue = value;
    arguments[count] = &values[count];
    types[count++] = kScriptingArgumentFloat;
}

void ScriptingArguments::AddString(const char* text)
{
    if (!HasRoom())
        return;
    arguments[count] = NewScriptingString(text);
    types[count++] = kScriptingArgumentString;
}

void ScriptingArguments::AddObject(MonoObject* object)
{
    if (!HasRoom())
        return;
    arguments[count] = object;
    types[count++] = kScriptingArgumentObject;
}

void ScriptingArguments::AddArray(MonoArray* array)
{
    if (!HasRoom())
        return;
    arguments[count] = array;
    types[count++] = kScriptingArgumentArray;
}

MonoObject* InvokeScriptingMethod(ScriptingMethod* method, MonoObject* object, void** arguments,
                                  MonoObject** exception)
{
    if (!method)
    {
        ErrorString("Failed to call function because it was null");
        return nullptr;
    }
    if (method->fastMonoMethod)
    {
        typedef MonoObject* (*DirectEntry)(MonoObject*, MonoObject**);
        return reinterpret_cast<DirectEntry>(method->fastMonoMethod)(object, exception);
    }
    return mono_runtime_invoke(method->monoMethod, object, arguments, exception);
}

MonoObject* ScriptingInvocationNoArgs::Finish(MonoObject* result, MonoObject** exceptionOut)
{
    if (*exceptionOut)
    {
        exception = *exceptionOut;
        if (logException)
            LogScriptingException(exception, logContext, "");
        return nullptr;
    }
    return result;
}

// The per-frame calls take no arguments: no argument block to clear on every call.
MonoObject* ScriptingInvocationNoArgs::Invoke(MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    return Finish(InvokeScriptingMethod(method, object, static_cast<void**>(nullptr), exceptionOut),
                  exceptionOut);
}

bool ScriptingInvocationNoArgs::Check()
{
    if (!method)
    {
        ErrorString("Failed to call function because it was null");
        return false;
    }
    const char* name = mono_method_get_name(method->monoMethod);
    if (method->isInstance && !object)
    {
        ErrorStringObject(
            FormatString("Failed to call instance function %s because the no object was provided", name)
                .c_str(),
            logContext);
        return false;
    }
    if (!method->isInstance && object)
    {
        ErrorStringObject(
            FormatString("Failed to call static function %s because an object was provided", name).c_str(),
            logContext);
        return false;
    }
    return true;
}

MonoObject* ScriptingInvocationNoArgs::InvokeNoException()
{
    MonoObject* ignored = nullptr;
    return Invoke(&ignored);
}

ScriptingInvocation::ScriptingInvocation(MonoClass* klass, const char* methodName)
{
    MonoManager* manager = GetMonoManagerIfExists();
    method = manager ? manager->GetMethodRegistry().GetMethod(klass, methodName, 0) : nullptr;
}

MonoObject* ScriptingInvocation::InvokeWithArguments(ScriptingArguments& block, MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    if (block.overflowed)
    {
        ErrorStringObject("Failed to call function because it was given more arguments than a call can take",
                          logContext);
        return nullptr;
    }
    return Finish(InvokeScriptingMethod(method, object, block, exceptionOut), exceptionOut);
}

MonoObject* ScriptingInvocation::Invoke(MonoObject** exceptionOut)
{
    return InvokeWithArguments(arguments, exceptionOut);
}

bool ScriptingInvocation::Check()
{
    return ScriptingInvocationNoArgs::Check() && ArgumentsMatchSignature(method, arguments);
}

bool ScriptingInvocation::InvokeBoolean(MonoObject** exceptionOut)
{
    MonoObject* result = Invoke(exceptionOut);
    if (*exceptionOut || !method)
        return false;
    if (method->fastMonoMethod)
        return reinterpret_cast<uintptr_t>(result) != 0;
    // A method that returned no boolean answers false.
    return IsBoxedBooleanTrue(result);
}

MonoObject* ScriptingInvocation::InvokeChecked()
{
    if (!Check())
        return nullptr;
    MonoObject* local = nullptr;
    return Invoke(&local);
}

int ScriptingInvocation::TrimArgumentsToMethod()
{
    MonoMethodSignature* signature = method ? mono_method_signature(method->monoMethod) : nullptr;
    const int parameters = signature ? int(mono_signature_get_param_count(signature)) : 0;
    if (arguments.count > parameters)
        arguments.count = parameters;
    return parameters;
}

bool ArgumentsMatchSignature(ScriptingMethod* method, ScriptingArguments& arguments)
{
    if (arguments.overflowed)
        return false;
    MonoMethodSignature* signature = method ? mono_method_signature(method->monoMethod) : nullptr;
    if (!signature || int(mono_signature_get_param_count(signature)) != arguments.count)
        return false;
    void* iterator = nullptr;
    for (int i = 0; i < arguments.count; ++i)
    {
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        if (arguments.types[i] != kScriptingArgumentObject)
            continue;
        // A null object passes: nothing about its class can disagree.
        MonoObject* argument = static_cast<MonoObject*>(arguments.arguments[i]);
        if (!argument)
            continue;
        if (!mono_class_is_subclass_of(mono_object_get_class(argument), mono_class_from_mono_type(parameter),
                                       false))
            return false;
    }
    return true;
}

MonoObject* InvokeScriptingMethodLogged(MonoMethod* method, void** arguments, MonoObject** exception)
{
    MonoObject* local = nullptr;
    MonoObject** slot = exception ? exception : &local;
    *slot = nullptr;
    if (!IsCurrentThreadAttachedToRuntime())
    {
        ReportLogMessage("Thread is not attached to scripting runtime", 0, "", __LINE__, 0x40001, 0, 0);
        return nullptr;
    }
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, slot);
    if (*slot)
    {
        LogScriptingException(*slot, 0, "");
        return nullptr;
    }
    return result;
}

MonoObject* CallScriptingMethodByName(MonoClass* klass, const char* methodName, void** arguments,
                                      MonoObject** exception)
{
    MonoMethod* method = klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (!method)
    {
        ErrorString(FormatString("Couldn't call method %s in class %s because it wasn't found.", methodName,
                                 klass ? mono_class_get_name(klass) : "")
                        .c_str());
        return nullptr;
    }
    return InvokeScriptingMethodLogged(method, arguments, exception);
}

MonoObject* CallStaticScriptingMethod(const char* className, const char* methodName, void** arguments,
                                      MonoObject** exception)
{
    MonoMethod* method = FindEngineMethod(className, methodName);
    if (!method)
    {
        ErrorString(FormatString("Couldn't call method %s because the class %s or method couldn't be found.",
                                 methodName, className)
                        .c_str());
        return nullptr;
    }
    return InvokeScriptingMethodLogged(method, arguments, exception);
}
