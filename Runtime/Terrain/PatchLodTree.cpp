/*
 * Chooses the level at which each part of a terrain is drawn and queues renderers for the chosen
 * patches. A pass has a fixed order: SelectLevels marks patches drawn, split or covered by camera
 * distance, EnforceNeighbourRule splits further where drawn neighbours are more than one level
 * apart, and Render compares each visited patch with its previous state and queues it. Buffers are
 * filled late, in QuadTreeNodeRenderer::Render, guided by the stale bits on the patch. Linked
 * trees read and change each other's states, so all of them have to finish one step before any
 * begins the next.
 */
#include "Runtime/Terrain/PatchLodTree.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/SplatMaterialSet.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
constexpr float kPi = 3.14159265358979323846f;

// The renderers' block pool, made on first use; once registered, the allocator registry owns
// it and frees it with the runtime statics.
FixedBlockAllocator* s_RendererPool = nullptr;
bool s_RendererPoolRegistered = false;

void* s_RendererPoolStatic = RegisterRuntimeStaticObject(
    nullptr, nullptr,
    []
    {
        // The pool was built with placement new, so it is destroyed and freed by hand, and only
        // when the registry did not take it.
        if (s_RendererPool && !s_RendererPoolRegistered)
        {
            s_RendererPool->~FixedBlockAllocator();
            MemoryFree(s_RendererPool, kFixedBlockAllocatorRegistryLabel);
        }
        s_RendererPool = nullptr;
        s_RendererPoolRegistered = false;
    },
    0);

FixedBlockAllocator* GetRendererPool()
{
    if (s_RendererPool)
        return s_RendererPool;
    void* memory = VANTU_MALLOC(kFixedBlockAllocatorRegistryLabel, sizeof(FixedBlockAllocator));
    if (!memory)
        return nullptr;
    s_RendererPool = new (memory) FixedBlockAllocator("QuadTreeNodeRenderer", uint32_t(sizeof(QuadTreeNodeRenderer)),
                                                      32768, kFixedBlockAllocatorRegistryLabel);
    s_RendererPoolRegistered = RegisterFixedBlockAllocator(s_RendererPool);
    return s_RendererPool;
}

// The heightmap's patch numbering, taken with the tree's own copy of the levels: the patch
// array was sized with them, and the heightmap may have changed size before the tree reloads.
int32_t PatchIndex(int32_t x, int32_t z, int32_t level, int32_t levels)
{
    // Finer levels come first, each row by row in z. With 2 levels, level 0 takes 0 to 15, level 1
    // takes 16 to 19 and the top patch is 20; patch (1, 0) of level 1 is 1 + 16 = 17.
    int32_t index = x + z * (1 << (levels - level));
    for (int32_t l = 0; l < level; ++l)
        index += 1 << (2 * (levels - l));
    return index;
}
} // namespace

void* QuadTreeNodeRenderer::operator new(size_t size)
{
    FixedBlockAllocator* pool = GetRendererPool();
    void* block = pool ? pool->Allocate(size) : nullptr;
    if (!block)
        throw std::bad_alloc();
    return block;
}

void QuadTreeNodeRenderer::operator delete(void* block)
{
    if (block && s_RendererPool)
        s_RendererPool->Deallocate(block);
}

PatchLodTree::PatchLodTree(TerrainData& terrainData, const Vector3f& position, int32_t lightmapIndex)
    : m_Position(position), m_TerrainData(terrainData.GetInstanceID()), m_LightmapIndex(lightmapIndex)
{
    m_Scale = terrainData.GetHeightmap().GetScale();
    m_Levels = terrainData.GetHeightmap().GetLevels();
    m_SplatMaterials = std::make_unique<SplatMaterialSet>(terrainData);
    BuildPatches();
}

PatchLodTree::~PatchLodTree()
{
    m_SplatMaterials.reset();
    // DeleteAllBuffers sees only pooled buffers, so those still held by patches go to the pool
    // first.
    for (TerrainPatch& patch : m_Patches)
        ReleaseBuffer(patch);
    DeleteAllBuffers();
}

TerrainData* PatchLodTree::GetTerrainData() const
{
    // The tree keeps an instance ID, not a pointer, so the asset is looked up on each use and
    // callers must be ready for null.
    Object* object = Object::IDToPointer(m_TerrainData);
    return object && object->GetClassID() == ClassID_TerrainData ? static_cast<TerrainData*>(object) : nullptr;
}

void PatchLodTree::BuildPatches()
{
    TerrainData* data = GetTerrainData();
    m_Patches.assign(data ? size_t(data->GetHeightmap().GetPatchCount()) : 0, TerrainPatch());
    if (!data)
        return;
    const Heightmap& heightmap = data->GetHeightmap();
    for (int32_t level = 0; level <= m_Levels; ++level)
    {
        const int32_t side = 1 << (m_Levels - level);
        for (int32_t z = 0; z < side; ++z)
            for (int32_t x = 0; x < side; ++x)
            {
                TerrainPatch& patch = m_Patches[size_t(heightmap.GetPatchIndex(x, z, level))];
                patch.x = x;
                patch.z = z;
                patch.level = level;
                patch.error = heightmap.GetPatchError(x, z, level);
                AABB bounds = heightmap.GetPatchBounds(x, z, level);
                bounds.m_Center += m_Position;
                patch.worldBounds = bounds;
            }
    }
}

void PatchLodTree::Reload()
{
    for (TerrainPatch& patch : m_Patches)
    {
        // BuildPatches overwrites the patch objects, so a buffer not pooled first would be lost.
        // Pointers to patches taken before a reload are no longer usable after it.
        ReleaseBuffer(patch);
        patch.state = patch.previousState = kPatchCovered;
    }
    if (TerrainData* data = GetTerrainData())
    {
        m_Scale = data->GetHeightmap().GetScale();
        m_Levels = data->GetHeightmap().GetLevels();
        m_SplatMaterials->Cleanup();
        m_SplatMaterials = std::make_unique<SplatMaterialSet>(*data);
    }
    BuildPatches();
}

void PatchLodTree::RefreshErrors()
{
    TerrainData* data = GetTerrainData();
    if (!data)
        return;
    for (TerrainPatch& patch : m_Patches)
        patch.error = data->GetHeightmap().GetPatchError(patch.x, patch.z, patch.level);
}

void PatchLodTree::SetNeighbours(PatchLodTree* top, PatchLodTree* right, PatchLodTree* bottom, PatchLodTree* left)
{
    // Links go one way and own nothing. Both trees need each other set for their shared border to
    // agree, and a tree about to be destroyed must be unlinked first, since FindPatch follows
    // these pointers.
    m_Neighbours[kTop] = top;
    m_Neighbours[kRight] = right;
    m_Neighbours[kBottom] = bottom;
    m_Neighbours[kLeft] = left;
}

TerrainPatch* PatchLodTree::FindPatch(int32_t x, int32_t z, int32_t level)
{
    // Each step into a neighbour brings the crossed coordinate into that tree's range (0, or its
    // side - 1), so the walk ends after a few steps even through a ring of linked terrains.
    // Stepping left or down lands on the last column or row of the tree stepped into, taken
    // with that tree's own levels: joined terrains may have different levels, and the side of
    // the tree being left would land off the neighbour's border (no patch, or the wrong one).
    PatchLodTree* tree = this;
    while (tree)
    {
        // A tree with fewer levels has no patch at this level, which counts as having no
        // neighbour.
        if (level < 0 || level > tree->m_Levels || tree->m_Patches.empty())
            return nullptr;
        const int32_t n = 1 << (tree->m_Levels - level);
        if (x >= 0 && x < n && z >= 0 && z < n)
            return &tree->m_Patches[size_t(PatchIndex(x, z, level, tree->m_Levels))];
        // The level test keeps the shift from going negative; the next turn of the loop then
        // returns null. Stepping left at level 0 into a tree of 2 levels gives x = 3.
        auto lastOf = [level](const PatchLodTree* next, int32_t keep)
        { return next && level <= next->m_Levels ? (1 << (next->m_Levels - level)) - 1 : keep; };
        if (x == -1)
        {
            tree = tree->m_Neighbours[kLeft];
            x = lastOf(tree, x);
        }
        else if (x == n)
        {
            tree = tree->m_Neighbours[kRight];
            x = 0;
        }
        else if (z == n)
        {
            tree = tree->m_Neighbours[kTop];
            z = 0;
        }
        else if (z == -1)
        {
            tree = tree->m_Neighbours[kBottom];
            z = lastOf(tree, z);
        }
        else
            return nullptr;
    }
    return nullptr;
}

TerrainPatch* PatchLodTree::Child(const TerrainPatch& patch, int32_t index)
{
    if (patch.level == 0)
        return nullptr;
    // Bit 0 of the index picks the x half and bit 1 the z half: child 3 of patch (1, 2) is (3, 5)
    // one level down.
    return FindPatch(2 * patch.x + (index & 1), 2 * patch.z + (index >> 1), patch.level - 1);
}

// Measures to the nearest point of the box, not to its centre, and gives 0 inside it. With centre
// 10, extent 4 and the camera at 20 on one axis, that axis adds 6 x 6 = 36.
float PatchLodTree::SquaredDistance(const TerrainPatch& patch) const
{
    float sum = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float offset = std::fabs(m_CameraPosition[axis] - patch.worldBounds.m_Center[axis]);
        const float excess = offset - patch.worldBounds.m_Extent[axis];
        if (excess > 0)
            sum += excess * excess;
    }
    return sum;
}

void PatchLodTree::SelectLevels(Camera& camera, int32_t maximumLOD, float pixelError, float basemapDistance)
{
    SelectLevels(camera.GetPosition(), camera.GetFieldOfView(), camera.GetNear(),
                 camera.GetScreenViewportRect(true).height, maximumLOD, pixelError, basemapDistance);
}

void PatchLodTree::SelectLevels(const Vector3f& cameraPosition, float fieldOfView, float nearPlane,
                                float viewportHeight, int32_t maximumLOD, float pixelError, float basemapDistance)
{
    // A negative limit counts as 0, and one above the tree's levels is held at the top patch, so
    // there is still something to draw.
    m_MaximumLevel = maximumLOD >= 0 ? std::min(m_Levels, maximumLOD) : 0;
    // The factor turns a height error into the distance at which it spans pixelError pixels. At 90
    // degrees the tangent is 1, so a viewport 1000 high and a pixelError of 5 give 1000 / (2 x 5)
    // = 100: a patch with error 0.5 is split within 50 units.
    const float halfAngle = fieldOfView * 0.5f / 360.0f * 2.0f * kPi;
    // A near plane of 0 gives 0/0, a NaN factor: the distance test then splits (d² > NaN is
    // false) down to the maximum level, as it does for an infinite factor.
    m_ErrorFactor = nearPlane / std::fabs(nearPlane * std::tan(halfAngle)) / (2.0f * pixelError / viewportHeight);
    m_SqrBasemapDistance = basemapDistance * basemapDistance;
    m_CameraPosition = cameraPosition;
    if (!m_Patches.empty())
        Visit(GetTopPatch());
}

void PatchLodTree::MakeDrawn(TerrainPatch& patch)
{
    patch.state = kPatchDrawn;
    const float d2 = SquaredDistance(patch);
    // Only the basemap bit is replaced, so stale bits set earlier survive.
    patch.flags = uint8_t((patch.flags & ~kPatchNearerThanBasemap) |
                          (d2 < m_SqrBasemapDistance ? kPatchNearerThanBasemap : 0));
    for (int32_t i = 0; i < 4; ++i)
        if (TerrainPatch* child = Child(patch, i))
            SetSubtreeState(*child, kPatchCovered);
}

void PatchLodTree::Visit(TerrainPatch& patch)
{
    const float d2 = SquaredDistance(patch);
    const float reach = patch.error * m_ErrorFactor;
    // An infinite error never passes the distance test, so such a patch splits down to the maximum
    // level.
    if (d2 > reach * reach || patch.level <= m_MaximumLevel)
    {
        MakeDrawn(patch);
        return;
    }
    patch.state = kPatchSplit;
    for (int32_t i = 0; i < 4; ++i)
        if (TerrainPatch* child = Child(patch, i))
            Visit(*child);
}

void PatchLodTree::SetSubtreeState(TerrainPatch& patch, int32_t state)
{
    // Stopping here relies on a covered patch having only covered patches below it. Code that sets
    // states another way must keep that, or drawn patches survive under a covered one.
    if (patch.state == state)
        return;
    patch.state = state;
    for (int32_t i = 0; i < 4; ++i)
        if (TerrainPatch* child = Child(patch, i))
            SetSubtreeState(*child, state);
}

namespace
{
void NeighbourPlace(const TerrainPatch& patch, int32_t direction, int32_t& x, int32_t& z)
{
    // The directions are the bit numbers of the edge mask, so their order must match the one
    // PatchIndexCache uses.
    x = patch.x + (direction == 0 ? -1 : direction == 1 ? 1 : 0);
    z = patch.z + (direction == 2 ? 1 : direction == 3 ? -1 : 0);
}
} // namespace

int32_t PatchLodTree::ComputeEdgeMask(const TerrainPatch& patch)
{
    int32_t mask = 15;
    for (int32_t d = 0; d < 4; ++d)
    {
        int32_t x, z;
        NeighbourPlace(patch, d, x, z);
        const TerrainPatch* neighbour = FindPatch(x, z, patch.level);
        // Covered means that an ancestor is drawn there, so that side is coarser and its bit is
        // cleared: a covered +x neighbour alone gives 15 - 2 = 13. A split neighbour keeps the
        // bit, since its finer patches do the stitching, and so does a missing one.
        if (neighbour && neighbour->state == kPatchCovered)
            mask &= ~(1 << d);
    }
    return mask;
}

namespace
{
// The tree that holds a patch found through FindPatch: this one or a linked neighbour.
PatchLodTree* OwnerOf(PatchLodTree* tree, const TerrainPatch* patch)
{
    // Comparing pointers works because each tree keeps its patches in one contiguous array. Only
    // this tree and its four direct links are searched.
    PatchLodTree* candidates[5] = {tree, tree->GetNeighbour(0), tree->GetNeighbour(1), tree->GetNeighbour(2),
                                   tree->GetNeighbour(3)};
    for (PatchLodTree* candidate : candidates)
        if (candidate && !candidate->GetPatches().empty() && patch >= &candidate->GetPatches().front() &&
            patch <= &candidate->GetPatches().back())
            return candidate;
    return nullptr;
}
} // namespace

void PatchLodTree::ApplyRule(TerrainPatch& patch)
{
    for (int32_t d = 0; d < 4; ++d)
    {
        int32_t x, z;
        NeighbourPlace(patch, d, x, z);
        TerrainPatch* neighbour = FindPatch(x, z, patch.level);
        if (!neighbour || neighbour->state != kPatchCovered)
            continue;
        PatchLodTree* owner = OwnerOf(this, neighbour);
        if (!owner || neighbour->level >= owner->m_Levels)
            continue;
        // A covered neighbour under a drawn parent is one level coarser, which the index lists can
        // stitch. If the parent is covered too, the gap is two levels or more: a level 0 patch
        // beside a drawn level 2 patch forces that one into four level 1 patches.
        TerrainPatch* parent = owner->FindPatch(neighbour->x / 2, neighbour->z / 2, neighbour->level + 1);
        if (parent && parent->state == kPatchCovered)
            owner->ForceSplit(*parent);
    }
}

// Gets a covered patch drawn by splitting its parent, not the patch itself.
void PatchLodTree::ForceSplit(TerrainPatch& patch)
{
    // The top patch has no parent to split: it is simply drawn.
    if (patch.level >= m_Levels)
    {
        MakeDrawn(patch);
        return;
    }
    TerrainPatch* parent = FindPatch(patch.x / 2, patch.z / 2, patch.level + 1);
    if (!parent)
        return;
    // Splitting works from the top down: the parent has to be drawn before it can be divided. Its
    // state is tested again afterwards because this call may have changed it.
    if (parent->state == kPatchCovered)
        ForceSplit(*parent);
    if (parent->state != kPatchDrawn)
        return;
    TerrainPatch* children[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        children[i] = Child(*parent, i);
        if (children[i])
            MakeDrawn(*children[i]);
    }
    // The new children are finer than what stood here and may now be two levels below their own
    // neighbours, so the rule spreads on from them, into linked trees as well.
    for (TerrainPatch* child : children)
        if (child)
            ApplyRule(*child);
    parent->state = kPatchSplit;
}

void PatchLodTree::WalkRule(TerrainPatch& patch)
{
    if (patch.state == kPatchDrawn)
    {
        ApplyRule(patch);
        return;
    }
    // Splits forced during the walk need no second pass, since ForceSplit applies the rule to the
    // children it draws.
    if (patch.state != kPatchSplit)
        return;
    for (int32_t i = 0; i < 4; ++i)
        if (TerrainPatch* child = Child(patch, i))
            WalkRule(*child);
}

void PatchLodTree::EnforceNeighbourRule()
{
    if (!m_Patches.empty())
        WalkRule(GetTopPatch());
}

void PatchLodTree::ReleaseBuffer(TerrainPatch& patch)
{
    if (patch.buffer)
        m_BufferPool.push_back(patch.buffer);
    patch.buffer = nullptr;
    // Without a buffer there is nothing to be stale; taking a new one sets both bits again.
    patch.flags &= uint8_t(~(kPatchVerticesStale | kPatchIndicesStale));
}

void PatchLodTree::ReleaseSubtree(TerrainPatch& patch)
{
    for (int32_t i = 0; i < 4; ++i)
        if (TerrainPatch* child = Child(patch, i))
        {
            ReleaseBuffer(*child);
            ReleaseSubtree(*child);
        }
}

void PatchLodTree::DeleteAllBuffers()
{
    GfxDevice* device = GetGfxDevice();
    for (VBO* buffer : m_BufferPool)
        if (device)
            device->DeleteVBO(buffer);
        else
            delete buffer;
    m_BufferPool.clear();
}

void PatchLodTree::ReleaseAllBuffers()
{
    for (TerrainPatch& patch : m_Patches)
    {
        ReleaseBuffer(patch);
        patch.flags |= kPatchVerticesStale | kPatchIndicesStale;
    }
    DeleteAllBuffers();
}

VBO* PatchLodTree::AcquireBuffer()
{
    if (!m_BufferPool.empty())
    {
        VBO* buffer = m_BufferPool.back();
        m_BufferPool.pop_back();
        return buffer;
    }
    GfxDevice* device = GetGfxDevice();
    return device ? device->CreateVBO() : nullptr;
}

void PatchLodTree::Render(Camera* camera, int32_t layer, bool castShadows, Vantu::Material* materialTemplate)
{
    // These fields serve one pass: QueueRenderers hands them to each renderer as it is made, so a
    // later call for another camera may replace them.
    m_Layer = layer;
    m_Camera = camera;
    m_CastShadows = castShadows;
    m_SplatMaterialList = m_SplatMaterials->GetSplatMaterials(materialTemplate, m_SplatMaterialCount);
    m_BasemapMaterial = m_SplatMaterials->GetBasemapMaterial(materialTemplate);
    if (!m_Patches.empty())
        Update(GetTopPatch());
}

void PatchLodTree::Update(TerrainPatch& patch)
{
    if (patch.state == kPatchDrawn)
    {
        const int32_t mask = ComputeEdgeMask(patch);
        if (patch.previousState != kPatchDrawn)
        {
            // A newly drawn patch takes its bounds from the heightmap now, because its renderers
            // are queued with them before any vertices are written.
            ReleaseBuffer(patch);
            if (TerrainData* data = GetTerrainData())
                patch.localBounds = data->GetHeightmap().GetPatchBounds(patch.x, patch.z, patch.level);
            patch.flags |= kPatchVerticesStale | kPatchIndicesStale;
            patch.edgeMask = mask;
        }
        else if (std::isinf(patch.error) && patch.error > 0)
        {
            // An infinite error has the vertices rewritten on each update, even when state and
            // mask are unchanged.
            patch.flags |= kPatchVerticesStale;
            if (mask != patch.edgeMask)
                patch.flags |= kPatchIndicesStale;
            patch.edgeMask = mask;
        }
        else if (mask != patch.edgeMask)
        {
            patch.flags |= kPatchIndicesStale;
            patch.edgeMask = mask;
        }
        QueueRenderers(patch);
        // A drawn patch does not visit its children, so the buffers they drew with last time have
        // to be collected here.
        if (patch.previousState == kPatchSplit)
            ReleaseSubtree(patch);
    }
    else if (patch.state == kPatchSplit)
    {
        if (patch.previousState == kPatchDrawn)
            ReleaseBuffer(patch);
        for (int32_t i = 0; i < 4; ++i)
            if (TerrainPatch* child = Child(patch, i))
                Update(*child);
    }
    else
    {
        if (patch.previousState == kPatchDrawn)
            ReleaseBuffer(patch);
        else if (patch.previousState == kPatchSplit)
            ReleaseSubtree(patch);
    }
    // Recorded after all the comparisons above; a second Render of the same selection then finds
    // no change and reuses the buffers.
    patch.previousState = patch.state;
}

void PatchLodTree::QueueRenderers(TerrainPatch& patch)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    TransientRendererList* list = nullptr;
    if (m_Camera)
        list = &m_Camera->GetIntermediateRenderers();
    else if (SceneRegistry* registry = GetSceneRegistryPtr())
        list = &registry->GetIntermediateRenderers();
    if (!list)
        return;
    auto queue = [&](Vantu::Material* material)
    {
        // The renderer draws through a pointer into the patch array, so it has to be drawn before
        // the tree is reloaded or destroyed.
        QuadTreeNodeRenderer* renderer = new QuadTreeNodeRenderer(this, &patch);
        InitializeMeshIntermediateRenderer(*renderer, matrix, nullptr, patch.localBounds, material, m_Layer,
                                           m_CastShadows, true, 0);
        renderer->SetLightmapIndexInt(m_LightmapIndex);
        list->Add(renderer, renderer->GetLayer());
    };
    // Near patches get one renderer per splat material, all sharing the patch's buffer: with three
    // materials the first one drawn fills it and the other two find the stale bits clear.
    if (patch.flags & kPatchNearerThanBasemap)
    {
        for (int32_t i = 0; i < m_SplatMaterialCount; ++i)
            queue(m_SplatMaterialList[i]);
    }
    else
        queue(m_BasemapMaterial);
}

void QuadTreeNodeRenderer::Render(int, const ChannelAssigns& channels)
{
    if (!m_Tree || !m_Patch)
        return;
    TerrainPatch& patch = *m_Patch;
    // A buffer taken from the pool holds another patch's data, and one from the device holds
    // none, so the patch writes both its vertices and its indices into it. Taking the buffer
    // alone is not enough: a patch whose drawn parent released the subtree below it had its
    // stale bits cleared without being visited, and drawn again later (previous state still 2)
    // it is not prepared, so it would draw the other patch's vertices.
    if (!patch.buffer)
    {
        patch.buffer = m_Tree->AcquireBuffer();
        patch.flags |= kPatchVerticesStale | kPatchIndicesStale;
    }
    if (!patch.buffer)
        return;
    // A lost context took the buffer's contents.
    if (patch.buffer->VertexBufferLost())
        patch.flags |= kPatchVerticesStale;
    if (patch.buffer->IndexBufferLost())
        patch.flags |= kPatchIndicesStale;
    TerrainData* data = m_Tree->GetTerrainData();
    if (!data)
        return;
    Heightmap& heightmap = data->GetHeightmap();
    // The draw record is filled in two parts, the vertex count here and the index count and
    // topology below, so a new buffer needs both writes before Draw reads the record.
    if (patch.flags & kPatchVerticesStale)
    {
        heightmap.WritePatchVertexBuffer(*patch.buffer, patch.drawRecord, patch.localBounds, patch.x, patch.z,
                                         patch.level, patch.edgeMask, m_Tree);
        patch.flags &= uint8_t(~kPatchVerticesStale);
    }
    if (patch.flags & kPatchIndicesStale)
    {
        heightmap.WritePatchIndexBuffer(*patch.buffer, patch.drawRecord, patch.x, patch.z, patch.level,
                                        patch.edgeMask);
        patch.flags &= uint8_t(~kPatchIndicesStale);
    }
    if (HasCustomProperties())
        if (GfxDevice* device = GetGfxDevice())
            device->SetMaterialProperties(*GetCustomProperties());
    patch.buffer->Draw(channels, uint32_t(patch.drawRecord[0]), uint32_t(patch.drawRecord[1]), patch.drawRecord[2],
                       uint32_t(patch.drawRecord[3]), uint32_t(patch.drawRecord[4]));
}
