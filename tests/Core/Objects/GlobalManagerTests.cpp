#include "ObjectTestSupport.h"

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/GlobalManagerLoading.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/ObjectAwakeQueue.h"

namespace
{
// The global managers a complete main data file holds, by slot.
const int32_t kGlobalManagerClasses[] = {129, 13, 78, 11, 94, 116, 30, 5, 98, 55, 141, 47, 147, 155, 126, 19};

struct GlobalManagerTests : ObjectFixture
{
    void AddAllGlobalManagersExcept(int32_t missingClassID)
    {
        int32_t pathID = 1;
        for (int32_t classID : kGlobalManagerClasses)
            if (classID != missingClassID)
                persistentManager.AddFileObject("mainData", pathID++, classID);
        persistentManager.AddFileObject("mainData", pathID++, ClassID_Mesh); // not a manager
    }
};
} // namespace

TEST_F(GlobalManagerTests, SlotClassIDsComeFromTheRegisteredNames)
{
    const int32_t expected[kManagerSlotCount] = {129, 13,  78, 11,  94,  116, 30, 5,   98,  55,  141,
                                                 47,  147, -1, 155, 126, 19,  29, 104, 127, 157, 196};
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        EXPECT_EQ(GlobalManagerTable::GetSlotClassID(slot), expected[slot]) << slot;
    EXPECT_TRUE(IsSimulationRunning());
}

TEST_F(GlobalManagerTests, MissingManagerIsCreatedFromCodeWithItsConsoleLine)
{
    AddAllGlobalManagersExcept(ClassID_AudioManager);
    ConsoleCapture console;
    EXPECT_EQ(PreloadGlobalManagers("mainData"), "");
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    EXPECT_EQ(console.lines, std::vector<std::string>{"Loading manager failed, creating from code 11\n"});

    GameManager* audio = GlobalManagerTable::GetSlot(kAudioManagerSlot);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->GetClassID(), ClassID_AudioManager);
    EXPECT_LT(audio->GetInstanceID(), 0);
    EXPECT_EQ(GetStandInRecord(audio)->resetCount, 1);
    EXPECT_EQ(GetStandInRecord(audio)->awakeModes, std::vector<int32_t>{0});
    // Loaded ones were read from the file and awoken there.
    GameManager* tags = GlobalManagerTable::GetSlot(kTagManagerSlot);
    EXPECT_GT(tags->GetInstanceID(), 0);
    EXPECT_EQ(tags->GetClassID(), ClassID_TagManager);
    GameManager* physics = GlobalManagerTable::GetSlot(kPhysicsManagerSlot);
    EXPECT_EQ(GetStandInRecord(physics)->awakeModes, std::vector<int32_t>{1});
    EXPECT_EQ(GlobalManagerTable::GetSlot(kNetworkManagerSlot), nullptr);
    for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
        EXPECT_EQ(GlobalManagerTable::GetSlot(slot), nullptr);

    // Run-time IDs moved below -10000 once the managers were in.
    Object* later = Make(ClassID_Mesh);
    EXPECT_LE(later->GetInstanceID(), -10002);
}

TEST_F(GlobalManagerTests, TwoTagManagersAreReportedWithTwoBlanksAfterTheColon)
{
    AddAllGlobalManagersExcept(-1);
    // Both are in memory, as after the main data file was read whole.
    ResolveInstanceID(persistentManager.AddFileObject("mainData", 100, ClassID_TagManager));
    ConsoleCapture console;
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"),
              "PlayerLoadGlobalManagers:  Too many instances of TagManager\n");
    EXPECT_EQ(GlobalManagerTable::GetSlot(kTagManagerSlot), nullptr);
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(GlobalManagerTests, PreloadStopsAtTheFirstMissingSettingsManager)
{
    AddAllGlobalManagersExcept(ClassID_BuildSettings);
    EXPECT_EQ(PreloadGlobalManagers("mainData"), "Could..... not preload global game manager #10   i=2");
    EXPECT_NE(GlobalManagerTable::GetSlot(kInputManagerSlot), nullptr);
    EXPECT_EQ(GlobalManagerTable::GetSlot(kGraphicsSettingsSlot), nullptr);
    EXPECT_EQ(PreloadGlobalManagers("no such file"), "Could..... not preload global game manager #0   i=0");
}

TEST_F(GlobalManagerTests, LevelLoadAwakesManagersAndCreatesTheMissingOnes)
{
    AddAllGlobalManagersExcept(-1);
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    Object* scene = Object::Produce(ClassID_SceneSettings, 20002, kMemBaseObject, 0);
    Object* halo = Object::Produce(ClassID_HaloManager, 20000, kMemBaseObject, 0);
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(*scene);
    queue.Add(*halo);
    ConsoleCapture console;
    AssignManagersAfterLevelLoad(queue);
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(GetStandInRecord(halo)->awakeModes, std::vector<int32_t>{3});
    EXPECT_EQ(GlobalManagerTable::GetSlot(kSceneSettingsSlot), scene);
    GameManager* render = GlobalManagerTable::GetSlot(kRenderSettingsSlot);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->GetClassID(), ClassID_RenderSettings);
    EXPECT_TRUE(console.lines.empty());

    dynamic_array<int32_t> levelIDs;
    CollectLevelManagerIDs(levelIDs);
    EXPECT_EQ(levelIDs.size(), 5u);
    EXPECT_EQ(levelIDs[0], 20002);
    DestroyLevelManagers();
    for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
        EXPECT_EQ(GlobalManagerTable::GetSlot(slot), nullptr);
    EXPECT_EQ(Object::IDToPointer(20000), nullptr);
    EXPECT_NE(GlobalManagerTable::GetSlot(kTimeManagerSlot), nullptr);
}

TEST_F(GlobalManagerTests, DuplicateManagersAfterALevelLoadAreReportedAndOneIsUsed)
{
    Object* first = Make(ClassID_RenderSettings);
    Object* second = Make(ClassID_RenderSettings);
    ObjectAwakeQueue queue(kMemTempAlloc);
    ConsoleCapture console;
    AssignManagersAfterLevelLoad(queue);
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines[0].rfind("Multiple managers are loaded of type: RenderSettings", 0), 0u);
    GameManager* used = GlobalManagerTable::GetSlot(kRenderSettingsSlot);
    EXPECT_EQ(used, std::min(first, second));
    Object::Delete(used);
    EXPECT_EQ(GlobalManagerTable::GetSlot(kRenderSettingsSlot), nullptr);
}
