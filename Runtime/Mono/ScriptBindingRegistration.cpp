/*
 * Holds one replaceable function for the engine interface and a growing list for the other groups,
 * and runs them all on request, the engine interface first.
 */
#include "Runtime/Mono/ScriptBindingRegistration.h"

#include <vector>

namespace
{
ScriptBindingRegistrationFunction g_EngineInterface = nullptr;

std::vector<ScriptBindingRegistrationFunction>& Registrations()
{
    // Constructed on first use, so static initializers elsewhere may add functions in whatever
    // order they run.
    static std::vector<ScriptBindingRegistrationFunction> functions;
    return functions;
}
} // namespace

void SetEngineInterfaceRegistration(ScriptBindingRegistrationFunction function)
{
    g_EngineInterface = function;
}

void AddScriptBindingRegistration(ScriptBindingRegistrationFunction function)
{
    Registrations().push_back(function);
}

void RegisterAllScriptBindings()
{
    if (g_EngineInterface)
        g_EngineInterface();
    for (ScriptBindingRegistrationFunction function : Registrations())
        function();
}
