#pragma once
// The quality levels (named sets of rendering settings) and the index of the current one.
// Applying a level sets the texture limit, anisotropic filtering and level-of-detail values;
// the rendering code reads the other values of the current level when it needs them. The
// current level survives restarts through the preference "VantuGraphicsQuality". Main thread
// only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/TransferFlags.h"

struct QualitySetting
{
    std::string name = "Fastest";
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    bool softParticles = false;
    bool softVegetation = false;
    int32_t vSyncCount = 0;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;

    // Brings every value into the range the renderer accepts.
    void Clamp();

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(name, "name", 0x800);
        transfer.Transfer(pixelLightCount, "pixelLightCount", 0x800);
        transfer.Transfer(shadows, "shadows", 0x800);
        transfer.Transfer(shadowResolution, "shadowResolution", 0x800);
        transfer.Transfer(shadowProjection, "shadowProjection", 0x800);
        transfer.Transfer(shadowCascades, "shadowCascades", 0x800);
        transfer.Transfer(shadowDistance, "shadowDistance", 0x800);
        transfer.Transfer(blendWeights, "blendWeights", 0x800);
        transfer.Transfer(textureQuality, "textureQuality", 0x800);
        transfer.Transfer(anisotropicTextures, "anisotropicTextures", 0x800);
        transfer.Transfer(antiAliasing, "antiAliasing", 0x800);
        transfer.Transfer(softParticles, "softParticles", 0x800);
        transfer.Transfer(softVegetation, "softVegetation", 0x801);
        transfer.Align();
        transfer.Transfer(vSyncCount, "vSyncCount", 0x800);
        transfer.Transfer(lodBias, "lodBias", 0x800);
        transfer.Transfer(maximumLODLevel, "maximumLODLevel", 0x800);
        transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", 0x800);
        transfer.Align();
    }
};

class QualitySettings : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(QualitySettings, GlobalGameManager)
  public:
    explicit QualitySettings(MemoryLabel label);

    // The six default levels, "Good" current.
    void Reset() override;
    // Takes the level stored in the preferences, then applies it.
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;

    void ApplySettings();
    // Changes the current level's texture quality; nothing when it is the same.
    void SetMasterTextureLimit(int32_t limit);
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }

    // What the rendering code reads of the current level. Loaded data that has not been
    // checked yet may name no level: the first default level stands in.
    const QualitySetting& GetCurrent() const;
    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    // For tests and tools that make levels from code; CheckConsistency repairs what they set.
    std::vector<QualitySetting>& GetLevelsForEditing() { return m_QualitySettings; }
    void SetCurrentIndexForEditing(int32_t index) { m_CurrentQuality = index; }
    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int32_t level) { m_StrippedMaximumLODLevel = level; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(5);
        TRANSFER_WITH_FLAGS(m_CurrentQuality, 0x800);
        TRANSFER_WITH_FLAGS(m_QualitySettings, 0x800);
        TRANSFER(m_StrippedMaximumLODLevel);
    }

  private:
    int32_t m_CurrentQuality;
    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
};

// The manager of its global-manager slot, or null before the managers exist.
QualitySettings* GetQualitySettings();

void RegisterClass_QualitySettings();
