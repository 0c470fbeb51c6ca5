// Internal calls of VantuEngine.Light: colour, intensity (clamped to 0..8) and range (never
// negative); each setter refreshes the light's derived values.
#include "Runtime/Camera/Light.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"

namespace
{
// Raises when the wrapper has no live light behind it, so callers use the reference without a
// test. The name identifies the calling member.
Light& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<Light>(self, ClassID_Light, name);
}

// The colour goes back through the pointer; if the receiver raises, nothing is written to it.
VANTU_BINDING void Light_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = Receiver(self, "INTERNAL_get_color").GetColor();
}

VANTU_BINDING void Light_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    Receiver(self, "INTERNAL_set_color").SetColor(*value);
}

VANTU_BINDING float Light_Get_Custom_PropIntensity(MonoObject* self)
{
    return Receiver(self, "get_intensity").GetIntensity();
}

VANTU_BINDING void Light_Set_Custom_PropIntensity(MonoObject* self, float value)
{
    // The limits are applied inside SetIntensity, not here: setting 12 reads back as 8, and -1 as
    // 0.
    Receiver(self, "set_intensity").SetIntensity(value);
}

VANTU_BINDING void Light_Set_Custom_PropRange(MonoObject* self, float value)
{
    Receiver(self, "set_range").SetRange(value);
}
} // namespace

// The name becomes part of "VantuEngine.Light::" and must match the managed method, including the
// INTERNAL_ prefix on the colour calls.
#define LIGHT_CALL(name, function)                                                                           \
    VANTU_INTERNAL_CALL(VantuEngine_Light_##name, "VantuEngine.Light::" #name, function)
LIGHT_CALL(INTERNAL_get_color, Light_CUSTOM_INTERNAL_get_color)
LIGHT_CALL(INTERNAL_set_color, Light_CUSTOM_INTERNAL_set_color)
LIGHT_CALL(get_intensity, Light_Get_Custom_PropIntensity)
LIGHT_CALL(set_intensity, Light_Set_Custom_PropIntensity)
LIGHT_CALL(set_range, Light_Set_Custom_PropRange)
