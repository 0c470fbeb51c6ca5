// The forward path: each object's subshader and lights, its passes filtered by light mode and
// sorted, then drawn (base and vertex passes with the object's lights, one additional pass per
// extra per-pixel light), consecutive draws of identical state batched. Also the vertex-lit path,
// which draws the vertex-lit subshaders with the device's own lights.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraRender.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightSelection.h"
#include "Runtime/Camera/ObjectRenderState.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/GraphicsHelper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/LightmapSettings.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"

namespace
{
using Prismel::PassLightMode;

// Draws a list of render objects in two stages. Preparation picks a subshader for each object,
// appends its lights to one shared byte buffer and emits an entry per usable pass, which is then
// sorted. Drawing walks the sorted entries and reaches everything else by index: entry to object,
// object to record, record to byte offset in the light buffer. Shadow maps are rendered between
// the two stages, before the camera's target is touched. State is set only when a draw differs
// from the one that opened the batch, and pending draws must be flushed before that state changes.
// The vertex-lit loop has the same shape in one function.
constexpr uint32_t kFirstPassFlag = RenderPassEntry::kFirstPass;
constexpr uint32_t kMultiPassFlag = RenderPassEntry::kMultiPass;

// The sRGB decoding curve: a straight line near black, a power curve above it, so 0.5 becomes
// about 0.214. From 1 upwards a plain power is used, which also gives 1 at 1 and so joins without
// a step.
float LinearChannel(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

bool IsForwardPassUsed(uint32_t currentOptions, uint32_t passOptions, int lightMode, bool lightmapped,
                       bool rgbm, bool fallback, bool hasAdditionalLights)
{
    // Rejects a pass that needs an option bit which isn't on: needing 1 with options 0 leaves 1 &
    // ~0 = 1, so the pass is skipped. A pass that needs nothing has 0 here and always gets
    // through.
    if (passOptions & ~currentOptions)
        return false;
    if (fallback)
    {
        // A fallback subshader is a vertex-lit one. The lightmapped and rgbm switches let exactly
        // one of its three vertex modes through, so an object isn't drawn once for each of them.
        switch (lightMode)
        {
        case Prismel::kPassAlways:
            return true;
        case Prismel::kPassVertex:
            return !lightmapped;
        case Prismel::kPassVertexLM:
            return lightmapped && !rgbm;
        case Prismel::kPassVertexLMRGBM:
            return lightmapped && rgbm;
        default:
            return false;
        }
    }
    switch (lightMode)
    {
    case Prismel::kPassAlways:
    case Prismel::kPassForwardBase:
        return true;
    // Without extra per-pixel lights the additional pass would loop over nothing, so it is left
    // out here and doesn't count towards the multi-pass flag either.
    case Prismel::kPassForwardAdd:
        return hasAdditionalLights;
    default:
        return false;
    }
}

// Sorting layer, then order in the layer, then queue: the same for render objects and for the
// pass keys gathered from them.
template <class Sorted> int CompareLayers(const Sorted& a, const Sorted& b)
{
    if (a.sortingLayer != b.sortingLayer)
        return a.sortingLayer < b.sortingLayer ? -1 : 1;
    if (a.sortingOrder != b.sortingOrder)
        return a.sortingOrder < b.sortingOrder ? -1 : 1;
    if (a.queue != b.queue)
        return a.queue < b.queue ? -1 : 1;
    return 0;
}

// What the two draw orders compare of a pass, gathered once per pass so that sorting reads one
// array instead of the render objects, their shaders and their materials at every comparison.
struct PassSortKey
{
    // A copy of the entry itself, so that sorting the keys sorts the entries and SortPasses can
    // write them straight back.
    RenderPassEntry entry;
    float sortDistance;
    int32_t staticBatchKey;
    int32_t shaderID;
    int32_t materialID;
    int16_t sortingLayer;
    int16_t sortingOrder;
    int16_t queue;
    uint16_t lightmapIndex;
    uint16_t materialIndex;
};

// Reads the object's shader and material without a test, so an entry may exist only for an object
// that has both.
PassSortKey MakePassSortKey(const RenderObjectList& list, const RenderPassEntry& entry)
{
    const RenderObjectData& ro = list[size_t(entry.objectIndex)];
    return PassSortKey{entry,
                       ro.sortDistance,
                       ro.staticBatchKey,
                       ro.shader->GetInstanceID(),
                       ro.material->GetInstanceID(),
                       ro.sortingLayer,
                       ro.sortingOrder,
                       ro.queue,
                       ro.lightmapIndex,
                       ro.materialIndex};
}

// The keys both orders share after sorting layer, order and queue.
int CompareGrouping(const PassSortKey& a, const PassSortKey& b)
{
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex ? -1 : 1;
    // Larger keys first, so objects with a positive batch key come before those with 0, which
    // belong to no static batch. CompareVertexGrouping sorts the other way.
    if (a.staticBatchKey != b.staticBatchKey)
        return a.staticBatchKey > b.staticBatchKey ? -1 : 1;
    // The material index matters only outside static batches. Testing a alone is enough, because
    // both keys are known to be equal at this point.
    if (a.staticBatchKey == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex ? -1 : 1;
    if (a.shaderID != b.shaderID)
        return a.shaderID < b.shaderID ? -1 : 1;
    if (a.materialID != b.materialID)
        return a.materialID < b.materialID ? -1 : 1;
    return 0;
}

// Favours state sharing: within a layer, order and queue, first passes come before later ones,
// then equal state is grouped, and distance decides only between passes that are otherwise alike.
// The object index at the end settles ties, so the order doesn't depend on the sorting algorithm.
bool OpaqueBefore(const PassSortKey& a, const PassSortKey& b)
{
    if (int c = CompareLayers(a, b))
        return c < 0;
    const bool fa = a.entry.flags & kFirstPassFlag, fb = b.entry.flags & kFirstPassFlag;
    if (fa != fb)
        return fa;
    if (int c = CompareGrouping(a, b))
        return c < 0;
    if (a.entry.PassIndex() != b.entry.PassIndex())
        return a.entry.PassIndex() < b.entry.PassIndex();
    // The larger sort distance goes first, the reverse of TransparentBefore.
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    return a.entry.objectIndex < b.entry.objectIndex;
}

bool TransparentBefore(const PassSortKey& a, const PassSortKey& b)
{
    if (int c = CompareLayers(a, b))
        return c < 0;
    // Distance outranks grouping here, since blended objects must keep their depth order even when
    // that breaks batches. The first-pass flag comes later for the same reason: the passes at one
    // distance are finished before the next distance starts.
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance < b.sortDistance;
    const bool fa = a.entry.flags & kFirstPassFlag, fb = b.entry.flags & kFirstPassFlag;
    if (fa != fb)
        return fa;
    if (int c = CompareGrouping(a, b))
        return c < 0;
    if (a.entry.PassIndex() == b.entry.PassIndex())
        return a.entry.objectIndex < b.entry.objectIndex;
    return a.entry.PassIndex() < b.entry.PassIndex();
}

// Puts the passes in draw order. Every pair of passes differs at least in its object index or
// pass, so the order is total and the result is the one std::sort would give; passes that come
// already in order (sprites of one depth, material and order, as 2D scenes have them) cost one
// walk instead of a sort.
void SortPasses(const RenderObjectList& list, std::vector<RenderPassEntry>& passes, bool opaqueOrder)
{
    std::vector<PassSortKey> keys;
    keys.reserve(passes.size());
    for (const RenderPassEntry& entry : passes)
        keys.push_back(MakePassSortKey(list, entry));
    bool (*before)(const PassSortKey&, const PassSortKey&) = opaqueOrder ? OpaqueBefore : TransparentBefore;
    if (std::is_sorted(keys.begin(), keys.end(), before))
        return;
    std::sort(keys.begin(), keys.end(), before);
    // The passes are overwritten only now; when they were in order already, the early return above
    // left them untouched.
    for (size_t i = 0; i < keys.size(); ++i)
        passes[i] = keys[i].entry;
}

// The renderer's per-object property values: 0 for a renderer without overrides or of a kind
// that has none.
uint32_t CustomPropertiesHashOf(const BaseRenderer& renderer)
{
    return renderer.GetCustomPropertiesHash();
}

// Renderer type, lightmap index and the two shadow switches, compared together.
bool SameRendererFlags(const BaseRenderer& a, const BaseRenderer& b)
{
    // Both draw loops use this as one part of their test for continuing a batch, so a difference
    // in any of the four values starts a new one.
    return a.GetRendererType() == b.GetRendererType() && a.GetLightmapIndexInt() == b.GetLightmapIndexInt() &&
           a.GetCastShadows() == b.GetCastShadows() && a.GetReceiveShadows() == b.GetReceiveShadows();
}

// Objects of a static batch share one identity scale and offset, so this value can't split such a
// batch. For the others the pointer leads to the renderer's own four floats; callers compare the
// contents, not the pointers.
const float* LightmapScaleOffsetOf(const RenderObjectData& ro)
{
    static const float kWhole[4] = {1, 1, 0, 0};
    return ro.staticBatchKey ? kWhole : ro.visible->renderer->GetLightmapTilingOffset();
}

// The state of one draw; a draw whose key equals the previous one continues its batch.
struct BatchKey
{
    const RenderObjectData* object = nullptr;
    int32_t transformType = -1;
    float invScale = 0;
    float lodFade = 0;
    int32_t subShader = -1;
    int32_t lightMode = 10;
    int32_t pass = -1;
    const ForwardLightsBlock* lights = nullptr;
    bool receivesShadows = false;
    const float* lightmapScaleOffset = nullptr;
    uint32_t customPropertiesHash = 0;

    bool operator==(const BatchKey& o) const
    {
        // A default-made key equals nothing, not even another default one. That is how the first
        // pass of a loop is always set up.
        if (!lights || !o.lights || !object || !o.object)
            return false;
        // Scale may differ by a rounding error and the fade by less than a sixteenth: 0.50 and
        // 0.55 can share a batch, 0.50 and 0.5625 can't. The lights are compared last, after the
        // cheaper tests. Draw replaces its stored key only when a draw differs, so small
        // differences are measured against the batch's first draw and don't add up.
        const BaseRenderer& ra = *object->visible->renderer;
        const BaseRenderer& rb = *o.object->visible->renderer;
        return SameRendererFlags(ra, rb) && object->lightmapIndex == o.object->lightmapIndex &&
               std::memcmp(lightmapScaleOffset, o.lightmapScaleOffset, 4 * sizeof(float)) == 0 &&
               customPropertiesHash == o.customPropertiesHash && transformType == o.transformType &&
               std::fabs(invScale - o.invScale) <= 1e-6f && std::fabs(lodFade - o.lodFade) < 0.0625f &&
               object->material == o.object->material && object->shader == o.object->shader &&
               subShader == o.subShader && lightMode == o.lightMode && pass == o.pass &&
               receivesShadows == o.receivesShadows && SameLights(*lights, *o.lights);
    }
};

// Walks the camera manager's renderables (ordered by queue) alongside the sorted passes.
class RenderableWalk
{
  public:
    explicit RenderableWalk(const CullOutput* output) : m_Output(output)
    {
        // Without a camera manager the list pointer stays null and the cursor is left unset, which
        // is why both walks test the pointer before they touch the cursor.
        if (CameraManager* manager = GetCameraManagerPtr())
        {
            m_Renderables = &manager->GetRenderables();
            m_Next = m_Renderables->begin();
        }
    }
    // Renderables below the range being drawn belong to the other walk.
    void DrawUpTo(int queue, int low)
    {
        // The cursor only moves forward, so a renderable is met once per walk. With low 2500 and
        // queue 3000, one at 2450 is passed over, one at 2700 is drawn and one at 3100 waits for a
        // later call.
        for (; m_Renderables && m_Next != m_Renderables->end() && m_Next->first <= queue; ++m_Next)
            if (m_Next->first >= low && m_Output)
                m_Next->second->RenderRenderable(*m_Output);
    }
    void DrawRest(int low, int high)
    {
        // Takes what the passes didn't reach, with high excluded: for a range of 2500 to 5000 a
        // renderable at 5000 is left alone. When there were no passes at all, the whole range is
        // drawn here.
        for (; m_Renderables && m_Next != m_Renderables->end(); ++m_Next)
            if (m_Next->first >= low && m_Next->first < high && m_Output)
                m_Next->second->RenderRenderable(*m_Output);
    }

  private:
    const CullOutput* m_Output;
    const std::multimap<int, Renderable*>* m_Renderables = nullptr;
    std::multimap<int, Renderable*>::const_iterator m_Next;
};

// Gives the ambient colour in the space the loop lights in. Alpha is not converted, and without
// render settings all four channels are 0.
ColorRGBAf AmbientForLoops(bool linear)
{
    RenderSettings* settings = GetRenderSettings();
    ColorRGBAf ambient = settings ? settings->GetAmbientLight() : ColorRGBAf{0, 0, 0, 0};
    if (linear)
    {
        ambient.r = LinearChannel(ambient.r);
        ambient.g = LinearChannel(ambient.g);
        ambient.b = LinearChannel(ambient.b);
    }
    return ambient;
}

void SetupAmbient()
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient();
}

void DrawNow(BatchRenderer& batch, const RenderObjectData& ro, const ChannelAssigns& channels)
{
    // Adds and flushes at once, because the per-light state of an additional pass changes before
    // the next draw. The batch must be empty on entry; Draw flushes it before the loop over the
    // lights.
    batch.Add(ro.visible->renderer, ro.subsetIndex, channels, ro.visible->transform.worldMatrix,
              ro.visible->transform.transformType);
    batch.Flush();
}
} // namespace

namespace
{
bool IsShadowedAddLight(const ActiveLight& light)
{
    return light.castsShadows && light.light && light.light->GetShadows().m_Type != 0 &&
           (light.type == kLightSpot || light.type == kLightPoint || light.type == kLightDirectional);
}

// A spot or point light whose range ends before the shadow distance in front of the camera
// shadows nothing that is drawn with shadows.
bool IsBeyondShadowDistance(const ActiveLight& light, const Matrix4x4f& worldToCamera, float shadowDistance)
{
    if (light.type == kLightDirectional)
        return false;
    // View space looks down the negative z axis, so the sign is turned to get a positive depth.
    // With a shadow distance of 40, a light 60 deep with range 15 starts at 45 and is dropped;
    // with range 25 it starts at 35 and is kept.
    const float viewDepth = -worldToCamera.MultiplyPoint3(light.light->GetWorldPosition()).z;
    return shadowDistance < viewDepth - light.light->GetRange();
}

void Encapsulate(MinMaxAABB& box, const AABB& bounds)
{
    box.Encapsulate(bounds.m_Center - bounds.m_Extent);
    box.Encapsulate(bounds.m_Center + bounds.m_Extent);
}

MinMaxAABB Grown(const MinMaxAABB& box)
{
    // Widens the box by 0.01 on each side, so that a flat receiver still has volume: a floor with
    // equal lowest and highest y comes out 0.02 thick.
    const Vector3f grow(0.01f, 0.01f, 0.01f);
    return MinMaxAABB(box.m_Min - grow, box.m_Max + grow);
}

// Each object's subshader, lights, shadow role and passes, the passes then sorted.
void PrepareForwardLoop(ForwardShaderRenderLoop& forward, bool opaqueOrder, bool linear)
{
    RenderLoop& loop = forward.renderLoop;
    RenderObjectList& list = forward.list;
    const CullOutput& output = *loop.cullOutput;
    // Shadows need the opaque order as well as culling data. In any other loop no receivers are
    // gathered, the main light stays null and Draw renders no shadow maps.
    const bool shadowsPossible = opaqueOrder && loop.shadowCullData && ShadowsPossible();
    QualitySettings* quality = GetQualitySettings();
    const QualitySetting* level = quality ? &quality->GetCurrent() : nullptr;
    const uint32_t options = GetQualityShaderOptions();
    const int maxPixelLights = level ? level->pixelLightCount : 0;
    const float shadowDistance = level ? level->shadowDistance : 0.0f;
    // Neither OpenGL ES device offers RGBM lightmaps.
    const bool rgbm = false;
    const LightmapSettings* lightmaps = GetLightmapSettings();
    const bool dualLightmaps = lightmaps && lightmaps->GetLightmapsMode() == 1;
    const ColorRGBAf ambient = AmbientForLoops(linear);

    forward.records.reserve(list.size());
    // -1 stands for an object without a record. Such an object gets no passes either, so Draw
    // doesn't look its record up.
    forward.recordOfObject.assign(list.size(), -1);
    forward.lightData.reserve(list.size() * sizeof(ForwardLightsBlock));
    forward.passes.reserve(list.size());

    for (size_t i = 0; i < list.size(); ++i)
    {
        const RenderObjectData& ro = list[i];
        const VisibleEntry& visible = *ro.visible;
        // Lightmap indices from 254 upwards count as having no lightmap.
        const bool lightmapped = ro.lightmapIndex < 254;
        const Prismel::RuntimeShader& shader = *ro.shader->GetRuntimeShader();
        int subShader = ro.subShaderIndex;
        bool fallback = false;
        // An object may name its subshader. Otherwise the forward one is tried first, and only
        // when the shader has none is a vertex-lit one taken, by lightmap use, with fallback set
        // so that the pass filter and the light computation treat it as such.
        if (subShader == -1)
        {
            subShader = shader.m_PathSubShader[2];
            if (subShader == -1)
            {
                subShader = shader.m_PathSubShader[lightmapped ? 1 : 0];
                fallback = true;
            }
        }
        if (subShader < 0 || size_t(subShader) >= shader.m_SubShaders.size())
            continue;
        const Prismel::SubShader& sub = *shader.m_SubShaders[size_t(subShader)];
        // Taken before ComputeForwardLights appends the block, so it marks the block's start.
        // Offsets are stored rather than pointers because the buffer may move when it grows past
        // the reserve.
        const uint32_t offset = uint32_t(forward.lightData.size());
        forward.recordOfObject[i] = int32_t(forward.records.size());
        forward.records.push_back({visible.transform.invScale, visible.lodFade, offset, subShader});
        const int32_t* indices =
            output.hasObjectLights ? output.objectLights.data() + visible.lightsOffset : nullptr;
        const int count = output.hasObjectLights ? int(visible.lightsCount) : 0;
        ComputeForwardLights(GetLightManager(), forward.lightData, indices, count, output.activeLights, visible,
                             lightmapped, dualLightmaps, fallback, maxPixelLights,
                             !fallback && !sub.m_HasForwardAddPass, ambient);
        // Valid only until the next object's lights are appended, so this pointer is used within
        // the iteration and isn't kept.
        const auto* block = reinterpret_cast<const ForwardLightsBlock*>(forward.lightData.data() + offset);
        const bool additional = block->pixelLightCount > 0;
        const AABB& bounds = visible.transform.worldAABB;
        if (shadowsPossible && IsShadowReceiverInRange(*loop.shadowCullData, bounds))
        {
            forward.shadowReceivers.push_back(int32_t(i));
            const ActiveLight* main = block->mainLight;
            if (visible.renderer->GetReceiveShadows() && main && main->castsShadows && main->light &&
                main->light->GetShadows().m_Type != 0)
            {
                // The first receiver with a shadowed main light decides the one main light of the
                // whole loop. Objects lit by a different main light don't enlarge the box, and
                // Draw gives them no shadows in their base pass.
                if (!forward.mainLight)
                    forward.mainLight = main;
                if (main == forward.mainLight)
                    Encapsulate(forward.mainLightReceiverBox, bounds);
            }
            // The shadowed lights of its additional passes see it too, when those passes can read
            // a shadow map at all.
            if (visible.renderer->GetReceiveShadows() && sub.m_ForwardAddNeedsShadowSupport)
                for (int j = 0; j < block->pixelLightCount; ++j)
                {
                    const ActiveLight* light = block->GetLights()[j];
                    if (!IsShadowedAddLight(*light))
                        continue;
                    // One entry per light, compared by address, however many objects it lights;
                    // each further receiver only grows the box that the light's map must cover.
                    auto found = std::find_if(forward.shadowedLights.begin(), forward.shadowedLights.end(),
                                              [light](const ShadowedLight& s) { return s.light == light; });
                    if (found == forward.shadowedLights.end())
                    {
                        if (IsBeyondShadowDistance(*light, loop.worldToCamera, shadowDistance))
                            continue;
                        found = forward.shadowedLights.insert(forward.shadowedLights.end(), ShadowedLight{});
                        found->light = light;
                    }
                    Encapsulate(found->receiverBox, bounds);
                }
        }

        int used = 0;
        // Counts no further than two, since all that matters is whether the object has one usable
        // pass or several. It needs a walk of its own because the flag belongs on the first pass
        // too, which is emitted before the later ones are seen.
        for (size_t p = 0; p < sub.GetPassCount() && used < 2; ++p)
        {
            const Prismel::Pass& pass = *sub.GetPass(p);
            if (IsForwardPassUsed(options, pass.RequiresSoftVegetation() ? 1u : 0u, pass.GetLightMode(),
                                  lightmapped, rgbm, fallback, additional))
                ++used;
        }
        bool first = true;
        for (size_t p = 0; p < sub.GetPassCount(); ++p)
        {
            const Prismel::Pass& pass = *sub.GetPass(p);
            if (!IsForwardPassUsed(options, pass.RequiresSoftVegetation() ? 1u : 0u, pass.GetLightMode(),
                                   lightmapped, rgbm, fallback, additional))
                continue;
            // Bits 0 to 7 hold the pass index and bits 8 to 15 the light mode: pass 2 with mode 4
            // gives 0x0402. A pass index therefore has to stay below 256.
            uint32_t flags = uint32_t(p & 0xFF) | (uint32_t(pass.GetLightMode() & 0xFF) << 8);
            if (first)
                flags |= kFirstPassFlag;
            if (used >= 2)
                flags |= kMultiPassFlag;
            first = false;
            forward.passes.push_back({int32_t(i), flags});
        }
    }

    // Sorting moves only the entries. The object indices inside them still point into the unsorted
    // list, as do the records.
    SortPasses(list, forward.passes, opaqueOrder);
}

void RestoreScissor(GfxDevice& device, bool wasOn, const int rect[4])
{
    if (wasOn)
        device.SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
    else
        device.DisableScissor();
}
} // namespace

// Prepares and draws one list; the prepared data lives only for this call. A missing device counts
// as success, and false comes back only when clearing the camera fails.
bool RenderForwardLoop(RenderLoop& loop, RenderObjectList& list, bool opaqueOrder, bool leftoverMode,
                       RenderTexture* mainLightShadowTexture, bool linear, bool clearCamera)
{
    if (!GetGfxDevice())
        return true;
    ForwardShaderRenderLoop forward(loop, list);
    PrepareForwardLoop(forward, opaqueOrder, linear);
    // Without shadow culling data no light has a shadow map, and the copy is never read.
    static const ShadowCullData kNoShadowCulling;
    return forward.Draw(loop, mainLightShadowTexture, loop.shadowCullData ? *loop.shadowCullData : kNoShadowCulling,
                        leftoverMode, WritesSRGB(linear, loop.camera.GetTargetTexture()), clearCamera);
}

bool ForwardShaderRenderLoop::Draw(RenderLoop& loop, RenderTexture* mainLightShadowTexture,
                                   const ShadowCullData& shadowCullingData, bool leftoverMode, bool sRGBWrite,
                                   bool clearCamera)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return true;
    const CullOutput& output = *loop.cullOutput;
    const LightmapSettings* lightmaps = GetLightmapSettings();

    // 1. The renderables' cursor, no shadow keywords, the scissor as the caller left it (before
    // the clear, which turns the scissor off), and the culling data of the shadow maps.
    RenderableWalk renderables(&output);
    SetNoShadowsKeywords();
    int savedScissor[4];
    const bool scissorWasOn = device->IsScissorEnabled();
    device->GetScissorRect(savedScissor);
    const bool softShadows = SoftShadowsEnabled();
    // Used for rendering the shadow maps and again for each pass, to decide whether the object
    // lies in shadow range.
    const ShadowCullData cullingData = shadowCullingData;

    // 2. The main light's shadows, before anything is drawn into the camera's target: the
    // prepass's collected texture on a device that reads shadows in screen space, else its map.
    ShadowedLight main;
    main.light = mainLight;
    // In this case the texture belongs to the caller: it is read here, but releaseShadowMaps
    // leaves it out of what goes back to the pool.
    const bool mainFromPrepass = mainLight && mainLightShadowTexture && GetGraphicsCaps().hasScreenSpaceShadows;
    if (mainFromPrepass)
        main.shadowMap = mainLightShadowTexture;
    else if (mainLight)
    {
        main.receiverBox = Grown(mainLightReceiverBox);
        // Raised only around the rendering of the main light's own map and lowered straight after;
        // the two calls must stay paired.
        RaiseInShadowPassCounter();
        RenderLightShadowMap(*this, main, cullingData, softShadows,
                             lightmaps && lightmaps->UseDualLightmapsInForward(), clearCamera);
        LowerInShadowPassCounter();
    }
    // 3. The maps of the shadowed additional lights.
    for (ShadowedLight& shadowed : shadowedLights)
    {
        // The boxes were gathered tight around the receivers, and the margin is added once here,
        // just before the map is rendered from them.
        shadowed.receiverBox = Grown(shadowed.receiverBox);
        RenderLightShadowMap(*this, shadowed, cullingData, softShadows, false, clearCamera);
    }
    // 4. The shadow maps moved the target, viewport and matrices.
    if (mainLight || !shadowedLights.empty())
    {
        SetupRender(loop.camera, 2);
        SetNoShadowsKeywords();
    }
    // Asks for maps that really exist, not for lights that wanted one. If none could be made, the
    // range test is skipped for each object and the loop draws as if nothing received shadows.
    const bool anyShadows =
        main.shadowMap != nullptr || std::any_of(shadowedLights.begin(), shadowedLights.end(),
                                                 [](const ShadowedLight& s) { return s.shadowMap; });
    // 8. The shadow maps go back to the pool on every way out.
    auto releaseShadowMaps = [&]()
    {
        TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
        if (main.shadowMap && pool && !mainFromPrepass)
            pool->ReleaseTempBuffer(main.shadowMap);
        for (ShadowedLight& shadowed : shadowedLights)
            if (shadowed.shadowMap && pool)
                pool->ReleaseTempBuffer(shadowed.shadowMap);
        // Cleared after the release, so that nothing later can read a texture the pool may already
        // have handed out again.
        main.shadowMap = nullptr;
        shadowedLights.clear();
    };

    // 5.
    device->SetViewMatrix(loop.worldToCamera);
    BatchKey previous;
    device->SetSRGBWrite(sRGBWrite);
    // The maps have been rendered by now, so they must be given back before leaving. This is the
    // only way the function returns false.
    if (clearCamera && !ClearCameraOfLoop(loop))
    {
        releaseShadowMaps();
        return false;
    }

    // 6. The passes in their order.
    const int lodFadeKeyword = ShaderKeyword::Create("ENABLE_LOD_FADE");
    const ChannelAssigns* channels = nullptr;
    int currentQueue = -1;
    for (size_t passIndex = 0; passIndex < passes.size(); ++passIndex)
    {
        const RenderPassEntry& entry = passes[passIndex];
        // Looks eight passes ahead so that the renderer's data is on its way by the time it is
        // needed; near the end there is nothing left to fetch.
        if (passIndex + 8 < passes.size())
            PrefetchRenderer(list[size_t(passes[passIndex + 8].objectIndex)].visible->renderer);
        const RenderObjectData& ro = list[size_t(entry.objectIndex)];
        const ObjectRecord& object = records[size_t(recordOfObject[size_t(entry.objectIndex)])];
        // The buffer stopped growing when preparation ended, so the block stays put for the whole
        // loop and the batch key may hold its address from one pass to the next.
        const auto* block = reinterpret_cast<const ForwardLightsBlock*>(lightData.data() + object.lightsOffset);
        // Renderables up to this queue go in before its first pass, and the pending batch must be
        // drawn ahead of them to keep the order. Sorting layers outrank queues, so the queue can
        // fall from 3000 to 2000 and rise again; nothing happens until it passes 3000.
        if (ro.queue > currentQueue)
        {
            batch.Flush();
            renderables.DrawUpTo(ro.queue, loop.queueLow);
            currentQueue = ro.queue;
        }
        BatchKey key;
        key.object = &ro;
        key.transformType = ro.visible->transform.transformType;
        key.invScale = object.invScale;
        key.lodFade = object.lodFade;
        key.subShader = object.subShader;
        key.lightMode = entry.LightMode();
        key.pass = entry.PassIndex();
        key.lights = block;
        key.lightmapScaleOffset = LightmapScaleOffsetOf(ro);
        key.customPropertiesHash = CustomPropertiesHashOf(*ro.visible->renderer);
        // The same three conditions are part of the batch key, so a receiver inside the shadow
        // range and an object outside it never share a state set-up.
        key.receivesShadows = anyShadows && ro.visible->renderer->GetReceiveShadows() &&
                              IsShadowReceiverInRange(cullingData, ro.visible->transform.worldAABB);
        bool setUp = true;
        // Additional passes never continue a batch, because their state changes with each light.
        // For the rest, an equal key means that the pass, lights and lightmaps set by an earlier
        // draw still hold.
        if (key.lightMode != Prismel::kPassForwardAdd && key == previous)
        {
            setUp = false;
            // The state is kept, but the object isn't merged with the draws before it. This
            // applies outside static batches to leftover mode, to objects with several passes and
            // to shadow casters while the main light has a map.
            if (ro.staticBatchKey == 0 && (leftoverMode || (entry.flags & kMultiPassFlag) ||
                                           (main.shadowMap && ro.visible->renderer->GetCastShadows())))
                batch.Flush();
        }
        else
        {
            // Draws waiting in the batch were added under the old state, so they have to go out
            // before any of it changes.
            batch.Flush();
            previous = key;
        }
        SetupAmbient();
        SetLODFadeAndScale(*device, object.lodFade, object.invScale, lodFadeKeyword);
        // The renderer's own values of what the pass state reads (culling, blending, masks).
        ro.visible->renderer->ApplyCustomPropertiesToMaterial(*ro.material, *ro.shader, object.subShader);

        if (key.lightMode == Prismel::kPassForwardAdd)
        {
            // Draws the object once per extra per-pixel light. Each turn sets up light, scissor
            // and shadows, draws, and then undoes the scissor and keywords, so that the next light
            // starts from the caller's state.
            const ActiveLight* const* lights = block->GetLights();
            for (int j = 0; j < block->pixelLightCount; ++j)
            {
                const ActiveLight& light = *lights[j];
                // Only the last light in the list is faded. With three lights, j = 0 and 1 get 1
                // and j = 2 gets the block's fade, which softens the cut-off where the light limit
                // is reached.
                SetupForwardAddLight(light,
                                     j == block->pixelLightCount - 1 ? block->lastPixelLightFade : 1.0f);
                const bool scissor = light.type != kLightDirectional;
                if (scissor)
                {
                    // The light's rectangle is in fractions of the camera's pixel rectangle: x
                    // 0.25 and width 0.5 on a camera 800 wide that starts at 100 give 300 and 400.
                    // A directional light has no bounds on screen and gets no scissor.
                    const Rectf& r = light.screenRect;
                    const Rectf& c = loop.cameraPixelRect;
                    int rect[4];
                    RectToIntRect(Rectf(r.x * c.width + c.x, r.y * c.height + c.y, r.width * c.width,
                                        r.height * c.height),
                                  rect);
                    FlipRectForDevice(*device, rect);
                    device->SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
                }
                const bool shadowsHere = key.receivesShadows && light.castsShadows;
                const ShadowedLight* shadowed = nullptr;
                // Finds the light's map by address. A light whose map could not be made, or that
                // was dropped as too far away, leaves the pointer null and is drawn unshadowed.
                if (shadowsHere)
                    for (const ShadowedLight& s : shadowedLights)
                        if (s.light == &light && s.shadowMap)
                            shadowed = &s;
                if (shadowed)
                {
                    const Light& source = *light.light;
                    SetupShadowShaderParams(loop.camera, source, shadowed->shadowMap, shadowed->worldToShadow,
                                            false);
                    // A directional light's map is read as its screen-space shadows are.
                    SetShadowsKeywords(source.GetType(), source.GetShadows().m_Type,
                                       source.GetType() == kLightDirectional, softShadows);
                }
                // Comes after the light's values and shadow keywords are in place. When no pass
                // can be set the draw is skipped, but the clean-up below still runs.
                if (const ChannelAssigns* add = ro.material->SetPassWithShader(key.pass, ro.shader, key.subShader))
                    DrawNow(batch, ro, *add);
                if (shadowsHere)
                    SetNoShadowsKeywords();
                if (scissor)
                    RestoreScissor(*device, scissorWasOn, savedScissor);
            }
            // The stored key is now that of an additional pass, so the next pass of another mode
            // can't match it and sets its state up afresh.
            continue;
        }
        if (setUp)
        {
            // The world matrix is reset here because each object's own matrix goes to the batch
            // renderer with the draw.
            device->SetWorldMatrix(Matrix4x4f());
            switch (key.lightMode)
            {
            case Prismel::kPassVertex:
            case Prismel::kPassVertexLM:
            case Prismel::kPassVertexLMRGBM:
                SetupObjectLightmaps(lightmaps, ro.lightmapIndex, key.lightmapScaleOffset, true);
                // The block's array holds the per-pixel lights first and the vertex lights after
                // them: with two of the former and three of the latter, the device gets entries 2
                // to 4.
                SetVertexLitDeviceLights(block->vertexLightCount, block->GetLights() + block->pixelLightCount);
                break;
            case Prismel::kPassForwardBase:
                SetupForwardBaseLights(*block);
                SetupObjectLightmaps(lightmaps, ro.lightmapIndex, key.lightmapScaleOffset, false);
                // The loop has a single main shadow map, so it applies only to objects whose main
                // light is the very light it was rendered for. The other objects keep the
                // no-shadow keywords.
                if (key.receivesShadows && main.shadowMap && block->mainLight == mainLight)
                {
                    const Light& light = *mainLight->light;
                    SetupShadowShaderParams(loop.camera, light, main.shadowMap, main.worldToShadow, false);
                    SetShadowsKeywords(light.GetType(), light.GetShadows().m_Type, true, softShadows);
                }
                break;
            default:
            {
                // A pass for any lighting gets neither device lights nor ambient harmonics. Both
                // are cleared, as values of the previously drawn object would otherwise still be
                // set.
                device->DisableLights(0);
                static const float kNoSH[9][3] = {};
                SetSHConstants(kNoSH);
                SetupObjectLightmaps(lightmaps, ro.lightmapIndex, key.lightmapScaleOffset, false);
                break;
            }
            }
            // Kept for the following draws of the batch, which don't set the pass again. If it is
            // null, they are left out together with this one.
            channels = ro.material->SetPassWithShader(key.pass, ro.shader, key.subShader);
        }
        if (channels)
            batch.Add(ro.visible->renderer, ro.subsetIndex, *channels, ro.visible->transform.worldMatrix,
                      ro.visible->transform.transformType);
        // The base set-up may have switched shadows on for its own light, and the next pass must
        // not inherit that.
        if (key.lightMode == Prismel::kPassForwardBase)
            SetNoShadowsKeywords();
    }
    // 7.
    batch.Flush();
    SetNoShadowsKeywords();
    RestoreScissor(*device, scissorWasOn, savedScissor);
    // 8.
    releaseShadowMaps();
    // 9.
    renderables.DrawRest(loop.queueLow, loop.queueHigh);
    // 10.
    device->SetSRGBWrite(false);
    // Set again after the renderables, so the caller gets the loop's view matrix back whatever
    // they left on the device.
    device->SetViewMatrix(loop.worldToCamera);
    return true;
}

namespace
{
// These two bits sit above the byte that holds the pass index and are used only by the vertex-lit
// loop, which sets and tests them itself.
constexpr uint32_t kVertexFirstPassFlag = 1u << 16;
constexpr uint32_t kVertexMultiPassFlag = 1u << 17;

// The same choice as the fallback branch of IsForwardPassUsed: one of the three vertex modes by
// lightmap use, and passes for any lighting in each case.
bool IsVertexPassUsed(uint32_t currentOptions, uint32_t passOptions, int lightMode, bool lightmapped,
                      bool rgbm)
{
    if (passOptions & ~currentOptions)
        return false;
    switch (lightMode)
    {
    case Prismel::kPassAlways:
        return true;
    case Prismel::kPassVertex:
        return !lightmapped;
    case Prismel::kPassVertexLM:
        return lightmapped && !rgbm;
    case Prismel::kPassVertexLMRGBM:
        return lightmapped && rgbm;
    default:
        return false;
    }
}

// The vertex-lit order: the shader takes no part and static batches sort ascending.
int CompareVertexGrouping(const RenderObjectData& a, const RenderObjectData& b)
{
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex ? -1 : 1;
    if (a.staticBatchKey != b.staticBatchKey)
        return a.staticBatchKey < b.staticBatchKey ? -1 : 1;
    if (a.staticBatchKey == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex ? -1 : 1;
    const int32_t ma = a.material->GetInstanceID(), mb = b.material->GetInstanceID();
    if (ma != mb)
        return ma < mb ? -1 : 1;
    return 0;
}

// What the drawing stage needs of an object besides its render data. The lights are found by their
// offset in a byte buffer shared by all objects, since that buffer can move while it is being
// filled.
struct VertexObject
{
    float invScale;
    float lodFade;
    uint32_t lightsOffset;
    int32_t subShader;
};

// Each object's light data begins with the count. It is copied out byte by byte instead of being
// read through a cast pointer.
int32_t VertexLightCount(const std::vector<uint8_t>& buffer, uint32_t offset)
{
    int32_t count;
    std::memcpy(&count, buffer.data() + offset, sizeof(count));
    return count;
}

const ActiveLight* const* VertexLights(const std::vector<uint8_t>& buffer, uint32_t offset)
{
    // The light pointers follow 8 bytes after the start, beyond the count. Only as many as
    // VertexLightCount reports may be read.
    return reinterpret_cast<const ActiveLight* const*>(buffer.data() + offset + 8);
}
} // namespace

// Picks subshaders and lights, sorts the passes and draws them, without any shadow work. As in the
// forward loop, a missing device counts as success and false means that the clear failed.
bool RenderVertexLitLoop(RenderLoop& loop, RenderObjectList& list, bool opaqueOrder, bool clearCamera)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return true;
    const CullOutput& output = *loop.cullOutput;
    const uint32_t options = GetQualityShaderOptions();
    const LightmapSettings* lightmaps = GetLightmapSettings();
    const bool rgbm = false;
    std::vector<VertexObject> objects;
    objects.reserve(list.size());
    // Stays -1 for an object that is skipped for want of a subshader; no pass refers to it
    // afterwards.
    std::vector<int32_t> objectSlot(list.size(), -1);
    std::vector<uint8_t> lightData;
    lightData.reserve(list.size() * 4 * sizeof(void*));
    std::vector<RenderPassEntry> passes;
    passes.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        const RenderObjectData& ro = list[i];
        // Lightmapped here means a lightmap that exists, not merely an index that could name one.
        const bool lightmapped = lightmaps && ro.lightmapIndex < lightmaps->GetTextureIDCacheCount() &&
                                 lightmaps->GetTextureIDCache()[3 * size_t(ro.lightmapIndex)] != 0;
        const Prismel::RuntimeShader& shader = *ro.shader->GetRuntimeShader();
        int subShader = ro.subShaderIndex;
        // The forward path isn't tried here, so an object that doesn't name a subshader gets one
        // of the two vertex-lit ones or is left out.
        if (subShader == -1)
            subShader = shader.m_PathSubShader[lightmapped ? 1 : 0];
        if (subShader < 0 || size_t(subShader) >= shader.m_SubShaders.size())
            continue;
        const VisibleEntry& visible = *ro.visible;
        // Marks where this object's lights will start, so it has to be read before
        // ComputeVertexLitLights appends them.
        const uint32_t offset = uint32_t(lightData.size());
        objectSlot[i] = int32_t(objects.size());
        objects.push_back({visible.transform.invScale, visible.lodFade, offset, subShader});
        ComputeVertexLitLights(
            lightData, output.hasObjectLights ? output.objectLights.data() + visible.lightsOffset : nullptr,
            output.hasObjectLights ? int(visible.lightsCount) : 0, output.activeLights, visible);
        const Prismel::SubShader& sub = *shader.m_SubShaders[size_t(subShader)];
        // Stops at two, as in the forward loop: the flag only needs to know whether there is more
        // than one usable pass.
        int used = 0;
        for (size_t p = 0; p < sub.GetPassCount() && used < 2; ++p)
            if (IsVertexPassUsed(options, sub.GetPass(p)->RequiresSoftVegetation() ? 1u : 0u,
                                 sub.GetPass(p)->GetLightMode(), lightmapped, rgbm))
                ++used;
        bool first = true;
        for (size_t p = 0; p < sub.GetPassCount(); ++p)
        {
            if (!IsVertexPassUsed(options, sub.GetPass(p)->RequiresSoftVegetation() ? 1u : 0u,
                                  sub.GetPass(p)->GetLightMode(), lightmapped, rgbm))
                continue;
            uint32_t flags = uint32_t(p & 0xFF);
            if (first)
                flags |= kVertexFirstPassFlag;
            if (used >= 2)
                flags |= kVertexMultiPassFlag;
            first = false;
            passes.push_back({int32_t(i), flags});
        }
    }
    auto before = [&](const RenderPassEntry& x, const RenderPassEntry& y)
    {
        const RenderObjectData &a = list[size_t(x.objectIndex)], &b = list[size_t(y.objectIndex)];
        if (int c = CompareLayers(a, b))
            return c < 0;
        // Blended objects sort by distance before grouping, the smaller value first. Opaque ones
        // reach distance only near the end, with the larger first, so that grouping by state wins.
        if (!opaqueOrder && a.sortDistance != b.sortDistance)
            return a.sortDistance < b.sortDistance;
        const bool fa = x.flags & kVertexFirstPassFlag, fb = y.flags & kVertexFirstPassFlag;
        if (fa != fb)
            return fa;
        if (int c = CompareVertexGrouping(a, b))
            return c < 0;
        if (!opaqueOrder)
            return x.PassIndex() == y.PassIndex() ? x.objectIndex < y.objectIndex
                                                  : x.PassIndex() < y.PassIndex();
        // Pass, then distance, then object index: no two entries agree in all of these, so the
        // result is the same on each run.
        if (x.PassIndex() != y.PassIndex())
            return x.PassIndex() < y.PassIndex();
        if (a.sortDistance != b.sortDistance)
            return a.sortDistance > b.sortDistance;
        return x.objectIndex < y.objectIndex;
    };
    std::sort(passes.begin(), passes.end(), before);

    RenderableWalk renderables(&output);
    device->SetViewMatrix(loop.worldToCamera);
    device->SetSRGBWrite(WritesSRGB(GetActiveColorSpace() == 1, loop.camera.GetTargetTexture()));
    // Leaving here needs no clean-up of draws, because nothing has been added to a batch yet.
    if (clearCamera && !ClearCameraOfLoop(loop))
        return false;
    const int lodFadeKeyword = ShaderKeyword::Create("ENABLE_LOD_FADE");
    BatchRenderer batch;
    const RenderObjectData* previous = nullptr;
    const VertexObject* previousObject = nullptr;
    int previousPass = -1;
    const ChannelAssigns* channels = nullptr;
    int currentQueue = -1;
    for (const RenderPassEntry& entry : passes)
    {
        const RenderObjectData& ro = list[size_t(entry.objectIndex)];
        const VertexObject& object = objects[size_t(objectSlot[size_t(entry.objectIndex)])];
        if (ro.queue > currentQueue)
        {
            batch.Flush();
            renderables.DrawUpTo(ro.queue, loop.queueLow);
            currentQueue = ro.queue;
        }
        const float* scaleOffset = LightmapScaleOffsetOf(ro);
        // The same tests as in BatchKey, written out against the object that opened the current
        // batch. The null checks come first, so the first pass counts as different and is set up.
        bool same = previous && previousObject && previousPass == entry.PassIndex() &&
                    SameRendererFlags(*previous->visible->renderer, *ro.visible->renderer) &&
                    std::memcmp(LightmapScaleOffsetOf(*previous), scaleOffset, 4 * sizeof(float)) == 0 &&
                    CustomPropertiesHashOf(*previous->visible->renderer) ==
                        CustomPropertiesHashOf(*ro.visible->renderer) &&
                    previous->material == ro.material && previous->shader == ro.shader &&
                    previousObject->subShader == object.subShader &&
                    previous->lightmapIndex == ro.lightmapIndex &&
                    previous->visible->transform.transformType == ro.visible->transform.transformType &&
                    std::fabs(previousObject->invScale - object.invScale) <= 1e-6f &&
                    std::fabs(previousObject->lodFade - object.lodFade) < 0.0625f;
        if (same)
        {
            // Counts are compared before the pointers, since n bounds the bytes read from both
            // arrays. The same lights in another order count as different, which costs only an
            // extra set-up.
            const int32_t n = VertexLightCount(lightData, object.lightsOffset);
            same = n == VertexLightCount(lightData, previousObject->lightsOffset) &&
                   std::memcmp(VertexLights(lightData, object.lightsOffset),
                               VertexLights(lightData, previousObject->lightsOffset),
                               sizeof(void*) * size_t(n)) == 0;
        }
        // An object outside static batches that has several passes is set up again even when
        // nothing changed, so it is drawn separately from its neighbours.
        const bool setUp = !same || (ro.staticBatchKey == 0 && (entry.flags & kVertexMultiPassFlag));
        if (setUp)
        {
            batch.Flush();
            // Remembered only when a batch opens, so later draws are measured against its first
            // one. The pointers stay valid because neither list nor objects changes any more.
            previous = &ro;
            previousObject = &object;
            previousPass = entry.PassIndex();
        }
        device->SetWorldMatrix(Matrix4x4f());
        SetupAmbient();
        SetLODFadeAndScale(*device, object.lodFade, object.invScale, lodFadeKeyword);
        // The renderer's own values of what the pass state reads (culling, blending, masks).
        ro.visible->renderer->ApplyCustomPropertiesToMaterial(*ro.material, *ro.shader, object.subShader);
        if (setUp)
        {
            // Lightmaps and device lights are in place before the pass is set. A draw that
            // continues the batch relies on them and on the channels stored here.
            SetupObjectLightmaps(lightmaps, ro.lightmapIndex, scaleOffset, true);
            SetVertexLitDeviceLights(VertexLightCount(lightData, object.lightsOffset),
                                     VertexLights(lightData, object.lightsOffset));
            channels = ro.material->SetPassWithShader(entry.PassIndex(), ro.shader, object.subShader);
        }
        if (channels)
            batch.Add(ro.visible->renderer, ro.subsetIndex, *channels, ro.visible->transform.worldMatrix,
                      ro.visible->transform.transformType);
    }
    // Sends out the last batch while its sRGB setting and view matrix are still in force; both are
    // reset right after.
    batch.Flush();
    device->SetSRGBWrite(false);
    device->SetViewMatrix(loop.worldToCamera);
    // Draws the renderables above the last pass's queue but below the end of the range. With an
    // empty list, this call draws the whole range.
    renderables.DrawRest(loop.queueLow, loop.queueHigh);
    return true;
}
