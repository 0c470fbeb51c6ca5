/*
 * Selects between the installed display manager and a main-screen default, and passes the
 * platform's display handles to the scripts' Display class as a managed array.
 */
#include "Runtime/Mono/Bindings/DisplayListInterface.h"

#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/Mono/Bindings/EngineStaticCalls.h"

namespace
{
DisplayListInterface g_DefaultDisplayListInterface;
DisplayListInterface* g_InstalledDisplayListInterface = nullptr;
} // namespace

void DisplayListInterface::GetRenderingSize(void*, int32_t& width, int32_t& height)
{
    width = GetScreenManagerInterface().GetWidth();
    height = GetScreenManagerInterface().GetHeight();
}

DisplayListInterface& GetDisplayListInterface()
{
    return g_InstalledDisplayListInterface ? *g_InstalledDisplayListInterface : g_DefaultDisplayListInterface;
}

void SetDisplayListInterface(DisplayListInterface* implementation)
{
    g_InstalledDisplayListInterface = implementation;
}

void RecreateScriptDisplayList(void* const* displays, size_t count)
{
    MonoClass* display = FindEngineClass("Display");
    if (!display)
        return;
    // Handles travel as an array of IntPtr, one pointer-sized element per display in the given
    // order. A count of zero passes an empty array, not null, and never reads displays.
    MonoArray* handles = mono_array_new(mono_domain_get(), mono_get_intptr_class(), count);
    for (size_t i = 0; i < count; ++i)
        mono_array_set(handles, void*, i, displays[i]);
    // A reference-type argument is passed to the runtime as the object pointer itself, not as a
    // pointer to it.
    void* arguments[] = {handles};
    CallEngineStatic(display, "RecreateDisplayList", arguments, 1);
}
