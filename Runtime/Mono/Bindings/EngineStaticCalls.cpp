/*
 * Finds engine classes and invokes their static methods by name, treating a missing manager,
 * image, class or method as a quiet failure.
 */
#include "Runtime/Mono/Bindings/EngineStaticCalls.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"

MonoClass* FindEngineClass(const char* name)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoImage* image = manager ? manager->GetEngineImage() : nullptr;
    return image ? mono_class_from_name(image, "VantuEngine", name) : nullptr;
}

bool CallEngineStatic(MonoClass* klass, const char* method, void** arguments, int argumentCount)
{
    // Matches on name and parameter count only, so overloads with equal counts are not told apart.
    MonoMethod* found = klass ? mono_class_get_method_from_name(klass, method, argumentCount) : nullptr;
    if (!found)
        return false;
    MonoObject* exception = nullptr;
    // With an exception slot given, the runtime stores a managed exception there instead of
    // letting it unwind through native callers.
    mono_runtime_invoke(found, nullptr, arguments, &exception);
    if (exception)
        LogScriptingException(exception, 0, "");
    return exception == nullptr;
}
