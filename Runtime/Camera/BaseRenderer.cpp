#include "Runtime/Camera/BaseRenderer.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/MurmurHash2.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr uint32_t kCustomPropertiesSeed = 0x9747B28C;
} // namespace

BaseRenderer::~BaseRenderer()
{
    if (m_CustomProperties)
    {
        m_CustomProperties->~CustomPropertyBlock();
        VANTU_FREE(kMemShader, m_CustomProperties);
    }
}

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

CustomPropertyBlock& BaseRenderer::GetOrCreateCustomProperties()
{
    if (!m_CustomProperties)
        m_CustomProperties =
            new (VANTU_MALLOC(kMemShader, sizeof(CustomPropertyBlock))) CustomPropertyBlock();
    return *m_CustomProperties;
}

uint32_t BaseRenderer::UpdateCustomPropertiesHash()
{
    m_CustomPropertiesHash = 0;
    if (m_CustomProperties)
    {
        const dynamic_array<float>& values = m_CustomProperties->GetFloats();
        m_CustomPropertiesHash =
            MurmurHash2(values.data(), int32_t(values.size() * sizeof(float)), kCustomPropertiesSeed);
    }
    return m_CustomPropertiesHash;
}

void BaseRenderer::ApplyCustomPropertiesToMaterial(Vantu::Material& material, const Shader& shader,
                                                   int subShaderIndex) const
{
    if (!m_CustomProperties)
        return;
    const Prismel::RuntimeShader* runtime = shader.GetRuntimeShader();
    if (!runtime || subShaderIndex < 0 || size_t(subShaderIndex) >= runtime->m_SubShaders.size())
        return;
    const std::vector<int32_t>& used = runtime->m_SubShaders[size_t(subShaderIndex)]->m_ReferencedPropertyIDs;
    const dynamic_array<float>& values = m_CustomProperties->GetFloats();
    for (const CustomPropertyBlock::Descriptor& d : m_CustomProperties->GetDescriptors())
    {
        if (d.textureDimension != 0 || std::find(used.begin(), used.end(), d.id) == used.end())
            continue;
        const size_t needed = size_t(d.rows) * d.columns;
        if (d.offset < 0 || size_t(d.offset) + needed > values.size())
            continue;
        const float* v = values.data() + d.offset;
        if (d.rows == 1 && d.columns == 4)
            material.SetColor(d.id, MaterialColor{v[0], v[1], v[2], v[3]});
        else if (d.rows == 1 && d.columns == 1)
            material.SetFloat(d.id, v[0]);
        else if (d.rows == 4 && d.columns == 4)
            material.SetMatrix(d.id, v);
    }
}
