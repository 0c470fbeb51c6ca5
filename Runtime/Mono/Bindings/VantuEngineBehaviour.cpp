// Internal calls of VantuEngine.Behaviour: the enabled switch of every component that can be
// enabled.
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"

namespace
{
VANTU_BINDING MonoBoolean Behaviour_CUSTOM_get_enabled(MonoObject* self)
{
    return ToBindingBool(GetReceiverOrRaise<Behaviour>(self, ClassID_Behaviour, "get_enabled").GetEnabled());
}

VANTU_BINDING void Behaviour_CUSTOM_set_enabled(MonoObject* self, MonoBoolean value)
{
    Behaviour& behaviour = GetReceiverOrRaise<Behaviour>(self, ClassID_Behaviour, "set_enabled");
    // An unchanged value sends nothing (the setter's own rule).
    behaviour.SetEnabled(BindingBool(value));
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_Behaviour_get_enabled, "VantuEngine.Behaviour::get_enabled",
                    Behaviour_CUSTOM_get_enabled)
VANTU_INTERNAL_CALL(VantuEngine_Behaviour_set_enabled, "VantuEngine.Behaviour::set_enabled",
                    Behaviour_CUSTOM_set_enabled)
