#pragma once
// DetailRenderer: one terrain's grass and detail meshes for one camera. Per render mode it
// caches the patch meshes the detail database builds, picks every frame the patches near the
// camera and inside its frustum, hands the detail shaders their wind and camera values and
// queues one-frame mesh draws for the camera.
#include <cstdint>
#include <map>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"

class Camera;
class Mesh;
class TerrainData;
namespace Vantu
{
class Material;
}

struct DetailPatchMeshEntry
{
    Mesh* mesh = nullptr;
    int32_t meshID = 0;
    bool visible = false;
    bool empty = false;
    bool built = false;
    int32_t lastUsedFrame = 0;
    int32_t x = 0, y = 0;
};

// The patch window around the camera, each bound within 0..patch count - 1; empty (from above
// to) when the terrain size or the distance gives no finite window.
struct DetailPatchWindow
{
    int32_t minX = 0, maxX = -1, minZ = 0, maxZ = -1;
    bool Contains(int32_t x, int32_t z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
};
DetailPatchWindow ComputeDetailPatchWindow(int32_t patchCount, const Vector3f& cameraRelative,
                                           const Vector3f& terrainSize, float distance);

class DetailRenderer
{
  public:
    static constexpr int kModeCount = 3;

    DetailRenderer(TerrainData& terrainData, const Vector3f& position, int32_t lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    void Render(Camera& camera, float detailDistance, int32_t layer, float density, bool cacheTrimming);
    DetailPatchMeshEntry& GetPatchMesh(int32_t x, int32_t y, int32_t lightmapIndex, int32_t renderMode,
                                       float density);
    // The materials and every cached mesh are destroyed; entries stay, marked not built.
    void ReleaseResources();
    void ClearCache();
    void SetLightmapIndex(int32_t index) { m_LightmapIndex = index; }

    Vantu::Material* GetMaterial(int32_t mode) const;
    const std::map<uint32_t, DetailPatchMeshEntry>& GetCache(int32_t mode) const { return m_Caches[mode]; }
    int32_t GetFrameCounter() const { return m_FrameCounter; }
    float GetWindTime() const { return m_WindTime; }

  private:
    void DestroyMesh(DetailPatchMeshEntry& entry);

    Vantu::Material* m_Materials[kModeCount] = {};
    int32_t m_MaterialIDs[kModeCount] = {};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize;
    int32_t m_LightmapIndex = -1;
    std::map<uint32_t, DetailPatchMeshEntry> m_Caches[kModeCount];
    Vector3f m_Position;
    int32_t m_FrameCounter = 0;
    float m_WindTime = 0;
};
