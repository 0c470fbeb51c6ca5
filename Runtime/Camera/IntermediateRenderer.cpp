/*
 * Builds short-lived mesh renderers, hands them to a camera's or the scene's transient list, and
 * frees them when that list is cleared. AddMeshIntermediateRenderer allocates from a fixed-block
 * pool, initialises the renderer and only then adds it, because the list copies its world bounds
 * on entry. A renderer with a mesh is also registered with that mesh, and the link is undone from
 * whichever side goes first. The sprite kind shares the pool code, with a pool and a live count of
 * its own.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Camera/Camera.h"
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/Material.h"

Vantu::Material* IntermediateRenderer::GetMaterial(int) const
{
    // Only the instance ID is stored, so the material is looked up at each call, whatever index is
    // asked for.
    return ResolveTypedInstanceID<Vantu::Material>(m_Material);
}

void IntermediateRenderer::InitializeCommon(const Matrix4x4f& matrix, const AABB& localBounds,
                                            Vantu::Material* material, int layer, bool castShadows,
                                            bool receiveShadows)
{
    m_Material = material ? material->GetInstanceID() : 0;
    // Layers run from 0 to 31; anything else, such as -1 or 32, becomes 0.
    m_Layer = layer >= 0 && layer < 32 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    m_TransformInfo.worldMatrix = matrix;
    m_TransformInfo.localAABB = localBounds;
    m_TransformInfo.worldAABB = TransformAABB(localBounds, matrix);
    float scale = 1.0f;
    m_TransformInfo.transformType = ClassifyMatrixScale(matrix, 0.00001f, scale);
    // Read after ClassifyMatrixScale has filled in scale. A uniform scale of 2 gives 0.5; every
    // other kind of matrix keeps 1.
    m_TransformInfo.invScale = m_TransformInfo.transformType == kMatrixUniformScale ? 1.0f / scale : 1.0f;
    BecameVisible();
    // The matrix and both boxes were just computed, so nothing is left to update.
    m_TransformDirty = m_BoundsDirty = false;
}

namespace
{
// One allocator per kind, made by the runtime statics at start-up (or on first use, before
// them) and freed with them. A block deleted after that goes nowhere: the chunks went with
// the allocator.
struct RendererPool
{
    const char* name;
    uint32_t blockSize;
    FixedBlockAllocator* allocator = nullptr;
    // Blocks handed out by the pool and not yet returned; those from the general heap are not
    // counted.
    size_t live = 0;
};

RendererPool g_MeshPool{"MeshIntermediateRenderer", uint32_t(sizeof(MeshIntermediateRenderer))};
RendererPool g_SpritePool{"SpriteIntermediateRenderer", uint32_t(sizeof(SpriteIntermediateRenderer))};

// Does nothing once the allocator exists, so start-up and first use may come in either order. If
// memory runs out the allocator stays null, and AllocateFrom then throws.
void CreatePool(RendererPool& pool)
{
    if (pool.allocator)
        return;
    void* memory = VANTU_MALLOC(kMemPoolAlloc, sizeof(FixedBlockAllocator));
    if (memory)
        pool.allocator = new (memory) FixedBlockAllocator(pool.name, pool.blockSize, 32 * pool.blockSize, kMemPoolAlloc);
}

void DestroyPool(RendererPool& pool)
{
    if (!pool.allocator)
        return;
    // Built by placement new in raw memory, so the destructor is called by hand before the memory
    // is freed.
    pool.allocator->~FixedBlockAllocator();
    VANTU_FREE(kMemPoolAlloc, pool.allocator);
    pool.allocator = nullptr;
    pool.live = 0;
}

// The value is not used; initialising the variable is what registers the pair of functions.
void* const g_MeshPoolStatic = RegisterRuntimeStaticObject(
    &g_MeshPool, [] { CreatePool(g_MeshPool); }, [] { DestroyPool(g_MeshPool); }, 0);
void* const g_SpritePoolStatic = RegisterRuntimeStaticObject(
    &g_SpritePool, [] { CreatePool(g_SpritePool); }, [] { DestroyPool(g_SpritePool); }, 0);

void* AllocateFrom(RendererPool& pool, size_t size)
{
    // A derived renderer larger than the block takes the general heap.
    if (size != pool.blockSize)
        return ::operator new(size);
    CreatePool(pool);
    void* block = pool.allocator ? pool.allocator->Allocate(size) : nullptr;
    if (!block)
        throw std::bad_alloc();
    ++pool.live;
    return block;
}

void ReturnTo(RendererPool& pool, void* block, size_t size)
{
    if (!block)
        return;
    // The same size test as in AllocateFrom sends each block back to where it came from; the two
    // must stay alike.
    if (size != pool.blockSize)
    {
        ::operator delete(block);
        return;
    }
    if (!pool.allocator)
        return;
    pool.allocator->Deallocate(block);
    --pool.live;
}
} // namespace

void* MeshIntermediateRenderer::operator new(size_t size)
{
    return AllocateFrom(g_MeshPool, size);
}

void MeshIntermediateRenderer::operator delete(void* block, size_t size)
{
    ReturnTo(g_MeshPool, block, size);
}

void* SpriteIntermediateRenderer::operator new(size_t size)
{
    return AllocateFrom(g_SpritePool, size);
}

void SpriteIntermediateRenderer::operator delete(void* block, size_t size)
{
    ReturnTo(g_SpritePool, block, size);
}

size_t GetMeshIntermediateRendererBlockCount()
{
    return g_MeshPool.live;
}

size_t GetSpriteIntermediateRendererBlockCount()
{
    return g_SpritePool.live;
}

MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    // The mesh keeps a pointer to this renderer, which would dangle if it were not removed here.
    if (m_Mesh)
        m_Mesh->RemoveDirectRenderer(this);
}

void InitializeMeshIntermediateRenderer(MeshIntermediateRenderer& renderer, const Matrix4x4f& matrix, Mesh* mesh,
                                        const AABB& localBounds, Vantu::Material* material, int layer,
                                        bool castShadows, bool receiveShadows, int subMeshIndex)
{
    // Registered with one mesh at a time: initialised again, it leaves the one it had.
    if (mesh != renderer.m_Mesh)
    {
        if (renderer.m_Mesh)
            renderer.m_Mesh->RemoveDirectRenderer(&renderer);
        renderer.m_Mesh = mesh;
        if (mesh)
            mesh->AddDirectRenderer(&renderer);
    }
    const int count = mesh ? int(mesh->GetSubMeshCount()) : 0;
    // An index outside the mesh falls back to the first submesh: with three submeshes, 3 becomes
    // 0. Without a mesh the count is 0, so the index is 0 too.
    renderer.m_SubMeshIndex = subMeshIndex >= 0 && subMeshIndex < count ? subMeshIndex : 0;
    renderer.InitializeCommon(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    if (!m_Mesh)
        return;
    // Set before the draw, so that this renderer's own properties apply to it.
    if (m_CustomProperties)
        if (GfxDevice* device = GetGfxDevice())
            device->SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawMesh(channels, *m_Mesh, m_SubMeshIndex);
}

void MeshIntermediateRenderer::OnMeshDestroyed(Mesh& mesh)
{
    if (m_Mesh == &mesh)
        mesh.RemoveDirectRenderer(this);
    // With the pointer cleared, Render draws nothing and the destructor leaves the dead mesh
    // alone.
    m_Mesh = nullptr;
}

// The list owns the renderer from here on, as Clear deletes it. Entries and bounds are parallel
// arrays, so both must grow and shrink together.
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

// Cuts off the tail: with five entries, Clear(2) deletes 2, 3 and 4 and keeps 0 and 1. An index
// that is negative or not below the count changes nothing.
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
    // Checked before anything is allocated, as without a list no one would own the renderer.
    if (!list)
        return nullptr;
    const AABB local = mesh ? mesh->GetBounds() : AABB();
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    InitializeMeshIntermediateRenderer(*renderer, matrix, mesh, local, material, layer, castShadows, receiveShadows,
                                       subMeshIndex);
    // GetLayer gives the layer after its range check, which may differ from the argument. The
    // returned pointer is good only until the list is cleared.
    list->Add(renderer, renderer->GetLayer());
    return renderer;
}
