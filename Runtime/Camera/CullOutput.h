#pragma once
// One camera's culling parameters and cull result for one frame. The render step draws the
// visible entries in order; the result lives for one camera render.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/ActiveLights.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Rendering/GeometryHelpers.h"

namespace Platform::Occlusion
{
class Data;
}
struct CullOutput;

// One of the lists culling walks: boxes (centre, extents) beside their entries.
struct CullEntryList
{
    const AABB* bounds = nullptr;
    const SceneEntry* entries = nullptr;
    int count = 0;
};

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// The lists: renderers baked into occlusion data, the other registered renderers, the scene's
// and the camera's one-frame renderers, terrain.
enum
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediate = 2,
    kCameraIntermediate = 3,
    kTerrainRenderers = 4,
    kCullListCount = 5
};

struct CullSetup
{
    Vector3f position;
    float fieldOfView = 0;
    float orthographicSize = 0;
    float pixelHeight = 0;
    Plane planes[10];
    int32_t planeCount = 0;
    uint32_t cullingMask = 0;
    float layerDistances[32] = {};
    int32_t layerCullMode = kLayerCullNone;
    bool orthographic = false;
    // Written by shadow-caster culling of a directional light: the direction the occlusion
    // query looks for casters along.
    Vector3f lightDirection;
    Matrix4x4f worldToClip;
    // The camera position as the occlusion query is given it.
    Vector3f occlusionPosition;
    CullEntryList lists[kCullListCount];
    const uint8_t* lodMasks = nullptr;
    // The cross-fade of each LOD group record, beside its mask.
    const float* lodFades = nullptr;
    int lodMaskCount = 0;
    bool useOcclusion = false;
    // Whether the static entries (list 0) go by the occlusion data; the first copy is cleared with
    // use occlusion when the query falls back to the frustum.
    bool occlusionForStatic[2] = {false, false};
    // Forward path only: lightmapped renderers cast no real-time shadows unless the scene's
    // dual lightmaps are used in forward.
    bool noDualLightmapForward = false;
    // Whether the visible entries get their lists of the lights that touch them: always, except
    // under deferred lighting when every renderer's shader has a deferred subshader.
    bool perObjectLightsWanted = true;
    bool cullLights = false;
    int32_t renderPath = 1;
    // The output this set-up belongs to, and the scene's occlusion data while use occlusion is set.
    const CullOutput* owner = nullptr;
    const Platform::Occlusion::Data* occlusionData = nullptr;
    // Handed to the occlusion query: the request's words and the registry's query object (this
    // platform's kit has none).
    uint32_t queryWords[2] = {0, 0};
    const void* occlusionQuery = nullptr;
    // The terrain manager's renderers of this cull (entry list 4).
    std::vector<SceneEntry> terrainEntries;
    std::vector<AABB> terrainBounds;
};

struct VisibleEntry
{
    TransformInfo transform;
    BaseRenderer* renderer = nullptr;
    // The renderer component's instance ID (0 for one-frame renderers, which no script can
    // destroy): scripts that run between the cull and the draws may destroy renderers.
    int32_t rendererID = 0;
    float lodFade = 0;
    // The entry's slice of the cull output's per-object light indices.
    uint32_t lightsOffset = 0;
    uint32_t lightsCount = 0;
};

class Shader;
class Camera;

// What a camera asks of one cull.
struct CullRequest
{
    enum : uint8_t
    {
        kCullWhileDisabled = 1, // explicit renders
        kUseOcclusion = 2,
        kCullLights = 4,
    };
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;
    uint8_t flags = 0;
    uint32_t queryWords[2] = {0, 0};
};

struct CullOutput
{
    // The shader every object is drawn with, and the tag that picks its subshaders.
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;
    std::vector<int32_t> visibleIndices[kCullListCount];
    // The occlusion kit's visibility output of this query (none on this platform).
    const void* occlusionVisibility = nullptr;
    std::vector<VisibleEntry> visibleEntries;
    CullSetup setup;
    // The lights of the view and, per visible entry, the positions of those that touch it.
    ActiveLights activeLights;
    // Each visible entry keeps its own slice of these (offset and count) rather than the output
    // keeping an array of offsets beside the entries: the entries of renderers that scripts
    // destroy during the cull are dropped, and a separate array would then give the later
    // entries the lights of the ones before them (a wrong result avoided).
    std::vector<int32_t> objectLights;
    bool hasObjectLights = false;
    // The active lights that cast shadows in this view; each such light's shadow data points at
    // its slot here.
    std::vector<int32_t> shadowLightIndices;
    // What the shadow code needs of this cull; prepared before the lights are culled.
    ShadowCullData shadowCullData;
    // Set by the cull; a camera renders only an output that was culled.
    bool culled = false;
    // The objects' destroyed count (GetDestroyedObjectCount) when the visible entries' renderers
    // were last known to live: while it stands, none of them was destroyed.
    uint32_t destroyedCount = 0;
};
