#pragma once
// The loading operations of the preload manager: a level (or only a shared-assets preload)
// read on the loading thread and activated on the main thread, and the unloading of unused
// assets, which runs on the main thread in queue order with the loads.
#include <atomic>
#include <string>

#include "Runtime/Core/Objects/ObjectAwakeQueue.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Loading/PreloadManager.h"

class PreloadLevelOperation : public PreloadManagerOperation
{
  public:
    enum Mode
    {
        kLoadLevel = 0,
        kLoadAdditiveLevel = 1,
        kLoadFirstLevel = 2,
    };

    PreloadLevelOperation();

    bool GetAllowSceneActivation() override { return m_ActivationAllowed; }
    void SetAllowSceneActivation(bool allow) override { m_ActivationAllowed = allow; }

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    // Filled before the operation is queued.
    int32_t m_LevelIndex = -1;
    std::string m_LevelPath;
    std::string m_SharedAssetsPath;
    int32_t m_Mode = kLoadLevel;
    bool m_MustCompleteNextFrame = false;

    // Whether the shared assets or the level file could not be loaded (each reported).
    // Written on the loading thread before the operation is done.
    bool HasFailed() const { return m_Failed; }

  private:
    void CollectPreloadIDs();
    void ChooseLevelObjects(dynamic_array<int32_t>& pathIDs);

    bool m_ActivationAllowed = true;
    std::atomic<bool> m_Failed{false};
    dynamic_array<int32_t> m_PreloadIDs;
    ObjectAwakeQueue m_AwakeQueue;
};

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
  public:
    void Perform() override {}
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return true; }
    bool MustCompleteNextFrame() override { return false; }
};

// Creates, fills and queues a level operation; the caller owns the returned reference.
PreloadLevelOperation* LoadLevelOperation(const std::string& levelPath, const std::string& sharedAssetsPath,
                                          int32_t levelIndex, int32_t mode, bool mustCompleteNextFrame);
// Creates and queues one; the caller owns the returned reference.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation();
