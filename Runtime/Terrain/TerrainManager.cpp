/*
 * Keeps the registered scene terrains and draws them for the current camera, with one set of
 * ground, tree and detail renderers per terrain and camera. CullTerrains drives the drawing: a
 * first pass freshens each terrain's renderers and selects its ground levels, a second links
 * neighbouring patch trees, a third renders. GetCameraRenderers makes a missing set on demand,
 * while FindCameraRenderers only looks one up. The terrains are borrowed pointers, so whoever
 * registers one has to remove it before freeing it.
 */
#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/PatchIndexCache.h"
#include "Runtime/Terrain/TerrainScriptRecords.h"

namespace
{
// Owned here, apart from the engine's registered pointer, which may name another manager by the
// time this one is destroyed.
TerrainManager* g_TerrainManager = nullptr;
}

// Follows the live transform; the stored position answers only when the game object or its
// transform is gone. CullTerrains compares the two to notice a move.
Vector3f SceneTerrain::GetPosition() const
{
    Vantu::GameObject* go = gameObject;
    Transform* transform = go ? go->GetTransform() : nullptr;
    return transform ? transform->GetPosition() : position;
}

int32_t SceneTerrain::GetLayer() const
{
    Vantu::GameObject* go = gameObject;
    return go ? int32_t(go->GetLayer()) : 0;
}

// Hands the index to the renderers that exist, so none has to be rebuilt; those made later take it
// from the field in GetCameraRenderers.
void SceneTerrain::SetLightmapIndex(int32_t index)
{
    lightmapIndex = index;
    for (CameraRenderers& record : cameraRenderers)
    {
        if (record.patchTree)
            record.patchTree->SetLightmapIndex(index);
        if (record.detailRenderer)
            record.detailRenderer->SetLightmapIndex(index);
        if (record.treeRenderer)
            record.treeRenderer->SetLightmapIndex(index);
    }
}

namespace
{
int32_t CurrentFrame()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetFrameCount() : 0;
}

Camera* CurrentCamera()
{
    CameraManager* manager = GetCameraManagerPtr();
    return manager ? manager->GetCurrentCamera() : nullptr;
}
} // namespace

// Frees the renderers of cameras that are gone or idle. With kStaleFrames at 100, a record last
// used in frame 200 survives frame 300 and goes in frame 301.
void SceneTerrain::DropStaleCameraRenderers()
{
    const int32_t frame = CurrentFrame();
    cameraRenderers.erase(std::remove_if(cameraRenderers.begin(), cameraRenderers.end(),
                                         [frame](const CameraRenderers& record)
                                         {
                                             return !Object::IDToPointer(record.camera) ||
                                                    frame - record.lastUsedFrame > kStaleFrames;
                                         }),
                          cameraRenderers.end());
}

// The flags are shared by the records of every camera, so they are cleared only after the whole
// loop. A value of 4 just refreshes the patch errors, 2 reloads the trees, and 1 reloads the trees
// and the patch tree and empties the detail cache.
void SceneTerrain::ApplyDirtyFlags()
{
    for (CameraRenderers& record : cameraRenderers)
    {
        if (!record.patchTree)
            continue;
        if (dirtyFlags & 4)
            record.patchTree->RefreshErrors();
        if ((dirtyFlags & 3) && record.treeRenderer)
            record.treeRenderer->Reload();
        if (dirtyFlags & 1)
        {
            if (record.detailRenderer)
                record.detailRenderer->ClearCache();
            record.patchTree->Reload();
        }
    }
    dirtyFlags = 0;
}

SceneTerrain::CameraRenderers* SceneTerrain::GetCameraRenderers()
{
    Camera* camera = CurrentCamera();
    // A layer is one bit of the mask: layer 8 tests 0x100. The & 31 keeps the shift below 32, from
    // where on it would be undefined.
    if (!camera || !(camera->GetCullingMask() & (1u << (GetLayer() & 31))))
        return nullptr;
    const int32_t frame = CurrentFrame();
    const int32_t cameraID = camera->GetInstanceID();
    for (CameraRenderers& record : cameraRenderers)
        if (record.camera == cameraID)
        {
            if (record.patchTree && record.patchTree->GetTerrainData())
            {
                record.lastUsedFrame = frame;
                return &record;
            }
            // The patch tree has lost its terrain data, so the records of all cameras are dropped.
            // Clearing the vector invalidates the loop's iterators, hence the break; a new record
            // follows below if terrainData still resolves.
            FlushCameraRenderers();
            break;
        }
    TerrainData* data = terrainData;
    if (!data)
        return nullptr;
    CameraRenderers record;
    record.camera = cameraID;
    record.patchTree = std::make_unique<PatchLodTree>(*data, GetPosition(), lightmapIndex);
    record.treeRenderer =
        std::make_unique<TreeLayerRenderer>(data->GetTreeDatabase(), GetPosition(), lightmapIndex);
    record.detailRenderer = std::make_unique<DetailRenderer>(*data, GetPosition(), lightmapIndex);
    record.lastUsedFrame = frame;
    cameraRenderers.push_back(std::move(record));
    // Points into the vector: adding, dropping or flushing records can make it stale, so it is not
    // to be kept across such calls.
    return &cameraRenderers.back();
}

// Leaves lastUsedFrame alone, so a lookup by a neighbour does not keep an idle record alive.
SceneTerrain::CameraRenderers* SceneTerrain::FindCameraRenderers()
{
    Camera* camera = CurrentCamera();
    if (!camera || !(camera->GetCullingMask() & (1u << (GetLayer() & 31))))
        return nullptr;
    for (CameraRenderers& record : cameraRenderers)
        if (record.camera == camera->GetInstanceID())
            return &record;
    return nullptr;
}

PatchLodTree* SceneTerrain::FindPatchTree()
{
    CameraRenderers* record = FindCameraRenderers();
    return record ? record->patchTree.get() : nullptr;
}

TerrainManager::~TerrainManager()
{
    m_Visible.clear();
    m_Terrains.clear();
    m_ActiveTerrain = nullptr;
}

Platform::PhysicsKit::HeightField* TerrainManager::GetHeightField(Heightmap& heightmap)
{
    return heightmap.GetHeightField();
}

int TerrainManager::GetDefaultMaterialIndex(Heightmap& heightmap)
{
    return heightmap.GetDefaultMaterialIndex();
}

Vector3f TerrainManager::GetTerrainSize(Heightmap& heightmap)
{
    return heightmap.GetWorldSize();
}

// Finds the height under a world point: x and z become fractions of the grid's extent, edges
// included, and the point's y is ignored. With 513 samples at a scale of 2 the extent is 1024, so
// a point 256 from the corner gives 0.25. outHeight is untouched on false.
bool TerrainManager::GetHeightAt(Object* terrainData, const float* position, const float* point,
                                 float& outHeight)
{
    if (!terrainData || terrainData->GetClassID() != ClassID_TerrainData)
        return false;
    Heightmap& heightmap = static_cast<TerrainData*>(terrainData)->GetHeightmap();
    const Vector3f& scale = heightmap.GetScale();
    const float sizeX = scale.x * float(heightmap.GetWidth() - 1);
    const float sizeZ = scale.z * float(heightmap.GetHeight() - 1);
    // A grid without extent (or a non-finite point) has no rectangle to be inside.
    if (!(sizeX > 0) || !(sizeZ > 0) || !std::isfinite(sizeX) || !std::isfinite(sizeZ))
        return false;
    const float u = (point[0] - position[0]) / sizeX;
    const float v = (point[2] - position[2]) / sizeZ;
    // The finite tests are needed because a fraction that is not a number fails all four
    // comparisons and would pass as inside.
    if (!std::isfinite(u) || !std::isfinite(v) || u > 1 || u < 0 || v > 1 || v < 0)
        return false;
    outHeight = position[1] + heightmap.SampleHeight(u, v);
    return true;
}

void TerrainManager::SetLightmapIndexForAll(int index)
{
    for (SceneTerrain* terrain : m_Terrains)
        terrain->SetLightmapIndex(index);
}

// A terrain added twice keeps its place in the list but becomes the active one again.
void TerrainManager::AddTerrain(SceneTerrain* terrain)
{
    if (!terrain)
        return;
    if (std::find(m_Terrains.begin(), m_Terrains.end(), terrain) == m_Terrains.end())
        m_Terrains.push_back(terrain);
    m_ActiveTerrain = terrain;
}

void TerrainManager::RemoveTerrain(SceneTerrain* terrain)
{
    m_Terrains.erase(std::remove(m_Terrains.begin(), m_Terrains.end(), terrain), m_Terrains.end());
    // No other terrain takes the active one's place until the next AddTerrain.
    if (m_ActiveTerrain == terrain)
        m_ActiveTerrain = nullptr;
}

void TerrainManager::CullTerrains(uint32_t cullingMask)
{
    m_Visible.clear();
    if (cullingMask == 0)
        return;
    Camera* camera = CurrentCamera();
    for (SceneTerrain* terrain : m_Terrains)
    {
        if (!(cullingMask & (1u << (terrain->GetLayer() & 31))))
            continue;
        Vantu::GameObject* go = terrain->gameObject;
        if (!go)
            continue;
        // Listed by the passed mask and a live game object; the camera's own mask is tested in
        // GetCameraRenderers, so a visible terrain may have no record.
        m_Visible.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        if (!(position == terrain->position))
        {
            // Renderers are given the position when they are made, so after a move all of them are
            // dropped and made anew.
            terrain->position = position;
            terrain->FlushCameraRenderers();
        }
        // Stale records go first, so that no reload is spent on them; the dirty flags are applied
        // before levels are selected from the trees.
        terrain->DropStaleCameraRenderers();
        terrain->ApplyDirtyFlags();
        SceneTerrain::CameraRenderers* record = terrain->GetCameraRenderers();
        if (!record || !camera)
            continue;
        if (TerrainData* data = record->patchTree->GetTerrainData())
            data->GetSplatDatabase().RecalculateBasemapIfDirty();
        if (terrain->renderFlags & kTerrainRenderHeightmap)
        {
            // With the heightmap as the only flag (value 1) the base map distance becomes the
            // largest float; with 7 the terrain's own applies, 1000 by default.
            const float basemapDistance = terrain->renderFlags == kTerrainRenderHeightmap
                                              ? std::numeric_limits<float>::max()
                                              : terrain->basemapDistance;
            record->patchTree->SelectLevels(*camera, terrain->heightmapMaximumLOD, terrain->heightmapPixelError,
                                            basemapDistance);
        }
    }
    // A neighbour's tree for this camera, whether or not it was selected in this pass.
    auto treeOf = [](SceneTerrain* neighbour) -> PatchLodTree*
    { return neighbour ? neighbour->FindPatchTree() : nullptr; };
    std::vector<PatchLodTree*> linked;
    for (SceneTerrain* terrain : m_Visible)
    {
        PatchLodTree* tree = treeOf(terrain);
        if (!tree || !(terrain->renderFlags & kTerrainRenderHeightmap))
            continue;
        tree->SetNeighbours(treeOf(terrain->top), treeOf(terrain->right), treeOf(terrain->bottom),
                            treeOf(terrain->left));
        linked.push_back(tree);
    }
    // A separate loop, so that each linked tree has its levels and its neighbours set before the
    // rule is enforced on the first one.
    for (PatchLodTree* tree : linked)
        tree->EnforceNeighbourRule();
    for (SceneTerrain* terrain : m_Visible)
    {
        SceneTerrain::CameraRenderers* record = terrain->FindCameraRenderers();
        if (!record)
            continue;
        PatchLodTree* tree = record->patchTree.get();
        if (tree && (terrain->renderFlags & kTerrainRenderHeightmap))
        {
            tree->Render(camera, terrain->GetLayer(), terrain->castShadows, terrain->materialTemplate);
        }
        // A distance of 0.001 or less, or one that is not a number, draws no details.
        if (record->detailRenderer && camera && (terrain->renderFlags & kTerrainRenderDetails) &&
            terrain->drawTreesAndDetails && terrain->detailObjectDistance > 0.001f)
            record->detailRenderer->Render(*camera, terrain->detailObjectDistance, terrain->GetLayer(),
                                           terrain->detailObjectDensity, terrain->detailCacheTrimming);
        if (record->treeRenderer && camera && (terrain->renderFlags & kTerrainRenderTrees) &&
            terrain->drawTreesAndDetails && terrain->treeDistance > 0.001f)
        {
            // The directional lights that light the terrain's layer.
            std::vector<Light*> lights;
            GetLightManager().GetLightsOfTypeOnLayer(kLightDirectional, terrain->GetLayer(), lights);
            record->treeRenderer->Render(*camera, lights, terrain->treeBillboardDistance, terrain->treeDistance,
                                         terrain->treeCrossFadeLength, terrain->GetLayer());
        }
    }
}

void TerrainManager::ReleaseGpuResources()
{
    // Goes over all registered terrains, not just the visible ones. The records stay, so
    // RestoreGpuResources can reach the same trees.
    for (SceneTerrain* terrain : m_Terrains)
        for (SceneTerrain::CameraRenderers& record : terrain->cameraRenderers)
            if (record.patchTree)
                record.patchTree->ReleaseAllBuffers();
}

void TerrainManager::RestoreGpuResources()
{
    for (SceneTerrain* terrain : m_Terrains)
        for (SceneTerrain::CameraRenderers& record : terrain->cameraRenderers)
            if (record.patchTree)
                record.patchTree->RestoreAllBuffers();
}

void CreateTerrainManager()
{
    if (!g_TerrainManager)
        g_TerrainManager = new TerrainManager();
    SetTerrainManager(g_TerrainManager);
}

void DestroyTerrainManager()
{
    // The scripts' records hold patch trees and point into the manager's list.
    DestroyAllScriptTerrains();
    // Another manager registered in the meantime keeps its place.
    if (GetTerrainManager() == g_TerrainManager)
        SetTerrainManager(nullptr);
    delete g_TerrainManager;
    g_TerrainManager = nullptr;
    PatchIndexCache::Cleanup();
}

// Applies the same flag and distance conditions as the tree drawing in CullTerrains, but to all
// registered terrains. GetCameraRenderers may make a record here and marks it as used in this
// frame, which keeps it from going stale.
void TerrainManager::CollectTreeRenderers(std::vector<SceneEntry>& renderers, std::vector<AABB>& bounds)
{
    for (SceneTerrain* terrain : m_Terrains)
    {
        if (!(terrain->renderFlags & kTerrainRenderTrees) || !terrain->drawTreesAndDetails ||
            !(terrain->treeDistance > 0.001f))
            continue;
        SceneTerrain::CameraRenderers* record = terrain->GetCameraRenderers();
        if (record && record->treeRenderer)
            record->treeRenderer->CollectRenderers(renderers, bounds);
    }
}
