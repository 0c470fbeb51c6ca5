/*
 * Reads a level on the loading thread and activates it on the main thread. Perform gathers the IDs
 * of the preload list and of the wanted level objects, reads them through the persistent manager
 * and parks the level's objects in a queue owned by the operation. IntegrateMainThread later hands
 * that queue to the activation step of the chosen mode and marks the operation done. Without a
 * level path, Perform completes the operation itself.
 */
#include "Runtime/Player/Loading/PreloadLevelOperation.h"

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ProceduralMaterialQueue.h"
#include "Runtime/Core/Utilities/TextureSettingsInterface.h"
#include "Runtime/Core/Utilities/UnloadUnusedAssetsInterface.h"
#include "Runtime/Player/Loading/LevelActivation.h"
#include "Runtime/Player/Loading/PreloadData.h"
#include "Runtime/Core/Utilities/LoadProgress.h"
#include "Runtime/Player/Serialize/PersistentManager.h"

namespace
{
// Everything up to activation counts for this much of the progress.
constexpr float kLoadedProgress = 0.9f;
} // namespace

PreloadLevelOperation::PreloadLevelOperation() : m_PreloadIDs(kMemManager), m_AwakeQueue(kMemManager) {}

// Leaves the list empty, without recording a failure, when there is no shared-assets path, the
// file gives no instance ID for local ID 1, or the object there is not a preload list. The class
// test must come before the static_cast, which checks nothing itself.
void PreloadLevelOperation::CollectPreloadIDs()
{
    if (m_SharedAssetsPath.empty())
        return;
    PersistentManager& manager = GetPersistentManager();
    const int32_t instanceID = manager.GetInstanceIDForPath(m_SharedAssetsPath.c_str(), 1);
    Object* object = instanceID != 0 ? InstanceIDToObjectThreadSafe(instanceID) : nullptr;
    if (!object || !object->IsDerivedFrom(ClassID_PreloadData))
        return;
    const PreloadData& preload = static_cast<const PreloadData&>(*object);
    m_PreloadIDs.reserve(preload.m_Assets.size());
    for (const PPtr<Object>& asset : preload.m_Assets)
        m_PreloadIDs.push_back(asset.GetInstanceID());
}

void PreloadLevelOperation::ChooseLevelObjects(dynamic_array<int32_t>& pathIDs)
{
    PersistentManager& manager = GetPersistentManager();
    dynamic_array<int32_t> all(kMemTempAlloc);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    manager.Lock();
    if (manager.GetAllPathIDsWithClassIDs(m_LevelPath.c_str(), all, classIDs))
    {
        pathIDs.reserve(all.size());
        for (size_t i = 0; i < all.size(); ++i)
        {
            const int32_t pathID = all[i];
            const int32_t classID = classIDs[i];
            // Global managers come from the main data file only; an additive level keeps the
            // current level managers but brings its lightmaps to merge.
            if (Object::IsDerivedFrom(classID, ClassID_GlobalGameManager))
                continue;
            if (Object::IsDerivedFrom(classID, ClassID_LevelGameManager) && m_Mode == kLoadAdditiveLevel &&
                classID != ClassID_LightmapSettings)
                continue;
            pathIDs.push_back(pathID);
        }
    }
    manager.Unlock();
}

namespace
{
// The main thread sleeps while it has nothing to integrate: tell it that objects are coming.
void WaitForIntegration(PersistentManager& manager)
{
    GetLoadingOperationManager().NotifyProgress();
    manager.WaitForIntegration();
}
} // namespace

void PreloadLevelOperation::Perform()
{
    PersistentManager& manager = GetPersistentManager();
    // Procedural materials created by this load carry the new epoch, which the waits below
    // and the main thread's per-frame update look for; the materials they wait for count in
    // this operation's progress.
    ProceduralMaterialQueue* procedural = GetProceduralMaterialQueue();
    if (procedural)
        procedural->AdvanceLoadEpoch();
    CollectPreloadIDs();
    dynamic_array<int32_t> chosen(kMemTempAlloc);
    if (!m_LevelPath.empty())
        ChooseLevelObjects(chosen);

    // The total is set before either read starts, so it covers both: 30 preload IDs and 70 level
    // objects make 100 steps.
    LoadProgress progress(&m_Progress, kLoadedProgress);
    progress.AddToTotal(float(m_PreloadIDs.size() + chosen.size()));
    manager.LoadObjectListThreaded(m_PreloadIDs.data(), int(m_PreloadIDs.size()), &progress);

    // With no level, HasIntegrateMainThread answers false and the manager skips the main-thread
    // step, so the operation must wait for its objects and mark itself done here.
    if (m_LevelPath.empty())
    {
        WaitForIntegration(manager);
        if (procedural)
            procedural->WaitForEpoch(&progress);
        m_Progress = 1.0f;
        MarkDone();
        return;
    }

    // A file that does not load is a failed load, not an empty level.
    if (!m_SharedAssetsPath.empty() &&
        manager.LoadWholeFileThreaded(m_SharedAssetsPath, nullptr, nullptr, -1, false, nullptr) != 0)
    {
        ErrorString(("The shared assets '" + m_SharedAssetsPath + "' of the level '" + m_LevelPath +
                     "' could not be loaded.")
                        .c_str());
        // The load goes on after a failure, so the operation still reaches activation and is
        // marked done; callers must ask HasFailed.
        m_Failed = true;
    }
    // The shared objects go to the main thread before the level is read, so they do not mix with
    // the queue moved below. The lock is then held from the read to the move, so no other holder
    // of it can act on the level's objects in between.
    WaitForIntegration(manager);
    manager.Lock();
    if (!chosen.empty() && manager.LoadWholeFileThreaded(m_LevelPath, chosen.data(), nullptr, int(chosen.size()),
                                                         true, &progress) != 0)
    {
        ErrorString(("The level '" + m_LevelPath + "' could not be loaded.").c_str());
        m_Failed = true;
    }
    manager.MoveQueueTo(m_AwakeQueue);
    manager.Unlock();
    if (procedural)
        procedural->WaitForEpoch(&progress);
    // Done is not set here: a level counts as done after IntegrateMainThread, so progress rests at
    // 0.9 while activation is held back.
    m_Progress = kLoadedProgress;
}

void PreloadLevelOperation::IntegrateMainThread()
{
    GetTextureSettingsInterface().UploadPendingTextures();
    if (!m_LevelPath.empty())
    {
        switch (m_Mode)
        {
        case kLoadLevel:
            ActivateLoadedLevel(m_LevelIndex, m_LevelPath, m_AwakeQueue);
            break;
        case kLoadAdditiveLevel:
            ActivateAdditiveLevel(m_LevelPath, m_AwakeQueue);
            break;
        case kLoadFirstLevel:
            ActivateFirstLevel(m_AwakeQueue);
            break;
        default:
            break;
        }
    }
    else
        GetPersistentManager().IntegrateAllQueuedObjects();
    m_PreloadIDs.clear();
    m_AwakeQueue.Clear();
    // Progress is a plain float, so it must be written before MarkDone publishes it.
    m_Progress = 1.0f;
    MarkDone();
}

// Perform is empty, so the loading thread goes straight to waiting for this step, and it performs
// no other operation until the step returns.
void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    GetUnloadUnusedAssetsInterface().UnloadUnusedAssets();
    m_Progress = 1.0f;
    MarkDone();
}

PreloadLevelOperation* LoadLevelOperation(const std::string& levelPath, const std::string& sharedAssetsPath,
                                          int32_t levelIndex, int32_t mode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->m_LevelPath = levelPath;
    operation->m_SharedAssetsPath = sharedAssetsPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_Mode = mode;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    // The fields must be set by now, because the loading thread may take the operation at once.
    // The queue holds a reference of its own, so the caller's must be released separately.
    GetLoadingOperationManager().AddToQueue(operation);
    return operation;
}

// With the default priority 0 it runs after operations already queued at 0 or above, but a later
// one with a higher priority overtakes it.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation()
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
    GetLoadingOperationManager().AddToQueue(operation);
    return operation;
}
