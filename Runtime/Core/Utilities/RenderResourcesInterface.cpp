/*
 * The choice between installed and default implementation is made anew on each lookup; a reference
 * fetched earlier keeps pointing at the old one after a change.
 */
#include "Runtime/Core/Utilities/RenderResourcesInterface.h"

namespace
{
RenderResourcesInterface g_DefaultRenderResourcesInterface;
RenderResourcesInterface* g_InstalledRenderResourcesInterface = nullptr;
} // namespace

RenderResourcesInterface& GetRenderResourcesInterface()
{
    return g_InstalledRenderResourcesInterface ? *g_InstalledRenderResourcesInterface
                                               : g_DefaultRenderResourcesInterface;
}

void SetRenderResourcesInterface(RenderResourcesInterface* implementation)
{
    g_InstalledRenderResourcesInterface = implementation;
}
