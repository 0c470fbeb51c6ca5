#include "Runtime/Camera/Culling.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Platform/Occlusion/OcclusionKit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Textures/LightmapSettings.h"

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
    // Row 3 plus or minus rows 0, 1 and 2.
    const int rows[6] = {0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 6; ++i)
    {
        const float s = (i & 1) ? -1.0f : 1.0f;
        const int r = rows[i];
        Vector3f n(m.Get(3, 0) + s * m.Get(r, 0), m.Get(3, 1) + s * m.Get(r, 1),
                   m.Get(3, 2) + s * m.Get(r, 2));
        float d = m.Get(3, 3) + s * m.Get(r, 3);
        const float length = Magnitude(n);
        // A degenerate matrix gives a plane without a normal. Divided by its zero length as
        // such, it would be NaN, which culls nothing but also reaches the shaders' clip planes
        // and the shadow casters' planes: the plane that culls nothing is written instead
        // (a wrong result avoided).
        if (!(length > 0.0f) || !std::isfinite(length))
        {
            planes[i] = Plane(Vector3f::zero, 0.0f);
            continue;
        }
        planes[i] = Plane(n / length, d / length);
    }
}

bool IsBoxOutsidePlanes(const AABB& box, const Plane* planes, int count)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& n = planes[i].normal;
        const float reach = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
        if (n.x * c.x + n.y * c.y + n.z * c.z + planes[i].distance + reach < 0)
            return true;
    }
    return false;
}

namespace
{
// A plane of the cull with the magnitudes of its normal worked out once per cull instead of once
// per box.
struct CullPlane
{
    float nx, ny, nz, d, ax, ay, az;
};

// IsBoxOutsidePlanes for a count known when compiling (the six of a camera): the same sums in the
// same order, so the same answers to the bit.
template <int kCount> inline bool IsBoxOutsideCullPlanes(const AABB& box, const CullPlane* planes)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int i = 0; i < kCount; ++i)
    {
        const CullPlane& p = planes[i];
        const float reach = p.ax * e.x + p.ay * e.y + p.az * e.z;
        if (p.nx * c.x + p.ny * c.y + p.nz * c.z + p.d + reach < 0)
            return true;
    }
    return false;
}

// Inlined into the cull's loop, which calls it for every entry inside the planes.
inline bool EntryVisible(const SceneEntry& entry, const AABB& bounds, const CullSetup& setup)
{
    if (entry.layer < 0 || entry.layer > 31 || !(setup.cullingMask & (1u << entry.layer)) ||
        !entry.renderer || entry.disabled)
        return false;
    if (entry.lodIndexMask != 0)
    {
        const bool haveMask = entry.lodGroup >= 0 && entry.lodGroup < setup.lodMaskCount;
        if (!haveMask || !(entry.lodIndexMask & setup.lodMasks[entry.lodGroup]))
            return false;
    }
    const float distance = setup.layerDistances[entry.layer];
    if (setup.layerCullMode == kLayerCullSpherical)
        return distance == 0 || SqrMagnitude(bounds.m_Center - setup.position) <= distance * distance;
    if (setup.layerCullMode == kLayerCullPlanar)
    {
        const Plane layerFar(setup.planes[5].normal, distance);
        return !IsBoxOutsidePlanes(bounds, &layerFar, 1);
    }
    return true;
}
} // namespace

bool IsEntryVisible(const SceneEntry& entry, const AABB& bounds, const CullSetup& setup)
{
    return EntryVisible(entry, bounds, setup);
}

namespace
{
// The view's lights, per visible entry (when the set-up wants them) the lights that touch it,
// and the lights that cast shadows in the view. The camera is the shadow culling record's.
void CullSceneLights(const CullSetup& setup, CullOutput& output)
{
    output.activeLights.Clear();
    output.objectLights.clear();
    output.shadowLightIndices.clear();
    output.hasObjectLights = false;
    Camera* camera = output.shadowCullData.camera;
    if (!camera)
        return;
    CullLights(setup, output.shadowCullData, output.activeLights);
    QualitySettings* quality = GetQualitySettings();
    if (setup.perObjectLightsWanted)
    {
        // Lights baked into dual lightmaps still light lightmapped objects up close.
        const LightmapSettings* lightmaps = GetLightmapSettings();
        const bool dualLightmaps = lightmaps && lightmaps->GetLightmapsMode() == 1;
        // Outside dual lightmaps an object lit by the scene's probes has the baked lights in them.
        const LightProbes* probes = GetLightProbes();
        const bool probesLight = !dualLightmaps && probes && !probes->tetrahedra.empty() &&
                                 setup.renderPath != kRenderPathVertexLit;
        output.objectLights.reserve(output.visibleEntries.size() * 3);
        // No light touches anything: each entry's list is empty, without asking each renderer
        // for its layer (a look at its game object).
        const bool noLights = output.activeLights.lights.empty();
        for (VisibleEntry& entry : output.visibleEntries)
        {
            entry.lightsOffset = uint32_t(output.objectLights.size());
            entry.lightsCount = 0;
            if (noLights)
                continue;
            BaseRenderer& renderer = *entry.renderer;
            bool lightmapped = renderer.IsLightmapped();
            if (!lightmapped && probesLight)
                if (const Renderer* component = dynamic_cast<const Renderer*>(&renderer))
                    lightmapped = component->GetUseLightProbes();
            const int layer = renderer.GetLayer();
            GetObjectLights(output.activeLights, entry.transform.worldAABB, entry.transform.localAABB, entry,
                            entry.transform.invScale, renderer.GetRendererType(),
                            layer >= 0 && layer < 32 ? 1u << layer : 0u, lightmapped, dualLightmaps,
                            output.objectLights);
            entry.lightsCount = uint32_t(output.objectLights.size()) - entry.lightsOffset;
        }
        output.hasObjectLights = true;
    }
    if (quality && quality->GetCurrent().shadows != 0)
    {
        output.shadowLightIndices.reserve(output.activeLights.lights.size());
        for (size_t i = 0; i < output.activeLights.lights.size(); ++i)
        {
            ActiveLight& light = output.activeLights.lights[i];
            light.shadowData = nullptr;
            if (light.castsShadows && light.onScreen && light.light && light.light->GetShadows().m_Type != 0)
            {
                output.shadowLightIndices.push_back(int32_t(i));
                light.shadowData = &output.shadowLightIndices.back();
            }
        }
    }
}
} // namespace

void PrepareCullSetup(Camera& camera, CullSetup& setup)
{
    SceneRegistry* registry = GetSceneRegistryPtr();
    for (CullEntryList& list : setup.lists)
        list = CullEntryList();
    if (registry)
    {
        const int n = registry->GetStaticCount();
        setup.lists[kStaticRenderers] = {registry->GetBounds(), registry->GetEntries(), n};
        setup.lists[kDynamicRenderers] = {registry->GetBounds() + n, registry->GetEntries() + n,
                                          registry->GetCount() - n};
        const TransientRendererList& scene = registry->GetIntermediateRenderers();
        setup.lists[kSceneIntermediate] = {scene.GetBounds(), scene.GetEntries(), scene.GetCount()};
    }
    setup.lodMasks = nullptr;
    setup.lodFades = nullptr;
    setup.lodMaskCount = 0;
    const TransientRendererList& own = camera.GetIntermediateRenderers();
    setup.lists[kCameraIntermediate] = {own.GetBounds(), own.GetEntries(), own.GetCount()};
    setup.terrainEntries.clear();
    setup.terrainBounds.clear();
    if (ITerrainManager* terrains = GetTerrainManager())
        terrains->CollectTreeRenderers(setup.terrainEntries, setup.terrainBounds);
    if (setup.terrainEntries.size() == setup.terrainBounds.size())
        setup.lists[kTerrainRenderers] = {setup.terrainBounds.data(), setup.terrainEntries.data(),
                                          int(setup.terrainEntries.size())};

    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    ExtractProjectionPlanes(worldToClip, setup.planes);
    const float zNear = camera.GetNear(), zFar = camera.GetFar();
    float base;
    if (camera.IsImplicitWorldToCamera())
    {
        Vector3f f = -camera.GetCameraToWorldMatrix().GetAxisZ();
        f = Magnitude(f) > 0.00001f ? Normalize(f) : Vector3f::zero;
        const Vector3f p = camera.GetPosition();
        setup.planes[4] = Plane(f, -Dot(f, p) - zNear);
        setup.planes[5] = Plane(-f, Dot(f, p) + zFar);
        base = Dot(f, p);
    }
    else
        base = setup.planes[5].distance - zFar;
    setup.position = camera.GetPosition();
    setup.fieldOfView = camera.GetFieldOfView();
    setup.orthographicSize = camera.GetOrthographicSize();
    setup.pixelHeight = camera.GetScreenViewportRect(true).height;
    setup.planeCount = 6;
    setup.cullingMask = camera.GetCullingMask();
    setup.orthographic = camera.GetOrthographic();
    setup.worldToClip = worldToClip;
    const float* distances = camera.GetLayerCullDistances();
    if (camera.GetLayerCullSpherical())
    {
        std::copy(distances, distances + 32, setup.layerDistances);
        setup.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        for (int i = 0; i < 32; ++i)
            setup.layerDistances[i] = base + (distances[i] != 0 ? distances[i] : zFar);
        setup.layerCullMode = kLayerCullPlanar;
    }
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
    {
        setup.lodMasks = lod->CalculateLODMasksForCull(setup);
        setup.lodFades = lod->GetLastLODFades();
        setup.lodMaskCount = lod->GetRecordCount();
    }
}

void CullScene(CullSetup& setup, CullOutput& output)
{
    // Every entry of the lists is a live renderer now.
    output.destroyedCount = GetDestroyedObjectCount();
    output.visibleEntries.clear();
    // Room for every entry at once: a fresh output would otherwise grow (and copy) its entries
    // several times in a cull of thousands.
    size_t entryCount = 0;
    for (const CullEntryList& list : setup.lists)
        entryCount += size_t(std::max(list.count, 0));
    output.visibleEntries.reserve(entryCount);
    // Components of the renderers that asked to hear before they are drawn.
    std::vector<std::pair<Vantu::Component*, int32_t>> willRender;
    CullPlane cullPlanes[6];
    for (int i = 0; i < 6; ++i)
    {
        const Plane& plane = setup.planes[i];
        cullPlanes[i] = {plane.normal.x,
                         plane.normal.y,
                         plane.normal.z,
                         plane.distance,
                         std::fabs(plane.normal.x),
                         std::fabs(plane.normal.y),
                         std::fabs(plane.normal.z)};
    }
    for (int l = 0; l < kCullListCount; ++l)
    {
        const CullEntryList& list = setup.lists[l];
        std::vector<int32_t>& visible = output.visibleIndices[l];
        // The boxes first, into the index list (sized for the whole list, so that appending
        // needs no checks): a walk over the bounds and the entries only.
        visible.resize(size_t(std::max(list.count, 0)));
        int32_t* const indices = visible.data();
        size_t visibleCount = 0;
        if (setup.planeCount == 6)
            for (int i = 0; i < list.count; ++i)
            {
                indices[visibleCount] = i;
                visibleCount += !IsBoxOutsideCullPlanes<6>(list.bounds[i], cullPlanes) &&
                                EntryVisible(list.entries[i], list.bounds[i], setup);
            }
        else
            for (int i = 0; i < list.count; ++i)
            {
                indices[visibleCount] = i;
                visibleCount += !IsBoxOutsidePlanes(list.bounds[i], setup.planes, setup.planeCount) &&
                                EntryVisible(list.entries[i], list.bounds[i], setup);
            }
        visible.resize(visibleCount);
        // Then the entries of what is visible, each with a copy of its renderer's transform
        // block. The renderers lie wherever they were allocated: the blocks a few entries ahead
        // are asked for while this one is copied, so that their cache misses overlap.
        constexpr size_t kAhead = 8;
        for (size_t j = 0; j < visibleCount; ++j)
        {
            if (j + kAhead < visibleCount)
                PrefetchRenderer(list.entries[indices[j + kAhead]].renderer, false);
            const SceneEntry& sceneEntry = list.entries[indices[j]];
            BaseRenderer* renderer = sceneEntry.renderer;
            // The registry found its renderers' components and their IDs as it added them; the
            // terrain fills its entries afresh for each cull.
            Vantu::Component* component = sceneEntry.component;
            int32_t rendererID = sceneEntry.rendererID;
            if (l == kTerrainRenderers)
            {
                component = dynamic_cast<Vantu::Component*>(renderer);
                rendererID = component ? component->GetInstanceID() : 0;
            }
            // Written once, transform and all: read again below only if scripts ran.
            output.visibleEntries.push_back(
                VisibleEntry{renderer->GetTransformInfo(), renderer, rendererID, 0.0f});
            if (sceneEntry.needsWillRenderCallback && component)
                willRender.emplace_back(component, rendererID);
        }
    }
    if (setup.cullLights)
        CullSceneLights(setup, output);
    // The scripts that run next ("OnBecameVisible", "OnWillRenderObject") may destroy renderers,
    // lights and cameras, and move renderers.
    const uint32_t destroyedBefore = GetDestroyedObjectCount();
    Camera* camera = output.shadowCullData.camera;
    const int32_t cameraID = camera ? camera->GetInstanceID() : 0;
    SceneRegistry* registry = GetSceneRegistryPtr();
    const bool toldVisible = registry && registry->MarkVisible(output);
    if (!willRender.empty())
    {
        // Registrations and removals wait while the scripts run.
        if (registry)
            registry->RaiseCallbackDepth(true);
        MessageData none;
        for (const auto& [component, id] : willRender)
            if (Object::IDToPointer(id) == component)
                component->SendMessage(kOnWillRenderObject, none);
        if (registry)
            registry->RaiseCallbackDepth(false);
    }
    if (!toldVisible && willRender.empty())
        return;
    DropDestroyedRenderers(output);
    for (VisibleEntry& entry : output.visibleEntries)
        entry.transform = entry.renderer->GetTransformInfo();
    // The lights were culled before the scripts ran. When a script destroyed anything, they are
    // culled again: the records hold lights by pointer, and a destroyed one would be drawn with
    // (a use after free avoided).
    if (setup.cullLights && GetDestroyedObjectCount() != destroyedBefore && cameraID &&
        Object::IDToPointer(cameraID) == camera)
        CullSceneLights(setup, output);
}

void CullShadowCastersWithOcclusion(const CullSetup& setup, std::vector<int32_t> (&lists)[kCullListCount])
{
    // Lists 1 to 4 are one run of boxes for the kit: each list starts where the earlier ones end.
    int starts[kCullListCount] = {};
    int boxCount = 0;
    for (int l = kDynamicRenderers; l < kCullListCount; ++l)
    {
        starts[l] = boxCount;
        boxCount += std::max(setup.lists[l].count, 0);
    }
    dynamic_array<float> boxes(kMemTempAlloc);
    dynamic_array<int32_t> seen(kMemTempAlloc);
    if (!boxes.resize(size_t(boxCount) * 6))
        return;
    for (int l = kDynamicRenderers; l < kCullListCount; ++l)
    {
        const CullEntryList& list = setup.lists[l];
        for (int i = 0; i < list.count; ++i)
        {
            const AABB& box = list.bounds[i];
            const Vector3f minimum = box.m_Center - box.m_Extent, maximum = box.m_Center + box.m_Extent;
            float* out = &boxes[size_t(starts[l] + i) * 6];
            out[0] = minimum.x, out[1] = minimum.y, out[2] = minimum.z;
            out[3] = maximum.x, out[4] = maximum.y, out[5] = maximum.z;
        }
        if (setup.owner)
            for (int32_t index : setup.owner->visibleIndices[l])
                seen.push_back(starts[l] + index);
    }
    // The dynamic answers need one int a box: on the stack while that fits 124 blocks of 16 bytes.
    constexpr int kStackInts = 124 * 4;
    alignas(16) int32_t stackScratch[kStackInts];
    dynamic_array<int32_t> heapScratch(kMemTempAlloc);
    int32_t* scratch = stackScratch;
    if (boxCount > kStackInts)
    {
        if (!heapScratch.resize(size_t(boxCount)))
            return;
        scratch = heapScratch.data();
    }
    for (std::vector<int32_t>& list : lists)
        list.clear();
    lists[kStaticRenderers].resize(size_t(std::max(setup.lists[kStaticRenderers].count, 0)));
    const float direction[3] = {setup.lightDirection.x, setup.lightDirection.y, setup.lightDirection.z};
    int staticCount = 0, dynamicCount = 0;
    Platform::Occlusion::QueryShadowCasters(setup.occlusionData, direction, boxes.data(), boxCount,
                                            seen.data(), int(seen.size()), lists[kStaticRenderers].data(),
                                            staticCount, scratch, dynamicCount);
    lists[kStaticRenderers].resize(size_t(std::clamp(staticCount, 0, setup.lists[kStaticRenderers].count)));
    for (int k = 0; k < dynamicCount; ++k)
    {
        const int32_t index = scratch[k];
        if (index < 0 || index >= boxCount)
            continue;
        int l = kCullListCount - 1;
        while (l > kDynamicRenderers && starts[l] > index)
            --l;
        lists[l].push_back(index - starts[l]);
    }
    for (int l = 0; l < kCullListCount; ++l)
    {
        const CullEntryList& list = setup.lists[l];
        std::vector<int32_t>& visible = lists[l];
        size_t kept = 0;
        for (int32_t i : visible)
            if (i >= 0 && i < list.count && EntryVisible(list.entries[i], list.bounds[i], setup))
                visible[kept++] = i;
        visible.resize(kept);
    }
}

void DropDestroyedRenderers(CullOutput& output)
{
    // Nothing was destroyed since the renderers were last known to live: nothing to look up.
    const uint32_t destroyed = GetDestroyedObjectCount();
    if (destroyed == output.destroyedCount)
        return;
    size_t kept = 0;
    LockObjectRegistry();
    for (size_t i = 0; i < output.visibleEntries.size(); ++i)
    {
        const VisibleEntry& entry = output.visibleEntries[i];
        if (entry.rendererID == 0 || Object::IDToPointerUnlocked(entry.rendererID))
        {
            if (kept != i)
                output.visibleEntries[kept] = entry;
            ++kept;
        }
    }
    // Read under the lock: nothing the lookups saw alive was destroyed before it.
    output.destroyedCount = GetDestroyedObjectCount();
    UnlockObjectRegistry();
    output.visibleEntries.resize(kept);
}
