#include "Runtime/Core/Utilities/RenderResourcesInterface.h"

namespace
{
RenderResourcesInterface g_Default;
RenderResourcesInterface* g_Installed = nullptr;
} // namespace

RenderResourcesInterface& GetRenderResourcesInterface()
{
    return g_Installed ? *g_Installed : g_Default;
}

void SetRenderResourcesInterface(RenderResourcesInterface* implementation)
{
    g_Installed = implementation;
}
