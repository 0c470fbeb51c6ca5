/*
 * Finds managed methods by walking a class's method list and wraps them in ScriptingMethod
 * records. GetMethod filters by name and flags, then leaves the wrapping to Produce. A successful
 * call makes a new record, which goes back through Release; nothing is cached here.
 */
#include "Runtime/Mono/ScriptingMethodFactory.h"

#include <cstring>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

// The flags add up: 5 (instance only, without arguments) refuses static methods and instance
// methods with parameters. Static only and instance only together match nothing. The base-type
// flag is not read here, as it steers the registry's search.
bool MonoMethodMatchesSearchFlags(MonoMethod* method, int32_t flags)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (!signature)
        return false;
    const bool isInstance = mono_signature_is_instance(signature);
    if ((flags & kScriptingMethodStaticOnly) && isInstance)
        return false;
    if ((flags & kScriptingMethodInstanceOnly) && !isInstance)
        return false;
    if ((flags & kScriptingMethodWithoutArguments) && mono_signature_get_param_count(signature) != 0)
        return false;
    return true;
}

ScriptingMethod* ScriptingMethodFactory_Mono::GetMethod(MonoClass* klass, const char* name,
                                                        int32_t searchFlags)
{
    // The runtime keeps its position in this variable; null starts at the first method.
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        // A method whose signature cannot be loaded matches no flags: Produce reports it when it
        // is asked for directly.
        if (std::strcmp(mono_method_get_name(method), name) == 0 &&
            MonoMethodMatchesSearchFlags(method, searchFlags))
            return Produce(method);
    }
    return nullptr;
}

ScriptingMethod* ScriptingMethodFactory_Mono::Produce(MonoMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (!signature)
    {
        // The runtime keeps no loader error to hand out here; name the method instead.
        ErrorString(FormatString("Error looking up signature for method %s.%s",
                                 mono_class_get_name(mono_method_get_class(method)),
                                 mono_method_get_name(method))
                        .c_str());
        return nullptr;
    }
    ScriptingMethod* record = new ScriptingMethod;
    record->monoMethod = method;
    // Null means that there is no direct entry to call.
    record->fastMonoMethod = nullptr;
    record->isInstance = mono_signature_is_instance(signature);
    return record;
}

void ScriptingMethodFactory_Mono::Release(ScriptingMethod* method)
{
    delete method;
}
