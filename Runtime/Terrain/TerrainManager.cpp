#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <cmath>

namespace
{
TerrainManager* g_TerrainManager = nullptr;
}

TerrainManager::~TerrainManager()
{
    m_Terrains.clear();
    m_ActiveTerrain = nullptr;
}

Platform::PhysicsKit::HeightField* TerrainManager::GetHeightField(Heightmap& heightmap)
{
    return heightmap.GetHeightField();
}

int TerrainManager::GetDefaultMaterialIndex(Heightmap& heightmap)
{
    return heightmap.GetDefaultMaterialIndex();
}

Vector3f TerrainManager::GetTerrainSize(Heightmap& heightmap)
{
    return heightmap.GetWorldSize();
}

bool TerrainManager::GetHeightAt(Object* terrainData, const float* position, const float* point,
                                 float& outHeight)
{
    if (!terrainData || terrainData->GetClassID() != ClassID_TerrainData)
        return false;
    Heightmap& heightmap = static_cast<TerrainData*>(terrainData)->GetHeightmap();
    const Vector3f& scale = heightmap.GetScale();
    const float sizeX = scale.x * float(heightmap.GetWidth() - 1);
    const float sizeZ = scale.z * float(heightmap.GetHeight() - 1);
    // A grid without extent (or a non-finite point) has no rectangle to be inside.
    if (!(sizeX > 0) || !(sizeZ > 0) || !std::isfinite(sizeX) || !std::isfinite(sizeZ))
        return false;
    const float u = (point[0] - position[0]) / sizeX;
    const float v = (point[2] - position[2]) / sizeZ;
    if (!std::isfinite(u) || !std::isfinite(v) || u > 1 || u < 0 || v > 1 || v < 0)
        return false;
    outHeight = position[1] + heightmap.SampleHeight(u, v);
    return true;
}

void TerrainManager::SetLightmapIndexForAll(int index)
{
    for (SceneTerrain* terrain : m_Terrains)
        terrain->SetLightmapIndex(index);
}

void TerrainManager::AddTerrain(SceneTerrain* terrain)
{
    if (!terrain)
        return;
    if (std::find(m_Terrains.begin(), m_Terrains.end(), terrain) == m_Terrains.end())
        m_Terrains.push_back(terrain);
    m_ActiveTerrain = terrain;
}

void TerrainManager::RemoveTerrain(SceneTerrain* terrain)
{
    m_Terrains.erase(std::remove(m_Terrains.begin(), m_Terrains.end(), terrain), m_Terrains.end());
    if (m_ActiveTerrain == terrain)
        m_ActiveTerrain = nullptr;
}

void CreateTerrainManager()
{
    if (!g_TerrainManager)
        g_TerrainManager = new TerrainManager();
    SetTerrainManager(g_TerrainManager);
}

void DestroyTerrainManager()
{
    if (GetTerrainManager() == g_TerrainManager)
        SetTerrainManager(nullptr);
    delete g_TerrainManager;
    g_TerrainManager = nullptr;
}
