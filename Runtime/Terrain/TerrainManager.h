#pragma once
// TerrainManager: the terrain module's side of ITerrainManager, made when the TerrainData
// class initialises and registered as the engine's terrain manager until its clean-up. It
// keeps the scene terrains in registration order with the last one added as the active
// terrain, and answers the height-field and height queries of the terrain collider and of
// the navigation mesh. SceneTerrain is the record a scene-side creator fills and registers.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Terrain/TerrainData.h"

namespace Vantu
{
class Material;
}

// Render flags of a scene terrain.
enum TerrainRenderFlags : int32_t
{
    kTerrainRenderHeightmap = 1,
    kTerrainRenderTrees = 2,
    kTerrainRenderDetails = 4,
    kTerrainRenderAll = 7,
};

struct SceneTerrain
{
    PPtr<TerrainData> terrainData;
    Vector3f position;
    PPtr<Vantu::GameObject> gameObject;
    float heightmapPixelError = 5;
    int32_t heightmapMaximumLOD = 0;
    float basemapDistance = 1000;
    int32_t lightmapIndex = -1;
    float treeDistance = 5000;
    float treeBillboardDistance = 50;
    float treeCrossFadeLength = 5;
    float detailObjectDistance = 80;
    float detailObjectDensity = 1;
    bool castShadows = true;
    bool drawTreesAndDetails = true;
    bool detailCacheTrimming = false;
    PPtr<Object> materialTemplate;
    SceneTerrain* left = nullptr;
    SceneTerrain* right = nullptr;
    SceneTerrain* bottom = nullptr;
    SceneTerrain* top = nullptr;
    int32_t renderFlags = kTerrainRenderAll;
    int32_t dirtyFlags = 0;

    void SetLightmapIndex(int32_t index) { lightmapIndex = index; }
};

class TerrainManager : public ITerrainManager
{
  public:
    ~TerrainManager() override;

    Platform::PhysicsKit::HeightField* GetHeightField(Heightmap& heightmap) override;
    int GetDefaultMaterialIndex(Heightmap& heightmap) override;
    Vector3f GetTerrainSize(Heightmap& heightmap) override;
    bool GetHeightAt(Object* terrainData, const float* position, const float* point,
                     float& outHeight) override;
    void SetLightmapIndexForAll(int index) override;
    void AddTerrain(SceneTerrain* terrain) override;
    void RemoveTerrain(SceneTerrain* terrain) override;
    SceneTerrain* GetActiveTerrain() override { return m_ActiveTerrain; }
    const std::vector<SceneTerrain*>& GetTerrainList() const { return m_Terrains; }

  private:
    std::vector<SceneTerrain*> m_Terrains;
    SceneTerrain* m_ActiveTerrain = nullptr;
};

void CreateTerrainManager();
void DestroyTerrainManager();
