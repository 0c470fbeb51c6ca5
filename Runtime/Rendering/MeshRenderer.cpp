#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Loading/UnusedAssetCollector.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/PrimitiveRenderers.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"

// ---------------------------------------------------------------------------------------------
// MeshFilter

void MeshFilter::AwakeAfterLoad(int32_t awakeMode)
{
    Vantu::Component::AwakeAfterLoad(awakeMode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    if (Vantu::GameObject* go = GetGameObject())
        if (auto* renderer =
                static_cast<MeshRenderer*>(go->QueryComponentByExactClassID(ClassID_MeshRenderer)))
            renderer->SetSharedMesh(m_Mesh);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* current = m_Mesh;
    Mesh* instance = Mesh::InstantiateForOwner(current, *this);
    if (instance != current)
        SetSharedMesh(instance);
    return instance;
}

void MeshFilter::AssignMeshToRenderer()
{
    Vantu::GameObject* go = GetGameObject();
    if (!go)
        return;
    auto* renderer = static_cast<MeshRenderer*>(go->QueryComponentByExactClassID(ClassID_MeshRenderer));
    if (renderer && !(renderer->GetSharedMeshReference() == m_Mesh))
        renderer->SetSharedMesh(m_Mesh);
}

// ---------------------------------------------------------------------------------------------
// MeshRenderer

MeshRenderer::~MeshRenderer()
{
    m_MeshUserLink.RemoveFromList();
    DestroyScaledMesh();
}

void MeshRenderer::AwakeAfterLoad(int32_t awakeMode)
{
    Renderer::AwakeAfterLoad(awakeMode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(int32_t deactivationMode)
{
    Renderer::Deactivate(deactivationMode);
    DestroyScaledMesh();
}

void MeshRenderer::SetSubsetIndex(int index, int subset)
{
    Renderer::SetSubsetIndex(index, subset);
    DestroyScaledMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_MeshReference = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_MeshReference;
    if (mesh == m_CachedMesh)
        return;
    if (m_CachedMesh)
        ClearSubsetIndices();
    m_ScaledMeshDirty = true;
    m_MeshChanged = true;
    Mesh* old = m_CachedMesh;
    m_CachedMesh = mesh;
    MarkTransformDirty();
    if (old)
        old->RemoveUser(m_MeshUserLink);
    if (mesh)
        mesh->AddUser(m_MeshUserLink);
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = m_TransformInfo.localAABB;
    if (!m_CachedMesh)
    {
        local = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    if (m_SubsetIndices.empty())
    {
        local = m_CachedMesh->GetBounds();
        return;
    }
    // Recorded difference: a subset index that names no submesh of the mesh (stored batching data
    // out of step with the mesh) adds no box, where reading its record would read past the mesh's
    // submeshes (a crash avoided); with none left the bounds are zero.
    const int submeshes = m_CachedMesh->GetSubMeshCount();
    if (GetMaterialCount() == 1)
    {
        const int subset = GetSubsetIndex(0);
        local = subset >= 0 && subset < submeshes ? m_CachedMesh->GetSubMesh(subset).localAABB
                                                  : AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    bool any = false;
    for (int i = 0; i < GetMaterialCount(); ++i)
    {
        const int subset = GetSubsetIndex(i);
        if (subset < 0 || subset >= submeshes)
            continue;
        const AABB& box = m_CachedMesh->GetSubMesh(subset).localAABB;
        const Vector3f a = box.m_Center - box.m_Extent, b = box.m_Center + box.m_Extent;
        lo = Vector3f(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi = Vector3f(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
        any = true;
    }
    local = any ? AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f) : AABB(Vector3f::zero, Vector3f::zero);
}

void MeshRenderer::DestroyScaledMesh()
{
    if (!m_ScaledMesh)
        return;
    DestroyObjectChecked(m_ScaledMesh->mesh, true);
    m_ScaledMesh->~ScaledMesh();
    VANTU_FREE(kMemRenderer, m_ScaledMesh);
    m_ScaledMesh = nullptr;
    m_ScaledMeshDirty = false;
}

Mesh* MeshRenderer::GetMeshUsedForRendering()
{
    if (!m_CachedMesh)
        return nullptr;
    if (!m_ScaledMeshDirty || IsStaticBatched())
        return m_ScaledMesh ? m_ScaledMesh->mesh : m_CachedMesh;
    m_ScaledMeshDirty = false;
    Transform* transform = GetTransformForRendering();
    Matrix4x4f world, scale;
    float uniformScale = 1.0f;
    const ScaleKind kind =
        transform ? transform->CalculateTransformMatrixAndScale(world, scale, uniformScale) : kScaleKindNone;
    // A mesh that gave its vertices to the device after upload (not readable) has a count but
    // no vertex data: it has none to bake, and is drawn as it is.
    if (!(kind & kScaleKindNonUniform) || m_CachedMesh->GetVertexCount() == 0 ||
        !m_CachedMesh->GetVertexData().GetData())
    {
        DestroyScaledMesh();
        m_MeshChanged = false;
        return m_CachedMesh;
    }
    if (m_ScaledMesh)
    {
        bool same = !m_MeshChanged;
        for (int i = 0; i < 16 && same; ++i)
            same = std::fabs(m_ScaledMesh->scale[i] - scale[i]) < 1e-5f;
        if (same)
            return m_ScaledMesh->mesh;
        m_MeshChanged = false;
        m_ScaledMesh->scale = scale;
        m_ScaledMesh->mesh->CopyWithTransform(*m_CachedMesh, scale);
        return m_ScaledMesh->mesh;
    }
    Mesh* copy = CreateMeshFromCode(4, kMemGeometry);
    if (!copy)
        return m_CachedMesh;
    copy->SetHideFlags(13);
    m_ScaledMesh = new (VANTU_MALLOC(kMemRenderer, sizeof(ScaledMesh))) ScaledMesh();
    m_ScaledMesh->mesh = copy;
    m_ScaledMesh->scale = scale;
    m_MeshChanged = false;
    copy->CopyWithTransform(*m_CachedMesh, scale);
    return copy;
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMeshUsedForRendering();
    if (!mesh)
        return;
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    // Recorded difference: a material slot without a submesh of its number is not drawn (drawing
    // it would read past the mesh's submesh records: a crash avoided), and, since that leaves a
    // material the user gave unused, it is reported once. Fewer materials than submeshes leave
    // nothing out that would have been drawn, and say nothing.
    if (!m_ReportedSubMeshMismatch && !IsStaticBatched() && GetMaterialCount() > mesh->GetSubMeshCount())
    {
        m_ReportedSubMeshMismatch = true;
        ReportLogMessage(
            FormatString("The mesh renderer has %d materials for a mesh of %d submeshes; only the "
                         "pairs that match are drawn",
                         GetMaterialCount(), mesh->GetSubMeshCount())
                .c_str(),
            0, "Runtime/Rendering/MeshRenderer", __LINE__, LogModeWarning, GetInstanceID(), 0);
    }
    if (subsetIndex < 0 || subsetIndex >= mesh->GetSubMeshCount())
        return;
    if (m_CustomProperties)
        device->SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawMesh(channels, *mesh, subsetIndex);
}

int32_t MeshRenderer::GetStaticBatchMeshID() const
{
    return m_CachedMesh && !m_SubsetIndices.empty() ? m_CachedMesh->GetInstanceID() : 0;
}

uint32_t MeshRenderer::GetMeshInternalID() const
{
    return m_CachedMesh ? m_CachedMesh->GetMeshID() : 0;
}

void MeshRenderer::OnTransformChanged(int32_t mask)
{
    if (mask & Transform::kScaleChanged)
        m_ScaledMeshDirty = true;
    MarkTransformDirty();
}

void MeshRenderer::OnMeshChanged()
{
    m_MeshChanged = true;
    m_ScaledMeshDirty = true;
    MarkTransformDirty();
}

namespace
{
void HandleMeshFilterAddedComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<MeshRenderer*>(receiver)->OnTransformChanged(int32_t(data.data));
}

void HandleMeshBounds(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshBoundsChanged();
}

void HandleMeshDelete(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted();
}

void HandleMeshChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshChanged();
}

void WalkMeshFilterReferences(Object& object, GenerateIDFunctor& marker)
{
    MeshFilter& filter = static_cast<MeshFilter&>(object);
    marker.MapInstanceID(filter.GetGameObjectInstanceID(), 0);
    marker.MapInstanceID(filter.GetSharedMesh().GetInstanceID(), 0);
}

void RegisterMeshFilterClass()
{
    RegisterObjectClass<MeshFilter>();
    RegisterObjectTransfers<MeshFilter>();
    RegisterUnusedAssetDirectWalk(ClassID_MeshFilter, &WalkMeshFilterReferences);
    RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterTypeNameAlias("PPtr<LodMesh>", "PPtr<Mesh>");
}

void InitializeMeshFilterClass()
{
    RegisterMessageCallback(ClassID_MeshFilter, kOnDidAddComponent, &HandleMeshFilterAddedComponent, 0);
}

// What keeps assets alive: the game object, the materials and the light probe anchor (a static
// batch root only places the renderer and keeps nothing).
void WalkMeshRendererReferences(Object& object, GenerateIDFunctor& marker)
{
    MeshRenderer& renderer = static_cast<MeshRenderer&>(object);
    marker.MapInstanceID(renderer.GetGameObjectInstanceID(), 0);
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        marker.MapInstanceID(renderer.GetMaterialPPtr(i).GetInstanceID(), 0);
    marker.MapInstanceID(renderer.GetLightProbeAnchor().GetInstanceID(), 0);
}

void RegisterMeshRendererClass()
{
    RegisterObjectClass<MeshRenderer>();
    RegisterObjectTransfers<MeshRenderer>();
    RegisterUnusedAssetDirectWalk(ClassID_MeshRenderer, &WalkMeshRendererReferences);
}

void InitializeMeshRendererClass()
{
    RegisterMessageCallback(ClassID_MeshRenderer, kOnTransformChanged, &HandleTransformChanged, kIntArgument);
    RegisterMessageCallback(ClassID_MeshRenderer, kOnDidModifyMeshBounds, &HandleMeshBounds, 0);
    RegisterMessageCallback(ClassID_MeshRenderer, kOnDidModifyMeshDelete, &HandleMeshDelete, 0);
    RegisterMessageCallback(ClassID_MeshRenderer, kOnDidModifyMesh, &HandleMeshChanged, 0);
}
} // namespace

void RegisterClass_MeshFilter()
{
    RegisterClassCallbacks(ClassID_MeshFilter, &RegisterMeshFilterClass, &InitializeMeshFilterClass, nullptr,
                           nullptr);
}

void RegisterClass_MeshRenderer()
{
    // After the player's start-up services: primitives get their renderers' meshes and materials.
    RegisterClassCallbacks(ClassID_MeshRenderer, &RegisterMeshRendererClass, &InitializeMeshRendererClass,
                           &InstallRenderingPrimitiveSupport, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Mesh batcher

namespace
{
// Small, uncompressed meshes whose transformed copy costs less than a draw of their own.
bool IsDynamicallyBatchable(const Mesh& mesh, const SubMesh& submesh, uint32_t channelMask)
{
    int channels = 0;
    for (uint32_t m = channelMask; m; m &= m - 1)
        ++channels;
    // The batch copies the submesh's vertex and index ranges from the CPU copies: both must lie
    // inside them, whatever an edit or the content left there.
    if (uint64_t(submesh.firstVertex) + submesh.vertexCount > mesh.GetVertexData().GetVertexCount() ||
        submesh.firstByte % 2 != 0 ||
        uint64_t(submesh.firstByte) + 2 * uint64_t(submesh.indexCount) > 2 * uint64_t(mesh.GetIndexCount()))
        return false;
    return mesh.m_MeshCompression == 0 && mesh.GetIndexCount() != 0 && submesh.vertexCount <= 300 &&
           submesh.vertexCount * uint32_t(channels) <= 900 && submesh.topology != kMeshTopologyLineStrip &&
           submesh.indexCount + (submesh.topology == kMeshTopologyTriangleStrip ? 1 : 0) <= 31999;
}

const SubMesh* SubMeshOf(Mesh* mesh, int subset)
{
    return mesh && subset >= 0 && subset < mesh->GetSubMeshCount() ? &mesh->GetSubMesh(subset) : nullptr;
}
} // namespace

void MeshRenderer::RenderMultiple(const BatchInstanceData* entries, int count, const ChannelAssigns& channels)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    const uint32_t wanted = channels.GetSourceMap();
    // The loops batch only renderers whose overrides are equal: the first one's stand for all.
    // The device forgets them after each draw, so every merged draw is given them again.
    const CustomPropertyBlock* properties =
        count > 0 ? static_cast<MeshRenderer*>(entries[0].renderer)->GetCustomProperties() : nullptr;
    const ShaderVector4 scale = device->GetBuiltinParamValues().GetInstanceVectorParam();
    const BuildSettings* settings = GetBuildSettings();
    const bool dynamicBatching = !settings || settings->GetEnableDynamicBatching();
    int i = 0;
    while (i < count)
    {
        MeshRenderer* first = static_cast<MeshRenderer*>(entries[i].renderer);
        Mesh* mesh = first->GetMeshUsedForRendering();
        VBO* vbo = mesh ? mesh->AcquireVBO(wanted) : nullptr;
        // Without its mesh and the mesh's vertex buffer for these channels the entry draws nothing.
        if (!vbo)
        {
            ++i;
            continue;
        }
        const SubMesh* submesh = SubMeshOf(mesh, entries[i].subsetIndex);
        int end = i + 1;
        if (submesh && first->IsStaticBatched())
        {
            // Renderers that share one combined mesh draw their submeshes' index ranges of its
            // vertex buffer with one call.
            const int32_t batchID = first->GetStaticBatchMeshID();
            const uint32_t available = mesh->GetAvailableChannels() & wanted;
            const bool strip = submesh->topology == kMeshTopologyTriangleStrip;
            uint32_t indices = submesh->indexCount + (strip ? 3 : 0);
            while (end < count)
            {
                MeshRenderer* next = static_cast<MeshRenderer*>(entries[end].renderer);
                Mesh* nextMesh = next->GetMeshUsedForRendering();
                const SubMesh* nextSub = SubMeshOf(nextMesh, entries[end].subsetIndex);
                if (!nextSub || entries[end].xformType != entries[i].xformType ||
                    next->GetStaticBatchMeshID() != batchID || nextSub->topology != submesh->topology ||
                    nextMesh->AcquireVBO(wanted) != vbo || (nextMesh->GetAvailableChannels() & wanted) != available)
                    break;
                const uint32_t more = nextSub->indexCount + (strip ? 3 : 0);
                if (indices + more > 0xC000)
                    break;
                indices += more;
                ++end;
            }
            if (end - i >= 2 && mesh->GetIndexCount() != 0)
            {
                if (properties)
                    device->SetMaterialProperties(*properties);
                device->BeginStaticBatching(channels, GfxPrimitiveType(submesh->topology));
                for (int k = i; k < end; ++k)
                {
                    Mesh* m = static_cast<MeshRenderer*>(entries[k].renderer)->GetMeshUsedForRendering();
                    const SubMesh& s = m->GetSubMesh(entries[k].subsetIndex);
                    device->StaticBatchMesh(s.firstVertex, s.vertexCount, m->GetIndexBuffer(), s.firstByte,
                                            s.indexCount);
                }
                device->EndStaticBatching(*vbo, entries[i].xform, TransformType(entries[i].xformType),
                                          int(available));
                mesh->SetBatchFrame(device->GetBatchFrame());
                i = end;
                continue;
            }
            end = i + 1;
        }
        else if (submesh && dynamicBatching && IsDynamicallyBatchable(*mesh, *submesh, wanted))
        {
            const uint32_t available = mesh->GetAvailableChannels() & wanted;
            uint32_t vertices = submesh->vertexCount, indices = submesh->indexCount;
            const bool strip = submesh->topology == kMeshTopologyTriangleStrip;
            // The run stays below 65536 vertices, so every index fits 16 bits: a longer run is
            // cut here, never wrapped.
            while (end < count)
            {
                MeshRenderer* next = static_cast<MeshRenderer*>(entries[end].renderer);
                Mesh* nextMesh = next->GetMeshUsedForRendering();
                const SubMesh* nextSub = SubMeshOf(nextMesh, entries[end].subsetIndex);
                if (!nextSub || next->IsStaticBatched() || entries[end].xformType != entries[i].xformType ||
                    nextSub->topology != submesh->topology ||
                    !IsDynamicallyBatchable(*nextMesh, *nextSub, wanted) || !nextMesh->AcquireVBO(wanted) ||
                    (nextMesh->GetAvailableChannels() & wanted) != available)
                    break;
                const uint32_t join = strip ? 3 : 0;
                if (vertices + nextSub->vertexCount >= 65536 || indices + nextSub->indexCount + join > 32000)
                    break;
                vertices += nextSub->vertexCount;
                indices += nextSub->indexCount + join;
                ++end;
            }
            if (end - i >= 2 && properties)
                device->SetMaterialProperties(*properties);
            const bool tangentsForbidden =
                GetGraphicsCaps().noDynamicBatchingWithTangents && (wanted & (1u << kShaderChannelTangent));
            // Recorded difference: a run of strips is begun with one index more than its total.
            // Each join's 3 covers the two joining indices and the padding of the strip after it,
            // but the first strip is padded too when its count is odd, so a run of odd strips
            // writes one index more than the total: the device would leave its last mesh out.
            const uint32_t firstPadding = strip ? 1 : 0;
            if (end - i >= 2 && !tangentsForbidden &&
                device->BeginDynamicBatching(channels, available, vertices, indices + firstPadding,
                                             GfxPrimitiveType(submesh->topology)))
            {
                for (int k = i; k < end; ++k)
                {
                    Mesh* m = static_cast<MeshRenderer*>(entries[k].renderer)->GetMeshUsedForRendering();
                    const SubMesh& s = m->GetSubMesh(entries[k].subsetIndex);
                    device->DynamicBatchMesh(entries[k].xform, &m->GetVertexData(), s.firstVertex,
                                             s.vertexCount, m->GetIndexBuffer(), s.firstByte, s.indexCount);
                }
                device->SetInverseScale(1.0f);
                uint32_t type = uint32_t(entries[end - 1].xformType);
                if (type & kScaleKindUniform)
                    type = (type & ~uint32_t(kScaleKindUniform)) | kScaleKindNonUniform;
                device->EndDynamicBatching(TransformType(type));
                i = end;
                continue;
            }
            end = i + 1;
        }
        // Drawn on its own, at the scale the loop set.
        device->GetBuiltinParamValues().SetInstanceVectorParam(scale);
        device->SetWorldMatrixAndType(entries[i].xform, TransformType(entries[i].xformType));
        first->Render(entries[i].subsetIndex, channels);
        i = end;
    }
}
