/*
 * Builds, repairs and applies the list of quality levels. A new or reset manager starts from a
 * built-in list; after loading, the current index is taken from the preferences and that level's
 * texture and level-of-detail values are pushed to their interfaces. SetMasterTextureLimit edits
 * the current level, has CheckConsistency clamp the list and the index, and then applies the
 * result. ApplySettings reads through the bounds-checked GetCurrent, so it also works while the
 * index names no entry.
 */
#include "Runtime/Player/Settings/QualitySettings.h"

#include <algorithm>

#include "Runtime/Core/Files/Preferences.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/LODManagerInterface.h"
#include "Runtime/Core/Utilities/TextureSettingsInterface.h"

namespace
{
const char* const kQualityPreference = "VantuGraphicsQuality";
// A position, counted from 0, in the list that InstallDefaultLevels builds: 3 is its fourth entry,
// so reordering that list changes the default level.
constexpr int32_t kDefaultQualityIndex = 3;

// Shadow projection and maximum LOD level are not parameters; each built-in level gets 1 and 0 for
// them.
QualitySetting MakeLevel(const char* name, int32_t pixelLights, int32_t shadows, int32_t shadowResolution,
                         int32_t cascades, float shadowDistance, int32_t blendWeights, int32_t textureQuality,
                         int32_t anisotropic, int32_t antiAliasing, bool softParticles, bool softVegetation,
                         int32_t vSync, float lodBias, int32_t raycastBudget)
{
    QualitySetting level;
    level.name = name;
    level.pixelLightCount = pixelLights;
    level.shadows = shadows;
    level.shadowResolution = shadowResolution;
    level.shadowProjection = 1;
    level.shadowCascades = cascades;
    level.shadowDistance = shadowDistance;
    level.blendWeights = blendWeights;
    level.textureQuality = textureQuality;
    level.anisotropicTextures = anisotropic;
    level.antiAliasing = antiAliasing;
    level.softParticles = softParticles;
    level.softVegetation = softVegetation;
    level.vSyncCount = vSync;
    level.lodBias = lodBias;
    level.maximumLODLevel = 0;
    level.particleRaycastBudget = raycastBudget;
    return level;
}

// Replaces the whole list, so references to earlier levels are invalid afterwards.
void InstallDefaultLevels(std::vector<QualitySetting>& levels)
{
    levels.clear();
    levels.push_back(MakeLevel("Fastest", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, false, false, 0, 0.3f, 4));
    levels.push_back(MakeLevel("Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, false, false, 0, 0.4f, 16));
    levels.push_back(MakeLevel("Simple", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, false, false, 0, 0.7f, 64));
    levels.push_back(MakeLevel("Good", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, false, true, 1, 1.0f, 256));
    levels.push_back(MakeLevel("Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, true, true, 1, 1.5f, 1024));
    levels.push_back(MakeLevel("Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, true, true, 1, 2.0f, 4096));
}

int32_t ClampInt(int32_t value, int32_t low, int32_t high)
{
    return std::min(std::max(value, low), high);
}

// The renderer supports 1, 2 and 4 of these, never 3.
int32_t OneTwoOrFour(int32_t value)
{
    // After the clamp 3 is the one unsupported value left, and it goes down to 2; 0 becomes 1 and
    // 9 becomes 4.
    value = ClampInt(value, 1, 4);
    return value == 3 ? 2 : value;
}

// The sample counts the renderer supports: none, 2, 4 or 8.
int32_t SupportedSampleCount(int32_t value)
{
    // Rounds down to a supported count: 1 gives 0, 3 gives 2, 7 gives 4 and 16 gives 8.
    if (value <= 1)
        return 0;
    if (value <= 3)
        return 2;
    if (value <= 7)
        return 4;
    return 8;
}
} // namespace

void QualitySetting::Clamp()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = ClampInt(shadows, 0, 2);
    shadowResolution = ClampInt(shadowResolution, 0, 3);
    shadowProjection = ClampInt(shadowProjection, 0, 1);
    shadowCascades = OneTwoOrFour(shadowCascades);
    // Written so that NaN becomes 0 as well.
    if (!(shadowDistance > 0.0f))
        shadowDistance = 0.0f;
    blendWeights = OneTwoOrFour(blendWeights);
    textureQuality = ClampInt(textureQuality, 0, 10);
    anisotropicTextures = ClampInt(anisotropicTextures, 0, 3);
    antiAliasing = SupportedSampleCount(antiAliasing);
    vSyncCount = ClampInt(vSyncCount, 0, 2);
    // The same negated form as for the shadow distance, because a comparison with NaN is false and
    // a plain "<= 0" test would let it through.
    if (!(lodBias > 0.0f))
        lodBias = 0.0f;
    maximumLODLevel = ClampInt(maximumLODLevel, 0, 7);
}

QualitySettings::QualitySettings(MemoryLabel label)
    : GlobalGameManager(label), m_CurrentQuality(kDefaultQualityIndex), m_StrippedMaximumLODLevel(0)
{
    InstallDefaultLevels(m_QualitySettings);
}

void QualitySettings::Reset()
{
    Super::Reset();
    InstallDefaultLevels(m_QualitySettings);
    m_CurrentQuality = kDefaultQualityIndex;
    m_StrippedMaximumLODLevel = 0;
}

const QualitySetting& QualitySettings::GetCurrent() const
{
    // Static, so the returned reference stays valid after the call; its values are the member
    // defaults of QualitySetting.
    static const QualitySetting kStandIn;
    if (m_CurrentQuality < 0 || size_t(m_CurrentQuality) >= m_QualitySettings.size())
        return kStandIn;
    return m_QualitySettings[size_t(m_CurrentQuality)];
}

void QualitySettings::AwakeAfterLoad(int32_t awakeMode)
{
    const int32_t stored = GetIntPreference(kQualityPreference, m_CurrentQuality);
    const int32_t last = int32_t(m_QualitySettings.size()) - 1;
    // With six levels a stored 9 becomes 5 and -2 becomes 0. Without levels last is -1, so a
    // stored 3 gives -1, which the next check lifts to 0.
    m_CurrentQuality = stored < 0 ? 0 : std::min(stored, last);
    // An empty list has no level to select; the consistency check installs the defaults.
    if (m_CurrentQuality < 0)
        m_CurrentQuality = 0;
    ApplySettings();
}

void QualitySettings::ApplySettings()
{
    const QualitySetting& level = GetCurrent();
    TextureSettingsInterface& textures = GetTextureSettingsInterface();
    textures.SetAnisotropicFilteringMode(level.anisotropicTextures);
    textures.SetMasterTextureLimit(level.textureQuality, true);
    LODManagerInterface& lod = GetLODManagerInterface();
    // The texture values are already set here, so a missing LOD manager skips just the LOD part.
    if (!lod.HasLODManager())
        return;
    lod.SetLODBias(level.lodBias);
    int32_t maximumLevel = level.maximumLODLevel;
    // The stripped value can raise the level's own maximum but not lower it, and it counts just
    // while the simulation runs: with 0 in the level and 2 stripped, 2 is set while running and 0
    // otherwise.
    if (m_StrippedMaximumLODLevel > maximumLevel && IsSimulationRunning())
        maximumLevel = m_StrippedMaximumLODLevel;
    lod.SetMaximumLODLevel(maximumLevel);
}

void QualitySettings::SetMasterTextureLimit(int32_t limit)
{
    if (m_CurrentQuality < 0 || size_t(m_CurrentQuality) >= m_QualitySettings.size())
        return;
    QualitySetting& level = m_QualitySettings[size_t(m_CurrentQuality)];
    if (level.textureQuality == limit)
        return;
    level.textureQuality = limit;
    // Clamping must come before applying: a limit of 12 is cut to 10 here, and 10 is what the
    // texture interface receives.
    CheckConsistency();
    ApplySettings();
}

void QualitySettings::CheckConsistency()
{
    // Installing the defaults first guarantees at least one level; otherwise the upper bound for
    // the index below would be -1.
    if (m_QualitySettings.empty())
        InstallDefaultLevels(m_QualitySettings);
    for (QualitySetting& level : m_QualitySettings)
        level.Clamp();
    m_CurrentQuality = ClampInt(m_CurrentQuality, 0, int32_t(m_QualitySettings.size()) - 1);
}

QualitySettings* GetQualitySettings()
{
    return static_cast<QualitySettings*>(GlobalManagerTable::GetSlot(kQualitySettingsSlot));
}

void RegisterClass_QualitySettings()
{
    RegisterClassCallbacks(ClassID_QualitySettings, &RegisterObjectClass<QualitySettings>, nullptr, nullptr,
                           nullptr);
}
