/*
 * Limits loaded filter and wrap modes and hands a texture's sampling settings to the graphics
 * device, with anisotropy held between two process-wide limits.
 */
#include "Runtime/Shaders/Textures/TextureSettings.h"

#include <algorithm>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
int gUserMinAniso = 1;
int gUserMaxAniso = 16;
} // namespace

void TextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

void TextureSettings::Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const
{
    int aniso = 1;
    // Point filtering or a stored level of 0 leaves anisotropy at 1 whatever the limits are.
    // Otherwise the minimum is applied before the maximum: with limits 4 and 16, a stored 1 is
    // sent as 4.
    if (m_FilterMode != 0 && m_Aniso != 0)
        aniso = std::min(std::max(m_Aniso, gUserMinAniso), gUserMaxAniso);
    if (GfxDevice* device = GetGfxDevice())
        device->SetTextureParams(texture, (TextureDimension)dimension, m_FilterMode, m_WrapMode, aniso,
                                 hasMipMap, colorSpace);
}

void TextureSettings::SetAnisoLimits(int minAniso, int maxAniso)
{
    gUserMinAniso = minAniso;
    gUserMaxAniso = maxAniso;
    if (minAniso <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maxAniso > 16)
        ErrorString("gUserMaxAniso > 16");
}

void TextureSettings::GetAnisoLimits(int& minAniso, int& maxAniso)
{
    minAniso = gUserMinAniso;
    maxAniso = gUserMaxAniso;
}
