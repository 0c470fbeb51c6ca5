/*
 * Swaps one level for another once its objects are in an awake queue. ActivateLoadedLevel marks
 * what must survive, destroys the old scene, registers and awakes the new objects, cleans up and
 * then tells scripts and native callbacks. ActivateFirstLevel and ActivateAdditiveLevel are
 * shorter forms: neither unloads the current scene or changes the recorded level. The loaded
 * level, the kept objects and the callbacks share one LevelState, which other code reaches through
 * the small functions here.
 */
#include "Runtime/Player/Loading/LevelActivation.h"

#include <set>

#include "Platform/Time/Ticks.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Objects/GlobalManagerLoading.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectAwakeQueue.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/GraphicsDeviceInterface.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/ParticleSystemInterface.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/Core/Utilities/UnloadUnusedAssetsInterface.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Player/Serialize/IDCollectorFunctor.h"
#include "Runtime/Player/Serialize/PersistentManager.h"

namespace
{
// Marks the objects that survive a level change while the scene is unloaded.
constexpr uint32_t kDontUnloadHideFlag = 4;
// Slots per callback list; a seventh registration is refused with false.
constexpr int kMaxLevelCallbacks = 6;

struct LevelState
{
    // Negative when no level was loaded by index: either none at all or one loaded by name, which
    // loadedByName tells apart.
    int32_t loadedLevel = -1;
    dynamic_array<int32_t> keptObjects{kMemManager};
    bool loadedByName = false;
    std::string loadedLevelName;
    std::string pendingLevelName;
    LevelCallback levelLoaded[kMaxLevelCallbacks] = {};
    LevelCallback sceneUnloaded[kMaxLevelCallbacks] = {};
    LevelNameForIndexFunction levelNameForIndex = nullptr;
};

LevelState& State()
{
    // Built on the first call, so static initializers elsewhere can register callbacks whatever
    // order they run in.
    static LevelState state;
    return state;
}

bool AddCallback(LevelCallback (&slots)[kMaxLevelCallbacks], LevelCallback callback)
{
    for (LevelCallback& slot : slots)
        if (!slot)
        {
            slot = callback;
            return true;
        }
    return false;
}

void CallCallbacks(const LevelCallback (&slots)[kMaxLevelCallbacks])
{
    for (LevelCallback callback : slots)
        if (callback)
            callback();
}

// Drops kept objects that no longer exist (the last entry moves into the gap) and collects
// the rest with everything they reference.
void CollectKeptObjects(std::set<int32_t>& instanceIDs)
{
    dynamic_array<int32_t>& kept = State().keptObjects;
    for (size_t i = 0; i < kept.size();)
    {
        if (Object::IDToPointer(kept[i]))
        {
            ++i;
            continue;
        }
        // The index stays put, because the moved entry has not been tested yet. With IDs 5, 9, 7
        // and 5 gone the list becomes 7, 9, and 7 is tested next.
        kept[i] = kept[kept.size() - 1];
        kept.resize(kept.size() - 1);
    }
    for (int32_t instanceID : kept)
        if (Object* object = Object::IDToPointer(instanceID))
            CollectReferencedInstanceIDs(*object, instanceIDs);
}

void AwakeLoadedObjects(const std::string& path, ObjectAwakeQueue& awakeQueue)
{
    PersistentManager& manager = GetPersistentManager();
    // Downloaded content is held in memory and must stay open for its streamed objects.
    if (!manager.IsMemoryFile(path))
        manager.CloseFile(path);
    manager.AwakeQueuedObjects(awakeQueue);
}

void AwakePhysicsManager()
{
    if (GameManager* physics = GlobalManagerTable::GetSlot(kPhysicsManagerSlot))
        physics->AwakeAfterLoad(kAwakeCreatedFromCode);
}

// The level's objects may have changed what the current quality level sets.
void ApplyQualitySettings()
{
    if (QualitySettings* quality = GetQualitySettings())
        quality->ApplySettings();
}

// The new level's particle systems and changed renderers are brought up to date before its
// first frame.
void RunParticlePass()
{
    ParticleSystemInterface& particles = GetParticleSystemInterface();
    particles.BeginUpdateAll();
    particles.EndUpdateAll();
    particles.UpdateLegacyEmitters();
    // The jobs are synced before the renderer flush, so that it works on finished particle data.
    particles.SyncJobs();
    GetRenderPipelineInterface().FlushRendererUpdates();
}

void CleanupAfterLevelLoad()
{
    // By now the old scene is destroyed, so assets that only it used can go.
    GetUnloadUnusedAssetsInterface().UnloadUnusedAssets();
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    if (hooks.freeGeneratedTexts)
        hooks.freeGeneratedTexts();
    if (hooks.releaseFreeTemporaryRenderTextures)
        hooks.releaseFreeTemporaryRenderTextures();
    GetGraphicsDeviceInterface().InvalidateState();
    GetScriptingHostInterface().CollectAllGarbage();
    RunParticlePass();
    AwakePhysicsManager();
    ApplyQualitySettings();
}

// The loaded lightmap settings' lightmaps join the current level's (through the textures'
// hook); then they are destroyed, so that the current level's settings stay the only ones.
void MergeLoadedLightmaps(ObjectAwakeQueue& awakeQueue)
{
    for (int bucket = 0; bucket < ObjectAwakeQueue::kBucketCount; ++bucket)
        for (const AwakeQueueEntry& entry : awakeQueue.GetBucket(bucket))
            if (entry.classID == ClassID_LightmapSettings)
            {
                if (Object* settings = Object::IDToPointer(entry.instanceID))
                {
                    if (GetPlayerModuleHooks().mergeLoadedLightmaps)
                        GetPlayerModuleHooks().mergeLoadedLightmaps(*settings, awakeQueue);
                    DestroyObjectChecked(settings, true);
                }
                // Stops at the first settings object; the loops must not go on over a queue the
                // hook was free to change.
                return;
            }
}
} // namespace

// Callbacks and the level-name function stay registered; ClearLevelCallbacks removes the
// callbacks.
void ResetLevelState(int32_t levelIndex)
{
    LevelState& state = State();
    // Its storage too: the shutdown calls this, and the list is never needed again.
    state.keptObjects.clear_dealloc();
    state.loadedLevel = levelIndex;
    state.loadedByName = false;
    state.loadedLevelName.clear();
    state.pendingLevelName.clear();
}

void DontDestroyOnLoad(Object& object)
{
    // Only the ID is stored, without a test for duplicates: CollectKeptObjects gathers into a set
    // and drops IDs whose object is gone.
    State().keptObjects.push_back(object.GetInstanceID());
}

const dynamic_array<int32_t>& GetKeptObjects()
{
    return State().keptObjects;
}

int32_t GetLoadedLevel()
{
    return State().loadedLevel;
}

std::string GetLoadedLevelName()
{
    const LevelState& state = State();
    // An index wins over a stored name. With no level loaded, or with no function to ask, the
    // answer is an empty string.
    if (state.loadedLevel >= 0)
        return state.levelNameForIndex ? state.levelNameForIndex(state.loadedLevel) : std::string();
    return state.loadedByName ? state.loadedLevelName : std::string();
}

// Takes effect when ActivateLoadedLevel runs with a negative index, which moves the name to
// loadedLevelName and clears it here; a level with an index leaves it untouched.
void SetPendingLevelName(const std::string& name)
{
    State().pendingLevelName = name;
}

bool IsLoadingLevel()
{
    return GetLoadingOperationManager().IsLoading();
}

void SetLevelNameForIndexFunction(LevelNameForIndexFunction function)
{
    State().levelNameForIndex = function;
}

bool RegisterLevelLoadedCallback(LevelCallback callback)
{
    return AddCallback(State().levelLoaded, callback);
}

bool RegisterSceneUnloadedCallback(LevelCallback callback)
{
    return AddCallback(State().sceneUnloaded, callback);
}

void ClearLevelCallbacks()
{
    LevelState& state = State();
    for (int i = 0; i < kMaxLevelCallbacks; ++i)
        state.levelLoaded[i] = state.sceneUnloaded[i] = nullptr;
}

// Tests no hide flag itself, so the caller marks the survivors beforehand and the calls made here
// have to honour the mark.
void UnloadCurrentScene()
{
    const double start = Platform::GetTimeSinceStartup();
    // IDs rather than pointers are kept, since destroying one object can delete others in the
    // list; each ID is looked up again just before use.
    dynamic_array<int32_t> gameObjects(kMemTempAlloc);
    CollectSceneGameObjectIDs(gameObjects);
    // Roots first, each with its hierarchy; then whatever a root's destruction left.
    for (int32_t instanceID : gameObjects)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (!object || !object->IsDerivedFrom(ClassID_GameObject))
            continue;
        Transform* transform = static_cast<Vantu::GameObject*>(object)->GetTransform();
        if (!transform || !transform->GetParent())
            DestroyObjectChecked(object, true);
    }
    for (int32_t instanceID : gameObjects)
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectChecked(object, true);
    DestroyLevelManagers();
    CallCallbacks(State().sceneUnloaded);
    PrintConsole("UnloadTime: %f ms\n", (Platform::GetTimeSinceStartup() - start) * 1000.0);
}

void ActivateLoadedLevel(int32_t levelIndex, const std::string& levelPath, ObjectAwakeQueue& awakeQueue)
{
    if (GetPlayerModuleHooks().hideOnScreenKeyboard)
        GetPlayerModuleHooks().hideOnScreenKeyboard();
    std::set<int32_t> kept;
    CollectKeptObjects(kept);
    dynamic_array<int32_t> marked(kMemTempAlloc);
    for (int32_t instanceID : kept)
    {
        Object* object = Object::IDToPointer(instanceID);
        // Objects that carry the flag already are not listed in marked, so the later loop leaves
        // it on. Flags of 1 become 5 and go back to 1; flags of 5 stay 5 throughout.
        if (!object || (object->GetHideFlags() & kDontUnloadHideFlag))
            continue;
        object->SetHideFlags(object->GetHideFlags() | kDontUnloadHideFlag);
        marked.push_back(instanceID);
    }

    // Video textures pause before the scene they play in goes.
    if (IAudio* audio = GetAudioModule())
        audio->PauseVideoTextures();
    UnloadCurrentScene();

    for (int32_t instanceID : marked)
        if (Object* object = Object::IDToPointer(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~kDontUnloadHideFlag);

    LevelState& state = State();
    // Recorded before the objects awake, so that code running then already gets the new level from
    // GetLoadedLevel.
    state.loadedLevel = levelIndex;
    state.loadedByName = false;
    if (levelIndex < 0)
    {
        state.loadedByName = true;
        state.loadedLevelName = state.pendingLevelName;
        state.pendingLevelName.clear();
    }

    // The order counts: the level's managers take their places before the objects awake and may
    // ask for them.
    awakeQueue.RegisterObjects();
    AssignManagersAfterLevelLoad(awakeQueue);
    AwakeLoadedObjects(levelPath, awakeQueue);
    CleanupAfterLevelLoad();

    // Scripts get this message only after awake and cleanup. The index passed on is negative for a
    // level loaded by name.
    MessageData data = MessageData::Int(levelIndex);
    SendMessageToAllActiveGameObjects(kOnLevelWasLoaded, data);
    CallCallbacks(state.levelLoaded);
    GetGlobalCallbacks().Invoke(GlobalCallbacks::kAfterLevelLoaded);
    if (TimeManager* time = GetTimeManager())
        time->MarkLevelLoaded();
}

// Leaves the existing scene, the recorded level and its name as they are and sends no level-loaded
// message. The lightmap merge comes last and still walks the queue, so the entries must outlast
// the awake.
void ActivateAdditiveLevel(const std::string& levelPath, ObjectAwakeQueue& awakeQueue)
{
    awakeQueue.RegisterObjects();
    AwakeLoadedObjects(levelPath, awakeQueue);
    MergeLoadedLightmaps(awakeQueue);
}

// Records no level index or name and sends no message, so GetLoadedLevel keeps its earlier answer
// unless the caller sets it, for instance through ResetLevelState.
void ActivateFirstLevel(ObjectAwakeQueue& awakeQueue)
{
    // Existing level managers go first, so that those from the file can take their place.
    DestroyLevelManagers();
    awakeQueue.RegisterObjects();
    AssignManagersAfterLevelLoad(awakeQueue);
    AwakeLoadedObjects("mainData", awakeQueue);
    AwakePhysicsManager();
    ApplyQualitySettings();
}
