#include "Runtime/Shaders/Textures/LightmapSettings.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
TextureID TextureIDOf(const PPtr<Texture2D>& reference)
{
    Texture2D* texture = reference;
    return texture ? texture->GetTextureID() : 0;
}
} // namespace

Object* LightmapSettings::GetLightProbes() const
{
    return ResolveInstanceID(m_LightProbes.instanceID);
}

void LightmapSettings::RebuildTextureIDCache()
{
    m_TextureIDCache.assign(m_Lightmaps.size() * 3, 0);
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        m_TextureIDCache[3 * i] = TextureIDOf(m_Lightmaps[i].m_Lightmap);
        m_TextureIDCache[3 * i + 1] = TextureIDOf(m_Lightmaps[i].m_IndirectLightmap);
        m_TextureIDCache[3 * i + 2] = TextureIDOf(m_Lightmaps[i].m_ThirdLightmap);
    }
    m_CacheCount = int(m_Lightmaps.size());
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int current = int(m_Lightmaps.size());
    int adding = int(lightmaps.size());
    if (current + adding > kMaxLightmaps)
    {
        const int allowed = std::max(kMaxLightmaps - current, 0);
        char message[300];
        snprintf(
            message, sizeof(message),
            "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i "
            "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
            adding, kMaxLightmaps, allowed);
        ErrorString(message);
        adding = allowed;
    }
    if (adding < 1)
        return;
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + adding);
    RebuildTextureIDCache();
}

LightmapSettings* GetLightmapSettings()
{
    return static_cast<LightmapSettings*>(GlobalManagerTable::GetSlot(kLightmapSettingsSlot));
}

namespace
{
void RegisterLightmapSettingsClass()
{
    RegisterObjectClass<LightmapSettings>();
    RegisterObjectTransfers<LightmapSettings>();
}
} // namespace

void RegisterClass_LightmapSettings()
{
    RegisterClassCallbacks(ClassID_LightmapSettings, &RegisterLightmapSettingsClass, nullptr, nullptr,
                           nullptr);
}
