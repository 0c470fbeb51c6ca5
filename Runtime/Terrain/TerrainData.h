#pragma once
// TerrainData: the asset a terrain is made of: splat layers, detail layers, trees and the
// height grid. After a load it checks its grid, tells its users ("OnTerrainChanged" 8) and
// rebuilds the kit height field and its colliders' shapes; when destroyed it tells them 256
// before any of its records goes. Its users are the game objects of the scene terrains that
// draw it; a user that is gone is skipped.
#include <cstdint>
#include <set>

#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainRecords.h"

// The values of "OnTerrainChanged" this asset sends.
enum TerrainChangedFlags : int32_t
{
    kTerrainChangedFlushEverythingImmediately = 8, // after a load
    kTerrainChangedWillBeDestroyed = 256,
};

class TerrainData : public NamedObject
{
    VANTU_OBJECT_CLASS(TerrainData, NamedObject)
  public:
    explicit TerrainData(MemoryLabel label);
    ~TerrainData() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    // On the loading thread, right after the asset was read: the base map's pixels are
    // computed there without touching the graphics device; the main-thread awake that follows
    // stores and uploads them.
    void AwakeAfterThreadedLoad() override;
    // Tree instances with a prototype index out of range are removed, positions clamped.
    void CheckConsistency() override;

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeInstanceStore& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }

    void AddUser(int32_t gameObjectInstanceID) { m_Users.insert(gameObjectInstanceID); }
    void RemoveUser(int32_t gameObjectInstanceID) { m_Users.erase(gameObjectInstanceID); }
    const std::set<int32_t>& GetUsers() const { return m_Users; }
    // Sends "OnTerrainChanged" with the flags to every user, in ascending instance ID order.
    void NotifyUsers(int32_t flags);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    SplatDatabase m_SplatDatabase;
    TreeInstanceStore m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<int32_t> m_Users;
    // Set by the loading-thread awake, consumed by the main-thread awake that follows it.
    bool m_AwokeOnLoadingThread = false;
};

template <class TransferFunction> void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.PushMetaFlag(1);
        for (SplatPrototype& splat : m_SplatDatabase.splats)
        {
            transfer.Transfer(splat.texture, "texture");
            transfer.Transfer(splat.normalMap, "normalMap");
        }
        for (PPtr<Texture2D>& alphamap : m_SplatDatabase.alphaTextures)
            transfer.Transfer(alphamap, "data");
        transfer.PopMetaFlag();
        transfer.PushMetaFlag(1);
        for (DetailPrototype& prototype : m_DetailDatabase.prototypes)
        {
            transfer.Transfer(prototype.prototype, "prototype");
            transfer.Transfer(prototype.prototypeTexture, "prototypeTexture");
        }
        for (TreePrototype& tree : m_TreeDatabase.prototypes)
            transfer.Transfer(tree.prefab, "prefab");
        for (PPtr<Texture2D>& texture : m_DetailDatabase.preloadTextureAtlasData)
            transfer.Transfer(texture, "data");
        transfer.PopMetaFlag();
        transfer.PushMetaFlag(1);
        m_Heightmap.TransferReferences(transfer);
        transfer.PopMetaFlag();
        return;
    }
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", 1);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", 1);
    transfer.Transfer(m_Heightmap, "m_Heightmap", 1);
}

void RegisterClass_TerrainData();
