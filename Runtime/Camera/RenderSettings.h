#pragma once
// The per-scene manager of ambient light, fog, the skybox material and the halo and flare
// strengths. It pushes its fog into the global shader properties and the process-wide fog mode
// that passes with global fog follow, and hands the ambient colour to the device.
#include <cstdint>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

class RenderSettings : public LevelGameManager
{
    VANTU_OBJECT_CLASS(RenderSettings, LevelGameManager)
  public:
    explicit RenderSettings(MemoryLabel label);
    ~RenderSettings() override;
    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int32_t awakeMode) override;

    // The ambient colour (linear when the colour space is), halved, to the device.
    void SetupAmbient() const;
    void ApplyFog() const;
    // The global "_HaloFalloff": the scene's halo texture, else the built-in falloff disc.
    void ApplyHaloTexture() const;
    // Every loaded light builds its halo and its flare again.
    static void RefreshLightHalosAndFlares();
    // 1 - exp(-(density d)^2) with fog on, else 0.
    float CalculateFogFactor(float distance) const;
    void SetUseFog(bool fog);
    void SetFogColor(const ColorRGBAf& color);
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    void SetFogMode(int32_t mode) { m_FogMode = mode; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    void SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; }
    void SetSkyboxMaterial(Vantu::Material* material) { m_SkyboxMaterial = PPtr<Vantu::Material>(material); }

    bool GetUseFog() const { return m_Fog; }
    int32_t GetFogMode() const { return m_FogMode; }
    float GetFogDensity() const { return m_FogDensity; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    Vantu::Material* GetSkyboxMaterial() const { return m_SkyboxMaterial; }
    // The scene's spot cookie, else the built-in soft disc (null when neither can be had).
    Texture2D* GetDefaultSpotCookie() const;
    Texture2D* GetHaloTexture() const { return m_HaloTexture; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    ColorRGBAf m_AmbientLight;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    bool m_Fog = false;
    int32_t m_FogMode = 3;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart = 0;
    float m_LinearFogEnd = 300;
    float m_FogDensity = 0.01f;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Vantu::Material> m_SkyboxMaterial;
    // The built-in cookie once found; looked up again when it no longer resolves.
    mutable PPtr<Texture2D> m_BuiltinSpotCookie;
};

template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", 0x800);
        transfer.Transfer(m_HaloTexture, "m_HaloTexture");
        transfer.Transfer(m_SpotCookie, "m_SpotCookie");
        Super::Transfer(transfer);
        return;
    }
    transfer.Transfer(m_Fog, "m_Fog", 0x800);
    transfer.Align();
    CameraColorTransfer fogColor{m_FogColor};
    transfer.Transfer(fogColor, "m_FogColor", 0x800);
    transfer.Transfer(m_FogMode, "m_FogMode", 0x800);
    transfer.Transfer(m_FogDensity, "m_FogDensity", 0x800);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", 0x800);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", 0x800);
    CameraColorTransfer ambient{m_AmbientLight};
    transfer.Transfer(ambient, "m_AmbientLight", 0x800);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", 0x800);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    Super::Transfer(transfer);
}

// The scene's render settings (their level manager slot), or null.
RenderSettings* GetRenderSettings();
// The fog mode in force: the settings' mode with fog on, else 0.
int GetGlobalFogMode();
void RegisterClass_RenderSettings();
