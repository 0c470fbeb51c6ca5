#pragma once
// Filling the global manager table: at start-up from the main data file (creating missing
// managers from code and validating the result) and after every level load.
#include <cstdint>
#include <string>

#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;
class ObjectAwakeQueue;

// The settings managers needed before graphics (slots 0, 1, 10, 6, 11). "" on success.
std::string PreloadGlobalManagers(const char* mainDataPath);
// Every global manager (slots 0 to 16). "" on success.
std::string PlayerLoadGlobalManagers(const char* mainDataPath);
// After a level's objects were integrated. The managers' bucket of the level's awake queue is
// awoken (mode 3, in instance-ID order) and emptied here.
void AssignManagersAfterLevelLoad(ObjectAwakeQueue& levelQueue);
// Appends, in slot order, the instance IDs of the managers that are level managers.
void CollectLevelManagerIDs(dynamic_array<int32_t>& instanceIDs);
// Before a new level replaces them.
void DestroyLevelManagers();
