#pragma once
// The player's level state (which level is loaded, which objects survive a level change) and
// the main-thread steps that replace one scene by the next once its objects are read.
// Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;
class ObjectAwakeQueue;

// Empties the kept objects, sets the loaded level index, clears the by-name flag and names.
void ResetLevelState(int32_t levelIndex);
// The object survives the next level change, with everything it references.
void DontDestroyOnLoad(Object& object);
const dynamic_array<int32_t>& GetKeptObjects();
int32_t GetLoadedLevel();
std::string GetLoadedLevelName();
// The name under which a level of downloaded content is being loaded.
void SetPendingLevelName(const std::string& name);
bool IsLoadingLevel();
// The build settings' level name of an index; until build settings exist it answers "".
typedef std::string (*LevelNameForIndexFunction)(int32_t levelIndex);
void SetLevelNameForIndexFunction(LevelNameForIndexFunction function);

// At most six of each; registering a seventh is refused with false.
typedef void (*LevelCallback)();
bool RegisterLevelLoadedCallback(LevelCallback callback);
bool RegisterSceneUnloadedCallback(LevelCallback callback);
void ClearLevelCallbacks();

// Mode 0: the previous scene (except the kept objects) goes, the level's managers replace
// the current ones and every active game object hears "OnLevelWasLoaded".
void ActivateLoadedLevel(int32_t levelIndex, const std::string& levelPath, ObjectAwakeQueue& awakeQueue);
// Mode 1: the level's objects join the scene.
void ActivateAdditiveLevel(const std::string& levelPath, ObjectAwakeQueue& awakeQueue);
// Mode 2: the first level after start-up.
void ActivateFirstLevel(ObjectAwakeQueue& awakeQueue);
void UnloadCurrentScene();
