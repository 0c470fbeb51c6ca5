#include "Runtime/Mono/Bindings/OnScreenKeyboardInterface.h"

namespace
{
OnScreenKeyboardInterface g_Default;
OnScreenKeyboardInterface* g_Installed = nullptr;
} // namespace

OnScreenKeyboardInterface& GetOnScreenKeyboardInterface()
{
    return g_Installed ? *g_Installed : g_Default;
}

void SetOnScreenKeyboardInterface(OnScreenKeyboardInterface* implementation)
{
    g_Installed = implementation;
}
