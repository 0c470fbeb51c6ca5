#pragma once
// Renderers that draw a mesh for one frame without a game object (the scripts' draw calls,
// terrain details): made with their transform and bounds already computed, listed for every
// camera (the scene's list) or for one camera, culled like any renderer and destroyed when the
// frame, or that camera's render, is over. A mesh destroyed meanwhile leaves the renderer
// drawing nothing.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

class Camera;

// The intermediate renderer's mesh-user link is its MeshDirectRenderer part: the mesh (or, for
// a sprite, the sprite's render data) tells it through NotifyMeshUsers.
class IntermediateRenderer : public BaseRenderer, public MeshDirectRenderer
{
  public:
    explicit IntermediateRenderer(uint8_t type) : BaseRenderer(type) {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    Vantu::Material* GetMaterial(int) const override;
    uint32_t GetLayerMask() const { return m_Layer < 32 ? 1u << m_Layer : 0u; }
    void OnMeshDestroyed(Mesh&) override {}
    void OnMeshChanged(Mesh&) override {}
    // Sorting layer value (low half) and order in the layer (high half).
    void SetSortingWord(uint32_t word) { m_SortingWord = word; }

  protected:
    // Layers of 32 and above become 0; the world bounds follow from the local ones.
    void InitializeCommon(const Matrix4x4f& matrix, const AABB& localBounds, Vantu::Material* material,
                          int layer, bool castShadows, bool receiveShadows);

    int32_t m_Material = 0;
    int32_t m_Layer = 0;
};

// Made from the "MeshIntermediateRenderer" block allocator, one block an object (a derived
// renderer of another size brings its own); the block goes back when the renderer is deleted.
class MeshIntermediateRenderer : public IntermediateRenderer
{
  public:
    static constexpr uint8_t kRendererType = 9;
    MeshIntermediateRenderer() : IntermediateRenderer(kRendererType) {}
    ~MeshIntermediateRenderer() override;

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void OnMeshDestroyed(Mesh& mesh) override;
    Mesh* GetMesh() const { return m_Mesh; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

  private:
    friend void InitializeMeshIntermediateRenderer(MeshIntermediateRenderer& renderer, const Matrix4x4f& matrix,
                                                   Mesh* mesh, const AABB& localBounds, Vantu::Material* material,
                                                   int layer, bool castShadows, bool receiveShadows,
                                                   int subMeshIndex);
    Mesh* m_Mesh = nullptr;
    int32_t m_SubMeshIndex = 0;
};

// Stores the mesh and joins its users; a submesh index outside the mesh's becomes 0. A
// renderer initialised again leaves the mesh it had.
void InitializeMeshIntermediateRenderer(MeshIntermediateRenderer& renderer, const Matrix4x4f& matrix, Mesh* mesh,
                                        const AABB& localBounds, Vantu::Material* material, int layer,
                                        bool castShadows, bool receiveShadows, int subMeshIndex);

// A sprite drawn for one frame, made from the "SpriteIntermediateRenderer" block allocator. No
// script or engine call draws sprites this way yet: it draws nothing.
class SpriteIntermediateRenderer : public IntermediateRenderer
{
  public:
    SpriteIntermediateRenderer() : IntermediateRenderer(MeshIntermediateRenderer::kRendererType) {}
    void Render(int, const ChannelAssigns&) override {}

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);
};

// The two allocators' live block counts (what a frame has not freed yet).
size_t GetMeshIntermediateRendererBlockCount();
size_t GetSpriteIntermediateRendererBlockCount();

// The one-frame renderers of the scene or of one camera: entries and bounds side by side, as
// culling reads them.
class TransientRendererList
{
  public:
    ~TransientRendererList() { Clear(0); }
    void Add(IntermediateRenderer* renderer, int layer);
    // Destroys every renderer from `fromIndex` on.
    void Clear(int fromIndex);
    int GetCount() const { return int(m_Entries.size()); }
    const SceneEntry* GetEntries() const { return m_Entries.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

  private:
    std::vector<SceneEntry> m_Entries;
    std::vector<AABB> m_Bounds;
};

// Into the camera's list when a camera is given, else into the scene's; null without a list.
MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                      Vantu::Material* material, int layer, bool castShadows,
                                                      bool receiveShadows, int subMeshIndex, Camera* camera);
