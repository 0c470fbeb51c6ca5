// The prepass lighting path: its sort, the base pass with its stencil marks, the depth source
// for the lights, the light buffer with one volume or quad per light, the final pass, and the
// depth textures the path makes itself.
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/LightProbeInterpolation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "Runtime/Camera/ActiveLights.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRender.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightSelection.h"
#include "Runtime/Camera/ObjectRenderState.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ReplacementRender.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsHelper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Prismel/PrismelShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/LightmapSettings.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"

namespace
{
constexpr int kPrePassPath = 3; // the runtime shader's path slot of prepass subshaders
constexpr int kColorFormatDefault = 0;
constexpr int kColorFormatDepth = 1;
constexpr uint32_t kHideAndDontSaveFlags = 13;

// Decodes one sRGB channel to linear light: the straight segment up to 0.04045 (negative input
// included), the sRGB curve below 1 and a plain 2.4 power from 1 up. For example, 0.5 gives about
// 0.214. Both upper branches give 1 at an input of 1, so brighter values continue without a jump.
float LinearChannel(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

// Alpha is passed through unconverted. Without render settings the result is black with zero
// alpha, so callers need no check.
ColorRGBAf Ambient(bool linear)
{
    RenderSettings* settings = GetRenderSettings();
    ColorRGBAf c = settings ? settings->GetAmbientLight() : ColorRGBAf{0, 0, 0, 0};
    if (linear)
    {
        c.r = LinearChannel(c.r);
        c.g = LinearChannel(c.g);
        c.b = LinearChannel(c.b);
    }
    return c;
}

Mesh* DefaultLightShapeGetter(const char* name)
{
    return GetBuiltinResource<Mesh>(name);
}
// Never null: SetLightShapeMeshGetter puts the default back when given null.
LightShapeMeshGetter g_LightShapeGetter = &DefaultLightShapeGetter;

// Process-wide resources of the lighting, created on first use. Kept by instance ID so that a
// destroyed one is noticed and made again.
struct PrePassResources
{
    int32_t lightingMaterial = 0;
    int32_t combineMaterial = 0;
    int32_t collectMaterial = 0;
    int32_t meshes[3] = {}; // icosahedron, icosphere, pyramid
};
PrePassResources g_Resources;

const char* const kLightShapeNames[3] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};

// Returns the kept mesh while its instance ID still resolves, otherwise asks the getter again. A
// failed lookup stores 0 and returns null, so the next call retries and callers must cope with a
// missing mesh.
Mesh* LightShape(int index)
{
    if (Mesh* kept = ResolveTypedInstanceID<Mesh>(g_Resources.meshes[index]))
        return kept;
    Mesh* mesh = g_LightShapeGetter ? g_LightShapeGetter(kLightShapeNames[index]) : nullptr;
    g_Resources.meshes[index] = mesh ? mesh->GetInstanceID() : 0;
    return mesh;
}

// Creates the material on first use and remembers its ID in `kept`. When the shader is missing or
// unsupported the result is null and `kept` is left as it was, so a later call tries again.
Vantu::Material* MaterialOnce(int32_t& kept, const char* shaderName, const char* builtinFile)
{
    if (Vantu::Material* material = ResolveTypedInstanceID<Vantu::Material>(kept))
        return material;
    Shader* shader = FindInternalShader(shaderName, builtinFile);
    if (!shader)
        return nullptr;
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, kHideAndDontSaveFlags);
    kept = material ? material->GetInstanceID() : 0;
    return material;
}

// An explicit subshader choice wins; -1 means none was made and the shader's prepass slot decides.
// That slot can be -1 as well, which SubShaderOf turns into null.
int PrePassSubShader(const RenderObjectData& ro)
{
    if (ro.subShaderIndex != -1)
        return ro.subShaderIndex;
    return ro.shader->GetRuntimeShader()->m_PathSubShader[kPrePassPath];
}

const Prismel::SubShader* SubShaderOf(const RenderObjectData& ro, int index)
{
    const Prismel::RuntimeShader* shader = ro.shader->GetRuntimeShader();
    if (!shader || index < 0 || size_t(index) >= shader->m_SubShaders.size())
        return nullptr;
    return shader->m_SubShaders[size_t(index)];
}

// Strict ordering for std::sort: each key decides only when all those before it are equal. Batches
// form between neighbours in the list, so objects with equal lightmap, static batch key and
// material must end up adjacent. Larger batch keys come first, which puts key 0 behind the
// positive ones.
bool PrePassBefore(const RenderObjectData& a, const RenderObjectData& b)
{
    if (a.sortingLayer != b.sortingLayer)
        return a.sortingLayer < b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder)
        return a.sortingOrder < b.sortingOrder;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchKey != b.staticBatchKey)
        return a.staticBatchKey > b.staticBatchKey;
    const int32_t ma = a.material->GetInstanceID(), mb = b.material->GetInstanceID();
    if (ma != mb)
        return ma < mb;
    return a.sortDistance > b.sortDistance;
}

void ApplyCustomProperties(const RenderObjectData& ro, int subShader)
{
    ro.visible->renderer->ApplyCustomPropertiesToMaterial(*ro.material, *ro.shader, subShader);
}

bool WithinShadowDistance(const RenderObjectData& ro, const Matrix4x4f& view, float shadowDistance)
{
    const Vector3f& e = ro.visible->transform.worldAABB.m_Extent;
    // Row 2 of the view matrix is the view's z axis, so this is the half-depth of the object's box
    // along the view. An object is beyond the shadows only when its whole box is: with a distance
    // of 50 and a half-depth of 2, a viewDepth of 51 is within and 53 is beyond.
    const float extent =
        std::fabs(view.Get(2, 0)) * e.x + std::fabs(view.Get(2, 1)) * e.y + std::fabs(view.Get(2, 2)) * e.z;
    return !(ro.viewDepth - shadowDistance > extent);
}

struct ReceiverBox
{
    // Inverted infinities let the first Encapsulate take over the given box's corners without a
    // special case. ReceiverBoxEmpty recognises a box that was never grown.
    Vector3f min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity()};
    Vector3f max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                 -std::numeric_limits<float>::infinity()};
    void Encapsulate(const AABB& box)
    {
        const Vector3f lo = box.m_Center - box.m_Extent, hi = box.m_Center + box.m_Extent;
        min = Vector3f(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z));
        max = Vector3f(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
    }
};

bool ReceiverBoxEmpty(const ReceiverBox& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.min.x == inf && box.min.y == inf && box.min.z == inf) ||
           (box.max.x == -inf && box.max.y == -inf && box.max.z == -inf);
}

// Returns a pooled buffer ready to render into, or null. A buffer that can't be created goes
// straight back, so null leaves nothing to release. A returned one is the caller's to hand to
// AddFrameTemporary or ReleaseTempBuffer.
RenderTexture* TempTexture(int width, int height, int depthFormat, int colorFormat)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (!pool)
        return nullptr;
    RenderTexture* rt = pool->GetTempBuffer(width, height, depthFormat, colorFormat, 0, 1, 1);
    if (!rt)
        return nullptr;
    rt->SetFilterMode(0);
    if (!rt->IsCreated() && !rt->Create())
    {
        pool->ReleaseTempBuffer(rt);
        return nullptr;
    }
    return rt;
}

// Renders into one texture's colour while testing against another surface's depth and stencil. The
// normals and the light buffer both use the camera target's depth surface this way, so the marks
// written in the base pass can mask the lights.
bool SetActiveWithDepth(RenderTexture* color, RenderSurfaceHandle depth)
{
    RenderSurfaceHandle surface = color->GetColorSurface();
    return RenderTexture::SetActiveSurfaces(1, &surface, depth, color, 0, -1, 0);
}

void ClearTarget(uint32_t bits, float r, float g, float b, float a)
{
    const float color[4] = {r, g, b, a};
    GraphicsHelper::Clear(bits, color, 1.0f, 0);
}

// Both faces get the same test and operations, so a light volume follows the same rules whichever
// side is drawn. Mind the parameter order: pass, then fail, then depth fail.
GfxStencilState StencilBothFaces(uint32_t readMask, uint32_t writeMask, uint32_t func, uint32_t pass,
                                 uint32_t fail, uint32_t zfail)
{
    GfxStencilState s;
    s.stencilEnable = 1;
    s.readMask = readMask;
    s.writeMask = writeMask;
    s.stencilFuncFront = s.stencilFuncBack = func;
    s.stencilPassOpFront = s.stencilPassOpBack = pass;
    s.stencilFailOpFront = s.stencilFailOpBack = fail;
    s.stencilZFailOpFront = s.stencilZFailOpBack = zfail;
    return s;
}

void DrawObject(BatchRenderer& batch, const RenderObjectData& ro, const ChannelAssigns& channels)
{
    batch.Add(ro.visible->renderer, ro.subsetIndex, channels, ro.visible->transform.worldMatrix,
              ro.visible->transform.transformType);
}

// The state a draw of the base or final pass continues a batch with. Only statically batched
// renderers continue one; every other object is drawn on its own.
struct PrePassBatchState
{
    const RenderObjectData* object = nullptr;
    int subShader = -1;
    const float* lightmapScaleOffset = nullptr; // final pass only

    // The object kept here is the first of its batch, not the last one added, so small differences
    // in LOD fade can't add up: with a tolerance of 0.0625, fades of 0.50 and 0.55 share a batch
    // and a following 0.60 starts a new one.
    bool Continues(const RenderObjectData& ro, int sub, const float* scaleOffset,
                   float lodFadeTolerance) const
    {
        if (!object || ro.staticBatchKey == 0)
            return false;
        const TransformInfo& a = object->visible->transform;
        const TransformInfo& b = ro.visible->transform;
        // The float comparisons are negated so that a NaN breaks the batch instead of joining it.
        if (a.transformType != b.transformType || object->material != ro.material ||
            object->shader != ro.shader || subShader != sub ||
            object->visible->renderer->GetCustomPropertiesHash() !=
                ro.visible->renderer->GetCustomPropertiesHash() ||
            !(std::fabs(a.invScale - b.invScale) <= 1e-6f) ||
            !(std::fabs(object->visible->lodFade - ro.visible->lodFade) <= lodFadeTolerance))
            return false;
        // The base pass gives null and skips this; the final pass sets lightmaps per batch, so the
        // index and all four scale and offset values must match.
        if (scaleOffset && (object->lightmapIndex != ro.lightmapIndex || !lightmapScaleOffset ||
                            std::memcmp(lightmapScaleOffset, scaleOffset, 4 * sizeof(float)) != 0))
            return false;
        return true;
    }
};

// The lightmap settings hold light probes with at least one probe.
bool HasLightProbes()
{
    const LightProbes* probes = GetLightProbes();
    return probes && !probes->positions.empty();
}

// A renderer component (one-frame renderers never are) lit by the scene's probes.
bool UsesLightProbes(const RenderObjectData& ro, bool probesApply)
{
    if (!probesApply)
        return false;
    const Renderer* renderer = dynamic_cast<const Renderer*>(ro.visible->renderer);
    return renderer && renderer->GetUseLightProbes();
}

// The normals texture, with the camera target's depth and stencil.
RenderTexture* RenderBasePass(RenderLoop& loop, RenderObjectList& list, RenderSurfaceHandle targetDepth,
                              const LayerStencilTable& layers, ReceiverBox& receivers,
                              RenderObjectList& leftovers, int width, int height)
{
    GfxDevice& device = *GetGfxDevice();
    device.SetNormalizationAndWinding(0, false);
    // Pixels that pass the depth test take the reference, the others keep their value, so each
    // pixel ends up with the marks of its front-most surface. Write mask 0xEF leaves bit 0x10
    // untouched.
    const DeviceStencilState* stencil = device.CreateStencilState(
        StencilBothFaces(0xFF, 0xEF, kFuncAlways, kStencilOpReplace, kStencilOpKeep, kStencilOpKeep));

    RenderTexture* normals = TempTexture(width, height, 0, kColorFormatDefault);
    if (!normals)
        return nullptr;
    SetActiveWithDepth(normals, targetDepth);
    AddFrameTemporary(loop, normals);
    // A camera that clears nothing keeps the depth and stencil already in its target; the normals
    // are cleared either way.
    ClearTarget(loop.camera.GetClearFlags() == kCameraClearNothing
                    ? kGfxClearColor
                    : kGfxClearColor | kGfxClearDepth | kGfxClearStencil,
                0, 0, 0, 0);
    device.SetViewMatrix(loop.worldToCamera);

    // Outside dual lightmaps the probes hold the baked lights: objects lit by them are marked
    // like lightmapped ones, so the automatic lights leave them out.
    const LightmapSettings* lightmapSettings = GetLightmapSettings();
    const bool probesMarked =
        HasLightProbes() && !(lightmapSettings && lightmapSettings->GetLightmapsMode() == 1);
    leftovers.reserve(list.size() / 16);
    const float shadowDistance = loop.shadowCullData ? loop.shadowCullData->shadowDistance : 0.0f;
    BatchRenderer batch;
    // Keeps pointers into the list, which must not change while the loop runs.
    PrePassBatchState previous;
    int continued = 0; // draws in the batch that continued it
    int previousPass = -1, previousReference = -1;
    const ChannelAssigns* channels = nullptr;
    for (const RenderObjectData& ro : list)
    {
        const int subShader = PrePassSubShader(ro);
        const bool withinShadows = WithinShadowDistance(ro, loop.worldToCamera, shadowDistance);
        const Prismel::SubShader* sub = SubShaderOf(ro, subShader);
        if (!sub ||
            (ro.subShaderIndex == -1 && ro.shader->GetRuntimeShader()->m_PathSubShader[kPrePassPath] == -1))
        {
            // An object without a prepass subshader goes to the forward path, where it can still
            // receive shadows, so its box counts if it is near enough and receives them.
            if (withinShadows && ro.visible->renderer->GetReceiveShadows())
                receivers.Encapsulate(ro.visible->transform.worldAABB);
            leftovers.push_back(ro);
            continue;
        }
        if (previous.Continues(ro, subShader, nullptr, 0.0625f))
            ++continued;
        else
        {
            batch.Flush();
            continued = 0;
            previous = PrePassBatchState{&ro, subShader, nullptr};
        }
        SetLODFadeAndScale(device, ro.visible->lodFade, ro.visible->transform.invScale);
        ApplyCustomProperties(ro, subShader);

        // Lightmapped objects, and probe-lit ones when probesMarked is set, go without the
        // not-lightmapped flag. RenderLight tells the two groups apart by it.
        uint32_t value = ro.visible->renderer->IsLightmapped() || UsesLightProbes(ro, probesMarked)
                             ? kPrePassStencilCovered
                             : kPrePassStencilCovered | kPrePassStencilNotLightmapped;
        if (!withinShadows)
            value |= kPrePassStencilBeyondShadows;
        const int layer = ro.visible->renderer->GetLayer();
        // Only a layer that some light leaves out can have a bit. If layers 8 and 12 are the
        // excluded ones, they hold bits 3 and 2, and an object on layer 12 adds 4 to its
        // reference.
        const int reference =
            int(value) + (layer >= 0 && layer < 32 && layers.bit[layer] >= 0 ? 1 << layers.bit[layer] : 0);
        for (size_t p = 0; p < sub->GetPassCount(); ++p)
        {
            if (sub->GetPass(p)->GetLightMode() != Prismel::kPassPrePassBase)
                continue;
            // Pass and stencil reference are device state shared by the whole batch, so queued
            // draws must go out before either changes.
            if (int(p) != previousPass || reference != previousReference)
            {
                batch.Flush();
                continued = 0;
                device.SetStencilState(stencil, reference);
                channels = ro.material->SetPassWithShader(int(p), ro.shader, subShader);
                previousPass = int(p);
                previousReference = reference;
            }
            else if (continued < 2)
            {
                // The first object of a batch and the first one continuing it set the state; later
                // ones reuse the pass and channels. For three matching objects `continued` runs 0,
                // 1, 2, so the third only adds its draw.
                device.SetStencilState(stencil, reference);
                channels = ro.material->SetPassWithShader(int(p), ro.shader, subShader);
            }
            receivers.Encapsulate(ro.visible->transform.worldAABB);
            if (channels)
                DrawObject(batch, ro, *channels);
        }
    }
    batch.Flush();
    return normals;
}

// On the 2.0 device the depth comes from drawing the base passes again into a depth texture.
RenderTexture* RenderSeparateDepth(RenderLoop& loop, RenderObjectList& list, int width, int height)
{
    GfxDevice& device = *GetGfxDevice();
    // This texture has a depth buffer of its own, so the camera target's depth surface isn't bound
    // here. On null the caller falls back to the target's own depth texture ID.
    RenderTexture* depth = TempTexture(width, height, 2, kColorFormatDepth);
    if (!depth)
        return nullptr;
    RenderTexture::SetActive(depth, 0, -1, 0);
    ClearTarget(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, 0, 0, 0, 0);
    AddFrameTemporary(loop, depth);
    device.SetViewMatrix(loop.worldToCamera);
    BatchRenderer batch;
    for (const RenderObjectData& ro : list)
    {
        const int subShader = PrePassSubShader(ro);
        const Prismel::SubShader* sub = SubShaderOf(ro, subShader);
        // The same test as in RenderBasePass, so both draw the same objects; PrePassRenderLoop
        // adds the leftovers later if they are needed.
        if (!sub ||
            (ro.subShaderIndex == -1 && ro.shader->GetRuntimeShader()->m_PathSubShader[kPrePassPath] == -1))
            continue;
        SetLODFadeAndScale(device, ro.visible->lodFade, ro.visible->transform.invScale);
        ApplyCustomProperties(ro, subShader);
        for (size_t p = 0; p < sub->GetPassCount(); ++p)
        {
            if (sub->GetPass(p)->GetLightMode() != Prismel::kPassPrePassBase)
                continue;
            if (const ChannelAssigns* channels = ro.material->SetPassWithShader(int(p), ro.shader, subShader))
            {
                DrawObject(batch, ro, *channels);
                // Flushed at once, because the next object's pass would otherwise apply to a draw
                // still queued.
                batch.Flush();
            }
        }
    }
    return depth;
}

// What stays the same for all lights of one view. Several members refer to locals and parameters
// of RenderLighting, so the context must not outlive that call. Through lightBuffer the first
// light drawn hands back the buffer it creates.
struct LightingContext
{
    RenderLoop& loop;
    RenderTexture*& lightBuffer;
    RenderSurfaceHandle targetDepth;
    int width, height;
    bool hdr;
    int lightmapsMode;
    const LayerStencilTable& layers;
    const Vector4f& fade;
    Vantu::Material* material;
    // Shadows: the receivers of the view (grown a little), the current quality level's shadows
    // setting and the camera's matrices to come back to after a shadow map.
    const MinMaxAABB& receivers;
    int qualityShadows;
    const Matrix4x4f& cameraView;
    const Matrix4x4f& cameraProjection;
    const DeviceStencilState* noStencil;
};

// Draws the light's volume, with the channels of the pass just set, or a screen quad over the
// light's rectangle whose normals carry the view rays. A light whose mesh is missing is drawn
// as a quad: the stencil marks still bound it.
void DrawLightShape(LightingContext& c, const ActiveLight& active, const Vector3f& position,
                    const Matrix4x4f& lightMatrix, bool asQuad, const ChannelAssigns* channels)
{
    GfxDevice& device = *GetGfxDevice();
    const Light& light = *active.light;
    const int type = light.GetType();
    Mesh* mesh = nullptr;
    Matrix4x4f world;
    if (!asQuad && type == kLightSpot)
    {
        mesh = LightShape(2);
        // Range divided by the cotangent is range times the tangent of the half angle, the
        // half-width of the cone at its far end: a range of 10 gives 10 at a half angle of 45
        // degrees and about 5.8 at 30. The floor prevents a division by zero.
        const float side = light.GetRange() / std::max(light.GetCotanHalfSpotAngle(), 1e-6f);
        world = lightMatrix;
        for (int r = 0; r < 3; ++r)
        {
            // Scaling the first three columns works along the light's own axes and leaves its
            // position, in the fourth, alone.
            world.Get(r, 0) *= side;
            world.Get(r, 1) *= side;
            world.Get(r, 2) *= light.GetRange();
        }
    }
    else if (!asQuad && type == kLightPoint)
    {
        // A light taller than a quarter of the view gets the icosphere, a smaller one the
        // icosahedron. RenderLight makes the same choice before marking; keep the two alike, so
        // that the mesh it checked is the mesh drawn.
        mesh = LightShape(active.screenRect.height > 0.25f ? 1 : 0);
        world.SetTranslate(position);
        world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = light.GetRange();
    }
    if (mesh && channels)
    {
        device.SetWorldMatrix(world);
        for (int s = 0; s < mesh->GetSubMeshCount(); ++s)
            DrawUtil::DrawMesh(*channels, *mesh, s);
        device.SetWorldMatrix(Matrix4x4f());
        return;
    }
    Camera& camera = c.loop.camera;
    // Restores the camera's view and projection on return; later draws still need them.
    const DeviceViewProjState saved(device);
    const Rectf& r = active.screenRect;
    const float corners[4][2] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    // Slightly beyond the near plane, so rounding can't put the points in front of it. All four
    // rays share this depth, so interpolating them across the quad gives each pixel's ray.
    const float depth = camera.GetEffectiveNear() * 1.001f;
    Vector3f rays[4];
    for (int i = 0; i < 4; ++i)
        rays[i] = camera.ViewportToViewSpacePoint(Vector3f(corners[i][0], corners[i][1], depth));
    LoadOrtho(0, camera.GetEffectiveFar(), true, device);
    device.ImmediateBegin(kPrimitiveQuads);
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateNormal(rays[i].x, rays[i].y, rays[i].z);
        device.ImmediateVertex(corners[i][0], corners[i][1], 0);
    }
    device.ImmediateEnd();
}

bool ReceiversEmpty(const MinMaxAABB& box)
{
    // Negated, so that a box inverted on a single axis, or one holding a NaN, already counts as
    // empty.
    return !(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z);
}

// The prepass's built-in lighting and collection shaders are one GLSL ES 1.00 text for both
// devices, and that language reads shadow samplers only through the 2.0 device's extension: on
// the 3.0 device the prepass makes plain depth maps, which its shaders read by comparing depths.
class PlainShadowMapsOnES3
{
  public:
    // The flag is saved before it changes and the destructor puts it back on every way out, so
    // only maps made while the object lives are affected.
    PlainShadowMapsOnES3() : m_Saved(GetGraphicsCaps().hasNativeShadowMap)
    {
        GfxDevice* device = GetGfxDevice();
        if (device && device->GetRenderer() == kGfxRendererOpenGLES30)
            GetGraphicsCaps().hasNativeShadowMap = false;
    }
    ~PlainShadowMapsOnES3() { GetGraphicsCaps().hasNativeShadowMap = m_Saved; }
    PlainShadowMapsOnES3(const PlainShadowMapsOnES3&) = delete;
    PlainShadowMapsOnES3& operator=(const PlainShadowMapsOnES3&) = delete;

  private:
    bool m_Saved;
};

// Collects the main directional light's shadow map into a screen-size texture: each pixel's
// position, from the camera's depth texture along its view ray, looked up in the map. Red
// holds the shadow term. The map goes back to the pool; null when nothing could be collected.
RenderTexture* CollectScreenShadows(LightingContext& c, const Light& light, RenderTexture* map,
                                    int shadowType)
{
    GfxDevice& device = *GetGfxDevice();
    Vantu::Material* collect =
        MaterialOnce(g_Resources.collectMaterial, "Hidden/Internal-PrePassCollectShadows",
                     "Internal-PrePassCollectShadows.shader");
    RenderTexture* screen = collect ? TempTexture(c.width, c.height, 0, kColorFormatDefault) : nullptr;
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    // The map is released on this path too, so the caller must drop its pointer whatever comes
    // back.
    if (!screen)
    {
        if (pool)
            pool->ReleaseTempBuffer(map);
        return nullptr;
    }
    // The third argument is false while the map itself is read and becomes true below, once the
    // screen texture takes its place.
    SetShadowsKeywords(kLightDirectional, shadowType, false, false);
    RenderTexture::SetActive(screen, 0, -1, 0);
    ClearTarget(kGfxClearColor, 1, 0, 1, 0);
    DeviceMatricesState saved(device);
    LoadOrtho(-1, 100, false, device);
    if (Prismel::PropertySheet* sheet = collect->GetProperties())
        sheet->SetTexture(FastPropertyName("_ShadowMapTexture").index, map);
    Camera& camera = c.loop.camera;
    Transform* transform = camera.GetGameObject() ? camera.GetGameObject()->GetTransform() : nullptr;
    const Matrix4x4f worldToCamera = transform ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f();
    if (collect->SetPass(0))
    {
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        device.ImmediateBegin(kPrimitiveQuads);
        for (const auto& corner : corners)
        {
            // The view ray to the far plane, in the camera transform's space (z forward).
            const Vector3f far = camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], camera.GetFar()));
            // The corners lie on one plane at the far distance, so interpolation gives each
            // pixel's exact ray, and scaling it by depth as a fraction of that distance gives the
            // position. With a far distance of 100, a fraction of 0.25 lands 25 units ahead.
            const Vector3f ray = worldToCamera.MultiplyPoint3(far);
            device.ImmediateTexCoordAll(corner[0], corner[1], 0);
            device.ImmediateNormal(ray.x, ray.y, ray.z);
            device.ImmediateVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmediateEnd();
    }
    // The draw above reads the map, so it can't go back to the pool any earlier.
    if (pool)
        pool->ReleaseTempBuffer(map);
    SetShadowsKeywords(kLightDirectional, shadowType, true, true);
    if (shadowType == 2 && SoftShadowsEnabled())
        screen = BlurScreenShadowMap(screen, 0, camera.GetFar(), light.GetShadows().m_Softness,
                                     light.GetShadows().m_SoftnessFade);
    return screen;
}

// The light's shadows before it draws: a spot light's shadow map, a point light's cube or a
// directional light's map collected into screen space, set on the lighting material with the
// keywords that read it. Null, with the shadow keywords off, when the light draws unshadowed:
// no shadows in this view, no receivers, shadows off in the quality level or no map made.
RenderTexture* RenderLightShadows(LightingContext& c, const ActiveLight& active)
{
    GfxDevice& device = *GetGfxDevice();
    const Light& light = *active.light;
    const int type = light.GetType();
    int shadowType = light.GetShadows().m_Type;
    // Quality level 1 caps the type, so a light of type 2, the one CollectScreenShadows may blur,
    // falls back to type 1.
    if (c.qualityShadows == 1)
        shadowType = std::min(shadowType, 1);
    // Leaving here changes only the keywords: the target and matrices set before are still in
    // place. Past this point the shadow map takes them over, and the end of the function has to
    // bring them back.
    if (!active.castsShadows || !c.loop.shadowCullData || ReceiversEmpty(c.receivers) ||
        c.qualityShadows == 0 || shadowType == 0)
    {
        SetNoShadowsKeywords();
        return nullptr;
    }
    const PlainShadowMapsOnES3 plainMaps;
    SetShadowsKeywords(type, shadowType, false, true);
    device.SetViewMatrix(c.cameraView);
    // A stencil test left from the previous light must not mask the shadow map.
    device.SetStencilState(c.noStencil, 0);
    ShadowCascadeInfo info;
    // Copies the cull data into the base part, so that RenderShadowMap gets a structure of its own
    // and the loop's data stays as it is.
    static_cast<ShadowCullData&>(info) = *c.loop.shadowCullData;
    Matrix4x4f matrices[4];
    RenderTexture* map = RenderShadowMap(info, active, c.receivers, matrices);
    if (map)
    {
        // One minus the strength is the light left in full shadow: strength 0.8 gives 0.2.
        // RenderLight sets this constant again for each pass, with the fade in the other
        // components.
        SetShaderVector("_LightShadowData", 1 - light.GetShadows().m_Strength, 0, 0, 0);
        // A point light's cube is looked up by direction: it has no shadow matrix.
        if (type != kLightPoint)
            SetShaderMatrix("_World2Shadow", matrices[0]);
        if (type == kLightDirectional)
        {
            SetCascadedShadowShaderParams(matrices, info.splitDistances, info.splitSpheres);
            // The collected texture replaces the map and may be null, in which case the check
            // below turns the shadow keywords off.
            map = CollectScreenShadows(c, light, map, shadowType);
        }
    }
    if (map)
    {
        const float w = float(map->GetWidth()), h = float(map->GetHeight());
        // Half a texel along each diagonal, about 0.00049 at a width of 1024. `map` may be the
        // screen texture by now, so the size is that of the texture the lighting pass will read.
        SetShaderVector("_ShadowOffsets0", -0.5f / w, -0.5f / h, 0, 0);
        SetShaderVector("_ShadowOffsets1", 0.5f / w, -0.5f / h, 0, 0);
        SetShaderVector("_ShadowOffsets2", -0.5f / w, 0.5f / h, 0, 0);
        SetShaderVector("_ShadowOffsets3", 0.5f / w, 0.5f / h, 0, 0);
        if (Prismel::PropertySheet* sheet = c.material->GetProperties())
            sheet->SetTexture(FastPropertyName("_ShadowMapTexture").index, map);
    }
    else
        SetNoShadowsKeywords();
    // Undoes what the shadow map changed, also when no map came of it, because RenderLight draws
    // straight after this.
    SetActiveWithDepth(c.lightBuffer, c.targetDepth);
    device.SetViewMatrix(c.cameraView);
    device.SetProjectionMatrix(c.cameraProjection);
    SetCameraClipPlanes(device);
    device.SetNormalizationAndWinding(0, false);
    return map;
}

// Draws one light into the light buffer, in an order that matters: shadows come before the
// stencil, raster and depth states, because making them changes device state, and each material
// pass is set before those states so that they override its own. Returns a shadow texture only for
// the main light; that of any other light is released here.
RenderTexture* RenderLight(LightingContext& c, const ActiveLight& active, bool isMainLight)
{
    GfxDevice& device = *GetGfxDevice();
    const Light& light = *active.light;
    const int type = light.GetType();
    Transform* transform = light.GetGameObject() ? light.GetGameObject()->GetTransform() : nullptr;
    const Matrix4x4f lightMatrix = transform ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f();
    const Vector3f position(lightMatrix.Get(0, 3), lightMatrix.Get(1, 3), lightMatrix.Get(2, 3));
    const Vector3f direction(lightMatrix.Get(0, 2), lightMatrix.Get(1, 2), lightMatrix.Get(2, 2));

    // Made by the first light that draws. If that fails the light is skipped and the next one
    // tries again.
    if (!c.lightBuffer)
    {
        c.lightBuffer =
            TempTexture(c.width, c.height, 0, c.hdr ? device.GetDefaultHDRRTFormat() : kColorFormatDefault);
        if (!c.lightBuffer)
            return nullptr;
        SetActiveWithDepth(c.lightBuffer, c.targetDepth);
        // The starting value is 0 with HDR and 1 without. RenderLighting fills its small
        // substitute buffer with the same values, so unlit pixels read alike.
        const float v = c.hdr ? 0.0f : 1.0f;
        ClearTarget(kGfxClearColor, v, v, v, v);
    }
    else
        SetActiveWithDepth(c.lightBuffer, c.targetDepth);

    light.SetLightKeyword();
    const bool linear = GetActiveColorSpace() == 1;
    ColorRGBAf color = light.GetColor();
    if (linear)
    {
        color.r = LinearChannel(color.r);
        color.g = LinearChannel(color.g);
        color.b = LinearChannel(color.b);
    }
    // Intensity is doubled, so 0.5 passes the colour through at full value. Alpha is scaled too,
    // but never made linear.
    const float scale = light.GetIntensity() * 2.0f;

    // The texture matrix of the light.
    const Matrix4x4f worldToLight = transform ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f();
    Matrix4x4f textureMatrix = worldToLight;
    if (type == kLightDirectional)
    {
        Matrix4x4f t, s, ts;
        t.SetTranslate(Vector3f(0.5f, 0.5f, 0));
        // Light-space x and y are divided by the cookie size and moved by 0.5, which centres the
        // cookie on the light: at size 10, x = -5 maps to 0 and x = 5 to 1. The z scale of 0 drops
        // the depth.
        const float inv = 1.0f / std::max(light.GetCookieSize(), 1e-6f);
        s.SetScale(Vector3f(inv, inv, 0));
        MultiplyMatrices4x4(&t, &s, &ts);
        MultiplyMatrices4x4(&ts, &worldToLight, &textureMatrix);
    }
    else if (type == kLightSpot)
    {
        Matrix4x4f t, p, s, tp, tps;
        // The product applies right to left: world to light space, the scale by -0.5, the
        // projection by the cone angle, then the shift. Because the shift follows the projection
        // it is multiplied by w, and is still 0.5 after the division by w.
        t.SetTranslate(Vector3f(0.5f, 0.5f, 0));
        p.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0f, light.GetRange());
        s.SetScale(Vector3f(-0.5f, -0.5f, 1));
        MultiplyMatrices4x4(&t, &p, &tp);
        MultiplyMatrices4x4(&tp, &s, &tps);
        MultiplyMatrices4x4(&tps, &worldToLight, &textureMatrix);
    }
    SetShaderMatrix("_LightMatrix0", textureMatrix);

    Prismel::PropertySheet* sheet = c.material->GetProperties();
    const int32_t cookieID = FastPropertyName("_LightTexture0").index;
    Texture* cookie = light.GetCookie();
    if (!cookie && type == kLightSpot)
        if (RenderSettings* settings = GetRenderSettings())
            cookie = settings->GetDefaultSpotCookie();
    if (cookie && sheet)
        sheet->SetTexture(cookieID, cookie);

    // A volume crossing both planes has its front faces cut by the near plane and its back faces
    // by the far one, so neither side can be drawn whole and the quad takes over. A directional
    // light has no volume at all.
    const bool asQuad = (active.crossesNear && active.crossesFar) || type == kLightDirectional;
    const float range = std::max(light.GetRange(), 1e-6f);
    SetShaderVector("_LightAsQuad", asQuad ? 1.0f : 0.0f, 0, 0, 0);
    // w is one over the squared range: 0.01 for a range of 10, so a squared distance times w
    // reaches 1 at the edge.
    SetShaderVector("_LightPos", position.x, position.y, position.z, 1.0f / (range * range));
    SetShaderVector("_LightDir", direction.x, direction.y, direction.z, 0);
    SetShaderVector("_LightColor", color.r * scale, color.g * scale, color.b * scale,
                    light.GetColor().a * scale);
    if (Texture2D* attenuation = GetAttenuationTexture())
        if (sheet)
            sheet->SetTexture(FastPropertyName("_LightTextureB0").index, attenuation);

    RenderTexture* shadows = RenderLightShadows(c, active);
    const float shadowStrength = light.GetShadows().m_Strength;

    const int mode = active.lightmapMode;
    const bool dual = c.lightmapsMode == 1;
    // Each pass picks one group of pixels by stencil. Mode 0 lights all covered pixels at once;
    // mode 1 outside dual lightmaps lights only those marked as not lightmapped. Otherwise two
    // passes run, first for the pixels not lightmapped and then for the lightmapped ones, each
    // with its own fade constants.
    uint32_t passBits[2] = {0, 0};
    int passCount = 1;
    if (mode == 1 && !dual)
        passBits[0] = kPrePassStencilNotLightmapped;
    else if (mode != 0)
    {
        passBits[0] = kPrePassStencilNotLightmapped;
        passBits[1] = 0;
        passCount = 2;
    }

    // The bits of layers this light leaves out go into the read mask but not the reference, so a
    // pixel carrying one fails the equality test: with layer 12 on bit 2, layerBits is 4 and
    // pixels with that bit stay unlit.
    uint32_t layerBits = 0;
    if (light.GetCullingMask() != 0xFFFFFFFFu)
        for (int l = 0; l < 32; ++l)
            if (!(light.GetCullingMask() & (1u << l)) && c.layers.bit[l] >= 0)
                layerBits |= 1u << c.layers.bit[l];

    const bool volumeLight = type == kLightSpot || type == kLightPoint;
    // Marking needs the volume itself: a light drawn as a quad for want of its mesh is not marked.
    Mesh* shape = type == kLightSpot ? LightShape(2) : LightShape(active.screenRect.height > 0.25f ? 1 : 0);
    // Marking counts faces hidden behind the scene, so the volume must be whole and may cross
    // neither plane. It is limited to mode 0, where a single pass reads the marks: that pass also
    // clears them, and a second would find none.
    bool marking = !active.crossesNear && !active.crossesFar && mode == 0 && volumeLight && shape;
    const ChannelAssigns* markChannels = nullptr;
    if (marking)
    {
        // The default material's pass draws positions; where it has no program (the
        // programmable devices) the lighting pass does, with its colour writes off as well.
        Vantu::Material* defaultMaterial = Vantu::Material::GetDefaultMaterial();
        markChannels = defaultMaterial ? defaultMaterial->SetPass(0) : nullptr;
        if (!markChannels)
            markChannels = c.material->SetPass(0);
        marking = markChannels != nullptr;
    }
    if (marking)
    {
        const ChannelAssigns* channels = markChannels;
        GfxBlendState blend;
        blend.renderTargetWriteMask = 0;
        device.SetBlendState(device.CreateBlendState(blend), 0);
        GfxRasterState raster;
        raster.cullMode = kCullOff;
        device.SetRasterState(device.CreateRasterState(raster));
        GfxDepthState depth;
        depth.depthWrite = 0;
        depth.depthFunc = kFuncLEqual;
        device.SetDepthState(device.CreateDepthState(depth));
        // Each face behind the scene's surface fails the depth test and flips the volume bit. A
        // surface inside the volume hides only the back face: one flip, bit set. A surface in
        // front hides both faces: two flips, bit clear. One behind the volume hides neither. The
        // write mask spares the other marks. The bit has to be 0 beforehand, which is why the
        // lighting pass zeroes it after use.
        device.SetStencilState(device.CreateStencilState(StencilBothFaces(
                                   0xFF, kPrePassStencilLightVolume, layerBits ? kFuncNotEqual : kFuncAlways,
                                   kStencilOpKeep, kStencilOpKeep, kStencilOpInvert)),
                               int(layerBits | 0xC0));
        DrawLightShape(c, active, position, lightMatrix, false, channels);
        GfxBlendState writes;
        device.SetBlendState(device.CreateBlendState(writes), 0);
    }

    for (int p = 0; p < passCount; ++p)
    {
        if (p == 0 || mode == 0)
        {
            // The fade's z and w go to one constant or the other: with the shadow data in the
            // first pass, with vantu_LightmapFade in the second. The constant that goes without
            // them gets zeros.
            SetShaderVector("vantu_LightmapFade", c.fade.x, c.fade.y, 0, 0);
            SetShaderVector("_LightShadowData", 1 - shadowStrength, c.fade.y, c.fade.z, c.fade.w);
        }
        else
        {
            SetShaderVector("vantu_LightmapFade", c.fade.x, c.fade.y, c.fade.z, c.fade.w);
            SetShaderVector("_LightShadowData", 1 - shadowStrength, c.fade.y, 0, 0);
        }
        if (sheet)
            if (Prismel::TexEnv* cookieEnv = sheet->GetTexEnv(cookieID))
                cookieEnv->SetMipBias(-8.0f);
        const int pass = c.material->GetPassCount() >= 2 && c.hdr ? 1 : 0;
        const ChannelAssigns* channels = c.material->SetPass(pass);

        // Mode 0 ignores the lightmapped mark, the other modes compare it. The second pass also
        // reads the beyond-shadows mark; the reference lacks it, so objects past the shadow
        // distance are left out of that pass.
        uint32_t readMask = mode != 0 ? 0xC0 : 0x80;
        if (p == 1 && mode != 0)
            readMask |= kPrePassStencilBeyondShadows;
        readMask |= layerBits;
        GfxStencilState s =
            StencilBothFaces(readMask, 0xFF, kFuncEqual, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep);
        int reference = int(passBits[p] + kPrePassStencilCovered);
        if (marking)
        {
            // Only pixels with the volume bit are lit, and each outcome writes 0 to that bit
            // alone, so the next light starts with it cleared.
            s.writeMask = kPrePassStencilLightVolume;
            s.stencilPassOpFront = s.stencilPassOpBack = kStencilOpZero;
            s.stencilFailOpFront = s.stencilFailOpBack = kStencilOpZero;
            s.stencilZFailOpFront = s.stencilZFailOpBack = kStencilOpZero;
            s.readMask |= kPrePassStencilLightVolume;
            reference += kPrePassStencilLightVolume;
        }
        device.SetStencilState(device.CreateStencilState(s), reference);

        GfxRasterState raster;
        GfxDepthState depth;
        depth.depthWrite = 0;
        depth.depthFunc = kFuncLEqual;
        // The near plane cuts off the front faces here, so the back faces are drawn instead,
        // wherever they lie behind the scene's surface.
        if (active.crossesNear && !active.crossesFar && volumeLight)
        {
            raster.cullMode = kCullFront;
            depth.depthFunc = kFuncGreater;
        }
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetDepthState(device.CreateDepthState(depth));
        DrawLightShape(c, active, position, lightMatrix, asQuad, channels);
    }
    // The light has been drawn, so the pool can reuse its shadow texture for the next one. The
    // main light's goes to the caller, which keeps it for the frame.
    if (shadows && !isMainLight)
    {
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->ReleaseTempBuffer(shadows);
        shadows = nullptr;
    }
    return shadows;
}

RenderTexture* RenderLighting(RenderLoop& loop, const ActiveLights& lights, RenderSurfaceHandle targetDepth,
                              RenderTexture* depthSource, TextureID depthSourceID, RenderTexture* normals,
                              const Vector4f& fade, const LayerStencilTable& layers,
                              const ReceiverBox& receiverBox, int width, int height,
                              RenderTexture*& mainLightShadows)
{
    GfxDevice& device = *GetGfxDevice();
    LightmapSettings* lightmaps = GetLightmapSettings();
    const int lightmapsMode = lightmaps ? lightmaps->GetLightmapsMode() : 0;
    Vantu::Material* material = MaterialOnce(g_Resources.lightingMaterial, "Hidden/Internal-PrePassLighting",
                                             "Internal-PrePassLighting.shader");
    for (int i = 0; i < 3; ++i)
        LightShape(i);

    Prismel::PropertySheet* globals = Prismel::GetGlobalProperties();
    if (globals && GetGraphicsCaps().hasNativeDepthTexture)
    {
        // Without a depth texture made by this path, the target's own depth is bound by ID. The
        // normals texture supplies the size, as it was made with the target's dimensions.
        const TextureID id = depthSourceID;
        if (depthSource)
            depthSource->SetGlobalProperty(FastPropertyName("_CameraDepthTexture"));
        else
            globals->SetTextureWithScaleOffset(FastPropertyName("_CameraDepthTexture").index, int32_t(id),
                                               normals->GetWidth(), normals->GetHeight(),
                                               1.0f / normals->GetWidth(), 1.0f / normals->GetHeight(), 1, 1);
    }
    if (globals)
        globals->SetTexture(FastPropertyName("_CameraNormalsTexture").index, normals);

    device.SetNormalizationAndWinding(0, false);
    const DeviceStencilState* noStencil = device.CreateStencilState(GfxStencilState());
    DeviceMatricesState savedMatrices(device);
    device.SetWorldMatrix(Matrix4x4f());
    Camera& camera = loop.camera;

    RenderTexture* lightBuffer = nullptr;
    const bool hdr = camera.GetUsingHDR();
    if (material)
    {
        QualitySettings* quality = GetQualitySettings();
        const int qualityShadows = quality ? quality->GetCurrent().shadows : 0;
        const Vector3f grow(0.01f, 0.01f, 0.01f);
        // The box grows by 0.01 on each side, so that even a flat one has some volume. If nothing
        // was collected, a default box is passed instead of the infinities.
        const MinMaxAABB receivers = ReceiverBoxEmpty(receiverBox)
                                         ? MinMaxAABB()
                                         : MinMaxAABB(receiverBox.min - grow, receiverBox.max + grow);
        // Taken while the device still holds the camera's matrices; RenderLightShadows goes back
        // to these after each map.
        const Matrix4x4f view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
        LightingContext c{loop,      lightBuffer,    targetDepth, width,      height,
                          hdr,       lightmapsMode,  layers,      fade,       material,
                          receivers, qualityShadows, view,        projection, noStencil};
        // Light 0 is the main light when there is one. It is drawn last, and its shadow texture
        // joins the loop's frame temporaries instead of going back to the pool after the draw.
        const size_t first = lights.hasMainLight ? 1 : 0;
        for (size_t i = first; i < lights.lights.size(); ++i)
            if (lights.lights[i].onScreen && lights.lights[i].light)
                RenderLight(c, lights.lights[i], false);
        if (lights.hasMainLight && !lights.lights.empty() && lights.lights[0].light)
        {
            mainLightShadows = RenderLight(c, lights.lights[0], true);
            if (mainLightShadows)
                AddFrameTemporary(loop, mainLightShadows);
        }
    }
    SetNoShadowsKeywords();
    const float lightmapFadeZW = lightmapsMode == 1 ? 0.0f : 1.0f;
    // In mode 1 the real fade values stay in z and w for the final pass; in the other modes both
    // are 1.
    SetShaderVector("vantu_LightmapFade", fade.x, fade.y, lightmapsMode == 1 ? fade.z : lightmapFadeZW,
                    lightmapsMode == 1 ? fade.w : lightmapFadeZW);
    device.SetStencilState(noStencil, 0);
    if (!lightBuffer)
    {
        // The final pass reads a light buffer in any case, so a view where no light made one gets
        // a 16 by 16 texture holding the unlit value.
        lightBuffer = TempTexture(16, 16, 0, kColorFormatDefault);
        if (lightBuffer)
        {
            RenderTexture::SetActive(lightBuffer, 0, -1, 0);
            const float v = hdr ? 0.0f : 1.0f;
            ClearTarget(kGfxClearColor, v, v, v, v);
        }
    }
    return lightBuffer;
}

void RenderFinalPass(RenderLoop& loop, RenderObjectList& list, RenderTexture* lightBuffer, bool hdr,
                     bool linear)
{
    GfxDevice& device = *GetGfxDevice();
    Camera& camera = loop.camera;
    device.SetNormalizationAndWinding(0, false);
    RenderTexture* target = camera.GetCurrentTarget();
    RenderTexture::SetActive(target, 0, -1, 0);
    // Conversion on write is for linear rendering without HDR into a target that accepts it, or
    // into no target texture at all. It is switched off again at the end so that later draws
    // aren't affected.
    const bool sRGB = !hdr && linear && (!target || target->GetSRGBReadWrite());
    device.SetSRGBWrite(sRGB);
    Camera::Clear(camera, true);
    device.SetViewMatrix(loop.worldToCamera);

    if (Prismel::PropertySheet* globals = Prismel::GetGlobalProperties())
        if (lightBuffer)
            globals->SetTexture(FastPropertyName("_LightBuffer").index, lightBuffer);
    // The keyword set is shared, so the keyword is set one way or the other; an earlier HDR camera
    // could otherwise leave it on.
    const int hdrKeyword = ShaderKeyword::Create("HDR_LIGHT_PREPASS_ON");
    if (hdr)
        GetCurrentShaderKeywordSet().Enable(hdrKeyword);
    else
        GetCurrentShaderKeywordSet().Disable(hdrKeyword);

    const bool probesInUse = HasLightProbes();
    const ColorRGBAf ambient = Ambient(linear);
    const LightmapSettings* lightmaps = GetLightmapSettings();
    BatchRenderer batch;
    PrePassBatchState previous;
    int continued = 0; // draws in the batch that continued it
    int previousPass = -1;
    const ChannelAssigns* channels = nullptr;
    for (const RenderObjectData& ro : list)
    {
        const int subShader = PrePassSubShader(ro);
        const Prismel::SubShader* sub = SubShaderOf(ro, subShader);
        if (!sub ||
            (ro.subShaderIndex == -1 && ro.shader->GetRuntimeShader()->m_PathSubShader[kPrePassPath] == -1))
            continue;
        // Statically batched objects use this identity transform instead of their renderer's own.
        // As it is the same for all of them, the comparison in Continues can succeed across
        // renderers. It is static because `previous` keeps the pointer past this iteration.
        static const float kWhole[4] = {1, 1, 0, 0};
        const float* scaleOffset =
            ro.staticBatchKey ? kWhole : ro.visible->renderer->GetLightmapTilingOffset();
        if (previous.Continues(ro, subShader, scaleOffset, 1e-6f))
            ++continued;
        else
        {
            batch.Flush();
            continued = 0;
            previous = PrePassBatchState{&ro, subShader, scaleOffset};
        }
        SetLODFadeAndScale(device, ro.visible->lodFade, ro.visible->transform.invScale);
        ApplyCustomProperties(ro, subShader);
        for (size_t p = 0; p < sub->GetPassCount(); ++p)
        {
            const Prismel::Pass& pass = *sub->GetPass(p);
            if (pass.GetLightMode() != Prismel::kPassPrePassFinal)
                continue;
            if (int(p) != previousPass)
            {
                batch.Flush();
                continued = 0;
                previousPass = int(p);
            }
            // Lightmaps, SH and pass are set for a batch's first object and first continuation,
            // then reused. Keywords and SH constants must be in place before SetPassWithShader, so
            // that the pass is set up with them.
            if (continued < 2)
            {
                SetupObjectLightmaps(lightmaps, ro.lightmapIndex, scaleOffset, false);
                float sh[9][3] = {};
                if (UsesLightProbes(ro, probesInUse))
                {
                    Renderer* renderer = static_cast<Renderer*>(ro.visible->renderer);
                    float probeSH[27], weights[4], t = 0;
                    int tetIndex = -1;
                    InterpolateLightProbes(
                        *GetLightProbes(),
                        renderer->GetLightProbePosition(ro.visible->transform.worldAABB.m_Center), renderer,
                        probeSH, tetIndex, weights, t);
                    // The 27 values are nine coefficients of three channels each: value 14 is
                    // coefficient 4, channel 2.
                    for (int c = 0; c < 9; ++c)
                        for (int ch = 0; ch < 3; ++ch)
                            sh[c][ch] = probeSH[c * 3 + ch];
                }
                // The reciprocal of the constant SH basis function, 1 / 0.2820948; an ambient
                // channel of 0.2 adds about 0.709 to the first coefficient. Objects without probes
                // get ambient light alone.
                const float k = 3.5449078f;
                sh[0][0] += ambient.r * k;
                sh[0][1] += ambient.g * k;
                sh[0][2] += ambient.b * k;
                SetSHConstants(sh);
                channels = ro.material->SetPassWithShader(int(p), ro.shader, subShader);
            }
            if (channels)
                DrawObject(batch, ro, *channels);
        }
    }
    batch.Flush();
    device.SetSRGBWrite(false);
}

} // namespace

void CleanupPrePassResources()
{
    // These materials were created by MaterialOnce and are destroyed here. The meshes below come
    // from the getter, so they are merely forgotten. An ID of 0 makes the next use look its object
    // up again.
    for (int32_t* id : {&g_Resources.lightingMaterial, &g_Resources.combineMaterial})
    {
        if (Vantu::Material* material = ResolveTypedInstanceID<Vantu::Material>(*id))
            DestroyObjectChecked(material, true);
        *id = 0;
    }
    for (int32_t& id : g_Resources.meshes)
        id = 0;
}

void SetLightShapeMeshGetter(LightShapeMeshGetter getter)
{
    g_LightShapeGetter = getter ? getter : &DefaultLightShapeGetter;
    // The cached meshes came from the old getter; with their IDs dropped, the next LightShape call
    // asks the new one.
    for (int32_t& id : g_Resources.meshes)
        id = 0;
}

// A shader known to the mapper wins; the built-in file is tried only if the mapper has none. An
// unsupported shader becomes null, so callers have to check the result.
Shader* FindInternalShader(const char* shaderName, const char* builtinFile)
{
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapper())
        shader = mapper->FindShader(shaderName);
    if (!shader && builtinFile)
        shader = GetBuiltinResource<Shader>(builtinFile);
    return shader && shader->IsSupported() ? shader : nullptr;
}

// Gives the first four excluded layers, counted from layer 0, the stencil bits 3, 2, 1 and 0. For
// a mask of 0x1100, layer 8 gets bit 3, layer 12 bit 2, and count is 2. Further excluded layers
// are counted but hold -1, as do the layers not excluded, so readers must check for a negative
// bit.
void BuildLayerStencilBits(uint32_t excludedLayers, LayerStencilTable& out)
{
    out.excludedLayers = excludedLayers;
    out.count = 0;
    int next = 3;
    for (int layer = 0; layer < 32; ++layer)
    {
        out.bit[layer] = -1;
        if (!(excludedLayers & (1u << layer)))
            continue;
        ++out.count;
        if (next >= 0)
            out.bit[layer] = int8_t(next--);
    }
}

// A layer is excluded if at least one light leaves it out, since a bit missing from one mask is
// missing from the intersection: 0xFFFFFFFF and 0xFFFFFEFF give 0x100, layer 8. A light with mask
// 0 is skipped, as it would exclude every layer. With no light left the result is 0.
uint32_t CalculateExcludedLayers()
{
    uint32_t all = 0xFFFFFFFFu;
    bool any = false;
    for (Light* light = GetLightManager().GetFirstLight(); light; light = light->m_NextLight)
    {
        if (light->GetCullingMask() == 0)
            continue;
        all &= light->GetCullingMask();
        any = true;
    }
    return any ? ~all : 0;
}

// Runs the base pass, depth source, lights and final pass in that order, each feeding the next. It
// sorts `opaqueList` in place and fills `leftovers` with what the forward path has to draw. The
// outputs are reset first, so an early return leaves them defined. False after the final pass
// means the camera was destroyed and must not be touched; without a normals texture the result is
// that of clearing the camera.
bool PrePassRenderLoop(RenderLoop& loop, RenderObjectList& opaqueList, RenderObjectList& leftovers,
                       RenderTexture*& depthTarget, RenderTexture*& depthNormalsTexture,
                       RenderTexture*& mainLightShadowTexture, const ActiveLights& activeLights, bool linear,
                       bool& depthRenderedSeparately)
{
    leftovers.clear();
    depthTarget = depthNormalsTexture = mainLightShadowTexture = nullptr;
    depthRenderedSeparately = false;
    GfxDevice* devicePtr = GetGfxDevice();
    Camera& camera = loop.camera;
    RenderTexture* target = camera.GetCurrentTarget();
    if (!devicePtr || !target || !loop.cullOutput)
        return true;
    GfxDevice& device = *devicePtr;

    std::sort(opaqueList.begin(), opaqueList.end(), &PrePassBefore);
    float fadeData[4], fadeCenter[4];
    CalculateShadowFadeParams(camera, 1.0f, fadeData, fadeCenter);
    const Vector4f fade(fadeData[0], fadeData[1], fadeData[2], fadeData[3]);
    SetShaderVector("vantu_LightmapFade", fade.x, fade.y, fade.z, fade.w);
    SetShaderVector("vantu_ShadowFadeCenterAndType", fadeCenter[0], fadeCenter[1], fadeCenter[2],
                    fadeCenter[3]);
    const ColorRGBAf ambient = Ambient(linear);
    SetShaderVector("vantu_Ambient", ambient.r, ambient.g, ambient.b, ambient.a);
    if (!target->IsCreated())
        target->Create();
    const int width = target->GetWidth(), height = target->GetHeight();
    const RenderSurfaceHandle targetDepth = target->GetDepthSurface();

    LayerStencilTable layers;
    BuildLayerStencilBits(CalculateExcludedLayers(), layers);

    // Until the last light is drawn the stencil holds this path's marks, and materials set in
    // between must not bring their own stencil state. Both ways on from the base pass allow
    // changes again.
    Prismel::SetStencilChangesAllowed(false);
    ReceiverBox receivers;
    RenderTexture* normals =
        RenderBasePass(loop, opaqueList, targetDepth, layers, receivers, leftovers, width, height);
    if (!normals)
    {
        Prismel::SetStencilChangesAllowed(true);
        // Without a normals texture nothing can be lit: the forward path draws it all, on a
        // cleared target.
        leftovers = opaqueList;
        RenderTexture::SetActive(target, 0, -1, 0);
        return ClearCameraOfLoop(loop);
    }
    // By default the depth target is the normals texture, used with the camera target's depth
    // surface. It is replaced below when depth gets a texture of its own, and
    // depthRenderedSeparately tells later code which depth surface to bind.
    depthTarget = normals;

    RenderTexture* depthTexture = nullptr;
    const GfxDeviceRenderer renderer = device.GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || int(renderer) == 10)
    {
        depthTexture = RenderSeparateDepth(loop, opaqueList, width, height);
        if (depthTexture)
        {
            depthTarget = depthTexture;
            depthRenderedSeparately = true;
        }
    }

    // The forward objects' depth, for the lights' shadows and a camera that asked for it.
    const bool mainLightShadows = activeLights.hasMainLight && !activeLights.lights.empty() &&
                                  activeLights.lights[0].type == kLightDirectional &&
                                  activeLights.lights[0].castsShadows;
    if (GetGraphicsCaps().hasNativeDepthTexture && ((camera.GetDepthTextureMode() & 1) || mainLightShadows) &&
        !leftovers.empty())
    {
        if (Shader* depthShader =
                FindInternalShader("Hidden/Camera-DepthTexture", "Camera-DepthTexture.shader"))
        {
            // For a camera that didn't ask for depth, only leftovers that receive shadows and have
            // a subshader in path slot 2 are drawn. Within this block the list hides the receiver
            // box of the same name.
            RenderObjectList receivers;
            const RenderObjectList* list = &leftovers;
            if (!(camera.GetDepthTextureMode() & 1))
            {
                for (const RenderObjectData& ro : leftovers)
                    if (ro.visible->renderer->GetReceiveShadows() &&
                        ro.shader->GetRuntimeShader()->m_PathSubShader[2] != -1)
                        receivers.push_back(ro);
                list = &receivers;
            }
            if (!list->empty())
            {
                if (depthRenderedSeparately)
                    RenderTexture::SetActive(depthTarget, 0, -1, 0);
                else
                    SetActiveWithDepth(depthTarget, targetDepth);
                RenderSceneShaderReplacement(*list, depthShader, "RenderType");
            }
        }
    }

    if (renderer == kGfxRendererOpenGLES30)
    {
        // The lights sample depth while the target's depth surface is bound for the stencil test,
        // and OpenGL ES leaves reading a texture that is also attached undefined, so they get a
        // copy. It is made after the leftovers' depth is drawn, so that it includes them. The
        // depth format has to match the target's for the resolve.
        RenderTexture* copy = TempTexture(width, height, target->GetDepthFormat(), kColorFormatDepth);
        if (copy)
        {
            AddFrameTemporary(loop, copy);
            // The resolve call names only its destination, so the target must be active as the
            // source.
            RenderTexture::SetActive(target, 0, -1, 0);
            device.ResolveDepthIntoTexture(copy->GetColorSurface(), copy->GetDepthSurface());
            depthTexture = copy;
            depthTarget = copy;
            depthRenderedSeparately = true;
        }
    }

    RenderTexture* lightBuffer =
        RenderLighting(loop, activeLights, targetDepth, depthTexture,
                       depthTexture ? TextureID(0) : target->GetDepthTextureID(), normals, fade, layers,
                       receivers, width, height, mainLightShadowTexture);
    Prismel::SetStencilChangesAllowed(true);

    // Saved now because the camera may be gone after the final pass. The check then looks up the
    // ID and compares addresses, without reading the camera.
    const int32_t self = camera.GetInstanceID();
    RenderFinalPass(loop, opaqueList, lightBuffer, camera.GetUsingHDR(), linear);
    if (Object::IDToPointer(self) != &camera)
        return false;
    AddFrameTemporary(loop, lightBuffer);

    if (camera.GetDepthTextureMode() & 2)
    {
        Vantu::Material* combine =
            MaterialOnce(g_Resources.combineMaterial, "Hidden/Internal-CombineDepthNormals",
                         "Internal-CombineDepthNormals.shader");
        RenderTexture* depthNormals = combine ? TempTexture(width, height, 0, kColorFormatDefault) : nullptr;
        if (depthNormals)
        {
            RenderTexture::SetActive(depthNormals, 0, -1, 0);
            ClearTarget(kGfxClearColor, 0.5f, 0.5f, 1, 1);
            Blit(nullptr, depthNormals, combine, 0, false);
            AddFrameTemporary(loop, depthNormals);
            depthNormals->SetGlobalProperty(FastPropertyName("_CameraDepthNormalsTexture"));
            depthNormalsTexture = depthNormals;
        }
        // Making the combined texture changed the active target; drawing goes on in the camera's
        // own.
        RenderTexture::SetActive(target, 0, -1, 0);
    }
    device.SetViewMatrix(loop.worldToCamera);
    device.SetNormalizationAndWinding(0, false);
    return true;
}

// Draws the objects of `list` into the depth textures the prepass made, using replacement shaders.
// Nothing happens without a depth target or objects. Each replacement draw changes the active
// target, so SetupRender follows to set the camera up again.
void RenderDepthTextures(Camera& camera, RenderTexture* depthTarget, RenderTexture* depthNormalsTexture,
                         const RenderObjectList& list, bool depthRenderedSeparately, bool leftoverMode)
{
    if (!depthTarget || list.empty())
        return;
    RenderTexture* current = camera.GetCurrentTarget();
    const RenderSurfaceHandle currentDepth = current ? current->GetDepthSurface() : RenderSurfaceHandle();
    const uint32_t redo = leftoverMode ? 2 : 18;
    // Leftover mode skips this: for a camera with this mode bit, PrePassRenderLoop has already
    // drawn its leftovers' depth.
    if (GetGraphicsCaps().hasNativeDepthTexture && !leftoverMode && (camera.GetDepthTextureMode() & 1))
        if (Shader* shader = FindInternalShader("Hidden/Camera-DepthTexture", "Camera-DepthTexture.shader"))
        {
            // A separate depth texture brings its own depth surface; otherwise the colour is
            // paired with the camera target's depth.
            if (depthRenderedSeparately)
                RenderTexture::SetActive(depthTarget, 0, -1, 0);
            else
                SetActiveWithDepth(depthTarget, currentDepth);
            RenderSceneShaderReplacement(list, shader, "RenderType");
            SetupRender(camera, redo);
        }
    if (depthNormalsTexture && (camera.GetDepthTextureMode() & 2))
        if (Shader* shader =
                FindInternalShader("Hidden/Camera-DepthNormalTexture", "Camera-DepthNormalTexture.shader"))
        {
            // Uses the camera target's depth, so surfaces hidden in the view can be rejected here
            // too.
            SetActiveWithDepth(depthNormalsTexture, currentDepth);
            RenderSceneShaderReplacement(list, shader, "RenderType");
            SetupRender(camera, redo);
        }
}
