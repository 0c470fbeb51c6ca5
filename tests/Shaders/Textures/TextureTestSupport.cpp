/*
 * Swaps the real texture, lightmap settings and sprite classes into the object model while the
 * program's statics are initialized, before a test can ask for an object.
 * EnsureTextureClassesForTests then has the object model itself set up.
 */
#include "Shaders/Textures/TextureTestSupport.h"

#include "Runtime/Shaders/Textures/LightmapSettings.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Sprite.h"

namespace
{
// The chain stops at the first registration that returns false, leaving the later classes
// unregistered.
const bool g_TexturesAreReal = UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
                               UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D) &&
                               UseRealClassForTests(ClassID_Cubemap, &RegisterClass_Cubemap) &&
                               UseRealClassForTests(ClassID_Texture3D, &RegisterClass_Texture3D) &&
                               UseRealClassForTests(ClassID_LightmapSettings, &RegisterClass_LightmapSettings) &&
                               UseRealClassForTests(ClassID_Sprite, &RegisterClass_Sprite) &&
                               UseRealClassForTests(ClassID_RenderTexture, &RegisterClass_RenderTexture);
} // namespace

void EnsureTextureClassesForTests()
{
    (void)g_TexturesAreReal;
    EnsureObjectModelForTests();
}
