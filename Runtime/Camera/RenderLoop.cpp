// The render loop driver: render objects from the cull output, the two queue lists and the
// order in which the camera's rendering path draws them.
#include "Runtime/Camera/RenderLoop.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraRender.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelGrabPass.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"

namespace
{
// Tests the exponent bits: infinity and NaN are the values whose eight exponent bits are all ones.
// 1.0f is 0x3F800000 and passes; infinity is 0x7F800000 and fails. As an integer test it does not
// depend on how the compiler treats floating-point comparisons with such values.
bool IsFiniteFloat(float value)
{
    uint32_t bits;
    // Copying the bytes is the well-defined way to read a float's bits; a pointer cast would break
    // the aliasing rules.
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// The replacement subshader for a material's shader: 0 without a tag; -1 (skip the slot) when
// the shader lacks the tag or no replacement subshader has its value.
int ChooseReplacementSubShader(const CullOutput& output, Shader& materialShader)
{
    if (!output.replacementTagSet)
        return 0;
    const int32_t value = materialShader.GetRuntimeShader()->GetTag(output.replacementTagID, true);
    if (value == -1)
        return -1;
    // Dereferences the replacement shader unchecked, so the caller must ask only when one is set,
    // as BuildRenderObjectLists does.
    return output.replacementShader->GetSubShaderWithTagValue(output.replacementTagID, value);
}
} // namespace

// Reads the loop's view matrix, camera position and sort mode, so these must be set first. Each
// material slot of a visible renderer gives at most one object, and each object keeps a pointer
// into output.visibleEntries: that array must neither move nor shrink while the lists are in use.
void BuildRenderObjectLists(RenderLoop& loop, const CullOutput& output)
{
    loop.opaque.clear();
    loop.transparent.clear();
    const Matrix4x4f& view = loop.worldToCamera;
    Shader* replacement = output.replacementShader;
    // Neighbouring renderers mostly share a material (sprites of one atlas): its shader, subshader
    // and queue are looked up once for the run. Nothing between two entries can change them.
    Vantu::Material* lastMaterial = nullptr;
    Shader* lastShader = nullptr;
    int lastSubShader = -1, lastQueue = 0;
    const size_t entryCount = output.visibleEntries.size();
    for (size_t e = 0; e < entryCount; ++e)
    {
        const VisibleEntry& entry = output.visibleEntries[e];
        // Asks for the renderer eight entries ahead so that its data is on the way by the time the
        // loop reaches it; the bound keeps the last eight rounds from indexing past the end.
        if (e + 8 < entryCount)
            PrefetchRenderer(output.visibleEntries[e + 8].renderer);
        // A zero-scaled object has an infinite inverse scale: nothing of it can be drawn.
        if (!IsFiniteFloat(entry.transform.invScale))
            continue;
        BaseRenderer* renderer = entry.renderer;
        const Vector3f c = entry.transform.worldAABB.m_Center;
        // The third row of the view matrix applied to the bounds' centre, which gives the
        // view-space z alone without transforming the whole point.
        const float z = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
        float distance = z;
        if (!loop.sortByViewDepth)
        {
            const Vector3f d = c - loop.cameraPosition;
            // The squared distance, negated so that farther objects get smaller keys, as they do
            // with z. No square root is needed, since squaring keeps the order of distances.
            distance = -(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        // Taken off in both modes, so a positive fudge sorts like a greater distance. With a fudge
        // of 5, an object 10 units away gets -105 by distance, and one at z = -10 gets -15 by
        // depth.
        distance -= renderer->GetSortingFudge();
        const int count = renderer->GetMaterialCount();
        const int32_t staticKey = renderer->GetStaticBatchKey();
        for (int i = 0; i < count; ++i)
        {
            Vantu::Material* material = renderer->GetMaterial(i);
            // An empty slot draws with the default material; the slot is dropped only when that is
            // missing too.
            if (!material)
                material = Vantu::Material::GetDefaultMaterial();
            if (!material)
                continue;
            // The cached values outlive the entry, so a run may span many renderers. A material
            // without a shader, or without a matching replacement subshader, is remembered as
            // well. lastQueue is then left over from an earlier material, which does no harm
            // because both cases skip the slot before the queue is read.
            if (material != lastMaterial)
            {
                lastMaterial = material;
                lastShader = material->GetShader();
                lastSubShader = -1;
                if (lastShader && replacement)
                    lastSubShader = ChooseReplacementSubShader(output, *lastShader);
                if (lastShader && !(replacement && lastSubShader < 0))
                {
                    // A custom queue of 0 or more on the material wins, even over a replacement
                    // shader; a negative one means the shader decides.
                    lastQueue = material->GetCustomRenderQueue();
                    if (lastQueue < 0)
                        lastQueue =
                            replacement
                                ? replacement->GetRuntimeShader()->GetSubShaderQueue(size_t(lastSubShader))
                                : lastShader->GetRuntimeShader()->m_RenderQueue;
                }
            }
            Shader* shader = lastShader;
            if (!shader)
                continue;
            const int subShader = lastSubShader;
            if (replacement && subShader < 0)
                continue;
            // Also picks the list at the end of the round: 2500 still goes to the opaque list,
            // 2501 to the transparent one.
            const int queue = lastQueue;
            RenderObjectData ro;
            ro.material = material;
            ro.queue = int16_t(queue);
            ro.subsetIndex = int16_t(renderer->GetSubsetIndex(i));
            ro.subShaderIndex = int16_t(subShader);
            ro.materialIndex = uint16_t(i);
            // A negative index is stored as 255, the same value a fresh RenderObjectData has.
            ro.lightmapIndex =
                uint16_t(renderer->GetLightmapIndexInt() < 0 ? 255 : renderer->GetLightmapIndexInt());
            ro.staticBatchKey = staticKey;
            ro.sortDistance = distance;
            ro.viewDepth = -z;
            ro.visible = &entry;
            // Only the shader is exchanged. The material stays the renderer's own, and
            // subShaderIndex then counts within the replacement.
            ro.shader = replacement ? replacement : shader;
            ro.sortingLayer = int16_t(renderer->GetSortingWord() & 0xFFFF);
            // The sorting word packs the layer in its low 16 bits and the order in its high 16,
            // both signed: 0xFFFF0001 is layer 1, order -1.
            ro.sortingOrder = int16_t(renderer->GetSortingWord() >> 16);
            (queue > kQueueOpaqueLast ? loop.transparent : loop.opaque).push_back(ro);
        }
    }
}

// Fills in what the rest of the render reads from the loop. The lists are built last because their
// sort keys depend on the matrix, position and sort mode set before.
static void PrepareLoop(RenderLoop& loop, CullOutput& output)
{
    Camera& camera = loop.camera;
    loop.cullOutput = &output;
    loop.shadowCullData = &output.shadowCullData;
    loop.worldToCamera = camera.GetWorldToCameraMatrix();
    loop.cameraPixelRect = GetCameraRectInTarget(camera);
    loop.cameraPosition = camera.GetPosition();
    // Modes 1 and 2 force distance and depth sorting; any other value follows the projection, with
    // depth for an orthographic camera.
    switch (camera.GetTransparencySortMode())
    {
    case 1:
        loop.sortByViewDepth = false;
        break;
    case 2:
        loop.sortByViewDepth = true;
        break;
    default:
        loop.sortByViewDepth = camera.GetOrthographic();
        break;
    }
    loop.replacementActive = output.replacementShader != nullptr;
    loop.frameTemporaryCount = 0;
    BuildRenderObjectLists(loop, output);
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullOutput& output)
{
    PrepareLoop(loop, output);
    const bool linear = GetActiveColorSpace() == 1;
    Camera& camera = loop.camera;

    loop.queueLow = 0;
    loop.queueHigh = kQueueOpaqueLast + 1;
    // The prepass path needs a texture target with depth and stencil to share with its light
    // buffer; the back buffer gets one only from the image filter chain, so without it the
    // camera draws forward.
    RenderTexture* target = camera.GetCurrentTarget();
    if (renderingPath == kRenderPathPrePass && (!target || target->GetDepthFormat() == 0))
        renderingPath = kRenderPathForward;
    RenderObjectList leftovers;
    // These stay null unless the prepass path runs, yet the transparent step below hands them on
    // in the forward path too.
    RenderTexture *depthTarget = nullptr, *depthNormalsTexture = nullptr, *mainLightShadowTexture = nullptr;
    bool depthRenderedSeparately = false;
    bool alive = true;
    if (renderingPath == kRenderPathVertexLit)
        alive = RenderVertexLitLoop(loop, loop.opaque, true, true);
    else if (renderingPath == kRenderPathForward)
        alive = RenderForwardLoop(loop, loop.opaque, true, false, nullptr, linear, true);
    else
    {
        alive =
            PrePassRenderLoop(loop, loop.opaque, leftovers, depthTarget, depthNormalsTexture,
                              mainLightShadowTexture, output.activeLights, linear, depthRenderedSeparately);
        if (alive && !leftovers.empty())
        {
            alive = RenderForwardLoop(loop, leftovers, true, true, mainLightShadowTexture, linear, false);
            if (alive)
                RenderDepthTextures(camera, depthTarget, depthNormalsTexture, leftovers,
                                    depthRenderedSeparately, true);
        }
    }
    // The loop and camera references may dangle here, so not even the loop's own fields are reset.
    if (!alive)
        return;

    if (GfxDevice* device = GetGfxDevice())
    {
        // sRGB writing is switched on for the skybox alone and off again straight after, so the
        // state does not carry over into the image filters.
        device->SetSRGBWrite(linear);
        Camera::RenderSkybox(camera);
        device->SetSRGBWrite(false);
    }
    // Read before the filters run: afterwards the camera may be gone, and only a saved ID can
    // still be looked up.
    const int32_t cameraID = camera.GetInstanceID();
    RenderImageFilters(loop, camera.GetTargetTexture(), true);
    // A filter may have destroyed the camera, and the loop with it.
    if (Object::IDToPointer(cameraID) != &camera)
        return;

    loop.queueLow = kQueueOpaqueLast + 1;
    loop.queueHigh = kQueueTransparentEnd;
    if (renderingPath == kRenderPathVertexLit)
        RenderVertexLitLoop(loop, loop.transparent, false, false);
    else
    {
        const int32_t self = camera.GetInstanceID();
        // The lookup happens after the draws, and only if they answered true. RenderDepthTextures
        // uses the camera, so it must not be reached once either test fails.
        if (!RenderForwardLoop(loop, loop.transparent, false, false, nullptr, linear, false) ||
            Object::IDToPointer(self) != &camera)
            return;
        RenderDepthTextures(camera, depthTarget, depthNormalsTexture, loop.transparent,
                            depthRenderedSeparately, false);
    }
    loop.cullOutput = nullptr;
    loop.shadowCullData = nullptr;
}

// The address and ID are taken before the clear. Afterwards the pointer is only compared, not
// followed, so the test works even when the camera no longer exists.
bool ClearCameraOfLoop(RenderLoop& loop)
{
    Camera* camera = &loop.camera;
    const int32_t id = camera->GetInstanceID();
    Camera::Clear(*camera, false);
    return Object::IDToPointer(id) == camera;
}

// On success the loop owes the texture's release. On false the caller has nothing to keep: a null
// changed nothing, and with eight textures already held the new one has gone back to the pool and
// must not be used.
bool AddFrameTemporary(RenderLoop& loop, RenderTexture* texture)
{
    if (!texture)
        return false;
    if (loop.frameTemporaryCount == RenderLoop::kMaxFrameTemporaries)
    {
        // Nothing of this engine keeps more than five; a ninth would leak, so it goes back now.
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->ReleaseTempBuffer(texture);
        return false;
    }
    loop.frameTemporaries[loop.frameTemporaryCount++] = texture;
    return true;
}

// Covers only the entries below the count. ReleaseFrameTemporaries sets that to 0, so textures it
// gave back are not released a second time.
RenderLoop::~RenderLoop()
{
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        for (int i = 0; i < frameTemporaryCount; ++i)
            pool->ReleaseTempBuffer(frameTemporaries[i]);
}

bool WritesSRGB(bool linear, const RenderTexture* target)
{
    return linear && (!target || target->GetSRGBReadWrite());
}

// The list is emptied even when the pool no longer exists, and the grab textures are released
// whether or not the list held anything.
void ReleaseFrameTemporaries(RenderLoop& loop)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    for (int i = 0; i < loop.frameTemporaryCount; ++i)
    {
        if (pool)
            pool->ReleaseTempBuffer(loop.frameTemporaries[i]);
        loop.frameTemporaries[i] = nullptr;
    }
    loop.frameTemporaryCount = 0;
    Prismel::ReleaseGrabTextures();
}

void SetLODFadeAndScale(GfxDevice& device, float lodFade, float inverseScale)
{
    SetLODFadeAndScale(device, lodFade, inverseScale, ShaderKeyword::Create("ENABLE_LOD_FADE"));
}

void SetLODFadeAndScale(GfxDevice& device, float lodFade, float inverseScale, int lodFadeKeyword)
{
    device.GetBuiltinParamValues().SetInstanceVectorParam({0.0f, 0.0f, lodFade, inverseScale});
    // An exact comparison: only the literal 0.999f turns the keyword off, and a fade of 1.0f turns
    // it on. The keyword set is shared, so the choice stays in force for later draws until
    // something changes it.
    if (lodFade != 0.999f)
        GetCurrentShaderKeywordSet().Enable(lodFadeKeyword);
    else
        GetCurrentShaderKeywordSet().Disable(lodFadeKeyword);
}

// The upper bound is excluded so that adjoining ranges draw nothing twice: with [0, 2501) and
// [2501, 5000), queue 2500 belongs to the first and 2501 to the second. Without a manager or a
// cull output nothing is drawn.
void DrawRenderablesInRange(const CullOutput* output, int from, int to)
{
    CameraManager* manager = GetCameraManagerPtr();
    if (!manager || !output)
        return;
    for (const auto& [queue, renderable] : manager->GetRenderables())
        if (queue >= from && queue < to)
            renderable->RenderRenderable(*output);
}
