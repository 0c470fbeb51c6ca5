/*
 * Each lookup returns the installed object, or the static default while the pointer is null;
 * installing takes no ownership.
 */
#include "Runtime/Core/Utilities/TextureSettingsInterface.h"

namespace
{
TextureSettingsInterface g_NoTextures;
TextureSettingsInterface* g_Textures = nullptr;
} // namespace

TextureSettingsInterface& GetTextureSettingsInterface()
{
    return g_Textures ? *g_Textures : g_NoTextures;
}

void SetTextureSettingsInterface(TextureSettingsInterface* textures)
{
    g_Textures = textures;
}
