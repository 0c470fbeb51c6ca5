/*
 * Sets the state an object needs before its passes and decides whether a pass may run at the
 * current quality level. The lightmap state goes to shared places: keywords to the current keyword
 * set, textures to the built-in parameter values, vectors to the shader constants. It therefore
 * stays in force for later draws until something sets it anew, and belongs before the pass is set
 * so that the pass picks up the keywords.
 */
#include "Runtime/Camera/ObjectRenderState.h"

#include "Runtime/Camera/CameraRender.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/LightmapSettings.h"

namespace
{
void BindLightmap(const char* name, TextureID texture)
{
    int index = -1;
    if (!GetBuiltinTexEnvParamIndex(name, index))
        return;
    TexEnvData& env = Prismel::GetBuiltinParamValues().GetWritableTexEnvParam(index);
    env.texture = texture;
    // The low four bits hold the texture dimension and are replaced, with zero for no texture; the
    // higher flags stay.
    env.flags = uint16_t((env.flags & ~0xF) | (texture ? kTexDim2D : 0));
}

void SetKeywordPair(const char* on, const char* off)
{
    ShaderKeywordSet& keywords = GetCurrentShaderKeywordSet();
    keywords.Enable(ShaderKeyword::Create(on));
    keywords.Disable(ShaderKeyword::Create(off));
}
} // namespace

void SetupObjectMatrix(const Matrix4x4f& matrix, int32_t transformType)
{
    if (GfxDevice* device = GetGfxDevice())
        device->SetWorldMatrixAndType(matrix, TransformType(transformType));
}

bool SetupObjectLightmaps(const LightmapSettings* settings, int lightmapIndex, const float scaleOffset[4],
                          bool setMatrix)
{
    const TextureID* ids = nullptr;
    // The cache holds three IDs per lightmap, so index 2 starts at entry 6.
    if (settings && lightmapIndex >= 0 && lightmapIndex < settings->GetTextureIDCacheCount())
        ids = settings->GetTextureIDCache().data() + 3 * lightmapIndex;
    if (!ids || ids[0] == 0)
    {
        SetKeywordPair("LIGHTMAP_OFF", "LIGHTMAP_ON");
        SetKeywordPair("DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON");
        return false;
    }
    SetKeywordPair("LIGHTMAP_ON", "LIGHTMAP_OFF");
    if (settings->GetLightmapsMode() == 2)
        SetKeywordPair("DIRLIGHTMAP_ON", "DIRLIGHTMAP_OFF");
    else
        SetKeywordPair("DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON");
    const TextureID black = GetBlackTextureID();
    BindLightmap("vantu_Lightmap", ids[0]);
    BindLightmap("vantu_LightmapInd", ids[1] ? ids[1] : black);
    BindLightmap("vantu_LightmapThird", ids[2] ? ids[2] : black);
    SetShaderVector("vantu_LightmapST", scaleOffset[0], scaleOffset[1], scaleOffset[2], scaleOffset[3]);
    if (setMatrix)
    {
        // Scale on the diagonal, offset in the last column: u becomes u * scaleOffset[0] +
        // scaleOffset[2].
        Matrix4x4f m;
        m.Get(0, 0) = scaleOffset[0];
        m.Get(1, 1) = scaleOffset[1];
        m.Get(0, 3) = scaleOffset[2];
        m.Get(1, 3) = scaleOffset[3];
        SetShaderMatrix("vantu_LightmapMatrix", m);
    }
    return true;
}

uint32_t GetQualityShaderOptions()
{
    QualitySettings* quality = GetQualitySettings();
    return quality && quality->GetCurrent().softVegetation ? 1u : 0u;
}

// Without a shader, a valid active subshader or a pass index in range, nothing is ruled out and
// the answer is true.
bool IsPassEnabledByQuality(int passIndex, Vantu::Material& material)
{
    Shader* shader = material.GetShader();
    if (!shader)
        return true;
    const Prismel::RuntimeShader& runtime = *shader->GetRuntimeShader();
    if (size_t(runtime.m_ActiveSubShader) >= runtime.m_SubShaders.size())
        return true;
    const Prismel::SubShader& sub = *runtime.m_SubShaders[size_t(runtime.m_ActiveSubShader)];
    if (passIndex < 0 || size_t(passIndex) >= sub.GetPassCount())
        return true;
    const uint32_t required = sub.GetPass(size_t(passIndex))->RequiresSoftVegetation() ? 1u : 0u;
    // A pass that needs the option gives 1 & ~0 = 1 while it is off and is refused; with it on, 1
    // & ~1 = 0.
    return (required & ~GetQualityShaderOptions()) == 0;
}
