// The scene terrains of the "Terrain" script, keyed by the script's instance ID: registration
// with the manager and the terrain data's users, neighbour links that follow enabling and
// disabling, the change messages and the lightmap index.
#include <cmath>
#include <limits>

#include "Runtime/Terrain/TerrainScriptRecords.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
struct TerrainScriptTests : TerrainFixture
{
    void TearDown() override
    {
        DestroyAllScriptTerrains();
        TerrainFixture::TearDown();
    }
};

// Script instance IDs need not name live objects here: the records only key on them.
constexpr int32_t kScriptA = 900001, kScriptB = 900003, kScriptC = 900005;

TEST_F(TerrainScriptTests, EnablingRegistersTheRecordAndTheUserAndDisablingTakesBothAway)
{
    TerrainData* data = NewTerrainData(
        0, [](int32_t, int32_t) { return int16_t(0); }, Vector3f(1, 1, 1));
    Vantu::GameObject* go = NewGameObject("terrain", nullptr, {});
    TerrainScriptSettings settings;
    settings.terrainData = data->GetInstanceID();
    settings.heightmapPixelError = 2;
    settings.basemapDistance = 30;
    settings.renderFlags = 1;
    settings.castShadows = 0;
    EnableScriptTerrain(kScriptA, go->GetInstanceID(), settings);
    SceneTerrain* record = FindScriptTerrain(kScriptA);
    ASSERT_NE(record, nullptr);
    TerrainManager& manager = *static_cast<TerrainManager*>(GetTerrainManager());
    EXPECT_EQ(manager.GetActiveTerrain(), record);
    EXPECT_EQ(manager.GetTerrainList().size(), 1u);
    EXPECT_EQ(static_cast<TerrainData*>(record->terrainData), data);
    EXPECT_EQ(record->heightmapPixelError, 2);
    EXPECT_EQ(record->basemapDistance, 30);
    EXPECT_EQ(record->renderFlags, 1);
    EXPECT_FALSE(record->castShadows);
    EXPECT_EQ(data->GetUsers().count(go->GetInstanceID()), 1u);

    // Enabled again with other settings: still one record and one listing.
    settings.heightmapPixelError = 7;
    EnableScriptTerrain(kScriptA, go->GetInstanceID(), settings);
    EXPECT_EQ(manager.GetTerrainList().size(), 1u);
    EXPECT_EQ(FindScriptTerrain(kScriptA)->heightmapPixelError, 7);

    DisableScriptTerrain(kScriptA);
    EXPECT_EQ(FindScriptTerrain(kScriptA), nullptr);
    EXPECT_TRUE(manager.GetTerrainList().empty());
    EXPECT_EQ(manager.GetActiveTerrain(), nullptr);
    EXPECT_TRUE(data->GetUsers().empty());
    DisableScriptTerrain(kScriptA); // nothing left: nothing happens
}

TEST_F(TerrainScriptTests, NeighboursAreLinkedWhileBothAreEnabled)
{
    Vantu::GameObject* west = NewGameObject("west", nullptr, {});
    Vantu::GameObject* east = NewGameObject("east", nullptr, {});
    TerrainScriptSettings a, b;
    a.rightNeighbour = kScriptB;
    b.leftNeighbour = kScriptA;
    EnableScriptTerrain(kScriptA, west->GetInstanceID(), a);
    EXPECT_EQ(FindScriptTerrain(kScriptA)->right, nullptr); // not enabled yet
    EnableScriptTerrain(kScriptB, east->GetInstanceID(), b);
    EXPECT_EQ(FindScriptTerrain(kScriptA)->right, FindScriptTerrain(kScriptB));
    EXPECT_EQ(FindScriptTerrain(kScriptB)->left, FindScriptTerrain(kScriptA));
    EXPECT_EQ(FindScriptTerrain(kScriptA)->left, nullptr);
    DisableScriptTerrain(kScriptB);
    EXPECT_EQ(FindScriptTerrain(kScriptA)->right, nullptr);
}

TEST_F(TerrainScriptTests, ChangesMarkTheRecordAndDestructionUnregistersIt)
{
    TerrainData* data = NewTerrainData(
        0, [](int32_t, int32_t) { return int16_t(0); }, Vector3f(1, 1, 1));
    Vantu::GameObject* go = NewGameObject("terrain", nullptr, {});
    Vantu::GameObject* other = NewGameObject("other", nullptr, {});
    TerrainScriptSettings settings;
    settings.terrainData = data->GetInstanceID();
    settings.lightmapIndex = 2;
    EnableScriptTerrain(kScriptA, go->GetInstanceID(), settings);
    TerrainScriptSettings neighbour;
    neighbour.leftNeighbour = kScriptA;
    EnableScriptTerrain(kScriptC, other->GetInstanceID(), neighbour);
    SceneTerrain* record = FindScriptTerrain(kScriptA);
    ScriptTerrainChanged(kScriptA, kTerrainChangedFlushEverythingImmediately);
    EXPECT_EQ(record->dirtyFlags & 1, 1);
    SetScriptTerrainLightmapIndex(kScriptA, 5);
    EXPECT_EQ(record->lightmapIndex, 5);

    ScriptTerrainChanged(kScriptA, kTerrainChangedWillBeDestroyed);
    TerrainManager& manager = *static_cast<TerrainManager*>(GetTerrainManager());
    ASSERT_EQ(manager.GetTerrainList().size(), 1u);
    EXPECT_EQ(manager.GetTerrainList()[0], FindScriptTerrain(kScriptC));
    EXPECT_TRUE(data->GetUsers().empty());
    EXPECT_EQ(FindScriptTerrain(kScriptC)->left, nullptr);
    // Changes for a script without a record, and disabling after destruction, do nothing.
    ScriptTerrainChanged(kScriptB, 8);
    DisableScriptTerrain(kScriptA);
    EXPECT_EQ(manager.GetTerrainList().size(), 1u);
}

} // namespace

// Every number a script hands over is stored content: one that is not a number, infinite, huge
// or negative is held to its range on the record (not a number falls to the low end), so that no
// square, count or transform made from it is not finite.
TEST_F(TerrainScriptTests, ScriptNumbersAreHeldToTheirRanges)
{
    TerrainData* data = NewTerrainData(
        0, [](int32_t, int32_t) { return int16_t(0); }, Vector3f(1, 1, 1));
    Vantu::GameObject* go = NewGameObject("terrain", nullptr, {});
    struct Field
    {
        const char* name;
        float TerrainScriptSettings::*setting;
        float SceneTerrain::*stored;
        float high;
    } fields[] = {
        {"pixel error", &TerrainScriptSettings::heightmapPixelError, &SceneTerrain::heightmapPixelError,
         1e19f},
        {"base map distance", &TerrainScriptSettings::basemapDistance, &SceneTerrain::basemapDistance, 1e19f},
        {"tree distance", &TerrainScriptSettings::treeDistance, &SceneTerrain::treeDistance, 1e19f},
        {"billboard distance", &TerrainScriptSettings::treeBillboardDistance,
         &SceneTerrain::treeBillboardDistance, 1e19f},
        {"cross-fade length", &TerrainScriptSettings::treeCrossFadeLength, &SceneTerrain::treeCrossFadeLength,
         1e19f},
        {"detail distance", &TerrainScriptSettings::detailObjectDistance, &SceneTerrain::detailObjectDistance,
         1e19f},
        {"detail density", &TerrainScriptSettings::detailObjectDensity, &SceneTerrain::detailObjectDensity,
         1.0f},
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const Field& field : fields)
        for (const float value : {nan, inf, -inf, 1e30f, -1e30f, -1.0f})
        {
            SCOPED_TRACE(::testing::Message() << field.name << " " << value);
            TerrainScriptSettings settings;
            settings.terrainData = data->GetInstanceID();
            settings.*field.setting = value;
            EnableScriptTerrain(kScriptA, go->GetInstanceID(), settings);
            const float stored = FindScriptTerrain(kScriptA)->*field.stored;
            EXPECT_TRUE(stored >= 0 && stored <= field.high) << stored;
            if (!(value > 0))
                EXPECT_EQ(stored, 0.0f);
            if (value > field.high)
                EXPECT_EQ(stored, field.high);
            // The squares the distance tests take stay finite.
            EXPECT_TRUE(std::isfinite(stored * stored));
        }
}
