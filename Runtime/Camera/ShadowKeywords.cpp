// The shadow keywords of the receivers' shader variants and the two questions the loops ask
// before they make shadow maps.
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Switches the current keyword set so that receivers use the shader variant that fits the light's
// shadow map. The enum indexes both the cached keywords and the name table, so their orders must
// agree, and the cache is filled when a setter first asks for it through Keywords. The functions
// at the end answer from device capabilities and quality settings and touch no keyword.
enum ShadowKeyword
{
    kOff,
    kDepth,
    kScreen,
    kCube,
    kSoft,
    kSplitSpheres,
    kNative,
    kShadowKeywordCount
};

int g_Keywords[kShadowKeywordCount] = {-1, -1, -1, -1, -1, -1, -1};

const int* Keywords()
{
    // InitShadowKeywords fills all entries together, so kOff speaks for the whole table; -1 marks
    // it as not yet filled.
    if (g_Keywords[kOff] < 0)
        InitShadowKeywords();
    return g_Keywords;
}

const QualitySetting* CurrentQuality()
{
    QualitySettings* quality = GetQualitySettings();
    return quality ? &quality->GetCurrent() : nullptr;
}
} // namespace

void InitShadowKeywords()
{
    // The registry keeps these names at fixed indices, so a registry rebuilt after a shutdown
    // still agrees with what is cached here.
    static const char* const kNames[kShadowKeywordCount] = {
        "SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN", "SHADOWS_CUBE",
        "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
    for (int i = 0; i < kShadowKeywordCount; ++i)
        g_Keywords[i] = ShaderKeyword::Create(kNames[i]);
    FastPropertyName projection;
    projection.Init("_ShadowProjectionParams");
}

void SetNoShadowsKeywords()
{
    const int* k = Keywords();
    ShaderKeywordSet& set = GetCurrentShaderKeywordSet();
    set.Enable(k[kOff]);
    // kOff is first in the enum, so starting at kDepth turns off all the other shadow keywords.
    for (int i = kDepth; i < kShadowKeywordCount; ++i)
        set.Disable(k[i]);
}

// Sets or clears each shadow keyword, so nothing remains from the light before. Exactly one of
// kScreen, kCube and kDepth ends up enabled.
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed)
{
    const int* k = Keywords();
    ShaderKeywordSet& set = GetCurrentShaderKeywordSet();
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    set.Disable(k[kOff]);
    // Cleared up front because the branches below only ever enable it; the cube branch leaves it
    // off.
    set.Disable(k[kNative]);
    if (shadowType == 2 && softAllowed)
        set.Enable(k[kSoft]);
    else
        set.Disable(k[kSoft]);
    const QualitySetting* quality = CurrentQuality();
    if (shadowType != 0 && lightType == 1 && quality && quality->shadowProjection == 1)
        set.Enable(k[kSplitSpheres]);
    else
        set.Disable(k[kSplitSpheres]);
    if (screenSpace)
    {
        set.Enable(k[kScreen]);
        set.Disable(k[kDepth]);
        set.Disable(k[kCube]);
        if (caps.hasNativeShadowMap && !caps.nativeShadowMapFilteringWorkaround)
            set.Enable(k[kNative]);
    }
    else if (lightType == 2)
    {
        set.Enable(k[kCube]);
        set.Disable(k[kDepth]);
        set.Disable(k[kScreen]);
    }
    else
    {
        set.Enable(k[kDepth]);
        set.Disable(k[kCube]);
        set.Disable(k[kScreen]);
        if (caps.hasNativeShadowMap && !(lightType == 0 && caps.noNativeShadowsForSpotLights))
            set.Enable(k[kNative]);
    }
}

bool SoftShadowsEnabled()
{
    const QualitySetting* quality = CurrentQuality();
    // A shadows level of 1 passes ShadowsPossible but not this test, so shadows are then hard.
    // Missing quality settings fail both.
    return !GetGraphicsCaps().noSoftShadows && quality && quality->shadows >= 2 &&
           quality->shadowDistance > 0;
}

bool DeviceSupportsShadows()
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    return caps.shaderCapsLevel >= 20 && caps.hasRenderToTexture && caps.hasNativeDepthTexture &&
           caps.hasRenderToCubemap && caps.npotSupport > 0;
}

bool ShadowsPossible()
{
    const QualitySetting* quality = CurrentQuality();
    return DeviceSupportsShadows() && quality && quality->shadows != 0 && quality->shadowDistance > 0;
}
