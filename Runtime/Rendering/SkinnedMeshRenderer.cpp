/*
 * Keeps the vertices of a skinned or blend-shaped mesh in step with its bones and weights, and
 * hands them to the draw, to skinned cloth or to a baked mesh. Renderers sit in two intrusive
 * static lists, one walked by the skinning pass and one marked dirty when bones may have moved. A
 * pass turns each renderer into a SkinMeshInfo with PrepareSkinGPU, finishes the pose jobs, then
 * gives the requests to the device between BeginSkinning and EndSkinning. Render skins on the spot
 * when the buffer is absent, outdated or still undeformed. Bones come from the explicit list or,
 * when that is empty, from an animator found up the hierarchy and bound on first use.
 */
#include "Runtime/Rendering/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Rendering/BlendShapeAnimationBinding.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/Rendering/SkinJob.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/GfxDevice/GLES30/TransformFeedbackSkinningInfo.h"

namespace
{
// A trailing blend shape channel must weigh more than this to count as active when PrepareSkin
// trims the list.
constexpr float kMinActiveWeight = 1e-4f;
// Position, normal and tangent: what a skinned stream may hold.
constexpr uint32_t kSkinStreamChannels = 0x23;
constexpr uint32_t kNormalChannel = 1u << kVertexChannelNormal;
constexpr uint32_t kTangentChannel = 1u << kVertexChannelTangent;
// Bone matrix scratch arrays of up to this many bones stay on the stack.
constexpr int kStackBones = 31;

// Without a context object the message is logged with instance ID 0.
void ReportWithContext(const std::string& message, const Object* context)
{
    ReportLogMessage(message.c_str(), 0, "Runtime/Rendering/SkinnedMeshRenderer", 0, LogModeError,
                     context ? context->GetInstanceID() : 0, 0);
}

// Bone matrices: on the stack for small skeletons, else on the heap for the call.
class BoneScratch
{
  public:
    // With 31 bones the stack array is used, with 32 the heap. m_Data may point into the object
    // itself, so a BoneScratch must not be copied or moved: the copy would go on using the storage
    // of the first.
    explicit BoneScratch(int count)
    {
        if (count > kStackBones)
        {
            m_Heap.resize(size_t(count));
            m_Data = m_Heap.data();
        }
        else
            m_Data = m_Stack;
    }
    Matrix4x4f* Get() { return m_Data; }

  private:
    Matrix4x4f m_Stack[kStackBones];
    std::vector<Matrix4x4f> m_Heap;
    Matrix4x4f* m_Data;
};

// New weights are 0; surplus ones are dropped.
void ResizeWeights(dynamic_array<float>& weights, size_t count)
{
    // Growing from 2 weights to 5 writes zeros at 2, 3 and 4 and leaves the first two alone; when
    // shrinking, the loop does not run.
    const size_t old = weights.size();
    weights.resize(count);
    for (size_t i = old; i < count; ++i)
        weights[i] = 0.0f;
}

// Without player settings the answer is no, and skinning stays on the CPU.
bool GPUSkinningAllowedBySettings()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings && settings->GetGPUSkinning();
}
} // namespace

// The lists hold raw pointers and allocate nothing: the links live in the renderers, one node per
// list, so a renderer can be in both at once.
SkinnedMeshRenderer::List SkinnedMeshRenderer::g_VisibleSkins;
SkinnedMeshRenderer::List SkinnedMeshRenderer::g_Following;

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label)
    : Renderer(label, kRendererType), m_Bones(kMemSkinning), m_BlendShapeWeights(label),
      m_CPUVertices(kMemSkinning), m_SkeletonIndices(kMemDynamicArray)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    GfxDevice* device = GetGfxDevice();
    // The record is deleted and its pointer cleared before DeleteVBO runs, since that method asks
    // a non-null record for its destination buffer.
    if (m_GPUSkinningInfo && device)
        device->DeleteGPUSkinningInfo(m_GPUSkinningInfo);
    m_GPUSkinningInfo = nullptr;
    DeleteVBO();
    // Both lists hold plain pointers, so a renderer must leave them before its memory goes; Unlink
    // does nothing for one that is not listed.
    Unlink(g_VisibleSkins, &SkinnedMeshRenderer::m_VisibleNode, this);
    Unlink(g_Following, &SkinnedMeshRenderer::m_FollowingNode, this);
    m_MeshUserLink.RemoveFromList();
    ClearBoneBinding();
}

// ---------------------------------------------------------------------------------------------
// Lists

void SkinnedMeshRenderer::Link(List& list, ListNode SkinnedMeshRenderer::*node, SkinnedMeshRenderer* renderer)
{
    // The member pointer chooses which of the two chains is edited. Listing a renderer twice would
    // cut the chain, so one already listed is left where it is.
    ListNode& n = renderer->*node;
    if (n.listed)
        return;
    n.prev = list.tail;
    n.next = nullptr;
    if (list.tail)
        (list.tail->*node).next = renderer;
    else
        list.head = renderer;
    list.tail = renderer;
    n.listed = true;
}

void SkinnedMeshRenderer::Unlink(List& list, ListNode SkinnedMeshRenderer::*node,
                                 SkinnedMeshRenderer* renderer)
{
    // A missing neighbour means that the node is at an end, and then the head or tail of the list
    // moves instead. For a sole entry both become null.
    ListNode& n = renderer->*node;
    if (!n.listed)
        return;
    if (n.prev)
        (n.prev->*node).next = n.next;
    else
        list.head = n.next;
    if (n.next)
        (n.next->*node).prev = n.prev;
    else
        list.tail = n.prev;
    // Resetting the node also clears its listed flag, so the renderer can be linked again. The
    // next pointer is lost too, so a loop over the list must not unlink its current entry before
    // stepping on.
    n = ListNode();
}

// Safe to call after any change of visibility, enabled state or activity: it works out membership
// afresh, and Link and Unlink ignore a call that changes nothing.
void SkinnedMeshRenderer::UpdateVisibleSkinMembership()
{
    Vantu::GameObject* go = GetGameObject();
    const bool qualifies = m_Visible && m_Enabled && go && go->IsActiveInHierarchy();
    if (qualifies)
        Link(g_VisibleSkins, &SkinnedMeshRenderer::m_VisibleNode, this);
    else
        Unlink(g_VisibleSkins, &SkinnedMeshRenderer::m_VisibleNode, this);
}

// Members are the renderers whose bounds depend on transforms other than their own. The root bone
// is tested by its stored ID, so the reference need not be resolved here.
void SkinnedMeshRenderer::UpdateFollowingMembership()
{
    Vantu::GameObject* go = GetGameObject();
    const bool follows = m_Enabled && go && go->IsActiveInHierarchy() &&
                         (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0);
    if (follows)
        Link(g_Following, &SkinnedMeshRenderer::m_FollowingNode, this);
    else
        Unlink(g_Following, &SkinnedMeshRenderer::m_FollowingNode, this);
}

// A root bone or skeleton can move while the renderer's own transform stays put, so the followers
// are marked dirty without checking whether anything moved.
void SkinnedMeshRenderer::RefreshFollowingRenderers()
{
    for (SkinnedMeshRenderer* r = g_Following.head; r; r = r->m_FollowingNode.next)
        r->MarkTransformDirty();
}

// Walks the whole list, so the cost grows with the number of visible renderers;
// UpdateAllSkinnedMeshes calls it once to size its arrays.
int SkinnedMeshRenderer::GetVisibleSkinCount()
{
    int count = 0;
    for (SkinnedMeshRenderer* r = g_VisibleSkins.head; r; r = r->m_VisibleNode.next)
        ++count;
    return count;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void SkinnedMeshRenderer::Reset()
{
    Renderer::Reset();
    // 0 means no quality of its own: GetEffectiveQuality then takes the number of bones per vertex
    // from the quality settings.
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB();
}

void SkinnedMeshRenderer::AwakeAfterLoad(int32_t awakeMode)
{
    // Created once and kept over repeated awakes. If the device gives none, the pointer stays null
    // and PrepareSkin chooses the CPU.
    if (!m_GPUSkinningInfo)
        if (GfxDevice* device = GetGfxDevice())
            m_GPUSkinningInfo = device->CreateGPUSkinningInfo();
    Renderer::AwakeAfterLoad(awakeMode);
    UpdateCachedMesh();
    UpdateVisibleSkinMembership();
    UpdateFollowingMembership();
    MarkTransformDirty();
    // Must follow UpdateCachedMesh, which sets the channel count. Two loaded weights on a mesh
    // with five channels become five, the last three 0.
    ResizeWeights(m_BlendShapeWeights, size_t(m_BlendShapeChannelCount));
}

void SkinnedMeshRenderer::Deactivate(int32_t deactivationMode)
{
    Renderer::Deactivate(deactivationMode);
    Unlink(g_VisibleSkins, &SkinnedMeshRenderer::m_VisibleNode, this);
    Unlink(g_Following, &SkinnedMeshRenderer::m_FollowingNode, this);
    // Dropping the binding also removes the animator's callback to this object. The skeleton is
    // bound again when bone matrices are next asked for.
    ClearBoneBinding();
}

void SkinnedMeshRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        MarkTransformDirty();
    UpdateVisibleSkinMembership();
    // The buffer may hold an old pose from before the renderer was hidden. If no skinning pass
    // reaches it before the draw, Render sees this flag and skins at once.
    m_SkinPending = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    UpdateVisibleSkinMembership();
}

void SkinnedMeshRenderer::UpdateSceneRegistration()
{
    // Following membership is settled first because the next test reads its listed flag.
    UpdateFollowingMembership();
    if (m_FollowingNode.listed)
        MarkTransformDirty();
    UpdateVisibleSkinMembership();
    Renderer::UpdateSceneRegistration();
}

void SkinnedMeshRenderer::DeleteVBO()
{
    if (!m_VBO)
        return;
    // The record must not keep the address of a deleted buffer. PrepareSkinGPU compares that
    // address with m_VBO to decide whether to send the source data, and a new buffer at the same
    // address would pass for the old one.
    if (m_GPUSkinningInfo && m_GPUSkinningInfo->GetDestVBO() == m_VBO)
        m_GPUSkinningInfo->SetDestVBO(nullptr);
    if (GfxDevice* device = GetGfxDevice())
        device->DeleteVBO(m_VBO);
    else
        delete m_VBO;
    m_VBO = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Script-facing state

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh;
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

// Brings what is derived from the mesh up to date: the user link, the channel count and the
// skeleton binding. m_CachedMesh is the mesh that the rest of the class works with.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh != m_CachedMesh)
    {
        // Makes PrepareVBO copy the new mesh into the buffer even if the buffer itself can be
        // kept.
        m_MeshDirty = true;
        Mesh* old = m_CachedMesh;
        m_CachedMesh = mesh;
        MarkTransformDirty();
        // There is one link node for the mesh's user list, so it has to leave the old mesh before
        // it joins the new one.
        if (old)
            old->RemoveUser(m_MeshUserLink);
        if (mesh)
            mesh->AddUser(m_MeshUserLink);
    }
    // Done even when the mesh is the same object, as its shape channels may have changed. The
    // weights are not resized here, so their number can differ from this count; readers check
    // both.
    m_BlendShapeChannelCount = m_CachedMesh ? int32_t(m_CachedMesh->m_Shapes.channels.size()) : 0;
    // The skeleton indices were mapped from the bone name hashes of the mesh, so they are dropped
    // and mapped again on demand.
    ClearBoneBinding();
}

// ---------------------------------------------------------------------------------------------
// Bones from an animator's skeleton

bool SkinnedMeshRenderer::BindToAnimator()
{
    Mesh* mesh = m_CachedMesh;
    if (!mesh)
        return false;
    // Bind poses and name hashes are parallel arrays, one entry a bone. With unequal lengths an
    // index could not be matched to its bind pose, so nothing is bound.
    const size_t count = mesh->GetBindposes().size();
    if (count != mesh->GetBoneNameHashes().size())
    {
        ReportWithContext("Bones do not match bindpose.", mesh);
        return false;
    }
    // Removes the callback from an animator bound earlier, before another is registered below.
    ClearBoneBinding();
    Object* animator = nullptr;
    // The search starts at the renderer's own object and climbs to the nearest ancestor with an
    // animator.
    for (Transform* t = GetGameObject() ? GetGameObject()->GetTransform() : nullptr; t && !animator;
         t = t->GetParent())
        if (Vantu::GameObject* owner = t->GetGameObject())
            animator = owner->QueryComponentDerivedFrom(ClassID_Animator);
    IAnimation* animation = GetAnimationInterface();
    if (!animator || !animation)
        return false;
    m_SkeletonIndices.resize(count);
    if (!animation->MapBonesToSkeleton(*animator, mesh->GetBoneNameHashes().data(), int32_t(count),
                                       m_SkeletonIndices.data()))
    {
        m_SkeletonIndices.clear_dealloc();
    }
    // The animator is bound even if the mapping failed and the indices are empty. Callers test
    // m_BoundAnimator before they bind, so a failed mapping is not repeated at each request; it is
    // tried again once the binding has been cleared.
    m_BoundAnimator = animator;
    animator->AddEventCallback(this, &SkinnedMeshRenderer::OnAnimatorEvent);
    return !m_SkeletonIndices.empty();
}

void SkinnedMeshRenderer::ClearBoneBinding()
{
    if (m_BoundAnimator)
        m_BoundAnimator->RemoveEventCallback(this, &SkinnedMeshRenderer::OnAnimatorEvent);
    m_BoundAnimator = nullptr;
    m_SkeletonIndices.clear_dealloc();
}

// Registered with the renderer as user data. Clearing the binding is enough, since the next
// request for bone matrices looks for an animator again.
void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int32_t eventType)
{
    // The animator goes away, or its bindings (and the skeleton the indices name) do.
    if (eventType == kWillDestroyEvent || eventType == kAnimatorClearedEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearBoneBinding();
}

void SkinnedMeshRenderer::SetBones(const dynamic_array<PPtr<Transform>>& bones)
{
    m_Bones = bones;
    // Explicit bones take precedence over the animator, so its binding is of no more use. With an
    // empty list the binding stays, because the animator then supplies the bones.
    if (!m_Bones.empty())
        ClearBoneBinding();
    MarkTransformDirty();
}

Transform* SkinnedMeshRenderer::GetRootBone() const
{
    return m_RootBone;
}

void SkinnedMeshRenderer::SetRootBone(Transform* bone)
{
    m_RootBone = bone;
    // Having a root bone is one of the reasons to be in the following list, so membership is
    // decided again.
    UpdateFollowingMembership();
    MarkTransformDirty();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    UpdateFollowingMembership();
    MarkBoundsDirty();
}

// Gives the box computed from the bones when updating offscreen, else the stored m_AABB. If the
// transform is dirty, the boxes are brought up to date first.
AABB SkinnedMeshRenderer::GetLocalAABB()
{
    if (IsTransformDirty())
    {
        UpdateTransformInfo();
        m_TransformDirty = m_BoundsDirty = false;
    }
    return m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& bounds)
{
    m_AABB = bounds;
    // A box set by the caller counts as final: with the flag down, UpdateTransformInfo does not
    // replace it with one computed from the bones.
    m_DirtyAABB = false;
    MarkBoundsDirty();
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    // The array may be shorter than the mesh's channel count until a weight is set; a channel
    // without an entry reads as 0.
    if (index < 0 || index >= m_BlendShapeChannelCount || size_t(index) >= m_BlendShapeWeights.size())
        return 0.0f;
    return m_BlendShapeWeights[size_t(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight)
{
    if (index < 0 || index >= m_BlendShapeChannelCount)
    {
        ReportWithContext(FormatString("Array index (%d) is out of bounds (size=%d)", index,
                                       int(m_BlendShapeWeights.size())),
                          this);
        return;
    }
    // After a change of mesh the array can be too short for a valid index, so it grows to one
    // weight a channel before the write. The new weight shows at the next skin, when PrepareSkin
    // copies the array.
    if (size_t(index) >= m_BlendShapeWeights.size())
        ResizeWeights(m_BlendShapeWeights, size_t(m_BlendShapeChannelCount));
    m_BlendShapeWeights[size_t(index)] = weight;
}

// ---------------------------------------------------------------------------------------------
// Bones and bounds

bool SkinnedMeshRenderer::IsSkinned() const
{
    // No mesh counts as skinned. UpdateTransformInfo relies on this: in its unskinned branch it
    // reads the bounds of the mesh without a null check.
    return !m_CachedMesh || !m_CachedMesh->GetSkin().empty();
}

// The renderer's own quality wins, then the current quality level, and 4 bones a vertex if there
// are no quality settings.
int SkinnedMeshRenderer::GetEffectiveQuality() const
{
    if (m_Quality != 0)
        return m_Quality;
    QualitySettings* quality = GetQualitySettings();
    return quality ? quality->GetCurrent().blendWeights : 4;
}

// The space in which vertices and bounds are expressed. Null is possible only when neither a root
// bone nor a transform of the renderer's own object is there.
Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    if (Transform* root = m_RootBone)
        return root;
    Vantu::GameObject* go = GetGameObject();
    return go ? go->GetTransform() : nullptr;
}

// Fills `out` with `count` matrices, from the animator's skeleton if the bone list is empty and
// the mesh has bind poses, else from the bone transforms. On false the contents of `out` must not
// be used.
bool SkinnedMeshRenderer::CalculateBoneMatrices(Matrix4x4f* out, int count) const
{
    if (m_Bones.empty() && m_CachedMesh && !m_CachedMesh->GetBindposes().empty())
    {
        // The skeleton of the animator supplies them.
        auto* self = const_cast<SkinnedMeshRenderer*>(this);
        // Binding happens on first use inside a const method, hence the cast.
        if (!m_BoundAnimator && !self->BindToAnimator())
            return false;
        IAnimation* animation = GetAnimationInterface();
        // Also catches an animator whose mapping failed: its index array is empty and so shorter
        // than any positive count.
        if (!animation || !m_BoundAnimator || int(m_SkeletonIndices.size()) < count)
            return false;
        return animation->GetBoneMatrices(*m_BoundAnimator, m_SkeletonIndices.data(), count, out);
    }
    if (m_Bones.empty() || int(m_Bones.size()) < count)
        return false;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        if (Transform* bone = m_Bones[size_t(i)])
        {
            out[i] = bone->GetLocalToWorldMatrix();
            any = true;
        }
        else
            out[i].SetIdentity();
    }
    return any;
}

// Turns bone matrices into skin poses in place: the bind pose takes a vertex into the space of its
// bone, the bone matrix into the world, and rootSpace from there into the output space. The mesh
// must be set and have at least `count` bind poses.
void SkinnedMeshRenderer::CalculateSkinPoses(Matrix4x4f* poses, int count, const Matrix4x4f& rootSpace) const
{
    const dynamic_array<Matrix4x4f>& bindPoses = m_CachedMesh->GetBindposes();
    for (int i = 0; i < count; ++i)
    {
        Matrix4x4f boneSpace;
        MultiplyMatrices3x4(poses[i], bindPoses[size_t(i)], boneSpace);
        MultiplyMatrices3x4(rootSpace, boneSpace, poses[i]);
    }
}

// The result is in whatever space the bone matrices lead to: the world in UpdateTransformInfo, the
// root bone in CalculateRootLocalBounds, the renderer in BakeMesh.
bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f* bones, int count, MinMaxAABB& out) const
{
    // Influences naming a bone past the matrices would leave vertices outside the box, so no box
    // is given.
    if (!m_CachedMesh || m_CachedMesh->GetMaxBoneIndex() >= count)
        return false;
    const dynamic_array<MinMaxAABB>& boxes = m_CachedMesh->GetCachedBoneBounds();
    if (int(boxes.size()) < count)
        return false;
    out = MinMaxAABB();
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boxes[size_t(i)];
        if (!box.IsValid())
            continue;
        const AABB moved = TransformAABB(AABB::FromMinMax(box), bones[i]);
        out.Encapsulate(moved.GetMin());
        out.Encapsulate(moved.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateRootLocalBounds(AABB& out)
{
    Transform* root = GetActualRootBone();
    if (!m_CachedMesh || !root)
        return false;
    const int count = int(m_CachedMesh->GetBindposes().size());
    BoneScratch scratch(count);
    Matrix4x4f* bones = scratch.Get();
    if (!CalculateBoneMatrices(bones, count))
        return false;
    // The full inverse, scale included, because UpdateTransformInfo applies the root's whole
    // matrix to this box again.
    const Matrix4x4f toRoot = root->GetWorldToLocalMatrix();
    for (int i = 0; i < count; ++i)
        MultiplyMatrices3x4(toRoot, bones[i], bones[i]);
    MinMaxAABB box;
    if (!CalculateBoneBounds(bones, count, box))
        return false;
    out = AABB::FromMinMax(box);
    return true;
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform* root = GetActualRootBone();
    if (!root)
    {
        Renderer::UpdateTransformInfo();
        return;
    }
    TransformInfo& info = m_TransformInfo;
    Vector3f position;
    Quaternionf rotation;
    const ScaleKind rootKind = root->GetPositionRotationAndScaleKind(position, rotation);
    const bool skinned = IsSkinned();
    Matrix4x4f rootWorld = root->GetLocalToWorldMatrix();
    // Skinned vertices already contain the scale, since PrepareSkin builds its poses with a root
    // matrix without scale. The world matrix therefore carries just position and rotation, or the
    // scale would be applied twice.
    if (skinned || rootKind == kScaleKindNone)
    {
        info.worldMatrix.SetTR(position, rotation);
        info.invScale = 1.0f;
        info.transformType = int32_t(rootKind & kScaleKindMirrored);
    }
    else
    {
        info.worldMatrix = rootWorld;
        float uniformScale = 1.0f;
        int kind = ClassifyMatrixScale(rootWorld, 1e-5f, uniformScale);
        // A negative determinant means that the axes are mirrored, which the size of the scale
        // alone does not show.
        if (rootWorld.GetDeterminant() < 0)
            kind |= kScaleKindMirrored;
        info.transformType = kind;
        // A uniform scale of 2 gives 0.5; a scale of 0 gives 1 instead of a division by zero.
        info.invScale = uniformScale != 0 ? 1.0f / uniformScale : 1.0f;
    }
    if (GetEffectiveQuality() != 1)
        info.transformType |= kScaleKindNonUniform;

    // The box is rebuilt from the current bones at each update. If the bones or their boxes are
    // not available, control falls through to the stored box below.
    if (m_UpdateWhenOffscreen && skinned && m_CachedMesh)
    {
        const int count = int(m_CachedMesh->GetBindposes().size());
        BoneScratch scratch(count);
        MinMaxAABB world;
        if (CalculateBoneMatrices(scratch.Get(), count) && CalculateBoneBounds(scratch.Get(), count, world))
        {
            info.worldAABB = AABB::FromMinMax(world);
            info.localAABB = InverseTransformAABBByPose(info.worldAABB, position, rotation);
            return;
        }
    }
    // The stored box is computed once and then kept. If the bones are not ready, it is left empty
    // and the flag stays up, so the next update tries again.
    if (m_DirtyAABB)
    {
        bool done = false;
        if (!skinned)
        {
            m_AABB = m_CachedMesh->GetBounds();
            done = true;
        }
        else
            done = CalculateRootLocalBounds(m_AABB);
        if (done)
            m_DirtyAABB = false;
        else
            m_AABB = AABB();
    }
    if (rootKind == kScaleKindNone)
    {
        info.localAABB = m_AABB;
        info.worldAABB = TransformAABBByPose(m_AABB, position, rotation);
    }
    else
    {
        info.worldAABB = TransformAABB(m_AABB, rootWorld);
        Matrix4x4f toPose;
        toPose.SetTRInverse(position, rotation);
        // Removing position and rotation from the root's matrix leaves its scale. For a root
        // scaled by 2, a box reaching from -1 to 1 becomes one from -2 to 2.
        MultiplyMatrices4x4(&toPose, &rootWorld, &toPose);
        info.localAABB = TransformAABB(m_AABB, toPose);
    }
}

// ---------------------------------------------------------------------------------------------
// Skin requests

bool SkinnedMeshRenderer::PrepareVBO(bool skinned, bool blendShapes, bool onGPU, uint32_t flags)
{
    // Answers whether skinning can go on. On true, m_VBO exists and is of the right kind, except
    // when baking, which writes to memory and needs no buffer.
    if (!skinned && !blendShapes)
        return false;
    const bool bake = (flags & kSkinBake) != 0;
    if (bake)
        return true;
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return false;
    bool fresh = false;
    // A buffer the graphics processor wrote cannot take CPU-deformed vertices.
    if (blendShapes && m_VBO && m_VBO->GetStreamMode(0) != kStreamModeDynamic)
        DeleteVBO();
    if (blendShapes && !m_VBO)
    {
        m_VBO = device->CreateVBO();
        if (!m_VBO)
            return false;
        m_VBO->SetStreamMode(0, kStreamModeDynamic);
        m_VBO->SetDynamicIndices(false);
        fresh = true;
    }
    if (skinned && !blendShapes)
    {
        const bool dynamic = m_VBO && m_VBO->GetStreamMode(0) == kStreamModeDynamic;
        // The CPU path needs a dynamic buffer and the GPU path one that is not. Equal values thus
        // mean the wrong kind: dynamic with onGPU true, or not dynamic with onGPU false.
        if (m_VBO && dynamic == onGPU)
            DeleteVBO();
        if (!m_VBO)
        {
            m_VBO = device->CreateVBO();
            if (!m_VBO)
                return false;
            if (onGPU)
                m_VBO->MarkAsSkinningTarget();
            else
            {
                m_VBO->SetStreamMode(0, kStreamModeDynamic);
                m_VBO->SetDynamicIndices(false);
            }
            fresh = true;
        }
    }
    // One of the branches above has made a buffer by now if there was none, so m_VBO is not null.
    // In a normal frame nothing is copied here.
    if (fresh || m_MeshDirty || m_VBO->VertexBufferLost())
    {
        if (!onGPU)
            m_VBO->NotifySkinned(!ResolveClothLink());
        m_CachedMesh->CopyToVBO(m_SkinnedChannels, *m_VBO);
        m_MeshDirty = false;
    }
    return true;
}

// Fills one request on the calling thread. On true the request owns an allocated block, which
// SkinMesh or BakeMesh must release; on false there is nothing to free.
bool SkinnedMeshRenderer::PrepareSkin(uint32_t channels, uint32_t flags, SkinMeshInfo& info,
                                      SkinPoseJob* poseJob)
{
    m_SkinPending = false;
    Mesh* mesh = m_CachedMesh;
    if (!mesh || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
        return false;

    // Weights of 50, 0, 30, 0 leave three active channels: a zero in the middle stays, as channels
    // go by index. The loop stops at one, so a mesh with all weights at 0 keeps its blend shape
    // path and does not switch buffer kinds as weights come and go.
    int active = std::min(int(m_BlendShapeWeights.size()), m_BlendShapeChannelCount);
    while (active > 1 && !(m_BlendShapeWeights[size_t(active - 1)] > kMinActiveWeight))
        --active;

    const int boneCount = int(mesh->GetBindposes().size());
    bool skinned = false, blendShapes = m_BlendShapeChannelCount > 0;
    if (boneCount >= 1)
    {
        // The deformation does not check bone indices itself, so this test protects its reads.
        // With 20 bind poses the highest valid index is 19.
        if (mesh->GetMaxBoneIndex() >= boneCount)
        {
            ReportWithContext("Bone influences do not match bones.", this);
            return false;
        }
        if (!mesh->GetSkin().empty() && mesh->GetSkin().size() != mesh->GetVertexCount())
        {
            ReportWithContext("Bone weights do not match vertices.", this);
            return false;
        }
        if (!mesh->GetSkin().empty())
        {
            skinned = true;
            blendShapes = active > 0;
        }
    }
    // The GPU path handles plain skinning only. Cloth needs the vertices in memory and blend
    // shapes are added on the CPU, so either one rules it out.
    const bool onGPU = !ResolveClothLink() && m_GPUSkinningInfo && GPUSkinningAllowedBySettings() &&
                       (flags & kSkinAllowGPU) && skinned && !blendShapes;

    mesh->AddMissingColorChannel(channels);
    m_SkinnedChannels = mesh->GetAvailableChannels();
    if (!PrepareVBO(skinned, blendShapes, onGPU, flags))
        return false;

    info.boneCount = skinned ? boneCount : 0;
    info.blendshapeCount = blendShapes ? active : 0;
    info.vertexCount = int32_t(mesh->GetVertexCount());
    info.onGPU = onGPU;
    // The block is sized by the two counts set above, so they must come first: 10 bones and 3
    // shapes take 10 x 64 + 3 x 4 = 652 bytes.
    if (!info.AllocateBuffers())
        return false;

    if (skinned)
    {
        info.bonesPerVertex = GetEffectiveQuality();
        info.compactSkin = mesh->GetBoneInfluences(info.bonesPerVertex);
        Transform* root = GetActualRootBone();
        Matrix4x4f rootSpace;
        // The world space variant moves the origin to the root but keeps the world's axes; the
        // other one also undoes the root's rotation. Neither removes scale.
        if (flags & kSkinWorldSpace)
            rootSpace.SetTranslate(root ? -root->GetPosition() : Vector3f::zero);
        else if (root)
            rootSpace = root->GetWorldToLocalMatrixNoScale();
        // Poses from the animator's ready skeleton pose are left to the pose job.
        IAnimation* animation = GetAnimationInterface();
        if (info.compactSkin && poseJob && poseJob->record && m_Bones.empty() && animation &&
            (m_BoundAnimator || BindToAnimator()) && int(m_SkeletonIndices.size()) >= boneCount)
            if (const gaitrix::SkeletonPose* pose = animation->GetSkeletonPose(*m_BoundAnimator))
                if (SkinPoseJobFunction job = animation->GetSkinningJob())
                {
                    // The record borrows the index array, the bind poses and the request's pose
                    // buffer. All three must stay alive and unmoved until the job has run.
                    SkinPoseJobRecord& record = *poseJob->record;
                    record.pose = pose;
                    record.boneIndices = m_SkeletonIndices.data();
                    record.rootSpace = rootSpace;
                    record.boneCount = boneCount;
                    record.bindPoses = mesh->GetBindposes().data();
                    record.output = info.cachedPose;
                    poseJob->job = job;
                }
        // If a job was chosen, cachedPose is still unfilled on return, and the caller must run the
        // job before SkinMesh.
        const bool leftToJob = poseJob && poseJob->job;
        if (!leftToJob && (!info.compactSkin || !CalculateBoneMatrices(info.cachedPose, boneCount)))
        {
            // No bones yet: the buffer holds the undeformed mesh, so the draw tries again
            // instead of showing it.
            info.FreeBuffers();
            m_SkinPending = true;
            return false;
        }
        if (!leftToJob)
            CalculateSkinPoses(info.cachedPose, boneCount, rootSpace);
    }
    if (info.blendshapeCount > 0)
    {
        // Only the active channels are copied, which is what the block has room for. The shapes
        // themselves are borrowed from the mesh.
        std::copy(m_BlendShapeWeights.begin(), m_BlendShapeWeights.begin() + info.blendshapeCount,
                  info.blendshapeWeights);
        info.blendshapes = &mesh->m_Shapes;
    }

    const VertexData& vertices = mesh->GetVertexData();
    const StreamInfo& stream = vertices.GetStream(0);
    // Only stream 0 is deformed. Input and output share one stride, so the result has the layout
    // of the source stream.
    info.inVertices = vertices.GetData() + stream.offset;
    info.inStride = info.outStride = stream.stride;
    if (stream.channelMask & ~kSkinStreamChannels)
        ErrorString(FormatString("Skinned mesh stream should contain only positions, normals and tangents. "
                                 "channelMask was %x",
                                 stream.channelMask)
                        .c_str());
    // The settings below concern the CPU deformation and are not needed for the GPU.
    if (onGPU)
        return true;
    info.skinNormals = (stream.channelMask & kNormalChannel) != 0;
    info.skinTangents = (stream.channelMask & kTangentChannel) != 0;
    info.normalOffset = vertices.GetChannel(kVertexChannelNormal).offset;
    info.tangentOffset = vertices.GetChannel(kVertexChannelTangent).offset;
    // Without this flag outVertices stays null, which directs the output to the mapped vertex
    // buffer; BakeMesh sets its own target afterwards.
    if (flags & kSkinToCPUArray)
    {
        m_CPUVertices.resize(size_t(stream.stride) * mesh->GetVertexCount());
        info.outVertices = m_CPUVertices.data();
    }
    return true;
}

bool SkinnedMeshRenderer::PrepareSkinGPU(uint32_t channels, uint32_t flags, SkinMeshInfo& info,
                                         SkinPoseJob* poseJob)
{
    // Read before PrepareSkin, because PrepareVBO lowers the flag when it refills the buffer and
    // the test below would then miss the change.
    const bool meshWasDirty = m_MeshDirty;
    if (!PrepareSkin(channels, flags, info, poseJob))
        return false;
    if (!info.onGPU)
        return true;
    GPUSkinningInfo& gpu = *m_GPUSkinningInfo;
    // The source vertices and influences are sent again only if the mesh changed, the record was
    // never filled or the buffer was replaced. Otherwise just the bone poses change from frame to
    // frame.
    if (meshWasDirty || gpu.GetVertexCount() == 0 || gpu.GetDestVBO() != m_VBO)
    {
        const StreamInfo& stream = m_CachedMesh->GetVertexData().GetStream(0);
        gpu.SetVertexCount(info.vertexCount);
        gpu.SetChannelMap(stream.channelMask & kSkinStreamChannels);
        gpu.SetStride(stream.stride);
        gpu.SetDestVBO(m_VBO);
        gpu.SetBonesPerVertex(info.bonesPerVertex);
        if (GfxDevice* device = GetGfxDevice())
            device->UpdateSkinSourceData(&gpu, info.inVertices, info.compactSkin, true);
    }
    info.gpuSkinningInfo = &gpu;
    m_MeshDirty = false;
    return true;
}

// Consumes a prepared request: the block is released or handed over on each path, so a request
// must not be submitted twice.
void SkinnedMeshRenderer::SkinMesh(SkinMeshInfo& info, bool lastGPUSkin, uint32_t stamp, uint32_t flags)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
    {
        info.FreeBuffers();
        return;
    }
    if (info.onGPU)
    {
        // The poses must reach the device before the block that holds them is freed.
        device->UpdateSkinBonePoses(info.gpuSkinningInfo, info.boneCount, info.cachedPose);
        info.FreeBuffers();
        device->SkinOnGPU(info.gpuSkinningInfo, lastGPUSkin);
        GfxDeviceStats::StateStats& stats = device->GetFrameStats().GetStateStats();
        ++stats.skinnedMeshes;
        stats.skinnedVertices += info.vertexCount;
        return;
    }
    if (m_CachedMesh)
        m_CachedMesh->SetDeformedStamp(stamp);
    // The device owns the block from here: it frees it after the skin, or on a failed map.
    device->SkinMesh(info, (flags & kSkinToCPUArray) ? nullptr : m_VBO);
    // The block now belongs to the device; clearing the pointer keeps this record from freeing it
    // a second time.
    info.allocatedBuffer = nullptr;
}

namespace
{
uint32_t CurrentFrameStamp()
{
    TimeManager* time = GetTimeManager();
    return time ? uint32_t(time->GetFrameCount()) : 0u;
}
} // namespace

// Skins one renderer during a draw. With flags of 0 the work goes to the CPU path and into the
// vertex buffer, and without a pose job the bone matrices are computed right here.
bool SkinnedMeshRenderer::SkinImmediate(uint32_t channels)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return false;
    device->BeginSkinning(1);
    SkinMeshInfo info;
    const bool prepared = PrepareSkinGPU(channels, 0, info);
    if (prepared)
        SkinMesh(info, true, CurrentFrameStamp(), 0);
    // Reached even if preparation failed, so that each BeginSkinning has its EndSkinning.
    device->EndSkinning();
    return prepared;
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(bool normalPass,
                                                 dynamic_array<SkinnedMeshRenderer*>* outputList)
{
    GfxDevice* device = GetGfxDevice();
    const int count = GetVisibleSkinCount();
    if (!device || count == 0)
        return;
    const bool simulating = IsSimulationRunning();
    const uint32_t flags = normalPass   ? uint32_t(kSkinAllowGPU)
                           : simulating ? uint32_t(kSkinToCPUArray | kSkinWorldSpace)
                                        : uint32_t(kSkinToCPUArray);
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<SkinMeshInfo> infos;
    // The arrays are sized for all visible renderers up front. Jobs keep pointers to their
    // records, and growing the array would move them.
    std::vector<SkinPoseJobRecord> records{size_t(count)};
    std::vector<SkinPoseJob> jobs;
    infos.resize(size_t(count));
    renderers.reserve(size_t(count));
    int lastGPU = -1;
    for (SkinnedMeshRenderer* r = g_VisibleSkins.head; r; r = r->m_VisibleNode.next)
    {
        // A renderer whose cloth is simulated belongs to the cloth pass only.
        const bool clothSimulated = r->ResolveClothLink() && simulating;
        // The normal pass takes renderers without simulated cloth, the cloth pass those with it.
        // While simulating, a cloth renderer gives true, which is skipped when normalPass is true
        // and kept when it is false.
        if (clothSimulated != !normalPass)
            continue;
        // The slot is the number of renderers accepted so far. If one fails to prepare, the next
        // reuses its slot, so both records are reset first and the arrays stay parallel.
        SkinMeshInfo& info = infos[renderers.size()];
        info = SkinMeshInfo();
        SkinPoseJob poseJob;
        records[renderers.size()] = SkinPoseJobRecord();
        poseJob.record = &records[renderers.size()];
        if (!r->PrepareSkinGPU(r->m_SkinnedChannels, flags, info, &poseJob))
            continue;
        if (poseJob.job)
            jobs.push_back(poseJob);
        // Remembers the last accepted GPU skin, which SkinMesh reports to the device as the end of
        // the batch; -1 matches none.
        if (info.onGPU)
            lastGPU = int(renderers.size());
        renderers.push_back(r);
    }
    if (renderers.empty())
        return;
    // The bone poses taken from animators are computed as one group of jobs first.
    if (!jobs.empty())
    {
        JobScheduler* scheduler = GetJobScheduler();
        // Without a scheduler or a group the jobs run one after another on this thread.
        const int group = scheduler ? scheduler->CreateJobGroup(int(jobs.size())) : -1;
        for (const SkinPoseJob& job : jobs)
            if (group < 0)
                job.job(job.record);
            else
                scheduler->SubmitJob(group, job.job, job.record, nullptr);
        if (group >= 0)
            scheduler->WaitForJobGroup(group);
    }
    const uint32_t stamp = CurrentFrameStamp();
    device->BeginSkinning(int(renderers.size()));
    for (size_t i = 0; i < renderers.size(); ++i)
        renderers[i]->SkinMesh(infos[i], int(i) == lastGPU, stamp, flags);
    device->EndSkinning();
    if (!normalPass)
        for (SkinnedMeshRenderer* r : renderers)
            r->FeedCloth();
    // Renderers are appended; what the caller already had in the list stays.
    if (outputList)
        for (SkinnedMeshRenderer* r : renderers)
            outputList->push_back(r);
}

// Copies the CPU vertices of the listed renderers into their vertex buffers. An entry that is
// null, has no vertices or buffer, or fails to map is passed over.
void SkinnedMeshRenderer::UploadClothVertices(const dynamic_array<SkinnedMeshRenderer*>& list)
{
    for (SkinnedMeshRenderer* r : list)
    {
        VertexStreamMapping mapping;
        if (!r || r->m_CPUVertices.empty() || !r->m_VBO || !r->m_VBO->MapStream(mapping, 0))
            continue;
        // Limited to the smaller side, so neither the array nor the mapping is overrun if their
        // sizes differ. A stride of 40 and 100 vertices make 4000 bytes.
        const size_t bytes =
            std::min(r->m_CPUVertices.size(), size_t(mapping.stride) * size_t(mapping.vertexCount));
        std::memcpy(mapping.data, r->m_CPUVertices.data(), bytes);
        r->m_VBO->UnmapStream(0);
    }
}

// ---------------------------------------------------------------------------------------------
// Skinned cloth

void SkinnedMeshRenderer::SetClothLink(int32_t clothInstanceID)
{
    m_ClothLink = clothInstanceID;
}

// The cloth is held by ID and looked up at each call, so no pointer outlives it. Once the object
// is gone the link is reset to 0, and later calls end at the first test.
Object* SkinnedMeshRenderer::ResolveClothLink()
{
    if (m_ClothLink == 0)
        return nullptr;
    Object* cloth = Object::IDToPointer(m_ClothLink);
    if (!cloth)
        SetClothLink(0);
    return cloth;
}

void SkinnedMeshRenderer::FeedCloth()
{
    Object* cloth = ResolveClothLink();
    IPhysics* physics = GetPhysicsModule();
    if (!cloth || !physics || !m_CachedMesh || m_CPUVertices.empty())
        return;
    const VertexData& vertices = m_CachedMesh->GetVertexData();
    const StreamInfo& stream = vertices.GetStream(0);
    // The array holds stream 0 from its start, so channel offsets apply directly and the stream's
    // offset in the mesh is not added. A channel the stream lacks is passed as null.
    uint8_t* base = m_CPUVertices.data();
    void* normals = (stream.channelMask & kNormalChannel)
                        ? base + vertices.GetChannel(kVertexChannelNormal).offset
                        : nullptr;
    void* tangents = (stream.channelMask & kTangentChannel)
                         ? base + vertices.GetChannel(kVertexChannelTangent).offset
                         : nullptr;
    physics->UpdateSkinnedCloth(*cloth, base + vertices.GetChannel(kVertexChannelPosition).offset, normals,
                                tangents, stream.stride);
}

// ---------------------------------------------------------------------------------------------
// Drawing and baking

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (!mesh)
        return;
    if (mesh->GetSkin().empty() && m_BlendShapeChannelCount == 0)
    {
        ReportWithContext("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.",
                          this);
        return;
    }
    // Catches the cases the pass did not cover: no bones at the time, a changed mesh, no buffer or
    // a lost one. If skinning still fails, nothing is drawn.
    if (m_SkinPending || m_MeshDirty || !m_VBO || m_VBO->VertexBufferLost())
        if (!SkinImmediate(channels.GetSourceMap()))
            return;
    GfxDevice* device = GetGfxDevice();
    if (!device || !m_VBO || subsetIndex < 0 || subsetIndex >= mesh->GetSubMeshCount())
        return;
    if (m_CustomProperties)
        device->SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawVBOSubMesh(*m_VBO, *mesh, channels, subsetIndex);
}

// Writes the current pose into `target` as an ordinary mesh. The source mesh itself is refused as
// a target, since its data would be cleared while still needed.
void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* source = m_CachedMesh;
    if (!source || &target == source)
        return;
    // Without a root bone the vertices come out relative to the renderer's own transform. The
    // field is set directly, which avoids the list and dirty updates of SetRootBone; each later
    // exit has to restore it.
    const PPtr<Transform> savedRoot = m_RootBone;
    m_RootBone = PPtr<Transform>();
    SkinMeshInfo info;
    if (!PrepareSkin(source->GetAvailableChannels(), kSkinBake, info))
    {
        m_RootBone = savedRoot;
        return;
    }
    // The baked mesh is a plain one: weights, bind poses and blend shapes of what it was before
    // would no longer match its vertices.
    target.m_Skin.clear();
    target.m_BindPose.clear();
    target.m_Shapes.Clear();
    target.DropSkinningCaches();
    // Same layout and size as the source: the channels the deformation does not write are the
    // source's own, and the skinned stream is overwritten.
    target.m_VertexData = source->GetVertexData();
    const StreamInfo& stream = target.GetVertexData().GetStream(0);
    // Taken after the vertex data was assigned, as the pointer has to lead into the target's own
    // copy.
    info.outVertices = target.GetVertexDataForEdit().GetData() + stream.offset;
    // Runs on this thread and has finished on return, so the block can be freed straight away.
    DeformSkinnedMesh(info);
    info.FreeBuffers();
    target.m_IndexBuffer = source->m_IndexBuffer;
    target.m_SubMeshes = source->m_SubMeshes;
    target.SetChannelsDirty(target.GetAvailableChannels(), true);

    // Bounds from the bones as the renderer's transform sees them.
    AABB bounds = source->GetBounds();
    Vantu::GameObject* go = GetGameObject();
    if (go && go->GetTransform() && info.boneCount > 0)
    {
        const int count = info.boneCount;
        BoneScratch scratch(count);
        Matrix4x4f* bones = scratch.Get();
        MinMaxAABB box;
        if (CalculateBoneMatrices(bones, count))
        {
            // The same matrix without scale that the vertices were skinned with, so the box fits
            // them. The bones are computed anew because the request's matrices had become skin
            // poses and are freed.
            const Matrix4x4f toLocal = go->GetTransform()->GetWorldToLocalMatrixNoScale();
            for (int i = 0; i < count; ++i)
                MultiplyMatrices3x4(toLocal, bones[i], bones[i]);
            if (CalculateBoneBounds(bones, count, box))
                bounds = AABB::FromMinMax(box);
        }
    }
    // Without bones, or if they cannot be computed, the target gets the bounds of the source.
    target.SetBounds(bounds);
    m_RootBone = savedRoot;
}

// ---------------------------------------------------------------------------------------------
// Registration

namespace
{
// The cast holds because the handler is registered for this class ID.
void HandleMeshDelete(Object* receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshDeleted();
}

void HandleMeshChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshChanged();
}

void RegisterSkinnedMeshRendererClass()
{
    RegisterObjectClass<SkinnedMeshRenderer>();
    RegisterObjectTransfers<SkinnedMeshRenderer>();
    // Data saved under an old field name is read into the present field; removing a rename would
    // lose that value on load.
    RegisterFieldRename("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldRename("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
}

void InitializeSkinnedMeshRendererClass()
{
    // Gives the device its deformation job at class start, before a renderer can ask for a skin.
    InstallSkinningServices();
    RegisterMessageCallback(ClassID_SkinnedMeshRenderer, kOnTransformChanged,
                            &Renderer::HandleTransformChanged, kIntArgument);
    RegisterMessageCallback(ClassID_SkinnedMeshRenderer, kOnDidModifyMeshDelete, &HandleMeshDelete, 0);
    RegisterMessageCallback(ClassID_SkinnedMeshRenderer, kOnDidModifyMesh, &HandleMeshChanged, 0);
    InitializeBlendShapeAnimationBinding();
}

void CleanupSkinnedMeshRendererClass()
{
    CleanupBlendShapeAnimationBinding();
    // Replaces the installed services with empty ones, undoing InstallSkinningServices.
    SetSkinningServices(SkinningServices());
}
} // namespace

// Only hands over the callbacks; the registration work is done when they are called.
void RegisterClass_SkinnedMeshRenderer()
{
    RegisterClassCallbacks(ClassID_SkinnedMeshRenderer, &RegisterSkinnedMeshRendererClass,
                           &InitializeSkinnedMeshRendererClass, nullptr, &CleanupSkinnedMeshRendererClass);
}
