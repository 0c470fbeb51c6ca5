#include "Runtime/Mono/ScriptBindingRegistration.h"

#include <vector>

#include "Runtime/Mono/ComponentQueryBindings.h"
#include "Runtime/Mono/MathBindingRegistration.h"
#include "Runtime/Mono/MonoBehaviourBindings.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
std::vector<ScriptBindingRegistrationFunction>& Registrations()
{
    static std::vector<ScriptBindingRegistrationFunction> functions;
    return functions;
}

mono_bool Object_CUSTOM_CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjects(lhs, rhs);
}

// The managed instance of a script component is made by the host; its constructor has no
// native work to do.
void MonoBehaviour_CUSTOM_ctor(MonoObject* self) {}

// What the host's own managed classes need before any other binding exists.
void RegisterHostBindings()
{
    mono_add_internal_call("VantuEngine.Object::CompareBaseObjectsInternal",
                           reinterpret_cast<const void*>(&Object_CUSTOM_CompareBaseObjectsInternal));
    mono_add_internal_call("VantuEngine.MonoBehaviour::.ctor",
                           reinterpret_cast<const void*>(&MonoBehaviour_CUSTOM_ctor));
    RegisterMonoBehaviourBindings();
}
} // namespace

void AddScriptBindingRegistration(ScriptBindingRegistrationFunction function)
{
    Registrations().push_back(function);
}

void RegisterAllScriptBindings()
{
    RegisterHostBindings();
    RegisterComponentQueryBindings();
    RegisterMathInternalCalls();
    for (ScriptBindingRegistrationFunction function : Registrations())
        function();
}
