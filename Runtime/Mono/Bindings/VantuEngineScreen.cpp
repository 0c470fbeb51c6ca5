// Internal calls of VantuEngine.Screen: the size, density and resolution of the screen the
// game renders to, and the requests that the screen manager applies between frames.
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/DeviceServicesInterface.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"

namespace
{
// Comes from the device services, while get_width and get_height read the screen manager, so the
// two answers have separate sources.
ScriptResolution Screen_Get_Custom_PropCurrentResolution()
{
    return GetDeviceServicesInterface().GetCurrentResolution();
}

// Hands over a request and returns nothing. Width, height and refresh rate go on unchecked, so any
// limit on them has to be kept behind RequestResolution.
void Screen_CUSTOM_SetResolution(int32_t width, int32_t height, MonoBoolean fullScreen, int32_t refreshRate)
{
    GetDeviceServicesInterface().RequestResolution(width, height, BindingBool(fullScreen), refreshRate);
}

int32_t Screen_Get_Custom_PropWidth()
{
    return GetScreenManagerInterface().GetWidth();
}

int32_t Screen_Get_Custom_PropHeight()
{
    return GetScreenManagerInterface().GetHeight();
}

float Screen_Get_Custom_PropDpi()
{
    return GetDeviceServicesInterface().GetDPI();
}

MonoBoolean Screen_Get_Custom_PropFullScreen()
{
    return ToBindingBool(GetDeviceServicesInterface().IsFullScreen());
}

// The same value again makes no request.
void Screen_Set_Custom_PropFullScreen(MonoBoolean value)
{
    DeviceServicesInterface& device = GetDeviceServicesInterface();
    // Both sides are compared as bool, not as the raw MonoBoolean. With full screen on, setting
    // true ends here, and setting false requests false.
    if (device.IsFullScreen() != BindingBool(value))
        device.RequestSetFullscreen(BindingBool(value));
}
} // namespace

// The name is used twice: get_width is pasted into VantuEngine_Screen_get_width and turned into
// the text "VantuEngine.Screen::get_width". It must therefore be spelled exactly like the managed
// method.
#define SCREEN_CALL(name, function)                                                                          \
    VANTU_INTERNAL_CALL(VantuEngine_Screen_##name, "VantuEngine.Screen::" #name, function)
SCREEN_CALL(get_currentResolution, Screen_Get_Custom_PropCurrentResolution)
SCREEN_CALL(SetResolution, Screen_CUSTOM_SetResolution)
SCREEN_CALL(get_width, Screen_Get_Custom_PropWidth)
SCREEN_CALL(get_height, Screen_Get_Custom_PropHeight)
SCREEN_CALL(get_dpi, Screen_Get_Custom_PropDpi)
SCREEN_CALL(get_fullScreen, Screen_Get_Custom_PropFullScreen)
SCREEN_CALL(set_fullScreen, Screen_Set_Custom_PropFullScreen)
