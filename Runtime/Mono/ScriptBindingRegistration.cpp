#include "Runtime/Mono/ScriptBindingRegistration.h"

#include <vector>

#include "Runtime/Mono/Bindings/InternalCallRegistry.h"

namespace
{
std::vector<ScriptBindingRegistrationFunction>& Registrations()
{
    static std::vector<ScriptBindingRegistrationFunction> functions;
    return functions;
}
} // namespace

void AddScriptBindingRegistration(ScriptBindingRegistrationFunction function)
{
    Registrations().push_back(function);
}

void RegisterAllScriptBindings()
{
    RegisterAllInternalCalls();
    for (ScriptBindingRegistrationFunction function : Registrations())
        function();
}
