#pragma once
// PatchLodTree: the ground of one terrain as one camera sees it. The fixed patch layout of the
// height grid is kept as a quadtree; every frame the patches to draw are chosen by their screen
// error, neighbouring drawn patches are forced to differ by at most one level (also across
// neighbouring terrains linked for this camera), and one QuadTreeNodeRenderer per drawn patch
// and material is queued as a one-frame renderer. A patch's vertex buffer is filled lazily and
// kept while the patch stays drawn; released buffers go to a pool of the tree.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Rendering/AABB.h"

class Camera;
class VBO;
class TerrainData;
class SplatMaterialSet;
namespace Vantu
{
class Material;
}

enum TerrainPatchFlags : uint8_t
{
    kPatchNearerThanBasemap = 1,
    kPatchVerticesStale = 2,
    kPatchIndicesStale = 4,
};

enum TerrainPatchState : int32_t
{
    kPatchCovered = 0, // covered by a coarser drawn patch, or not visited
    kPatchSplit = 1,
    kPatchDrawn = 2,
};

struct TerrainPatch
{
    VBO* buffer = nullptr;
    // First index, index count, topology, first vertex, vertex count.
    int32_t drawRecord[5] = {0, 0, 1, 0, 289};
    AABB localBounds;
    int32_t edgeMask = -1;
    float error = 1.0f;
    int32_t state = kPatchCovered;
    int32_t previousState = kPatchCovered;
    int32_t x = 0, z = 0, level = 0;
    AABB worldBounds;
    uint8_t flags = 0;
};

class PatchLodTree
{
  public:
    enum Direction
    {
        kLeft = 0,   // -x
        kRight = 1,  // +x
        kTop = 2,    // +z
        kBottom = 3, // -z
    };

    PatchLodTree(TerrainData& terrainData, const Vector3f& position, int32_t lightmapIndex);
    ~PatchLodTree();
    PatchLodTree(const PatchLodTree&) = delete;
    PatchLodTree& operator=(const PatchLodTree&) = delete;

    void BuildPatches();
    // After the grid changed size: buffers to the pool, states reset, materials made again.
    void Reload();
    // After the heights changed: the errors read again.
    void RefreshErrors();
    void SetNeighbours(PatchLodTree* top, PatchLodTree* right, PatchLodTree* bottom, PatchLodTree* left);
    PatchLodTree* GetNeighbour(int32_t direction) const { return m_Neighbours[direction & 3]; }

    void SelectLevels(Camera& camera, int32_t maximumLOD, float pixelError, float basemapDistance);
    // The same from the camera's values: field of view in degrees, near plane and the pixel
    // height of its viewport.
    void SelectLevels(const Vector3f& cameraPosition, float fieldOfView, float nearPlane, float viewportHeight,
                      int32_t maximumLOD, float pixelError, float basemapDistance);
    void EnforceNeighbourRule();
    void Render(Camera* camera, int32_t layer, bool castShadows, Vantu::Material* materialTemplate);
    // The device drops its resources: every buffer deleted, every patch marked stale.
    void ReleaseAllBuffers();
    // Buffers come back when patches are drawn.
    void RestoreAllBuffers() {}

    // A patch by its place, stepping into the neighbours' trees past this terrain's border.
    TerrainPatch* FindPatch(int32_t x, int32_t z, int32_t level);
    int32_t ComputeEdgeMask(const TerrainPatch& patch);

    std::vector<TerrainPatch>& GetPatches() { return m_Patches; }
    TerrainPatch& GetTopPatch() { return m_Patches.back(); }
    int32_t GetLevels() const { return m_Levels; }
    int32_t GetMaximumLevel() const { return m_MaximumLevel; }
    float GetErrorFactor() const { return m_ErrorFactor; }
    int32_t GetTerrainDataID() const { return m_TerrainData; }
    // The terrain data when it is still there (never loads).
    TerrainData* GetTerrainData() const;
    int32_t GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int32_t index) { m_LightmapIndex = index; }
    const Vector3f& GetPosition() const { return m_Position; }
    SplatMaterialSet& GetSplatMaterialSet() { return *m_SplatMaterials; }
    size_t GetPooledBufferCount() const { return m_BufferPool.size(); }

    // For the renderers: a buffer for a patch that has none, from the pool or the device.
    VBO* AcquireBuffer();

  private:
    void Visit(TerrainPatch& patch);
    void MakeDrawn(TerrainPatch& patch);
    void SetSubtreeState(TerrainPatch& patch, int32_t state);
    TerrainPatch* Child(const TerrainPatch& patch, int32_t index);
    float SquaredDistance(const TerrainPatch& patch) const;
    void ApplyRule(TerrainPatch& patch);
    void WalkRule(TerrainPatch& patch);
    void ForceSplit(TerrainPatch& patch);
    void Update(TerrainPatch& patch);
    void QueueRenderers(TerrainPatch& patch);
    void ReleaseBuffer(TerrainPatch& patch);
    void ReleaseSubtree(TerrainPatch& patch);
    void DeleteAllBuffers();

    PatchLodTree* m_Neighbours[4] = {nullptr, nullptr, nullptr, nullptr};
    Vector3f m_Scale{1, 1, 1};
    std::vector<TerrainPatch> m_Patches;
    int32_t m_Levels = 0;
    std::unique_ptr<SplatMaterialSet> m_SplatMaterials;
    Vector3f m_Position;
    bool m_CastShadows = true;
    Vector3f m_CameraPosition;
    int32_t m_MaximumLevel = 0;
    float m_ErrorFactor = 0;
    float m_SqrBasemapDistance = 0;
    int32_t m_Layer = 0;
    Camera* m_Camera = nullptr;
    Vantu::Material* m_BasemapMaterial = nullptr;
    int32_t m_SplatMaterialCount = 0;
    Vantu::Material* const* m_SplatMaterialList = nullptr;
    int32_t m_TerrainData = 0;
    int32_t m_LightmapIndex = -1;
    std::vector<VBO*> m_BufferPool;
};

// One drawn patch with one material for one frame. Its memory comes from a pool of blocks of
// its size, not from the general heap.
class QuadTreeNodeRenderer : public MeshIntermediateRenderer
{
  public:
    QuadTreeNodeRenderer(PatchLodTree* tree, TerrainPatch* patch) : m_Tree(tree), m_Patch(patch) {}
    ~QuadTreeNodeRenderer() override = default;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    PatchLodTree* GetTree() const { return m_Tree; }
    TerrainPatch* GetPatch() const { return m_Patch; }

    static void* operator new(size_t size);
    static void operator delete(void* block);

  private:
    PatchLodTree* m_Tree;
    TerrainPatch* m_Patch;
};
