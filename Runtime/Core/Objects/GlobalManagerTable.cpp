/*
 * Backs the slot table with one static instance: bounds-checked access to the manager pointers,
 * and class IDs looked up from a fixed list of names. InitializeSlotClassIDs fills the IDs, so
 * GetSlotClassID answers -1 until it has run. The simulation flag at the end is separate from the
 * table.
 */
#include "Runtime/Core/Objects/GlobalManagerTable.h"

#include "Runtime/Core/Objects/Object.h"

GlobalManagerTable GlobalManagerTable::ms_Table;

namespace
{
// Indexed by ManagerSlot, so the order must follow the enum: entry 9, "PhysicsManager", belongs to
// kPhysicsManagerSlot.
const char* const kSlotClassNames[kManagerSlotCount] = {
    "PlayerSettings",   "InputManager",      "TagManager",      "AudioManager",       "ScriptMapper",
    "MonoManager",      "GraphicsSettings",  "TimeManager",     "DelayedCallManager", "PhysicsManager",
    "BuildSettings",    "QualitySettings",   "ResourceManager", "NetworkManager",     "MasterServerInterface",
    "NavMeshLayers",    "Physics2DSettings", "SceneSettings",   "RenderSettings",     "HaloManager",
    "LightmapSettings", "NavMeshSettings",
};

uint8_t g_SimulationRunning = 1;

bool IsValidSlot(int slot)
{
    return slot >= 0 && slot < kManagerSlotCount;
}
} // namespace

GameManager* GlobalManagerTable::GetSlot(int slot)
{
    return IsValidSlot(slot) ? ms_Table.m_Managers[slot] : nullptr;
}

void GlobalManagerTable::SetSlot(int slot, GameManager* manager)
{
    // An invalid slot is ignored. Only the pointer is overwritten; a manager already in the slot
    // is not destroyed here.
    if (IsValidSlot(slot))
        ms_Table.m_Managers[slot] = manager;
}

int32_t GlobalManagerTable::GetSlotClassID(int slot)
{
    return IsValidSlot(slot) ? ms_Table.m_ClassIDs[slot] : -1;
}

const char* GlobalManagerTable::GetSlotClassName(int slot)
{
    return IsValidSlot(slot) ? kSlotClassNames[slot] : "";
}

void GlobalManagerTable::InitializeSlotClassIDs()
{
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        ms_Table.m_ClassIDs[slot] = Object::StringToClassID(kSlotClassNames[slot]);
}

bool IsSimulationRunning()
{
    return g_SimulationRunning != 0;
}

void SetSimulationRunning(bool running)
{
    g_SimulationRunning = running ? 1 : 0;
}
