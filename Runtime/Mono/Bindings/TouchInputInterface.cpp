#include "Runtime/Mono/Bindings/TouchInputInterface.h"

namespace
{
TouchInputInterface g_Default;
TouchInputInterface* g_Installed = nullptr;
} // namespace

TouchInputInterface& GetTouchInputInterface()
{
    return g_Installed ? *g_Installed : g_Default;
}

void SetTouchInputInterface(TouchInputInterface* implementation)
{
    g_Installed = implementation;
}
