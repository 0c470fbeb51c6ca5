/*
 * Ties a terrain asset's splat, detail, tree and height records together and tells the game
 * objects using it about loads and destruction. A load runs AwakeAfterLoad on the main thread,
 * preceded by AwakeAfterThreadedLoad when loaded in the background, with m_AwokeOnLoadingThread
 * carrying that fact from one to the other. The terrain manager lives as long as this class is
 * registered.
 */
#include "Runtime/Terrain/TerrainData.h"

#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Terrain/TerrainManager.h"

TerrainData::TerrainData(MemoryLabel label) : NamedObject(label), m_TreeDatabase(this), m_Heightmap(this)
{
    // These pointers lead into this same object, so they hold for as long as the asset does.
    m_DetailDatabase.trees = &m_TreeDatabase;
    m_DetailDatabase.owner = this;
    m_SplatDatabase.owner = this;
}

TerrainData::~TerrainData()
{
    // Must come first: users may still reach the records while handling it, as TerrainCollider
    // does to leave the heightmap's collider list.
    NotifyUsers(kTerrainChangedWillBeDestroyed);
    m_Users.clear();
    m_SplatDatabase.DestroyBasemap();
}

void TerrainData::AwakeAfterThreadedLoad()
{
    m_SplatDatabase.RecalculateBasemap(false);
    m_DetailDatabase.SetDirty();
    m_DetailDatabase.SetupPreloadedAtlas();
    m_AwokeOnLoadingThread = true;
}

void TerrainData::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    const bool threaded = m_AwokeOnLoadingThread;
    // Cleared at once, so a later awake without a background load does not count as threaded.
    m_AwokeOnLoadingThread = false;
    // The grid is checked before the users and colliders below get to work with it.
    m_Heightmap.Validate(GetInstanceID());
    m_SplatDatabase.AwakeAfterLoad(awakeMode, threaded);
    m_DetailDatabase.Validate();
    m_DetailDatabase.SetDirty();
    // After a background load the atlas of the loading thread is finished here.
    if (threaded)
        m_DetailDatabase.RefreshPrototypesIfDirty();
    m_TreeDatabase.RefreshPrototypes();
    NotifyUsers(kTerrainChangedFlushEverythingImmediately);
    m_Heightmap.RefreshColliders();
    if (threaded)
        m_SplatDatabase.UploadBasemap();
    // After a background load this recomputes only what was computed without a texture.
    m_SplatDatabase.RecalculateBasemapIfDirty();
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_TreeDatabase.ValidateTrees();
}

void TerrainData::NotifyUsers(int32_t flags)
{
    // A user that handles the message may leave the set: walk a copy.
    const std::vector<int32_t> users(m_Users.begin(), m_Users.end());
    for (int32_t id : users)
    {
        // Looked up inside the loop, so a user destroyed by an earlier user's handler is skipped.
        Object* object = Object::IDToPointer(id);
        if (!object || !object->IsDerivedFrom(ClassID_GameObject))
            continue;
        MessageData data = MessageData::Int(flags);
        static_cast<Vantu::GameObject*>(object)->SendMessageToComponents(kOnTerrainChanged, data);
    }
}

namespace
{
void RegisterTerrainDataClass()
{
    RegisterObjectClass<TerrainData>();
    RegisterObjectTransfers<TerrainData>();
}

void InitializeTerrainDataClass()
{
    CreateTerrainManager();
}

void CleanupTerrainDataClass()
{
    DestroyTerrainManager();
}
} // namespace

void RegisterClass_TerrainData()
{
    RegisterClassCallbacks(ClassID_TerrainData, &RegisterTerrainDataClass, &InitializeTerrainDataClass,
                           nullptr, &CleanupTerrainDataClass);
}
