#include "Runtime/Player/Startup/PlayerStartup.h"

#include <cstdio>
#include <cstdlib>

#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Objects/GlobalManagerLoading.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectAwakeQueue.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/Player/Loading/AsyncOperation.h"
#include "Runtime/Player/Loading/BuiltinPrimitiveMeshes.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Player/Loading/LevelActivation.h"
#include "Runtime/Player/Loading/PreloadLevelOperation.h"
#include "Runtime/Player/Loading/UnusedAssetCollector.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/PersistentManager.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Player/Startup/PlayerLoop.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"
#include "Runtime/Player/Startup/TextConversion.h"
#include "Runtime/Player/WebFiles/WebFileDownload.h"

const char* const kEngineVersion = "4.5.4p2";

namespace
{
const char kBuildIdentifier[] = "vantu-linux";
const char kMainDataFile[] = "mainData";
const char kFirstSharedAssetsFile[] = "sharedassets0.assets";

bool s_EngineOnce = false;
bool s_EngineGraphics = false;
int32_t s_PauseState = kPlayerRunning;
int32_t s_TargetFrameRate = -1;

// What runs at process exit instead of ExitCleanup. The player's own exit runs ExitCleanup on
// the main thread before main returns. An exit from anywhere else (the runtime ending the
// process from one of its threads, or from inside a frame) may come from any thread, with
// frames and engine threads still running and static objects already gone: tearing down the
// runtime statics and the main thread's allocators then would pull them from under code that
// still uses them. Only what is safe then is done: handing buffered console output to the
// system.
void AtProcessExit()
{
    fflush(nullptr);
}

template <class... Args> void CallHook(void (*hook)(Args...), Args... args)
{
    if (hook)
        hook(args...);
}
} // namespace

std::string GetEngineVersionLine()
{
    return std::string(kEngineVersion) + " (" + kBuildIdentifier + ")";
}

void InitializeEngineOnce()
{
    if (s_EngineOnce)
        return;
    CurrentThread::RecordMainThread();
    s_EngineOnce = true;
    GetProcessAllocator().ThreadInitialize(0);
    CreateRuntimeStatics();
    atexit(AtProcessExit);
}

bool IsEngineOnceInitialized()
{
    return s_EngineOnce;
}

void ClearEngineOnceInitialized()
{
    s_EngineOnce = false;
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath)
{
    const std::string mainData = JoinPath(dataFolder, kMainDataFile);
    if (!IsRegularFile(mainData))
    {
        PrintConsole("No mainData file was found, quitting player!\n");
        return false;
    }
    CreatePersistentManager();
    SetCurrentDirectory(dataFolder);
    RegisterBuiltinResourceFiles(bundlePath);
    if (!InitializeEngine())
    {
        PrintConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    const std::string error = PreloadGlobalManagers(kMainDataFile);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

void RegisterBuiltinResourceFiles(const std::string& bundlePath)
{
    PersistentManager& persistentManager = GetPersistentManager();
    persistentManager.SetPathRedirect("library/vantu default resources",
                                      JoinPath(bundlePath, "Data/vantu default resources"));
    std::string extra = "Resources/vantu_builtin_extra";
    ToLowerAscii(extra);
    persistentManager.SetPathRedirect(extra, "Resources/vantu_builtin_extra");
}

bool InitializeEngine()
{
    CurrentThread::RecordMainThread();
    // Registers every class with its transfers and initialization hooks, creates the message
    // registry and gives the manager slots their class IDs.
    if (!InitializeEngineClasses(GetPlayerModuleHooks().registerAllClasses))
        return false;
    // The services the engine's own code relies on from here on.
    InstallAsyncOperations();
    InstallUnusedAssetCollector();
    InstallBuiltinPrimitiveMeshes();
    SetUpdateWebFileDownloadsFunction(&UpdateWebFileDownloads);
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    CallHook(hooks.createRenderTexturePool);
    CallHook(hooks.createScreenManager);
    CallHook(hooks.createGUIManager);
    CallClassPostInitializationHooks();
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    const std::string gpuMessage = hooks.gpuSupportMessage ? hooks.gpuSupportMessage() : std::string();
    if (!gpuMessage.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", gpuMessage.c_str());
        return false;
    }
    CallHook(hooks.sendHardwareStatisticsIfDue);
    const std::string error = PlayerLoadGlobalManagers(kMainDataFile);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // Loading the managers loaded the script assemblies. Content whose scripts cannot run is
    // not played without them: it would start as if whole, every scripted object dead.
    if (!GetScriptingHostInterface().ScriptAssembliesLoaded())
    {
        PrintConsole("PlayerInitEngineGraphics: the script assemblies failed to load\n");
        return false;
    }
    CallHook(hooks.setDefaultFont);
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_EngineGraphics)
        return true;
    PrintConsole("Initialize engine version: %s\n", GetEngineVersionLine().c_str());
    CreateJobScheduler();
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    CallHook(hooks.createShaderPropertyGlobals);
    // The one class with a graphics-initialisation step: the settings are preloaded and the
    // device exists by now.
    InitializePlayerSettingsGraphics();
    // The message tables are built here because the script classes and their handlers are
    // known by now.
    BuildMessageTables();
    InitializeBuiltinResources();
    CallHook(hooks.loadErrorShader);
    s_EngineGraphics = true;
    GetGlobalCallbacks().Invoke(GlobalCallbacks::kEngineGraphicsInitialized);
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return s_EngineGraphics;
}

void ClearEngineGraphicsInitialized()
{
    s_EngineGraphics = false;
}

bool LoadFirstLevel()
{
    ResetLevelState(0);
    ObjectAwakeQueue empty(kMemTempAlloc);
    AssignManagersAfterLevelLoad(empty);
    PreloadLevelOperation* operation = LoadLevelOperation(kMainDataFile, kFirstSharedAssetsFile, 0,
                                                          PreloadLevelOperation::kLoadFirstLevel, true);
    GetLoadingOperationManager().WaitForAllAsyncOperationsToComplete();
    const bool loaded = operation && !operation->HasFailed();
    if (operation)
        operation->Release();
    if (TimeManager* time = GetTimeManager())
        time->ResetTime();
    return loaded;
}

void SetPlayerPause(int32_t state)
{
    if (state == s_PauseState || !GetBuildSettings())
        return;
    if (IAudio* audio = GetAudioModule())
        audio->SetPause(state != kPlayerRunning);
    if (TimeManager* time = GetTimeManager())
        time->UseNominalStepNextFrame();
    // A paused player's mouse is outside the screen. The screen's cursor lock is not cleared
    // here: a touch screen has no cursor to lock, and its screen manager never holds one.
    if (state == kPlayerPaused)
        GetScreenManagerInterface().SetMouseInsideScreen(false);
    s_PauseState = state == kPlayerPaused ? kPlayerPaused : kPlayerRunning;
    MessageData data = MessageData::Bool(state == kPlayerPaused);
    SendMessageToAllActiveGameObjects(kOnApplicationPause, data);
}

int32_t GetPlayerPause()
{
    return s_PauseState;
}

void SetPlayerPauseStateRaw(int32_t state)
{
    s_PauseState = state;
}

bool GetRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings && settings->GetRunInBackground();
}

void SetRunInBackground(bool run)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!settings || settings->GetRunInBackground() == run)
        return;
    settings->SetRunInBackground(run);
    if (run)
        SetPlayerPause(kPlayerRunning);
}

int32_t GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRate(int32_t framesPerSecond)
{
    s_TargetFrameRate = framesPerSecond;
    CallHook(GetPlayerModuleHooks().setDisplayLinkFrameRate, int(framesPerSecond));
}

int32_t GetRuntimePlatform()
{
    return 8;
}

int32_t GetDeviceType()
{
    return 1;
}

bool ReadStoredMaximumTimestep(SerializedFile& file, float& maximum)
{
    const ObjectTableEntry* stored = nullptr;
    for (const ObjectTableEntry& entry : file.GetObjectTable())
        if (entry.classID == TimeManager::kClassID && !entry.destroyed)
        {
            if (stored)
                return false;
            stored = &entry;
        }
    // Read with the manager's own transfer into a manager of its own, never registered: the
    // stored layout and its repairs stay the class's.
    TimeManager manager(kMemTempAlloc);
    if (stored)
    {
        // Object data is little-endian; the engine reads no other.
        if (file.GetByteOrder() != 0 || !file.GetSource())
            return false;
        BinaryReadTransfer transfer(file.GetOptions() | kReadWriteFromSerializedFile);
        BlockReader& reader = transfer.GetReader();
        reader.Begin(*file.GetSource(), file.GetReadOffset() + stored->byteStart, stored->byteSize);
        manager.Transfer(transfer);
        reader.End();
        manager.CheckConsistency();
    }
    maximum = manager.GetMaximumTimestep();
    return true;
}

bool ReadMainDataMaximumTimestep(const std::string& dataFolder, float& maximum)
{
    constexpr uint32_t kBlockSize = 64 * 1024;
    constexpr uint32_t kBlockLimit = 4;
    const std::string mainData = JoinPath(dataFolder, kMainDataFile);
    if (!IsRegularFile(mainData))
        return false;
    const ConsolePrintHook previous = GetConsolePrintHook();
    SetConsolePrintHook([](int, const char*, va_list) { return 0; });
    bool read = false;
    {
        SerializedFile file;
        read = file.OpenFromDisk(mainData, nullptr, kBlockSize, kBlockLimit, 0, 0) &&
               ReadStoredMaximumTimestep(file, maximum);
    }
    SetConsolePrintHook(previous);
    return read;
}

std::string DataFolderForBundle(const std::string& bundlePath)
{
    return JoinPath(bundlePath, "Data");
}

std::string ManagedFolderForDataFolder(const std::string& dataFolder)
{
    return JoinPath(dataFolder, "Managed");
}
