#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Core/Utilities/Log.h"

void BaseRenderer::GetWorldAABB(AABB& out)
{
    out = GetTransformInfo().worldAABB;
}

void BaseRenderer::RefreshTransformInfo()
{
    UpdateTransformInfo();
    m_TransformDirty = m_BoundsDirty = false;
}

void BaseRenderer::SetLightmapIndexInt(int index)
{
    if (index == -1)
    {
        m_LightmapIndex = 255;
        return;
    }
    if (uint32_t(index) > 255)
    {
        ReportLogMessage("Lightmap index must be less than 256", 0, "Runtime/Camera/BaseRenderer", __LINE__,
                         LogModeError, 0, 0);
        m_LightmapIndex = 255;
        return;
    }
    m_LightmapIndex = uint8_t(index);
}
