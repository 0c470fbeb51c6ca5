#include <gtest/gtest.h>

#include <cstdio>

#include "Player/Serialize/PersistentManagerTestSupport.h"
#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"
#include "Runtime/Player/Settings/BuildSettings.h"

namespace
{
struct BuildSettingsFixture : PersistentManagerFixture
{
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        settings = static_cast<BuildSettings*>(Make(ClassID_BuildSettings));
        GlobalManagerTable::SetSlot(kBuildSettingsSlot, settings);
        SetCurrentDirectory(folder.Path());
    }
    void TearDown() override
    {
        SetCurrentDirectory("");
        SetPendingLevelNameHandler(nullptr);
        PersistentManagerFixture::TearDown();
    }
    void Build(const std::vector<std::string>& scenes)
    {
        settings->SetLevels(scenes);
        settings->AwakeAfterLoad(kAwakeCreatedFromCode);
    }
    void CreateDataFile(const std::string& name)
    {
        FILE* file = fopen((folder / name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fclose(file);
    }

    BuildSettings* settings = nullptr;
};

const std::vector<std::string> kScenes = {"Assets/Start.level", "Assets/Menus/Menu.level", "Game",
                                          "Assets/Final.scene.level", "Other/MENU.level"};

std::string g_PendingName;
} // namespace

TEST_F(BuildSettingsFixture, ABuildWithoutScenesHasItsFirstSceneInMainData)
{
    Build({});
    EXPECT_EQ(settings->GetLevelCount(), 1);
    EXPECT_EQ(settings->GetLevelFileName(0), "mainData");
    EXPECT_EQ(settings->GetLevelName(0), "");
    EXPECT_EQ(settings->GetLevelFileName(1), "");
}

TEST_F(BuildSettingsFixture, FileNamesAndNamesFollowTheBuildIndex)
{
    Build(kScenes);
    EXPECT_EQ(settings->GetLevelCount(), 5);
    const struct
    {
        int32_t index;
        const char* fileName;
        const char* name;
    } cases[] = {
        {0, "mainData", "Start"}, {1, "level0", "Menu"}, {2, "level1", "Game"}, {3, "level2", "Final.scene"},
        {4, "level3", "MENU"},    {5, "", ""},           {-1, "", ""}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(settings->GetLevelFileName(c.index), c.fileName) << c.index;
        EXPECT_EQ(settings->GetLevelName(c.index), c.name) << c.index;
    }
}

TEST_F(BuildSettingsFixture, LookupByNameIgnoresFoldersExtensionAndCaseAndTakesTheFirst)
{
    Build(kScenes);
    EXPECT_EQ(settings->GetLevelIndexByName("start"), 0);
    EXPECT_EQ(settings->GetLevelIndexByName("menu"), 1); // not 4
    EXPECT_EQ(settings->GetLevelIndexByName("Final.Scene"), 3);
    EXPECT_EQ(settings->GetLevelIndexByName("Assets/Start"), -1);
    EXPECT_EQ(settings->GetLevelIndexByName("Nothing"), -1);
}

TEST_F(BuildSettingsFixture, RuntimeClassHashesAnswerZeroBetweenStoredIDs)
{
    settings->SetRuntimeClassHashes({{1, 0x11}, {20, 0x2020}, {114, 0xABCDEF01}});
    EXPECT_EQ(settings->GetRuntimeClassHash(20), 0x2020u);
    EXPECT_EQ(settings->GetRuntimeClassHash(114), 0xABCDEF01u);
    EXPECT_EQ(settings->GetRuntimeClassHash(5), 0u);
    EXPECT_EQ(settings->GetRuntimeClassHash(0), 0u);
    EXPECT_EQ(settings->GetRuntimeClassHash(200), 0u);
}

TEST_F(BuildSettingsFixture, RoundTripsThroughTheBinaryTransfers)
{
    settings->SetLevels({"Assets/A.level", "Assets/B.level"});
    settings->SetRuntimeClassHashes({{114, 7}, {1, 9}});
    dynamic_array<uint8_t> bytes = WriteToBytes(*settings);

    BuildSettings* copy = static_cast<BuildSettings*>(Make(ClassID_BuildSettings));
    EXPECT_EQ(ReadFromBytes(*copy, bytes), bytes.size());
    copy->AwakeAfterLoad(1); // loaded on the main thread
    EXPECT_EQ(copy->GetLevelCount(), 2);
    EXPECT_EQ(copy->GetLevelName(1), "B");
    EXPECT_EQ(copy->GetLevelFileName(1), "level0");
    EXPECT_EQ(copy->GetRuntimeClassHash(1), 9u);
    EXPECT_EQ(copy->GetRuntimeClassHash(114), 7u);
    EXPECT_EQ(copy->GetVersion(), "1.6.0");
    EXPECT_EQ(copy->GetNumericVersion(), settings->GetNumericVersion());
    EXPECT_TRUE(copy->IsDebugBuild());
    EXPECT_TRUE(copy->UsesOnMouseEvents());
}

TEST_F(BuildSettingsFixture, TypeTreeNamesTheStoredFieldsInOrder)
{
    TypeTree tree;
    BuildTypeTreeOfObject(*settings, tree, 0);
    EXPECT_EQ(tree.m_Version, 2);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ(fields,
              (std::vector<std::string>{"levels:vector", "enableDynamicBatching:bool", "isDebugBuild:bool",
                                        "usesOnMouseEvents:bool", "m_Version:string", "m_AuthToken:string",
                                        "runtimeClassHashes:map"}));
}

TEST_F(BuildSettingsFixture, LevelFilesOfABuildIndexAndOfAName)
{
    Build(kScenes);
    CreateDataFile("level2");
    std::string level, shared;
    int32_t index = 0;
    ASSERT_TRUE(GetLevelPathAndSharedAssetsPath("", 3, level, shared, index));
    EXPECT_EQ(level, "level2");
    EXPECT_EQ(shared, "sharedassets3.assets");
    EXPECT_EQ(index, 3);

    ASSERT_TRUE(GetLevelPathAndSharedAssetsPath("final.scene", -1, level, shared, index));
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(BuildSettingsFixture, ScenesOutsideTheBuildAreReported)
{
    Build(kScenes);
    const std::string tail =
        "couldn't be loaded because it has not been added to the build settings.\nTo add a "
        "level to the build settings use the menu File->Build Settings...";
    std::string level = "x", shared = "y";
    int32_t index = 5;
    EXPECT_FALSE(GetLevelPathAndSharedAssetsPath("Nowhere", -1, level, shared, index));
    EXPECT_FALSE(GetLevelPathAndSharedAssetsPath("Game", -1, level, shared, index)); // no level1 file
    EXPECT_FALSE(GetLevelPathAndSharedAssetsPath("", 9, level, shared, index));
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Level 'Nowhere' (-1) " + tail,
                                                        "Level 'Game' (2) " + tail, "Level '' (9) " + tail}));
    EXPECT_EQ(level, "");
    EXPECT_EQ(shared, "");
    EXPECT_EQ(index, -1);
}

TEST_F(BuildSettingsFixture, ADownloadedSceneWinsByNameAndTheBuiltOneByIndex)
{
    Build(kScenes);
    CreateDataFile("level0");
    manager->Lock();
    manager->FindOrAddPath("BuildPlayer-Menu", true);
    manager->Unlock();
    EXPECT_TRUE(IsStreamedLevelAvailable("Menu"));
    EXPECT_FALSE(IsStreamedLevelAvailable("Start"));
    SetPendingLevelNameHandler([](const std::string& name) { g_PendingName = name; });
    g_PendingName.clear();

    std::string level, shared;
    int32_t index = 0;
    ASSERT_TRUE(GetLevelPathAndSharedAssetsPath("Menu", -1, level, shared, index));
    EXPECT_EQ(level, "BuildPlayer-Menu");
    EXPECT_EQ(shared, "BuildPlayer-Menu.sharedAssets");
    EXPECT_EQ(index, -1);
    EXPECT_EQ(g_PendingName, "Menu");

    g_PendingName.clear();
    ASSERT_TRUE(GetLevelPathAndSharedAssetsPath("Menu", 1, level, shared, index));
    EXPECT_EQ(level, "level0");
    EXPECT_EQ(shared, "sharedassets1.assets");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(g_PendingName, "");
}
