// The main directional light's shadows collected into a screen-size texture: every shadow
// receiver of the forward loop draws its material's shadow collector pass, which looks its
// pixels up in the light's shadow map, so that the lit passes read one texel per pixel instead
// of the map and its cascades. Only a device that collects shadows in screen space runs it.
#include <algorithm>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRender.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ObjectRenderState.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/GraphicsHelper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"

namespace
{
// One receiver drawn with its collector pass; the keys order the draws so that equal
// materials and meshes follow each other.
struct ShadowCollectorItem
{
    uint32_t sortKey;
    uint32_t materialKey;
    int32_t objectIndex;
};

// Mesh in bits 16-31, the low two bits of the transform type in 14-15, the depth of the bounds
// centre in view in 0-13.
uint32_t ShadowCollectorSortKey(BaseRenderer& renderer, const Matrix4x4f& worldToClip, const AABB& bounds)
{
    const TransformInfo& transform = renderer.GetTransformInfo();
    return (uint32_t(renderer.GetMeshKey() & 0xFFFF) << 16) | (uint32_t(transform.transformType & 3) << 14) |
           ShadowCasterDepthKey(worldToClip, bounds.m_Center);
}
} // namespace

RenderTexture* CollectScreenSpaceShadows(ForwardShaderRenderLoop& loop, RenderTexture* shadowMap, const Light& light,
                                         const Matrix4x4f& worldToShadow, const Matrix4x4f cascadeMatrices[4],
                                         const ShadowCascadeInfo& cascades, bool softShadows,
                                         bool dualLightmapsInForward, bool clearCamera)
{
    GfxDevice* device = GetGfxDevice();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (!device || !pool || !shadowMap)
        return nullptr;
    Camera& camera = loop.renderLoop.camera;
    const RenderObjectList& list = loop.list;

    // 1. The receivers that have a collector pass, by material and then by mesh and depth.
    const Matrix4x4f worldToClip = camera.GetWorldToClipMatrix();
    std::vector<ShadowCollectorItem> items;
    items.reserve(loop.shadowReceivers.size());
    for (int32_t i : loop.shadowReceivers)
    {
        const RenderObjectData& ro = list[size_t(i)];
        BaseRenderer& renderer = *ro.visible->renderer;
        if (!ro.material || !ro.shader)
            continue;
        const int subShader = ro.shader->GetActiveSubShaderIndex();
        if (!ro.shader->GetShadowCollectorPassToUse(subShader))
            continue;
        // A renderer moved since the cull gets its transform and bounds again.
        AABB bounds;
        renderer.GetWorldAABB(bounds);
        // Building the properties computes the material's collector key.
        ro.material->GetProperties();
        items.push_back({ShadowCollectorSortKey(renderer, worldToClip, bounds),
                         ro.material->GetShadowCollectorHash(), i});
    }
    std::sort(items.begin(), items.end(),
              [](const ShadowCollectorItem& a, const ShadowCollectorItem& b)
              {
                  if (a.materialKey != b.materialKey)
                      return a.materialKey < b.materialKey;
                  return a.sortKey < b.sortKey;
              });

    // 2. The camera's own depth is shared when its target is a texture with one, not multisampled.
    RenderTexture* target = camera.GetCurrentTarget();
    const bool shareDepth = target && target->GetDepthFormat() != kDepthFormatNone &&
                            target->GetAntiAliasing() <= 1 && (target->IsCreated() || target->Create());

    // 3. The screen-size texture, cleared to "not in shadow".
    RenderTexture* screen =
        pool->GetTempBuffer(-1, -1, shareDepth ? kDepthFormatNone : kDepthFormat24, kRTFormatARGB32, 0, 1, 1);
    if (!screen || (!screen->IsCreated() && !screen->Create()))
    {
        // No shadows rather than a map the lit passes would read as a screen texture.
        if (screen)
            pool->ReleaseTempBuffer(screen);
        pool->ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    if (shareDepth)
    {
        RenderSurfaceHandle color = screen->GetColorSurface();
        RenderTexture::SetActiveSurfaces(1, &color, target->GetDepthSurface(), screen, 0, -1, 0);
    }
    else
        RenderTexture::SetActive(screen, 0, -1, 0);
    const float white[4] = {1, 1, 1, 0};
    GraphicsHelper::Clear(shareDepth && !clearCamera ? kGfxClearColor : kGfxClearAll, white, 1.0f, 0);

    // 4. The light's constants for the collector passes.
    SetupRender(camera, 0);
    SetupShadowShaderParams(camera, light, shadowMap, worldToShadow, dualLightmapsInForward);
    SetCascadedShadowShaderParams(cascadeMatrices, cascades.splitDistances, cascades.splitSpheres);
    light.SetLightColorAndTexture(1.0f);
    device->SetViewMatrix(loop.renderLoop.worldToCamera);
    device->SetInverseScale(1.0f);
    BatchRenderer& batch = loop.batch;
    batch.Flush();

    // 5. The receivers: with shared depth, or with other property values than the item before,
    // each on its own; otherwise batched while material and mesh stay the same.
    const ChannelAssigns* channels = nullptr;
    uint32_t previousProperties = 0, previousMaterialKey = 0, previousGroup = 0;
    bool first = true;
    for (const ShadowCollectorItem& item : items)
    {
        const RenderObjectData& ro = list[size_t(item.objectIndex)];
        BaseRenderer& renderer = *ro.visible->renderer;
        const int subShader = ro.shader->GetActiveSubShaderIndex();
        renderer.ApplyCustomPropertiesToMaterial(*ro.material, *ro.shader, subShader);
        const uint32_t properties = renderer.GetCustomPropertiesHash();
        const TransformInfo& transform = renderer.GetTransformInfo();
        const uint32_t group = item.sortKey >> 14;
        if (shareDepth || (!first && properties != previousProperties))
        {
            batch.Flush();
            channels = ro.material->SetShadowCollectorPass(subShader);
            if (channels)
            {
                SetupObjectMatrix(transform.worldMatrix, transform.transformType);
                batch.Add(&renderer, ro.subsetIndex, *channels, transform.worldMatrix,
                          transform.transformType);
                batch.Flush();
            }
        }
        else
        {
            if (first || item.materialKey != previousMaterialKey || group != previousGroup)
            {
                batch.Flush();
                channels = ro.material->SetShadowCollectorPass(subShader);
            }
            if (channels)
                batch.Add(&renderer, ro.subsetIndex, *channels, transform.worldMatrix,
                          transform.transformType);
        }
        first = false;
        previousProperties = properties;
        previousMaterialKey = item.materialKey;
        previousGroup = group;
    }

    // 6. The map is done with; soft shadows are blurred in screen space.
    batch.Flush();
    pool->ReleaseTempBuffer(shadowMap);
    const auto& shadows = light.GetShadows();
    if (shadows.m_Type == 2 && softShadows)
        return BlurScreenShadowMap(screen, 0, camera.GetFar(), shadows.m_Softness, shadows.m_SoftnessFade);
    return screen;
}
