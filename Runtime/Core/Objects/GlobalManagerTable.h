#pragma once
// The process-wide table through which the engine reaches its managers: 22 fixed slots, each
// with the class ID of the manager it holds. Slots 0 to 16 hold global managers, 17 to 21
// level managers. Main thread only.
#include <cstdint>

class GameManager;

enum ManagerSlot : int
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshLayersSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kSceneSettingsSlot = 17,
    kRenderSettingsSlot = 18,
    kHaloManagerSlot = 19,
    kLightmapSettingsSlot = 20,
    kNavMeshSettingsSlot = 21,
    kManagerSlotCount = 22,
    kFirstLevelManagerSlot = kSceneSettingsSlot,
};

class GlobalManagerTable
{
  public:
    static GameManager* GetSlot(int slot);
    static void SetSlot(int slot, GameManager* manager);
    // -1 while unset or when the slot's class is not registered in this system.
    static int32_t GetSlotClassID(int slot);
    static const char* GetSlotClassName(int slot);
    // At engine initialisation, after the classes are registered.
    static void InitializeSlotClassIDs();

  private:
    GameManager* m_Managers[kManagerSlotCount] = {};
    int32_t m_ClassIDs[kManagerSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    static GlobalManagerTable ms_Table;
};

// Always true in the player: nothing changes the simulation flag.
bool IsSimulationRunning();
// Nothing in the player calls it; tests use it to see frames run without the simulation.
void SetSimulationRunning(bool running);
