#pragma once
// TreeLayerRenderer: one terrain's trees for one camera. The trees are grouped in a binary
// partition of at most 500 trees a leaf; every frame the leaves near the camera are visited and
// the trees within the mesh range get their mesh drawn through renderers made once per reload,
// bent by the wind and squashed towards the camera as they near the end of the range, lit by
// up to four directional lights. The imposter texture and the billboards of far trees are not
// built: the renderer works as without render-texture support, drawing meshes up to the
// billboard distance with no cross-fade.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Rendering/AABB.h"

class Camera;
class Light;
class TerrainData;
class TreeInstanceStore;
struct Plane;

// The frame's distances: T the tree distance, S where meshes start to give way to billboards,
// C the cross-fade length.
struct TreeDistances
{
    float tree = 0, start = 0, crossFade = 0;
};
TreeDistances ComputeTreeDistances(float billboardDistance, float treeDistance, float crossFadeLength,
                                   bool billboards);
// The mesh tree's fade at horizontal distance sqrt(sqrDistance): 1 without a cross-fade, else
// smoothstep of ((S + C) - distance) / C.
float ComputeTreeFade(float sqrDistance, const TreeDistances& distances);

// A mesh renderer kept from one reload to the next: its layer and shadows change per frame.
class TreeMeshIntermediateRenderer : public MeshIntermediateRenderer
{
  public:
    void SetLayer(int layer) { m_Layer = layer >= 0 && layer < 32 ? layer : 0; }
};

struct TreeClusterNode
{
    std::vector<int32_t> trees;
    AABB bounds;
    Vector3f normal{0, 0, 0};
    float d = 0;
    std::vector<int32_t> prototypes;
    std::unique_ptr<TreeClusterNode> left, right;

    bool IsLeaf() const { return !left; }
    // Splits while a node holds more than `limit` trees and its tree positions spread.
    void Build(const TreeInstanceStore& store, const Vector3f& terrainPosition, const Vector3f& terrainSize,
               int32_t limit);
};

class TreeLayerRenderer
{
  public:
    static constexpr int32_t kLeafLimit = 500;

    TreeLayerRenderer(TerrainData& terrainData, const Vector3f& position, int32_t lightmapIndex);
    ~TreeLayerRenderer();
    TreeLayerRenderer(const TreeLayerRenderer&) = delete;
    TreeLayerRenderer& operator=(const TreeLayerRenderer&) = delete;

    void Reload();
    void Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance,
                float crossFadeLength, int32_t layer);
    void CollectRenderers(std::vector<SceneEntry>& renderers, std::vector<AABB>& bounds) const;
    void SetLightmapIndex(int32_t index) { m_LightmapIndex = index; }

    bool IsInert() const { return m_Inert; }
    const TreeClusterNode* GetRoot() const { return m_Root.get(); }
    const std::vector<int32_t>& GetMeshList() const { return m_MeshList; }
    const TreeDistances& GetDistances() const { return m_Distances; }
    int32_t GetRendererCount() const { return int32_t(m_Renderers.size()); }
    TreeMeshIntermediateRenderer* GetRenderer(int32_t index) const { return m_Renderers[size_t(index)].get(); }
    // The first renderer index (-1 for none) and the renderer count of tree `tree`.
    std::pair<int32_t, int32_t> GetTreeRenderers(int32_t tree) const { return m_InstanceTable[size_t(tree)]; }

  private:
    TreeInstanceStore* GetStore() const;
    Vector3f TreePosition(int32_t tree) const;
    AABB TreeBounds(int32_t tree) const;
    void CullNode(const TreeClusterNode& node, const Plane* planes, const Vector3f& camera);
    void DrawMeshTree(int32_t tree, const Vector3f& forward, float time, int32_t layer);
    void ClearRenderers();

    PPtr<TerrainData> m_TerrainData;
    bool m_Inert = true;
    Vector3f m_TerrainSize{0, 0, 0};
    Vector3f m_Position;
    int32_t m_LightmapIndex = -1;
    std::unique_ptr<TreeClusterNode> m_Root;
    TreeDistances m_Distances;
    std::vector<int32_t> m_MeshList;
    std::vector<std::unique_ptr<TreeMeshIntermediateRenderer>> m_Renderers;
    std::vector<AABB> m_RendererBounds;
    std::vector<std::pair<int32_t, int32_t>> m_InstanceTable;
};
