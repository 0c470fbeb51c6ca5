#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Prismel/PrismelShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// The fog mode of the settings that applied fog last; 0 when fog is off or none did.
int g_GlobalFogMode = 0;

float GammaToLinear(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    return std::pow(v, 2.4f);
}

// A built-in vector of the device when the name is one, else a global property.
void PublishFogVector(const char* name, const float value[4])
{
    const FastPropertyName property(name);
    if (property.IsBuiltinVector())
        Prismel::SetBuiltinVector(property.index & ~kPropertyTagMask, value);
    else if (Prismel::PropertySheet* globals = Prismel::GetGlobalProperties())
        globals->SetVector(property.index, value);
}

void PublishFogValue(const char* name, float value)
{
    const float all[4] = {value, value, value, value};
    const FastPropertyName property(name);
    if (property.IsBuiltinVector())
        Prismel::SetBuiltinVector(property.index & ~kPropertyTagMask, all);
    else if (Prismel::PropertySheet* globals = Prismel::GetGlobalProperties())
        globals->SetFloat(property.index, value);
}

ColorRGBAf ActiveColor(const ColorRGBAf& c)
{
    if (GetActiveColorSpace() != 1)
        return c;
    return ColorRGBAf{GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), c.a};
}
} // namespace

RenderSettings::RenderSettings(MemoryLabel label) : LevelGameManager(label)
{
    m_AmbientLight = ColorRGBAf{0.2f, 0.2f, 0.2f, 1};
    m_FogColor = ColorRGBAf{0.5f, 0.5f, 0.5f, 1};
}

RenderSettings::~RenderSettings()
{
    if (GetRenderSettings() == this)
        g_GlobalFogMode = 0;
}

void RenderSettings::Reset()
{
    LevelGameManager::Reset();
    m_AmbientLight = ColorRGBAf{0.2f, 0.2f, 0.2f, 1};
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = 3;
    m_FogColor = ColorRGBAf{0.5f, 0.5f, 0.5f, 1};
    m_LinearFogStart = 0;
    m_LinearFogEnd = 300;
    m_FogDensity = 0.01f;
    m_SpotCookie = PPtr<Texture2D>();
    m_HaloTexture = PPtr<Texture2D>();
    m_SkyboxMaterial = PPtr<Vantu::Material>();
}

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

void RenderSettings::AwakeAfterLoad(int32_t awakeMode)
{
    LevelGameManager::AwakeAfterLoad(awakeMode);
    if (Prismel::PropertySheet* globals = Prismel::GetGlobalProperties())
        if (Texture2D* attenuation = GetAttenuationTexture())
            globals->SetTexture(FastPropertyName("_LightTextureB0").index, attenuation);
    ApplyFog();
    ApplyHaloTexture();
    if (GfxDevice* device = GetGfxDevice())
        device->DisableLights(0);
    // Settings made or changed in place (not loaded from disk): the lights take their halo and
    // flare values again.
    if (!(awakeMode & 1))
        RefreshLightHalosAndFlares();
}

void RenderSettings::ApplyHaloTexture() const
{
    Texture2D* texture = m_HaloTexture;
    // The built-in disc; the member of the same name answers the scene's own texture.
    if (!texture)
        texture = ::GetHaloTexture();
    Prismel::PropertySheet* globals = Prismel::GetGlobalProperties();
    if (texture && globals)
        globals->SetTexture(FastPropertyName("_HaloFalloff").index, texture);
}

void RenderSettings::RefreshLightHalosAndFlares()
{
    dynamic_array<Object*> lights(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID_Light, &lights, false);
    std::vector<int32_t> ids;
    ids.reserve(lights.size());
    for (Object* light : lights)
        ids.push_back(light->GetInstanceID());
    // A light's set-up may make or destroy objects: each is resolved again.
    for (int32_t id : ids)
        if (Light* light = ResolveTypedInstanceID<Light>(id))
        {
            light->SetupHalo();
            light->SetupFlare();
        }
}

void RenderSettings::SetupAmbient() const
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    const ColorRGBAf c = ActiveColor(m_AmbientLight);
    const float ambient[4] = {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f};
    device->SetAmbient(ambient);
}

void RenderSettings::ApplyFog() const
{
    const int mode = m_Fog ? m_FogMode : 0;
    g_GlobalFogMode = mode;
    // Passes read their fog values from these unless their shader sets them.
    const ColorRGBAf c = ActiveColor(m_FogColor);
    PublishFogValue("vantu_FogStart", mode != 0 ? m_LinearFogStart : 10000.0f);
    PublishFogValue("vantu_FogEnd", mode != 0 ? m_LinearFogEnd : 20000.0f);
    PublishFogValue("vantu_FogDensity", mode != 0 ? m_FogDensity : 0.0f);
    const float color[4] = {c.r, c.g, c.b, c.a};
    PublishFogVector("vantu_FogColor", color);
}

float RenderSettings::CalculateFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    const float f = m_FogDensity * distance;
    return 1.0f - std::exp(-(f * f));
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    ApplyFog();
}

void RenderSettings::SetLinearFogStart(float start)
{
    m_LinearFogStart = start;
    ApplyFog();
}

void RenderSettings::SetLinearFogEnd(float end)
{
    m_LinearFogEnd = end;
    ApplyFog();
}

Texture2D* RenderSettings::GetDefaultSpotCookie() const
{
    if (Texture2D* cookie = m_SpotCookie)
        return cookie;
    Texture2D* builtin = m_BuiltinSpotCookie;
    if (!builtin)
    {
        builtin = GetBuiltinResource<Texture2D>("Soft.psd");
        m_BuiltinSpotCookie = PPtr<Texture2D>(builtin);
    }
    return builtin;
}

RenderSettings* GetRenderSettings()
{
    GameManager* manager = GlobalManagerTable::GetSlot(kRenderSettingsSlot);
    return manager && manager->IsDerivedFrom(ClassID_RenderSettings) ? static_cast<RenderSettings*>(manager)
                                                                     : nullptr;
}

int GetGlobalFogMode()
{
    return g_GlobalFogMode;
}

namespace
{
void RegisterRenderSettingsClass()
{
    RegisterObjectClass<RenderSettings>();
    RegisterObjectTransfers<RenderSettings>();
}

void InitializeRenderSettingsClass()
{
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
    Prismel::SetGlobalFogModeGetter(&GetGlobalFogMode);
}

// Makes the built-in textures, the halo falloff and light attenuation textures among them.
// The post-initialisation hooks run during start-up before the graphics device is made, and a
// texture made then would have no device storage and a format chosen without the device's
// capabilities: without a device the creation waits until the engine's graphics come up. A
// device that already exists (a second start in one process) gets them at once; a second
// creation does nothing.
void PostInitializeRenderSettingsClass()
{
    GetGlobalCallbacks().Register(GlobalCallbacks::kEngineGraphicsInitialized, &InitializeBuiltinTextures);
    if (GetGfxDevice())
        InitializeBuiltinTextures();
}

void CleanupRenderSettingsClass()
{
    GetGlobalCallbacks().Unregister(GlobalCallbacks::kEngineGraphicsInitialized, &InitializeBuiltinTextures);
    Prismel::SetGlobalFogModeGetter(nullptr);
    g_GlobalFogMode = 0;
}
} // namespace

void RegisterClass_RenderSettings()
{
    RegisterClassCallbacks(ClassID_RenderSettings, &RegisterRenderSettingsClass,
                           &InitializeRenderSettingsClass, &PostInitializeRenderSettingsClass,
                           &CleanupRenderSettingsClass);
}
