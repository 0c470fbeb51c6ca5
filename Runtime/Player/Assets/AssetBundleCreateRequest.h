#pragma once
// The asynchronous creation of an asset bundle, as scripts wait for it: the bundle made (by
// reference, loaded when asked for) and whether its compatibility is checked. Main thread.
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Player/Loading/AsyncOperation.h"

class AssetBundle;

class AssetBundleCreateRequest : public AsyncOperation
{
  public:
    bool IsDone() override { return m_Done; }
    float GetProgress() override { return m_Done ? 1.0f : 0.0f; }

    // The bundle once made; null before.
    AssetBundle* GetAssetBundle() const;
    void SetAssetBundle(AssetBundle* bundle);
    void DisableCompatibilityChecks() { m_CheckCompatibility = false; }
    bool ChecksCompatibility() const { return m_CheckCompatibility; }

  private:
    bool m_Done = false;
    bool m_CheckCompatibility = true;
    int32_t m_BundleID = 0;
};
