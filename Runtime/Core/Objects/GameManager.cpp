#include "Runtime/Core/Objects/GameManager.h"

#include "Runtime/Core/Objects/GlobalManagerTable.h"

GameManager::~GameManager()
{
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        if (GlobalManagerTable::GetSlot(slot) == this)
            GlobalManagerTable::SetSlot(slot, nullptr);
}

void RegisterClass_GameManager()
{
    RegisterClassCallbacks(ClassID_GameManager, &RegisterObjectClass<GameManager>, nullptr, nullptr, nullptr);
}

void RegisterClass_LevelGameManager()
{
    RegisterClassCallbacks(ClassID_LevelGameManager, &RegisterObjectClass<LevelGameManager>, nullptr, nullptr,
                           nullptr);
}
