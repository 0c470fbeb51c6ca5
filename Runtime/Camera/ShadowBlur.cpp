// What receivers read of a light's shadows (its map, matrices, fade values and texel offsets),
// the cascade constants, and the screen-space blur of collected soft shadows.
#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraRender.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"

namespace
{
// Sample offsets on a unit scale; BlurScreenShadowMap multiplies them by radius, screen factor and
// texel size. The count must match the eight _BlurOffsets names there.
const float kPoissonTaps[8][2] = {{-0.957152f, -0.387798f}, {-0.799006f, 0.953368f},   {0.940856f, 0.726248f},
                                  {0.59923f, -0.8810998f},  {-0.288248f, -0.8555254f}, {0.038728f, 0.890072f},
                                  {0.9541f, -0.130284f},    {-0.455428f, 0.317178f}};

// Kept for the process; the instance IDs tell when the object model destroyed one.
int32_t g_BlurMaterial = 0;
int32_t g_RotatedBlurMaterial = 0;
// Set once the plain blur was asked for, so a shader that was not found is not searched for again
// until ReleaseShadowBlurMaterials clears this.
bool g_BlurLookedUp = false;

// Gives null for ID 0, for a destroyed object and for one that is not a material, so callers need
// a single test.
Vantu::Material* ResolveMaterial(int32_t id)
{
    return id ? dynamic_cast<Vantu::Material*>(Object::IDToPointer(id)) : nullptr;
}

int32_t MakeBlurMaterial(const char* shaderName)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader(shaderName) : nullptr;
    if (!shader)
        return 0;
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 13);
    return material ? material->GetInstanceID() : 0;
}

void FindBlurMaterials()
{
    // Two cases make the material: the first call, and a stored nonzero ID that no longer resolves
    // because the material was destroyed.
    if (!g_BlurLookedUp || (g_BlurMaterial && !ResolveMaterial(g_BlurMaterial)))
    {
        g_BlurLookedUp = true;
        g_BlurMaterial = MakeBlurMaterial("Hidden/Shadow-ScreenBlur");
    }
    // The rotated blur is asked for again on every call until it is found.
    if (!ResolveMaterial(g_RotatedBlurMaterial))
        g_RotatedBlurMaterial = MakeBlurMaterial("Hidden/Shadow-ScreenBlurRotated");
}
} // namespace

void SetupShadowShaderParams(Camera& camera, const Light& light, RenderTexture* shadowMap,
                             const Matrix4x4f& worldToShadow, bool noFade)
{
    if (Prismel::PropertySheet* globals = Prismel::GetGlobalProperties())
        globals->SetTexture(FastPropertyName("_ShadowMapTexture").index, shadowMap);
    SetShaderMatrix("_World2Shadow", worldToShadow);
    if (light.GetType() == kLightPoint)
    {
        const Vector3f& p = light.GetWorldPosition();
        // A point light of range 0 (or less) would give an infinite or negative inverse range,
        // and the shadow lookup would read infinite or NaN distances (a wrong result): 0 reads
        // as "no range" instead.
        SetShaderVector("_LightPositionRange", p.x, p.y, p.z,
                        light.GetRange() > 0 ? 1.0f / light.GetRange() : 0);
    }
    float data[4], fade[4];
    CalculateShadowFadeParams(camera, light.GetShadows().m_Strength, data, fade);
    SetShaderVector("vantu_LightmapFade", data[0], data[1], data[2], data[3]);
    // noFade zeroes the last two values only here; vantu_LightmapFade above gets them unaltered.
    SetShaderVector("_LightShadowData", data[0], data[1], noFade ? 0 : data[2], noFade ? 0 : data[3]);
    SetShaderVector("vantu_ShadowFadeCenterAndType", fade[0], fade[1], fade[2], fade[3]);
    // Without a map (a light whose map could not be made) the offsets are those of a one-texel
    // map rather than a read through a null texture (a crash).
    const float w = shadowMap ? float(shadowMap->GetWidth()) : 1.0f;
    const float h = shadowMap ? float(shadowMap->GetHeight()) : 1.0f;
    // Half a texel towards each of the four corners. For a 1024 by 512 map the x offsets are about
    // 0.00049 and the y offsets about 0.00098 in size, with varying signs.
    SetShaderVector("_ShadowOffsets0", -0.5f / w, -0.5f / h, 0, 0);
    SetShaderVector("_ShadowOffsets1", 0.5f / w, -0.5f / h, 0, 0);
    SetShaderVector("_ShadowOffsets2", -0.5f / w, 0.5f / h, 0, 0);
    SetShaderVector("_ShadowOffsets3", 0.5f / w, 0.5f / h, 0, 0);
}

// Does not replace SetupShadowShaderParams: matrices[0] is not read here, and _World2Shadow is set
// there.
void SetCascadedShadowShaderParams(const Matrix4x4f matrices[4], const float splits[5],
                                   const float spheres[4][4])
{
    SetShaderMatrix("_World2Shadow1", matrices[1]);
    SetShaderMatrix("_World2Shadow2", matrices[2]);
    SetShaderMatrix("_World2Shadow3", matrices[3]);
    // Five distances bound four cascades: cascade i runs from splits[i] to splits[i + 1], so the
    // far vector is the near one shifted by one.
    SetShaderVector("_LightSplitsNear", splits[0], splits[1], splits[2], splits[3]);
    SetShaderVector("_LightSplitsFar", splits[1], splits[2], splits[3], splits[4]);
    static const char* const kSpheres[4] = {"vantu_ShadowSplitSpheres0", "vantu_ShadowSplitSpheres1",
                                            "vantu_ShadowSplitSpheres2", "vantu_ShadowSplitSpheres3"};
    for (int i = 0; i < 4; ++i)
        SetShaderVector(kSpheres[i], spheres[i][0], spheres[i][1], spheres[i][2], spheres[i][3]);
    // The fourth value of each sphere is repeated in one vector, so a shader can get all four from
    // a single constant.
    SetShaderVector("vantu_ShadowSplitSqRadii", spheres[0][3], spheres[1][3], spheres[2][3], spheres[3][3]);
}

float ShadowBlurScreenFactor(float w, float h)
{
    // Area relative to 640 by 480, held between 1 and 2: 800 by 600 gives 1.5625, 1280 by 720
    // gives 3 and is cut to 2, and a size of 0, as when there is no camera manager, gives 1.
    const float s = (w / 640.0f) * (h / 480.0f);
    return s < 1 ? 1.0f : std::min(s, 2.0f);
}

Vantu::Material* GetShadowBlurMaterialForTests(bool rotated)
{
    FindBlurMaterials();
    return ResolveMaterial(rotated ? g_RotatedBlurMaterial : g_BlurMaterial);
}

void ReleaseShadowBlurMaterials()
{
    // Only the IDs are forgotten; the next FindBlurMaterials call looks both shaders up again.
    g_BlurMaterial = g_RotatedBlurMaterial = 0;
    g_BlurLookedUp = false;
}

// Takes over the source: on success it goes back to the pool and the blurred target is returned in
// its place, while an early exit returns the source itself. The caller must go on with the
// returned pointer, not the one passed in.
RenderTexture* BlurScreenShadowMap(RenderTexture* source, int /*kind*/, float farClip, float softness,
                                   float softnessFade)
{
    GfxDevice* device = GetGfxDevice();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (!source || !device || !pool)
        return source;
    // farClip is a divisor and must not be zero. With 100 and a fade of 1 the two values are 0.002
    // and 0.04.
    SetShaderVector("vantu_ShadowBlurParams", 0.2f / farClip, 4.0f / farClip * softnessFade, 0, 0);
    source->SetFilterMode(0);
    source->ApplySettings();
    RenderTexture* target = pool->GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, 1, 1);
    if (!target)
        return source;
    RenderTexture::SetActive(target);

    float w = 0, h = 0;
    if (CameraManager* manager = GetCameraManagerPtr())
    {
        const int* viewport = manager->GetCurrentViewport();
        w = float(viewport[2]), h = float(viewport[3]);
    }
    FindBlurMaterials();
    Vantu::Material* rotated = ResolveMaterial(g_RotatedBlurMaterial);
    Vantu::Material* material;
    float radius;
    // The rotated blur is preferred when its shader is supported, with the radius cut to 80
    // percent; the plain one uses the softness as it is.
    if (rotated && rotated->GetShader() && rotated->GetShader()->IsSupported())
        material = rotated, radius = softness * 0.8f;
    else
        material = ResolveMaterial(g_BlurMaterial), radius = softness;
    const float s = ShadowBlurScreenFactor(w, h);
    const float tx = source->GetTexelSizeX(), ty = source->GetTexelSizeY();

    DeviceMatricesState saved(*device);
    const float clearColor[4] = {1, 0, 1, 0};
    device->Clear(1, clearColor, 1.0f, 0);
    LoadOrtho(-1, 100, false, *device);
    if (material)
    {
        static const char* const kOffsets[8] = {"_BlurOffsets0", "_BlurOffsets1", "_BlurOffsets2",
                                                "_BlurOffsets3", "_BlurOffsets4", "_BlurOffsets5",
                                                "_BlurOffsets6", "_BlurOffsets7"};
        for (int i = 0; i < 8; ++i)
        {
            MaterialColor offset;
            // With radius 4, factor 2 and a source 1280 texels wide, the first tap lies 7.66
            // texels along negative x, about -0.006 in texture coordinates.
            offset.r = kPoissonTaps[i][0] * radius * s * tx;
            offset.g = kPoissonTaps[i][1] * radius * s * ty;
            material->SetColor(FastPropertyName(kOffsets[i]).index, offset);
        }
        material->SetTexture(FastPropertyName("_MainTex").index, source->GetInstanceID());
        if (material->SetPass(0))
        {
            device->ImmediateBegin(kPrimitiveQuads);
            const float quad[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& v : quad)
            {
                device->ImmediateTexCoordAll(v[0], v[1], 0);
                device->ImmediateVertex(v[0], v[1], 0.1f);
            }
            device->ImmediateEnd();
        }
    }
    // Released only after the quad has sampled it, since the pool may hand it out again from here
    // on.
    pool->ReleaseTempBuffer(source);
    return target;
}
