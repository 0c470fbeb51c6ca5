#include "Runtime/Player/Startup/PlayerShutdown.h"

#include <atomic>
#include <cstdlib>

#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/PersistentManagerInterface.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/Player/Loading/AsyncOperation.h"
#include "Runtime/Player/Loading/Coroutine.h"
#include "Runtime/Player/Loading/LevelActivation.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Screenshots/Screenshot.h"
#include "Runtime/Player/Serialize/PersistentManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/WebFiles/WWW.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
std::atomic<int> s_RequestedExitStatus{-1};

void CallHook(void (*hook)())
{
    if (hook)
        hook();
}

// The instance IDs of every live object of the class (and derived), which pass the filter.
template <class Filter> void CollectIDs(int32_t classID, Filter filter, dynamic_array<int32_t>& instanceIDs)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::CollectObjectsOfClass(classID, &objects, false);
    for (Object* object : objects)
        if (filter(*object))
            instanceIDs.push_back(object->GetInstanceID());
}

// Deleting one object can delete others with it (a game object its components), so every ID
// is looked up again before its deletion.
void DeleteAll(const dynamic_array<int32_t>& instanceIDs)
{
    for (int32_t instanceID : instanceIDs)
        Object::DeleteByInstanceID(instanceID);
}

bool HasDontSaveFlag(const Object& object)
{
    return (object.GetHideFlags() & 4) != 0;
}
} // namespace

bool NotifyPlayerQuit(bool force)
{
    if (!GlobalManagerTable::GetSlot(kPlayerSettingsSlot))
        return true;
    InputManager* input = GetInputManager();
    if (input)
        input->RequestQuit();
    MessageData none;
    SendMessageToAllActiveGameObjects(kOnApplicationQuit, none);
    if (!force && input && !input->ShouldQuit())
        return false;

    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    CallHook(hooks.stopVideoTextures);
    // The network managers' disconnect (both slots may be empty).
    for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
        if (GameManager* manager = GlobalManagerTable::GetSlot(slot))
            manager->ShutdownNetworking();
    // The cursor lock is not cleared: a touch screen has no cursor to lock.
    GetScreenManagerInterface().SetMouseInsideScreen(false);
    if (PreloadManager* preload = GetLoadingOperationManagerPtr())
        preload->Stop();
    return true;
}

bool ShutdownPlayer(bool cleanupEngine, bool forceQuit)
{
    SetPlayerPauseStateRaw(kPlayerPaused);
    if (!NotifyPlayerQuit(forceQuit))
    {
        SetPlayerPauseStateRaw(kPlayerRunning);
        return false;
    }
    DestroyLoadingOperationManager();

    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    CallHook(hooks.savePreferences);
    CallHook(hooks.shutdownPlatformInput);
    if (cleanupEngine)
    {
        CleanupEngine();
        CallHook(hooks.cleanupScriptingRuntime);
        // What the runtime's last finalizers released waits for the main thread.
        AsyncOperation::ProcessDeferredReleases();
        Coroutine::ProcessDeferredReleases();
        WWW::ProcessDeferredReleases();
        // Nothing is left to hand log lines to.
        ReleaseLogCallbacks(0);
    }
    DestroyPersistentManager();
    CallHook(hooks.sendHardwareStatistics);
    return true;
}

void CleanupEngine()
{
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    CallHook(hooks.finishRendering);
    CallHook(hooks.freeGeneratedTexts);
    DestroyAllObjects();
    ResetLevelState(-1);

    CleanupEngineClasses();
    CallHook(hooks.releaseShaderState);
    CallHook(hooks.destroyRenderTexturePool);
    CallHook(hooks.destroyGUIManager);
    DestroyJobScheduler();
    CallHook(hooks.freeCursor);
    CallHook(hooks.destroyScreenManager);
    ClearEngineGraphicsInitialized();
}

void DestroyAllObjects()
{
    // Nothing was ever created when the engine did not get as far as its object registry.
    if (!Object::GetIDToObjectMap())
        return;
    // Scene objects first, so that their components still find the managers while they go.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectSceneGameObjectIDs(ids);
    DestroyObjectsByInstanceID(ids.data(), int(ids.size()));
    ids.clear();
    CollectIDs(
        ClassID_GameObject, [](const Object& o) { return !o.IsPersistent(); }, ids);
    DestroyObjectsByInstanceID(ids.data(), int(ids.size()));

    // Deleting detaches objects from their files under the persistent manager's lock, which is
    // always taken before the object registry's: taking it first keeps that order.
    PersistentManagerInterface& persistentManager = GetPersistentManagerInterface();
    persistentManager.Lock();
    LockObjectRegistry();
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    CallHook(hooks.freeGeneratedTexts);
    CallHook(hooks.releaseTemporaryRenderTextures);
    CallHook(hooks.clearShaderKeywordCache);

    ids.clear();
    CollectIDs(
        ClassID_Object,
        [](const Object& o) { return !o.IsDerivedFrom(ClassID_GameManager) && !HasDontSaveFlag(o); }, ids);
    DeleteAll(ids);
    ids.clear();
    CollectIDs(
        ClassID_Object, [](const Object& o) { return !o.IsDerivedFrom(ClassID_GameManager); }, ids);
    DeleteAll(ids);

    // The managers in reverse slot order; the player settings stay until the last pass.
    for (int slot = kManagerSlotCount - 1; slot >= 1; --slot)
    {
        GameManager* manager = GlobalManagerTable::GetSlot(slot);
        if (!manager)
            continue;
        const int32_t instanceID = manager->GetInstanceID();
        GetPersistentManagerInterface().DetachObjectFromFile(instanceID, false);
        Object::DeleteByInstanceID(instanceID);
        GlobalManagerTable::SetSlot(slot, nullptr);
    }

    ids.clear();
    CollectIDs(
        ClassID_Object, [](const Object&) { return true; }, ids);
    GlobalManagerTable::SetSlot(kPlayerSettingsSlot, nullptr);
    DeleteAll(ids);

    CallHook(hooks.releaseMaterialPropertySheets);
    WaitForScreenshotWriter();
    UnlockObjectRegistry();
    persistentManager.Unlock();
}

void ExitCleanup()
{
    if (!IsEngineOnceInitialized())
        return;
    ClearEngineOnceInitialized();
    DestroyRuntimeStatics();
    SetCurrentDirectory(std::string());
    GetProcessAllocator().FrameMaintenance(true);
    GetProcessAllocator().ThreadCleanup();
    const int status = GetRequestedPlayerExitStatus();
    if (status >= 0)
        exit(status);
}

void RequestPlayerExit(int status)
{
    int expected = -1;
    s_RequestedExitStatus.compare_exchange_strong(expected, status < 0 ? 1 : status);
}

int GetRequestedPlayerExitStatus()
{
    return s_RequestedExitStatus.load();
}
