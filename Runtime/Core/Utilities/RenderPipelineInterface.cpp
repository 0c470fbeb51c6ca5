/*
 * Hands out the installed implementation or, without one, a static default that does nothing; the
 * pointer is not owned, so uninstall an implementation before destroying it.
 */
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"

namespace
{
RenderPipelineInterface g_DefaultRenderPipelineInterface;
RenderPipelineInterface* g_InstalledRenderPipelineInterface = nullptr;
} // namespace

RenderPipelineInterface& GetRenderPipelineInterface()
{
    return g_InstalledRenderPipelineInterface ? *g_InstalledRenderPipelineInterface
                                              : g_DefaultRenderPipelineInterface;
}

void SetRenderPipelineInterface(RenderPipelineInterface* implementation)
{
    g_InstalledRenderPipelineInterface = implementation;
}
