/*
 * Hands out the installed keyboard, or a default that opens none. The setter neither copies nor
 * deletes the object, so it must outlive its installation.
 */
#include "Runtime/Mono/Bindings/OnScreenKeyboardInterface.h"

namespace
{
OnScreenKeyboardInterface g_DefaultOnScreenKeyboardInterface;
OnScreenKeyboardInterface* g_InstalledOnScreenKeyboardInterface = nullptr;
} // namespace

OnScreenKeyboardInterface& GetOnScreenKeyboardInterface()
{
    return g_InstalledOnScreenKeyboardInterface ? *g_InstalledOnScreenKeyboardInterface
                                                : g_DefaultOnScreenKeyboardInterface;
}

void SetOnScreenKeyboardInterface(OnScreenKeyboardInterface* implementation)
{
    g_InstalledOnScreenKeyboardInterface = implementation;
}
