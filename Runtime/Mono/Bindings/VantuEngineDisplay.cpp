// Internal calls of VantuEngine.Display: each takes the platform's display handle (zero for
// the placeholder the scripts start with) and asks the platform layer's display manager.
#include <cstring>

#include "Runtime/Mono/Bindings/DisplayListInterface.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"

namespace
{
// The managed RenderBuffer: the render texture's instance ID and the native buffer handle,
// which is a pointer and so as wide as one.
struct ScriptRenderBuffer
{
    int32_t renderTextureInstanceID;
    void* bufferHandle;
};

void Display_CUSTOM_GetSystemExtImpl(void* display, int32_t* width, int32_t* height)
{
    GetDisplayListInterface().GetRenderingSize(display, *width, *height);
}

void Display_CUSTOM_GetRenderingExtImpl(void* display, int32_t* width, int32_t* height)
{
    GetDisplayListInterface().GetRenderingSize(display, *width, *height);
}

void Display_CUSTOM_GetRenderingBuffersImpl(void* display, ScriptRenderBuffer* color,
                                            ScriptRenderBuffer* depth)
{
    color->renderTextureInstanceID = depth->renderTextureInstanceID = 0;
    GetDisplayListInterface().GetRenderingBuffers(display, color->bufferHandle, depth->bufferHandle);
}

void Display_CUSTOM_SetRenderingResolutionImpl(void* display, int32_t width, int32_t height)
{
    GetDisplayListInterface().SetRenderingResolution(display, width, height);
}

void Display_CUSTOM_ActivateDisplayImpl(void* display)
{
    GetDisplayListInterface().ActivateDisplay(display);
}
} // namespace

#define DISPLAY_CALL(name, function)                                                                         \
    VANTU_INTERNAL_CALL(VantuEngine_Display_##name, "VantuEngine.Display::" #name, function)
DISPLAY_CALL(GetSystemExtImpl, Display_CUSTOM_GetSystemExtImpl)
DISPLAY_CALL(GetRenderingExtImpl, Display_CUSTOM_GetRenderingExtImpl)
DISPLAY_CALL(GetRenderingBuffersImpl, Display_CUSTOM_GetRenderingBuffersImpl)
DISPLAY_CALL(SetRenderingResolutionImpl, Display_CUSTOM_SetRenderingResolutionImpl)
DISPLAY_CALL(ActivateDisplayImpl, Display_CUSTOM_ActivateDisplayImpl)
