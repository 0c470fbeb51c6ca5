#pragma once
// TerrainManager: the terrain module's side of ITerrainManager, made when the TerrainData
// class initialises and registered as the engine's terrain manager until its clean-up. It
// keeps the scene terrains in registration order with the last one added as the active
// terrain, and answers the height-field and height queries of the terrain collider and of
// the navigation mesh. SceneTerrain is the record a scene-side creator fills and registers;
// it keeps, per camera that drew it recently, the patch tree that draws its ground.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/PatchLodTree.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeLayerRenderer.h"

namespace Vantu
{
class Material;
}

class Camera;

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
    PPtr<Vantu::Material> materialTemplate;
    SceneTerrain* left = nullptr;
    SceneTerrain* right = nullptr;
    SceneTerrain* bottom = nullptr;
    SceneTerrain* top = nullptr;
    TerrainRenderFlags renderFlags = kTerrainRenderAll;
    // Bit 0 rebuild everything, bit 1 the trees, bit 2 the patch errors; cleared once applied.
    int32_t dirtyFlags = 0;

    struct CameraRenderers
    {
        int32_t camera = 0;
        std::unique_ptr<PatchLodTree> patchTree;
        std::unique_ptr<TreeLayerRenderer> treeRenderer;
        std::unique_ptr<DetailRenderer> detailRenderer;
        int32_t lastUsedFrame = 0;
    };
    std::vector<CameraRenderers> cameraRenderers;

    // A record kept unused for more frames than this is dropped.
    static constexpr int32_t kStaleFrames = 100;

    Vector3f GetPosition() const;
    void SetLightmapIndex(int32_t index);
    void FlushCameraRenderers() { cameraRenderers.clear(); }
    void DropStaleCameraRenderers();
    void ApplyDirtyFlags();
    // The record of the current camera, made on demand; none when the camera does not see the
    // terrain's layer or the terrain data is gone.
    CameraRenderers* GetCameraRenderers();
    // The current camera's record and patch tree, never made here.
    CameraRenderers* FindCameraRenderers();
    PatchLodTree* FindPatchTree();
    int32_t GetLayer() const;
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
    const std::vector<SceneTerrain*>& GetTerrainList() const override { return m_Terrains; }
    void CullTerrains(uint32_t cullingMask) override;
    void ReleaseGpuResources() override;
    void RestoreGpuResources() override;
    // The current camera's mesh-tree renderers of its last cull, with their world boxes.
    void CollectTreeRenderers(std::vector<SceneEntry>& renderers, std::vector<AABB>& bounds) override;
    const std::vector<SceneTerrain*>& GetVisibleTerrains() const { return m_Visible; }

  private:
    std::vector<SceneTerrain*> m_Visible;
    std::vector<SceneTerrain*> m_Terrains;
    SceneTerrain* m_ActiveTerrain = nullptr;
};

void CreateTerrainManager();
void DestroyTerrainManager();
