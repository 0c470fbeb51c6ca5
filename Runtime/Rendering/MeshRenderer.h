#pragma once
// MeshFilter holds the mesh of a game object; MeshRenderer draws that mesh with the materials
// of its Renderer base. The filter pushes its mesh into the renderer of its game object whenever
// either is added or awakes, or the mesh changes. The renderer follows the mesh's change notices
// through the mesh's user list, takes its bounds from the mesh (or from the submeshes it uses
// when statically batched) and, under non-uniform scale, draws a private copy of the mesh with
// the scale baked in. Main thread only.
#include <cstdint>

#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/Renderer.h"

struct BatchInstanceData;

class MeshFilter : public Vantu::Component
{
    VANTU_OBJECT_CLASS(MeshFilter, Vantu::Component)
  public:
    explicit MeshFilter(MemoryLabel label) : Vantu::Component(label) {}
    ~MeshFilter() override = default;

    void AwakeAfterLoad(int32_t awakeMode) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    Mesh* GetInstantiatedMesh();
    void AssignMeshToRenderer();

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Mesh, "m_Mesh", 2048);
    }

  private:
    PPtr<Mesh> m_Mesh;
};

class MeshRenderer : public Renderer
{
    VANTU_OBJECT_CLASS(MeshRenderer, Renderer)
  public:
    static constexpr uint8_t kRendererType = 1;
    explicit MeshRenderer(MemoryLabel label) : Renderer(label, kRendererType) {}
    ~MeshRenderer() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Deactivate(int32_t deactivationMode) override;
    void UpdateLocalAABB() override;
    void SetSubsetIndex(int index, int subset) override;

    // The operations this class adds after the Renderer's, in this order. Render also fills the
    // render interface's draw entry; the interface's two key entries forward to the ID queries.
    // Recorded difference: the class's own table gains five slots after the Renderer's, not three:
    // Render, GetStaticBatchMeshID, GetMeshInternalID, then GetStaticBatchKey and GetMeshKey. The
    // key entries belong to the render interface, a secondary base, and under this ABI an override
    // of a secondary base's entry takes a primary slot of its own; C++ cannot make the ID queries
    // themselves the overrides of entries of other names, so two forwarding overrides fill them.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    virtual int32_t GetStaticBatchMeshID() const;
    virtual uint32_t GetMeshInternalID() const;
    int GetStaticBatchKey() const override { return int(GetStaticBatchMeshID()); }
    int GetMeshKey() const override { return int(GetMeshInternalID()); }

    // The mesh batcher: small meshes of one topology merged into the device's dynamic batches.
    static void RenderMultiple(const BatchInstanceData* entries, int count, const ChannelAssigns& channels);

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMeshReference() const { return m_MeshReference; }
    void UpdateCachedMesh();
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // The cached mesh, or the private scaled copy under non-uniform scale; null without a mesh.
    Mesh* GetMeshUsedForRendering();
    bool HasScaledMesh() const { return m_ScaledMesh != nullptr; }
    bool IsMeshUser() const { return m_MeshUserLink.IsInList(); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    // Message handlers.
    void OnTransformChanged(int32_t mask);
    void OnMeshBoundsChanged() { MarkTransformDirty(); }
    void OnMeshDeleted() { m_CachedMesh = nullptr; }
    void OnMeshChanged();

  private:
    struct ScaledMesh
    {
        Matrix4x4f scale;
        Mesh* mesh = nullptr;
    };
    void DestroyScaledMesh();

    // Membership in the cached mesh's user list, which tells this renderer of the mesh's changes.
    ListNode<Object> m_MeshUserLink{this};
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_MeshReference;
    ScaledMesh* m_ScaledMesh = nullptr;
    bool m_ScaledMeshDirty = true;
    bool m_MeshChanged = false;
    bool m_ReportedSubMeshMismatch = false;
};

void RegisterClass_MeshFilter();
void RegisterClass_MeshRenderer();
