/*
 * Resolves the touch source at call time. The installed pointer is borrowed, and replacing it does
 * not delete the previous object.
 */
#include "Runtime/Mono/Bindings/TouchInputInterface.h"

namespace
{
TouchInputInterface g_DefaultTouchInputInterface;
TouchInputInterface* g_InstalledTouchInputInterface = nullptr;
} // namespace

TouchInputInterface& GetTouchInputInterface()
{
    return g_InstalledTouchInputInterface ? *g_InstalledTouchInputInterface : g_DefaultTouchInputInterface;
}

void SetTouchInputInterface(TouchInputInterface* implementation)
{
    g_InstalledTouchInputInterface = implementation;
}
