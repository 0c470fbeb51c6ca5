#pragma once
// SkinnedMeshRenderer: draws a mesh deformed by bones and/or blend shapes. The bones are
// transforms, one per bind pose of the mesh; the renderer's own vertex buffer receives the
// deformed vertices. Once a frame every visible skinned renderer is deformed in one batch
// (UpdateAllSkinnedMeshes): a skin request per renderer is prepared on the main thread and
// handed to the graphics device, which runs blend shapes and bone skinning as jobs on the
// workers, or skins on the graphics processor (3.0, bones only). A renderer drawn without
// having been deformed this frame deforms on the spot.
//
// Bounds: without update-when-offscreen the renderer keeps `m_AABB`, the skinned mesh's box in
// root-bone space, computed once from the bones' per-bone boxes; with it the box follows the
// bones every frame. Main thread only, except the deformation jobs.
#include <cstdint>

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/Renderer.h"

class Transform;
class VBO;
class GPUSkinningInfo;
struct SkinMeshInfo;
struct SkinPoseJobRecord;

// The pose job of one renderer: the animation interface's job entry (null when none) and the
// record it runs on.
struct SkinPoseJob
{
    int32_t (*job)(void* record) = nullptr;
    SkinPoseJobRecord* record = nullptr;
};

class SkinnedMeshRenderer : public Renderer
{
    VANTU_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)
  public:
    static constexpr uint8_t kRendererType = 2;

    // Request flags.
    enum
    {
        kSkinBake = 1,       // do not create or touch the renderer's vertex buffer
        kSkinToCPUArray = 2, // write into the CPU vertex array instead of the device buffer
        kSkinWorldSpace = 4, // root space: world orientation with the root's position removed
        kSkinAllowGPU = 8,   // skinning on the graphics processor is allowed
    };

    explicit SkinnedMeshRenderer(MemoryLabel label);
    ~SkinnedMeshRenderer() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void Deactivate(int32_t deactivationMode) override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // Script-facing state.
    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh);
    void UpdateCachedMesh();
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const dynamic_array<PPtr<Transform>>& bones);
    Transform* GetRootBone() const;
    void SetRootBone(Transform* bone);
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    AABB GetLocalAABB();
    void SetLocalAABB(const AABB& bounds);
    bool IsAABBDirty() const { return m_DirtyAABB; }
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    int GetBlendShapeChannelCount() const { return m_BlendShapeChannelCount; }
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    // The deformed mesh as the renderer's own transform sees it, into `target`.
    void BakeMesh(Mesh& target);

    // One request in two halves: PrepareSkin fills `info` (false: nothing to do), SkinMesh runs it.
    // With a pose job record, the poses of a renderer whose bones come from an animator's pose
    // are left to the job the record then describes (its job entry set).
    bool PrepareSkin(uint32_t channels, uint32_t flags, SkinMeshInfo& info, SkinPoseJob* poseJob = nullptr);
    bool PrepareSkinGPU(uint32_t channels, uint32_t flags, SkinMeshInfo& info,
                        SkinPoseJob* poseJob = nullptr);
    // `stamp` marks the mesh with the frame in which the CPU deformation ran (Mesh::GetDeformedStamp).
    void SkinMesh(SkinMeshInfo& info, bool lastGPUSkin, uint32_t stamp, uint32_t flags);
    // Deforms this renderer now (a batch of one); false when nothing could be skinned.
    bool SkinImmediate(uint32_t channels);
    // The renderers of the visible-skin list that belong to the pass: the normal pass (once a
    // frame) takes every renderer but those whose cloth is being simulated; the cloth pass
    // (before the cloth simulates) takes those, skinned on the CPU into their own arrays, and
    // hands the vertices to their cloths. The output list, when given, receives the renderers
    // prepared.
    static void UpdateAllSkinnedMeshes(bool normalPass, dynamic_array<SkinnedMeshRenderer*>* outputList);
    // After the cloth simulation: each listed renderer's CPU array (the simulated vertices) into
    // its device buffer.
    static void UploadClothVertices(const dynamic_array<SkinnedMeshRenderer*>& list);
    // Renderers whose transform information follows their bones every frame are marked dirty.
    static void RefreshFollowingRenderers();
    static int GetVisibleSkinCount();

    // The skinned cloth this renderer hands its skinned vertices to (an instance ID; 0: none).
    // While linked and the simulation runs, the cloth pass skins the renderer on the CPU into
    // its own array, root-relative in world orientation, hands that to the cloth, and draws what
    // the cloth wrote back.
    void SetClothLink(int32_t clothInstanceID);
    int32_t GetClothLink() const { return m_ClothLink; }

    VBO* GetVertexBuffer() const { return m_VBO; }
    bool IsSkinPending() const { return m_SkinPending; }
    bool IsInVisibleSkinList() const { return m_VisibleNode.listed; }
    GPUSkinningInfo* GetGPUSkinningInfo() const { return m_GPUSkinningInfo; }
    uint32_t GetSkinnedChannels() const { return m_SkinnedChannels; }
    const dynamic_array<uint8_t>& GetCPUVertices() const { return m_CPUVertices; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Without bone transforms the bones are the skeleton nodes of the animator at or above the
    // game object. False when the mesh's bone hashes do not match its bind poses, there is no
    // animator or animation interface, or the bones do not map (the indices are then dropped).
    bool BindToAnimator();
    void ClearBoneBinding();
    Object* GetBoundAnimator() const { return m_BoundAnimator; }
    const dynamic_array<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }

    // Message handlers.
    void OnMeshDeleted()
    {
        m_CachedMesh = nullptr;
        m_BlendShapeChannelCount = 0;
    }
    void OnMeshChanged() { m_MeshDirty = true; }

  private:
    struct ListNode
    {
        SkinnedMeshRenderer* prev = nullptr;
        SkinnedMeshRenderer* next = nullptr;
        bool listed = false;
    };
    struct List
    {
        SkinnedMeshRenderer* head = nullptr;
        SkinnedMeshRenderer* tail = nullptr;
    };
    static void OnAnimatorEvent(void* userData, Object* sender, int32_t eventType);
    static void Link(List& list, ListNode SkinnedMeshRenderer::*node, SkinnedMeshRenderer* renderer);
    static void Unlink(List& list, ListNode SkinnedMeshRenderer::*node, SkinnedMeshRenderer* renderer);
    static List g_VisibleSkins;
    static List g_Following;

    void UpdateVisibleSkinMembership();
    void UpdateFollowingMembership();
    bool IsSkinned() const;
    int GetEffectiveQuality() const;
    Transform* GetActualRootBone() const;
    // Bone world matrices into `out` (the mesh's bind pose count); false without any bone.
    bool CalculateBoneMatrices(Matrix4x4f* out, int count) const;
    void CalculateSkinPoses(Matrix4x4f* poses, int count, const Matrix4x4f& rootSpace) const;
    bool CalculateBoneBounds(const Matrix4x4f* bones, int count, MinMaxAABB& out) const;
    bool CalculateRootLocalBounds(AABB& out);
    bool PrepareVBO(bool skinned, bool blendShapes, bool onGPU, uint32_t flags);
    void DeleteVBO();
    Object* ResolveClothLink();
    void FeedCloth();

    // Membership in the cached mesh's user list.
    ::ListNode<Object> m_MeshUserLink{this};
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_Mesh;
    dynamic_array<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    int32_t m_BlendShapeChannelCount = 0;
    dynamic_array<float> m_BlendShapeWeights;
    AABB m_AABB;
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool m_MeshDirty = true;
    bool m_SkinPending = false;
    uint32_t m_SkinnedChannels = 0;
    VBO* m_VBO = nullptr;
    dynamic_array<uint8_t> m_CPUVertices;
    GPUSkinningInfo* m_GPUSkinningInfo = nullptr;
    int32_t m_ClothLink = 0;
    ListNode m_VisibleNode;
    ListNode m_FollowingNode;
    // Per bind pose the animator's skeleton node; 16-bit as the animation interface maps them.
    dynamic_array<uint16_t> m_SkeletonIndices;
    Object* m_BoundAnimator = nullptr;
};

void RegisterClass_SkinnedMeshRenderer();

template <class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_Bones, "m_Bones");
        transfer.Transfer(m_RootBone, "m_RootBone");
        return;
    }
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality");
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones");
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB");
    transfer.Align();
}
