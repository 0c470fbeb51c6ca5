#include "Shaders/Textures/TextureTestSupport.h"

namespace
{
const bool g_TexturesAreReal = UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
                               UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D) &&
                               UseRealClassForTests(ClassID_Cubemap, &RegisterClass_Cubemap) &&
                               UseRealClassForTests(ClassID_Texture3D, &RegisterClass_Texture3D);
} // namespace

void EnsureTextureClassesForTests()
{
    (void)g_TexturesAreReal;
    EnsureObjectModelForTests();
}
