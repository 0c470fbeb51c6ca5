#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/Material.h"

Vantu::Material* IntermediateRenderer::GetMaterial(int) const
{
    return ResolveTypedInstanceID<Vantu::Material>(m_Material);
}

void IntermediateRenderer::InitializeCommon(const Matrix4x4f& matrix, const AABB& localBounds,
                                            Vantu::Material* material, int layer, bool castShadows,
                                            bool receiveShadows)
{
    m_Material = material ? material->GetInstanceID() : 0;
    m_Layer = layer >= 0 && layer < 32 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    m_TransformInfo.worldMatrix = matrix;
    m_TransformInfo.localAABB = localBounds;
    m_TransformInfo.worldAABB = TransformAABB(localBounds, matrix);
    const float scale = Magnitude(matrix.GetAxisX());
    const bool uniform = std::fabs(scale - Magnitude(matrix.GetAxisY())) < 0.00001f &&
                         std::fabs(scale - Magnitude(matrix.GetAxisZ())) < 0.00001f;
    m_TransformInfo.transformType = uniform ? (std::fabs(scale - 1) < 0.00001f ? 0 : 1) : 2;
    m_TransformInfo.invScale = uniform && scale != 0 ? 1.0f / scale : 1.0f;
    BecameVisible();
    m_TransformDirty = m_BoundsDirty = false;
}

MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    if (m_Mesh)
        m_Mesh->RemoveDirectRenderer(this);
    if (m_CustomProperties)
    {
        m_CustomProperties->~CustomPropertyBlock();
        VANTU_FREE(kMemShader, m_CustomProperties);
    }
}

CustomPropertyBlock& MeshIntermediateRenderer::GetCustomProperties()
{
    if (!m_CustomProperties)
        m_CustomProperties =
            new (VANTU_MALLOC(kMemShader, sizeof(CustomPropertyBlock))) CustomPropertyBlock();
    return *m_CustomProperties;
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                          Vantu::Material* material, int layer, bool castShadows,
                                          bool receiveShadows, int subMeshIndex)
{
    // Registered with one mesh at a time: initialised again, it leaves the one it had.
    if (mesh != m_Mesh)
    {
        if (m_Mesh)
            m_Mesh->RemoveDirectRenderer(this);
        m_Mesh = mesh;
        if (mesh)
            mesh->AddDirectRenderer(this);
    }
    const int count = mesh ? int(mesh->GetSubMeshCount()) : 0;
    m_SubMeshIndex = subMeshIndex >= 0 && subMeshIndex < count ? subMeshIndex : 0;
    InitializeCommon(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    if (!m_Mesh)
        return;
    if (m_CustomProperties)
        if (GfxDevice* device = GetGfxDevice())
            device->SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawMesh(channels, *m_Mesh, m_SubMeshIndex);
}

void MeshIntermediateRenderer::OnMeshDeleted(Mesh&)
{
    m_Mesh = nullptr;
}

void TransientRendererList::Add(IntermediateRenderer* renderer, int layer)
{
    SceneEntry entry;
    entry.renderer = renderer;
    entry.layer = layer;
    m_Entries.push_back(entry);
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    m_Bounds.push_back(bounds);
}

void TransientRendererList::Clear(int fromIndex)
{
    if (fromIndex < 0 || fromIndex >= GetCount())
        return;
    for (size_t i = size_t(fromIndex); i < m_Entries.size(); ++i)
        delete m_Entries[i].renderer;
    m_Entries.resize(size_t(fromIndex));
    m_Bounds.resize(size_t(fromIndex));
}

MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                      Vantu::Material* material, int layer, bool castShadows,
                                                      bool receiveShadows, int subMeshIndex, Camera* camera)
{
    SceneRegistry* registry = GetSceneRegistryPtr();
    TransientRendererList* list = camera     ? &camera->GetIntermediateRenderers()
                                  : registry ? &registry->GetIntermediateRenderers()
                                             : nullptr;
    if (!list)
        return nullptr;
    const AABB local = mesh ? mesh->GetBounds() : AABB();
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    renderer->Initialize(matrix, mesh, local, material, layer, castShadows, receiveShadows, subMeshIndex);
    list->Add(renderer, renderer->GetLayer());
    return renderer;
}
