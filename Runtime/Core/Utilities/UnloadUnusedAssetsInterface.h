#pragma once
// What level loading needs of the unloading of unused assets: one pass that destroys every
// asset nothing reachable refers to any more. The player's unloader implements it; until it
// is installed the default unloads nothing, so loaded assets simply stay in memory.
class UnloadUnusedAssetsInterface
{
  public:
    virtual ~UnloadUnusedAssetsInterface() = default;
    virtual void UnloadUnusedAssets() {}
};

// Never null.
UnloadUnusedAssetsInterface& GetUnloadUnusedAssetsInterface();
// Null restores the default.
void SetUnloadUnusedAssetsInterface(UnloadUnusedAssetsInterface* unloader);
