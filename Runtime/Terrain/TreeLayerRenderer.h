#pragma once
// TreeLayerRenderer: one terrain's trees for one camera. The trees are grouped in a binary
// partition of at most 500 trees a leaf; every frame the leaves near the camera are visited and
// the trees within the mesh range get their mesh drawn through renderers made once per reload,
// bent by the wind and squashed towards the camera as they near the end of the range, lit by
// up to four directional lights. Beyond it trees are billboards showing their prototype's
// picture of the imposter strip: whole leaves as one batch mesh kept while the leaf stays in
// use (its quads re-sorted back to front only when the camera moves to another side of it),
// and the single trees of the cross-fade band as one mesh sorted back to front every frame.
// Without render-texture support there are no billboards: meshes up to the billboard
// distance, with no cross-fade.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"
#include "Runtime/Rendering/AABB.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"

class Camera;
class Light;
class Mesh;
class TerrainData;
class TreeImposterRenderer;
class TreeInstanceStore;
struct Plane;
namespace Vantu
{
class Material;
}

// The frame's distances: T the tree distance, S where meshes start to give way to billboards,
// C the cross-fade length.
struct TreeDistances
{
    float tree = 0, start = 0, crossFade = 0;
};
TreeDistances ComputeTreeDistances(float billboardDistance, float treeDistance, float crossFadeLength,
                                   bool billboards);
// The mesh tree's fade at horizontal distance sqrt(sqrDistance), with meshLimit = S + C: 1
// without a cross-fade, else smoothstep of ((S + C) - distance) / C.
float ComputeTreeFade(float sqrDistance, float meshLimit, float crossFade);

// A mesh renderer kept from one reload to the next: its layer and shadows change per frame.
// Its memory is a block of its tree layer's pool, which frees all blocks at once: deleting one
// only runs the destructors, and it is only made in place in such a block.
class TreeMeshIntermediateRenderer : public MeshIntermediateRenderer
{
  public:
    void SetLayer(int layer) { m_Layer = layer >= 0 && layer < 32 ? layer : 0; }

    static void* operator new(size_t size) = delete;
    static void operator delete(void*, size_t) {}
};

// The view-order region of a camera around a box on the ground: 0..8, 4 above the box.
int32_t ComputeTreeViewOrder(const AABB& box, const Vector3f& camera);

struct TreeClusterNode
{
    TreeClusterNode() = default;
    ~TreeClusterNode();
    TreeClusterNode(const TreeClusterNode&) = delete;
    TreeClusterNode& operator=(const TreeClusterNode&) = delete;

    const TreeInstanceStore* store = nullptr;
    std::vector<int32_t> trees;
    AABB bounds;
    // The leaf's billboard mesh, held with its ID (it may be destroyed before the node at exit).
    Mesh* batchMesh = nullptr;
    int32_t batchMeshID = 0;
    int32_t previousOrder = -1, order = -1;
    // 0 no batch mesh in use, 1 used last frame, -1 not (yet) used this frame.
    int32_t use = 0;
    Vector3f normal{0, 0, 0};
    float d = 0;
    std::vector<int32_t> prototypes;
    std::unique_ptr<TreeClusterNode> left, right;

    bool IsLeaf() const { return !left; }
    Mesh* GetBatchMesh() const;
    void DestroyBatchMesh();
    // Splits while a node holds more than `limit` trees and its tree positions spread; the
    // children share the node's store. Without a store the node stays as it is.
    void Build(const Vector3f& terrainPosition, const Vector3f& terrainSize, int32_t limit);
};

class TreeLayerRenderer
{
  public:
    static constexpr int32_t kLeafLimit = 500;
    // The most billboards one mesh holds: four vertices each, at most 65535 vertices a mesh.
    static constexpr int32_t kMaxBillboards = 16383;
    static constexpr uint32_t kRendererPoolChunkSize = 8192;

    // Inert (no store) when the store has no prepared prototype with an instanced material.
    // Besides the store it keeps the store's owner by reference: a camera record may outlive
    // the terrain data the store lives in, and a store held alone would then dangle.
    TreeLayerRenderer(TreeInstanceStore& store, const Vector3f& position, int32_t lightmapIndex);
    ~TreeLayerRenderer();
    TreeLayerRenderer(const TreeLayerRenderer&) = delete;
    TreeLayerRenderer& operator=(const TreeLayerRenderer&) = delete;

    void Reload();
    void Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance,
                float treeDistance, float crossFadeLength, int32_t layer);
    // The renderer records are made here at each call, each with the layer its renderer took
    // at the latest Render, rather than once at creation with layer 0: a camera that leaves
    // layer 0 out would otherwise cull trees it draws on their own layer (a wrong result).
    void CollectRenderers(std::vector<SceneEntry>& renderers, std::vector<AABB>& bounds) const;
    void SetLightmapIndex(int32_t index) { m_LightmapIndex = index; }

    bool IsInert() const { return GetStore() == nullptr; }
    const TreeClusterNode* GetRoot() const { return m_Root.get(); }
    const std::vector<int32_t>& GetMeshList() const { return m_MeshList; }
    const std::vector<TreeClusterNode*>& GetLeafList() const { return m_LeafList; }
    // The single billboards of the last render, farthest first.
    const std::vector<int32_t>& GetCrossFadeList() const { return m_CrossFadeList; }
    Mesh* GetCrossFadeMesh() const;
    Vantu::Material* GetBillboardMaterial() const;
    TreeImposterRenderer* GetImposter() const { return m_Imposter.get(); }
    int32_t GetRendererCount() const { return m_RendererCount; }
    TreeMeshIntermediateRenderer* GetRenderer(int32_t index) const { return m_Renderers[size_t(index)]; }
    const FixedBlockAllocator& GetRendererPool() const { return m_RendererPool; }
    // The first renderer index (-1 for none) and the renderer count of tree `tree`.
    std::pair<int32_t, int32_t> GetTreeRenderers(int32_t tree) const { return m_InstanceTable[size_t(tree)]; }

    void CullNode(TreeClusterNode& node, const Plane* planes, std::vector<int32_t>& crossFade,
                  const Vector3f& camera);
    void UseLeafBatch(TreeClusterNode& leaf);
    // Four billboard vertices per tree of the list (at most kMaxBillboards) and their bounds;
    // with indices also the quads in list order. Trees of a bad prototype index get an empty quad.
    void FillBillboardMesh(Mesh& mesh, const std::vector<int32_t>& trees, bool withIndices);
    void SetBillboardCameraProperties(Camera& camera);

    // None while inert.
    TreeInstanceStore* m_Store = nullptr;
    Vantu::Material* m_BillboardMaterial = nullptr;
    CustomPropertyBlock m_BillboardProperties;
    Vector3f m_TerrainSize{0, 0, 0};
    Vector3f m_Position;
    std::unique_ptr<TreeClusterNode> m_Root;
    // This frame's T², C and (S + C)², stored when a render begins.
    float m_SqrTreeDistance = 0;
    float m_CrossFadeLength = 0;
    float m_SqrMeshLimit = 0;
    int32_t m_LightmapIndex = -1;
    Mesh* m_CrossFadeMesh = nullptr;
    std::vector<int32_t> m_MeshList;
    std::vector<TreeClusterNode*> m_LeafList;
    std::unique_ptr<TreeImposterRenderer> m_Imposter;
    // The per-tree renderers live in blocks of the pool (chunks of 8192 bytes), made once per
    // reload and freed together.
    FixedBlockAllocator m_RendererPool{"TreeMeshIntermediateRenderer",
                                       uint32_t(sizeof(TreeMeshIntermediateRenderer)), kRendererPoolChunkSize,
                                       kMemTerrain};
    std::vector<TreeMeshIntermediateRenderer*> m_Renderers;
    std::vector<AABB> m_RendererBounds;
    int32_t m_RendererCount = 0;
    std::vector<std::pair<int32_t, int32_t>> m_InstanceTable;

  private:
    TreeInstanceStore* GetStore() const;
    Vector3f TreePosition(int32_t tree) const;
    AABB TreeBounds(int32_t tree) const;
    void SetBillboardIndices(Mesh& mesh, const std::vector<int32_t>& quads);
    void QueueBillboardMesh(Mesh& mesh, Camera& camera, int32_t layer);
    void DrawMeshTree(int32_t tree, const Vector3f& forward, float time, int32_t layer, float squashFade,
                      float meshLimit);
    void ClearRenderers();
    void CreateImposter();
    bool BillboardsAvailable() const;

    // Attaches to the store when it has a usable prototype and builds everything that depends
    // on its trees; shared by construction and reload.
    void Load(TreeInstanceStore* store);

    // The instance IDs of the owned billboard material and cross-fade mesh, so that one
    // destroyed elsewhere first is seen as gone rather than used.
    int32_t m_BillboardMaterialID = 0;
    int32_t m_CrossFadeMeshID = 0;
    // The single billboards of this frame, farthest first once sorted.
    std::vector<int32_t> m_CrossFadeList;
    // The store's owner, by reference: the store lives inside its terrain data, which may be
    // destroyed while the camera record holding this renderer still exists. The store is only
    // used while the owner resolves; the owner also gives the terrain size.
    PPtr<TerrainData> m_TerrainData;
    // Whether render textures were supported when the imposter was made.
    bool m_ImposterSupported = false;
};
