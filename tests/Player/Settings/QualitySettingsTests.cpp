#include <gtest/gtest.h>

#include "Core/Files/TempFolder.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Player/Serialize/SerializeTestSupport.h"
#include "Runtime/Core/Files/Preferences.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/LODManagerInterface.h"
#include "Runtime/Core/Utilities/TextureSettingsInterface.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
struct RecordingTextures : TextureSettingsInterface
{
    void SetAnisotropicFilteringMode(int mode) override { anisotropic.push_back(mode); }
    void SetMasterTextureLimit(int limit, bool force) override
    {
        limits.push_back(limit);
        forced = force;
    }
    std::vector<int> anisotropic, limits;
    bool forced = false;
};

struct RecordingLOD : LODManagerInterface
{
    bool HasLODManager() override { return true; }
    void SetLODBias(float value) override { bias = value; }
    void SetMaximumLODLevel(int level) override { maximum = level; }
    float bias = -1;
    int maximum = -1;
};

struct QualitySettingsFixture : SerializeFixture
{
    void SetUp() override
    {
        SerializeFixture::SetUp();
        Platform::SetUserDomainRoot(temp.Path());
        ASSERT_EQ(Platform::LoadUserDefaults(), Platform::kUserDefaultsOK);
        SetTextureSettingsInterface(&textures);
        SetLODManagerInterface(&lod);
        settings = static_cast<QualitySettings*>(Make(ClassID_QualitySettings));
        GlobalManagerTable::SetSlot(kQualitySettingsSlot, settings);
    }
    void TearDown() override
    {
        SetTextureSettingsInterface(nullptr);
        SetLODManagerInterface(nullptr);
        Platform::SetUserDomainRoot(temp.Path() + "/gone");
        Platform::LoadUserDefaults();
        Platform::SetUserDomainRoot("");
        SerializeFixture::TearDown();
    }
    QualitySettings* RoundTrip(QualitySettings& source)
    {
        dynamic_array<uint8_t> bytes = WriteToBytes(source);
        QualitySettings* copy = static_cast<QualitySettings*>(Make(ClassID_QualitySettings));
        copy->GetLevelsForEditing().clear();
        EXPECT_EQ(ReadFromBytes(*copy, bytes), bytes.size());
        return copy;
    }

    TempFolder temp;
    RecordingTextures textures;
    RecordingLOD lod;
    QualitySettings* settings = nullptr;
};
} // namespace

TEST_F(QualitySettingsFixture, DefaultsAreTheSixLevelsWithGoodCurrent)
{
    const std::vector<QualitySetting>& levels = settings->GetLevels();
    ASSERT_EQ(levels.size(), 6u);
    const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(levels[i].name, names[i]);
    EXPECT_EQ(settings->GetCurrentIndex(), 3);
    EXPECT_EQ(settings->GetShadowDistance(), 40.0f);
    EXPECT_EQ(levels[5].shadowCascades, 4);
    EXPECT_EQ(levels[5].particleRaycastBudget, 4096);
    EXPECT_EQ(levels[4].lodBias, 1.5f);
    EXPECT_EQ(levels[0].textureQuality, 1);
    EXPECT_TRUE(levels[3].softVegetation);
    EXPECT_FALSE(levels[3].softParticles);
}

TEST_F(QualitySettingsFixture, RoundTripsThroughTheBinaryTransfers)
{
    std::vector<QualitySetting>& levels = settings->GetLevelsForEditing();
    levels.resize(2);
    levels[1].name = "Custom";
    levels[1].shadowDistance = 33.5f;
    levels[1].softVegetation = true;
    levels[1].particleRaycastBudget = 77;
    settings->SetCurrentIndexForEditing(1);
    settings->SetStrippedMaximumLODLevel(2);
    QualitySettings* copy = RoundTrip(*settings);
    ASSERT_EQ(copy->GetLevels().size(), 2u);
    EXPECT_EQ(copy->GetCurrentIndex(), 1);
    EXPECT_EQ(copy->GetCurrent().name, "Custom");
    EXPECT_EQ(copy->GetCurrent().shadowDistance, 33.5f);
    EXPECT_TRUE(copy->GetCurrent().softVegetation);
    EXPECT_EQ(copy->GetCurrent().particleRaycastBudget, 77);
    EXPECT_EQ(copy->GetStrippedMaximumLODLevel(), 2);
}

TEST_F(QualitySettingsFixture, TypeTreeCarriesTheVersionsAndFlags)
{
    TypeTree tree;
    BuildTypeTreeOfObject(*settings, tree, 0);
    EXPECT_EQ(tree.m_Version, 5);
    ASSERT_EQ(tree.m_Children.size(), 3u);
    const TypeTree& current = tree.m_Children.front();
    EXPECT_EQ(current.m_MetaFlag & 0x800, 0x800u);
    const TypeTree& list = *std::next(tree.m_Children.begin());
    EXPECT_EQ(list.m_MetaFlag & 0x800, 0x800u);
    const TypeTree& element = list.m_Children.front().m_Children.back();
    EXPECT_STREQ(element.m_Type.c_str(), "QualitySetting");
    EXPECT_EQ(element.m_Version, 2);
    std::vector<std::string> names;
    for (const TypeTree& field : element.m_Children)
    {
        names.push_back(field.m_Name.c_str());
        EXPECT_EQ(field.m_MetaFlag & 0x801, names.back() == "softVegetation" ? 0x801u : 0x800u)
            << names.back();
    }
    EXPECT_EQ(names.size(), 17u);
    EXPECT_EQ(names.back(), "particleRaycastBudget");
    EXPECT_EQ(tree.m_Children.back().m_MetaFlag & 0x800, 0u);
}

TEST_F(QualitySettingsFixture, ConsistencyClampsDamagedLevels)
{
    QualitySetting& level = settings->GetLevelsForEditing()[0];
    level.pixelLightCount = -4;
    level.shadows = 9;
    level.shadowResolution = -1;
    level.shadowProjection = 5;
    level.shadowCascades = 3;
    level.shadowDistance = -2.0f;
    level.blendWeights = 9;
    level.textureQuality = 11;
    level.anisotropicTextures = 4;
    level.vSyncCount = 3;
    level.lodBias = -1.0f;
    level.maximumLODLevel = 8;
    level.particleRaycastBudget = 123456;
    settings->SetCurrentIndexForEditing(17);
    settings->CheckConsistency();
    const QualitySetting& checked = settings->GetLevels()[0];
    EXPECT_EQ(checked.pixelLightCount, 0);
    EXPECT_EQ(checked.shadows, 2);
    EXPECT_EQ(checked.shadowResolution, 0);
    EXPECT_EQ(checked.shadowProjection, 1);
    EXPECT_EQ(checked.shadowCascades, 2);
    EXPECT_EQ(checked.shadowDistance, 0.0f);
    EXPECT_EQ(checked.blendWeights, 4);
    EXPECT_EQ(checked.textureQuality, 10);
    EXPECT_EQ(checked.anisotropicTextures, 3);
    EXPECT_EQ(checked.vSyncCount, 2);
    EXPECT_EQ(checked.lodBias, 0.0f);
    EXPECT_EQ(checked.maximumLODLevel, 7);
    EXPECT_EQ(checked.particleRaycastBudget, 123456);
    EXPECT_EQ(settings->GetCurrentIndex(), 5);

    const struct
    {
        int32_t stored, checked;
    } antiAliasing[] = {{-1, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {7, 4}, {8, 8}, {32, 8}};
    for (const auto& c : antiAliasing)
    {
        settings->GetLevelsForEditing()[1].antiAliasing = c.stored;
        settings->CheckConsistency();
        EXPECT_EQ(settings->GetLevels()[1].antiAliasing, c.checked) << c.stored;
    }
}

TEST_F(QualitySettingsFixture, AnEmptyLevelListGetsTheDefaults)
{
    settings->GetLevelsForEditing().clear();
    QualitySettings* copy = RoundTrip(*settings);
    EXPECT_TRUE(copy->GetLevels().empty());
    copy->CheckConsistency();
    EXPECT_EQ(copy->GetLevels().size(), 6u);
}

TEST_F(QualitySettingsFixture, TheStoredPreferenceSelectsTheLevelWithinTheList)
{
    const struct
    {
        bool stored;
        int32_t preference, current;
    } cases[] = {{false, 0, 3}, {true, 9, 5}, {true, -1, 0}, {true, 2, 2}};
    for (const auto& c : cases)
    {
        Platform::LoadUserDefaults();
        if (c.stored)
            SetIntPreference("VantuGraphicsQuality", c.preference);
        settings->SetCurrentIndexForEditing(3);
        settings->AwakeAfterLoad(1);
        EXPECT_EQ(settings->GetCurrentIndex(), c.current) << c.preference;
    }
}

TEST_F(QualitySettingsFixture, ApplyingSetsTexturesAndLevelOfDetail)
{
    QualitySetting& level = settings->GetLevelsForEditing()[4];
    level.maximumLODLevel = 1;
    settings->SetCurrentIndexForEditing(4);
    settings->SetStrippedMaximumLODLevel(3);
    settings->ApplySettings();
    EXPECT_EQ(textures.anisotropic, std::vector<int>{2});
    EXPECT_EQ(textures.limits, std::vector<int>{0});
    EXPECT_TRUE(textures.forced);
    EXPECT_EQ(lod.bias, 1.5f);
    EXPECT_EQ(lod.maximum, 3); // raised to the stripped level while the simulation runs

    settings->SetStrippedMaximumLODLevel(0);
    settings->ApplySettings();
    EXPECT_EQ(lod.maximum, 1);
}

TEST_F(QualitySettingsFixture, TheMasterTextureLimitAppliesOnlyWhenItChanges)
{
    settings->SetMasterTextureLimit(0); // "Good" already has 0
    EXPECT_TRUE(textures.limits.empty());
    settings->SetMasterTextureLimit(2);
    EXPECT_EQ(settings->GetCurrent().textureQuality, 2);
    EXPECT_EQ(textures.limits, std::vector<int>{2});
    settings->SetMasterTextureLimit(40); // clamped by the consistency check
    EXPECT_EQ(settings->GetCurrent().textureQuality, 10);
    EXPECT_EQ(textures.limits, (std::vector<int>{2, 10}));
}
