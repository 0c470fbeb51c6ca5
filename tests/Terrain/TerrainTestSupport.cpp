/*
 * Puts the terrain state around each physics test and takes it away again. SetUp lets the physics
 * set-up run first, then creates the manager and rebuilds the message tables with the collider's
 * callback in them; TearDown ends with tables that lack it. NewTerrainData notes the instance ID
 * of what it makes, and TearDown deletes by that list, while data from MakeTestTerrainData alone
 * is not on it.
 */
#include "Terrain/TerrainTestSupport.h"

#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"

namespace
{
const bool g_RealTerrainClasses =
    UseRealClassForTests(ClassID_TerrainData, &RegisterClass_TerrainData) &&
    UseRealClassForTests(ClassID_TerrainCollider, &RegisterClass_TerrainCollider);

void RebuildMessageTables(bool withTerrain)
{
    CreateMessageHandler();
    RegisterPhysicsMessageHandlers();
    if (withTerrain)
        RegisterMessageCallback(ClassID_TerrainCollider, kOnTerrainChanged,
                                &TerrainCollider::OnTerrainChanged, kIntArgument);
    BuildMessageTables();
}
} // namespace

void TerrainFixture::SetUp()
{
    PhysicsFixture::SetUp();
    CreateTerrainManager();
    RebuildMessageTables(true);
}

void TerrainFixture::TearDown()
{
    PhysicsFixture::TearDown();
    // The list holds IDs rather than pointers, so data that a test has already destroyed looks up
    // as null and is skipped.
    for (int32_t id : terrainData)
        if (Object* object = Object::IDToPointer(id))
            Object::Delete(object);
    terrainData.clear();
    DestroyTerrainManager();
    RebuildMessageTables(false);
}

TerrainData* TerrainFixture::NewTerrainData(int32_t levels,
                                            const std::function<int16_t(int32_t, int32_t)>& sample,
                                            const Vector3f& scale)
{
    TerrainData* data = MakeTestTerrainData(levels, sample, scale);
    terrainData.push_back(data->GetInstanceID());
    return data;
}

TerrainData* MakeTestTerrainData(int32_t levels, const std::function<int16_t(int32_t, int32_t)>& sample,
                                 const Vector3f& scale)
{
    TerrainData* data =
        static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    data->Reset();
    const int32_t size = 16 * (1 << levels) + 1;
    std::vector<int16_t> heights(size_t(size) * size_t(size));
    for (int32_t x = 0; x < size; ++x)
        for (int32_t z = 0; z < size; ++z)
            heights[size_t(x) * size_t(size) + size_t(z)] = sample(x, z);
    Heightmap& heightmap = data->GetHeightmap();
    // Level l has 4^(levels - l) patches: levels = 2 gives 16 + 4 + 1 = 21 patches over 65 samples
    // a side.
    int32_t patches = 0;
    for (int32_t l = 0; l <= levels; ++l)
        patches += 1 << (2 * (levels - l));
    heightmap.GetPrecomputedError().assign(size_t(patches), 0.0f);
    heightmap.GetMinMaxPatchHeights().assign(size_t(patches) * 2, 0.0f);
    // Each patch has a pair of entries, and only the second is raised, so the pair reads 0 to 1.
    for (int32_t p = 0; p < patches; ++p)
        heightmap.GetMinMaxPatchHeights()[size_t(p) * 2 + 1] = 1.0f;
    heightmap.SetGrid(size, size, levels, heights, scale);
    return data;
}
