#pragma once
// The player's start-up in two phases (without and with the graphics device), the first
// level, pause and resume, and the few application queries scripts ask. The platform layer
// calls these on the main thread in this order: InitializeEngineOnce at process entry,
// PlayerInitEngineNoGraphics when launching has finished, PlayerInitEngineGraphics and
// LoadFirstLevel when the application first becomes active, then one PlayerLoop per display
// refresh; shutdown is in PlayerShutdown.h.
#include <cstdint>
#include <string>

class SerializedFile;

// The engine version printed at graphics initialisation and sent with web requests.
extern const char* const kEngineVersion;
// With the build identifier in parentheses.
std::string GetEngineVersionLine();

enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPaused = 2,
};

// First-time process set-up: main thread, memory manager, runtime statics, ExitCleanup at exit.
void InitializeEngineOnce();
bool IsEngineOnceInitialized();

// The data folder holds "mainData"; the bundle path holds the data folder.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath);
bool InitializeEngine();
void RegisterBuiltinResourceFiles(const std::string& bundlePath);

bool PlayerInitEngineGraphics();
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();

// Loads "mainData" as level 0 with "sharedassets0.assets", waiting until it is integrated.
// False when either file could not be loaded (reported).
bool LoadFirstLevel();

void SetPlayerPause(int32_t state);
int32_t GetPlayerPause();
// Used by the shutdown, which holds the pause state at 2 while it runs.
void SetPlayerPauseStateRaw(int32_t state);

bool GetRunInBackground();
void SetRunInBackground(bool run);
int32_t GetTargetFrameRate();
void SetTargetFrameRate(int32_t framesPerSecond);

// The platform code and device type scripts see.
int32_t GetRuntimePlatform();
int32_t GetDeviceType();

// The largest step the game's clocks take, as the time manager an opened content file stores
// has it once loaded: its settings read and repaired as a load does, the step of a manager
// made from code when the file stores none. Nothing is made in the engine or reported, so it
// serves before the engine starts. False when the file stores more than one (the engine
// refuses such a file) or one whose data cannot be read.
bool ReadStoredMaximumTimestep(SerializedFile& file, float& maximum);
// The same for "mainData" in the data folder, before the engine exists. Nothing reaches the
// console: a file that cannot be read answers false, and the engine's start reports it.
bool ReadMainDataMaximumTimestep(const std::string& dataFolder, float& maximum);

// The data folder and its "Managed" folder for a bundle path.
std::string DataFolderForBundle(const std::string& bundlePath);
std::string ManagedFolderForDataFolder(const std::string& dataFolder);

// For the shutdown: the graphics flag is cleared when the engine is torn down.
void ClearEngineGraphicsInitialized();
// For ExitCleanup.
void ClearEngineOnceInitialized();
