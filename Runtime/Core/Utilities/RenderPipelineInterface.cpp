#include "Runtime/Core/Utilities/RenderPipelineInterface.h"

namespace
{
RenderPipelineInterface g_Default;
RenderPipelineInterface* g_Installed = nullptr;
} // namespace

RenderPipelineInterface& GetRenderPipelineInterface()
{
    return g_Installed ? *g_Installed : g_Default;
}

void SetRenderPipelineInterface(RenderPipelineInterface* implementation)
{
    g_Installed = implementation;
}
