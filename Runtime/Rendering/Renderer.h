#pragma once
// Renderer: the component every drawable part of a game object derives from. It holds the
// serialized drawing settings (materials, shadows, lightmap, light probes, static batching,
// sorting), keeps itself registered in the scene registry that culling walks while it is
// enabled, drawable and active, keeps its world matrix and bounds up to date when the transform
// or the geometry changes, and tells the game object's scripts when it becomes visible or
// invisible. Renderers enter the registry through a pending list that is processed once a frame
// before rendering and leave it at once. Main thread only.
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Input/TagManager.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Shaders/Material.h"

class Transform;
class CustomPropertyBlock;
class Shader;
class LODGroup;

// The lightmap tiling and offset as they are stored: one Vector4f.
struct RendererTilingOffset
{
    float* v;
    static const char* GetTypeString() { return "Vector4f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(v[0], "x");
        transfer.Transfer(v[1], "y");
        transfer.Transfer(v[2], "z");
        transfer.Transfer(v[3], "w");
    }
};

class Renderer : public Vantu::Component, public BaseRenderer
{
    VANTU_OBJECT_CLASS(Renderer, Vantu::Component)
  public:
    Renderer(MemoryLabel label, uint8_t rendererType);
    ~Renderer() override;

    void AwakeFromLoad(int32_t awakeMode);
    void AwakeAfterLoad(int32_t awakeMode) override { AwakeFromLoad(awakeMode); }
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int32_t deactivationMode) override;
    void ApplyMessageMask(uint32_t mask) override;

    // BaseRenderer.
    void UpdateTransformInfo() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    int GetLayer() const override;
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    Vantu::Material* GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
    int GetSubsetIndex(int index) const override
    {
        return m_SubsetIndices.empty() ? index : int(m_SubsetIndices[size_t(index)]);
    }
    void SetSceneHandle(int handle) override { m_SceneHandle = handle; }

    virtual void UpdateLocalAABB() {}
    virtual void SetSubsetIndex(int index, int subset);
    virtual void UpdateSceneRegistration();

    // Materials.
    void SetMaterialCount(int count);
    // No range check: callers size the list first.
    void SetMaterial(PPtr<Vantu::Material> material, int index) { m_Materials[size_t(index)] = material; }
    PPtr<Vantu::Material> GetMaterialPPtr(int index) const { return m_Materials[size_t(index)]; }
    Vantu::Material* GetInstantiatedMaterial(int index, bool persistent);
    void ResizeSubsetIndices();
    void ClearSubsetIndices();
    bool IsStaticBatched() const { return !m_SubsetIndices.empty(); }

    // Registration.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void SetDrawable(bool drawable);
    bool GetDrawable() const { return m_Drawable; }
    bool ShouldBeInScene() const;
    bool IsInScene() const { return m_SceneHandle != -1; }
    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsPendingRegistration() const { return m_PendingPrev || g_PendingHead == this; }
    static void ProcessPendingRegistrations();
    void RemoveFromScene();
    void UpdateSceneNode();

    // Dirty state.
    void MarkBoundsDirty();
    void MarkTransformDirty();

    // Sorting.
    void SetSortingLayerID(uint32_t id);
    uint32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingOrder(int order);
    int GetSortingOrder() const { return m_SortingOrder; }
    int GetSortingLayerValue() const { return m_SortingLayerValue; }

    Vector3f GetLightProbePosition(const Vector3f& defaultPosition) const;
    bool IsVisibleInScene() const { return m_Visible; }
    // The transform whose matrix draws the renderer; null means the identity (a statically
    // batched renderer whose root is gone).
    Transform* GetTransformForRendering() const;
    // What a statically batched renderer whose batch root is gone draws with: the Transform of
    // a hidden game object that stays at the origin. Made by PostInitializeClass (hide flags
    // 13) and forgotten by CleanupClass.
    static Transform* GetHiddenIdentityTransform();
    static void PostInitializeClass();
    static void CleanupClass();

    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetStaticBatchRoot(Transform* root);
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    // The light-probe cell found for this renderer last time, where the next search starts.
    int32_t GetLightProbeTetrahedron() const { return m_LightProbeTetrahedron; }
    void SetLightProbeTetrahedron(int32_t index) { m_LightProbeTetrahedron = index; }
    const float* GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const float value[4]);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static void HandleTransformChanged(Object* receiver, int32_t, MessageData&);

  protected:
    void SetPendingRegistration(bool pending);
    void RecomputeSortingKey();
    friend void RegisterClass_Renderer();
    static Renderer* g_PendingHead;

    int32_t m_SceneHandle = -1;
    Renderer* m_PendingPrev = nullptr;
    Renderer* m_PendingNext = nullptr;
    dynamic_array<PPtr<Vantu::Material>> m_Materials;
    dynamic_array<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup = nullptr;
    bool m_Enabled = true;
    bool m_Drawable = true;
    bool m_UseLightProbes = false;
    PPtr<Transform> m_LightProbeAnchor;
    int32_t m_LightProbeTetrahedron = -1;
    uint32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerValue = 0;
};

void RegisterClass_Renderer();

template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Materials, "m_Materials");
        transfer.PushMetaFlag(1);
        transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot");
        transfer.PopMetaFlag();
        transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
        return;
    }
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    RendererTilingOffset tiling{m_LightmapTilingOffset};
    transfer.Transfer(tiling, "m_LightmapTilingOffset", 0xA00001);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
    if (transfer.IsReading())
        m_SortingLayerValue = int16_t(GetSortingLayerValueFromUniqueID(m_SortingLayerID));
}
