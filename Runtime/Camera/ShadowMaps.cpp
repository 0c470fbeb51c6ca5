// The shadow map of one light: its size and format, the temporary texture, the light's views
// (six cube faces for a point light, one perspective view for a spot light, up to four
// orthographic cascades in an atlas for a directional light) and the drawing of its casters.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRender.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"

namespace
{
// True for a box no point has been added to: the minimum still at plus infinity or the maximum
// still at minus infinity on the three axes. A flat or single-point box is finite and does not
// count as empty.
bool IsEmptyBounds(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

// Smallest power of two that is not below the value: 540 gives 1024, 1024 stays, and zero or a
// negative value gives 1. Doubling stops at 2^30, because one more shift would overflow a signed
// int.
int CeilPowerOfTwo(int value)
{
    int p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

// Maps clip x, y and z from -1..1 to 0..1.
Matrix4x4f TextureSpaceBias()
{
    Matrix4x4f m;
    m.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.5f;
    return m;
}

// Returns a * b for column vectors, so b is applied to a point first: Multiply(projection, view)
// takes world space to clip space.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// The world-to-light view of a position and orthonormal axes, looking along +z of the axes
// (the view space of the device looks down its -z).
Matrix4x4f LightView(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    Matrix4x4f view;
    for (int c = 0; c < 3; ++c)
    {
        view.Get(0, c) = x[c];
        view.Get(1, c) = y[c];
        // The z row is negated so that points ahead of the light get negative view z. With the
        // position at (0, 0, 5) and the z axis (0, 0, 1), the point (0, 0, 8) gets -8 + 5 = -3,
        // three units ahead.
        view.Get(2, c) = -z[c];
        view.Get(3, c) = 0;
    }
    view.Get(0, 3) = -Dot(x, position);
    view.Get(1, 3) = -Dot(y, position);
    view.Get(2, 3) = Dot(z, position);
    view.Get(3, 3) = 1;
    return view;
}

// Memory estimate behind the budget loop in RenderShadowMap. A 1024 x 1024 depth map counts 4
// bytes a texel, 4096 KB; an ARGB32 cube of that size counts 8 bytes on six faces, 49152 KB.
int EstimateShadowMapKB(int width, int height, int format, bool cube)
{
    // Colour bytes unless the format is the depth surface itself, and a 32-bit depth buffer.
    const double color = format == kRTFormatARGB32 ? 4.0 : 0.0;
    // The product is formed in double because width times height times bytes can exceed an int for
    // large maps; the result is then capped at INT32_MAX.
    double bytes = double(width) * double(height) * (color + 4.0);
    if (cube)
        bytes *= 6;
    const double kb = bytes / 1024.0;
    return kb >= double(INT32_MAX) ? INT32_MAX : int(kb);
}

// Turns the scissor test off for the scope in which shadow maps are drawn and puts the old
// rectangle back in the destructor, so the several returns of RenderShadowMap need no restoring
// code. It holds a reference, so the device must outlive it.
struct SavedScissor
{
    explicit SavedScissor(GfxDevice& device) : device(device), enabled(device.IsScissorEnabled())
    {
        device.GetScissorRect(rect);
        device.DisableScissor();
    }
    ~SavedScissor()
    {
        // If the scissor was off before, there is nothing to undo, since the constructor left it
        // off as well.
        if (enabled)
            device.SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
    }
    GfxDevice& device;
    bool enabled;
    int rect[4];
};

// Loads one light view into the device. SetCameraClipPlanes gets nothing but the device, so both
// matrices are set before it runs.
void SetLightMatrices(GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    SetCameraClipPlanes(device);
}

// Clears the active target to white and depth 1, the far end, so a texel that no caster covers
// reads as unshadowed distance. It acts on whichever target is active, so SetActive has to come
// first.
void ClearShadowTarget(GfxDevice& device)
{
    const float white[4] = {1, 1, 1, 1};
    device.Clear(7, white, 1.0f, 0);
}

// Cascades need a directional light and a perspective camera; other combinations, and the renderer
// kinds tested below, get a single one. Without quality settings the count is also 1.
int CascadeCountFor(const ShadowCascadeInfo& info, const Light& light)
{
    if (light.GetType() != kLightDirectional || !info.camera || info.camera->GetOrthographic())
        return 1;
    GfxDevice* device = GetGfxDevice();
    const int kind = device ? int(device->GetRenderer()) : 0;
    if (kind == 8 || kind == 11 || kind == 12)
        return 1;
    QualitySettings* quality = GetQualitySettings();
    const int stored = quality ? quality->GetCurrent().shadowCascades : 1;
    // Splits and atlas cells are defined for 1, 2 and 4 cascades; others take the next lower.
    return stored >= 4 ? 4 : stored >= 2 ? 2 : 1;
}
} // namespace

// Fills count + 1 entries of both arrays, from the near to the far distance. Each cascade is twice
// as deep as the one before: four cascades have depths 1, 2, 4 and 8 fifteenths, so a range from 1
// to 151 splits at 11, 31 and 71.
void CalculateCascadeSplits(float zNear, float zFar, int count, float distances[], float fractions[])
{
    distances[0] = zNear;
    distances[count] = zFar;
    fractions[0] = 0;
    fractions[count] = 1;
    if (count == 4)
    {
        fractions[1] = 1.0f / 15.0f;
        fractions[2] = 3.0f / 15.0f;
        fractions[3] = 7.0f / 15.0f;
    }
    else if (count == 2)
        fractions[1] = 1.0f / 3.0f;
    for (int i = 1; i < count; ++i)
        distances[i] = zNear + (zFar - zNear) * fractions[i];
}

// The rect sizes scale the view size, so a spot or point light that covers little of the screen
// gets a small map. The size is rounded up to a power of two, halved `shift` times and then held
// between the minimum and the maximum of the light type.
int CalculateShadowMapSize(int lightType, float viewWidth, float viewHeight, float rectWidth,
                           float rectHeight, int shift)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const bool large = caps.videoMemoryMB >= 480;
    int raw, maximum, minimum;
    switch (lightType)
    {
    case kLightSpot:
        // For a 1920 x 1080 view and a rect of 0.25 x 0.5 the larger side is 540; doubled to 1080
        // it rounds up to 2048, and a shift of 1 makes it 1024.
        raw = CeilPowerOfTwo(int(2 * std::max(viewWidth * rectWidth, viewHeight * rectHeight))) >> shift;
        maximum = std::min(large ? 2048 : 1024, caps.maxRenderTextureSize);
        minimum = 16;
        break;
    case kLightDirectional:
        // The rect is left out because a directional light is sized from the whole view: 1920 *
        // 3.8 = 7296 rounds up to 8192, which a shift of 1 brings to 4096.
        raw = CeilPowerOfTwo(int(float(int(std::max(viewWidth, viewHeight))) * 3.8f)) >> shift;
        maximum = std::min(large ? 4096 : 2048, caps.maxRenderTextureSize);
        minimum = 32;
        break;
    case kLightPoint:
        raw = CeilPowerOfTwo(int(std::max(viewWidth * rectWidth, viewHeight * rectHeight))) >> shift;
        // Point lights render to a cube, so the limit is the cube map size of the device and not
        // its render texture size.
        maximum = std::min(large ? 1024 : 512, caps.maxCubeMapSize);
        minimum = 16;
        break;
    default:
        return 128;
    }
    // A large shift can bring the size below the minimum or even to 0; the minimum is returned
    // directly, without a comparison with the device maximum.
    if (raw < minimum)
        return minimum;
    return std::min(raw, maximum);
}

// Projects the centre with the given clip matrix and packs z/w into 14 bits: 0.5 gives 8191, and
// anything past 1 gives 0x3fff. RenderShadowCasters places mesh and transform type above these
// bits.
uint32_t ShadowCasterDepthKey(const Matrix4x4f& shadowClip, const Vector3f& center)
{
    const float x = center.x, y = center.y, z = center.z;
    const float cz =
        shadowClip.Get(2, 0) * x + shadowClip.Get(2, 1) * y + shadowClip.Get(2, 2) * z + shadowClip.Get(2, 3);
    const float cw =
        shadowClip.Get(3, 0) * x + shadowClip.Get(3, 1) * y + shadowClip.Get(3, 2) * z + shadowClip.Get(3, 3);
    float depth = cw != 0 ? cz / cw : 0.0f;
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0;
    // converting NaN to an integer would be undefined.
    if (!(depth >= 0))
        depth = 0;
    if (depth > 1)
        return 0x3fff;
    return uint32_t(depth * 16383.0f) & 0x3fff;
}

// Works in two passes: it first builds a sort key for every part of the chosen casters, then walks
// the sorted items and hands them to a BatchRenderer, which is flushed when the material state
// changes. The caller has already set the target, the viewport and the light's matrices.
void RenderShadowCasters(uint32_t bit, dynamic_array<ShadowCaster>& casters,
                         dynamic_array<ShadowCasterPart>& parts, const ShadowCullData& info)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    // Holds indices and not pointers, so sorting moves small records while the caster and part
    // arrays stay in place.
    struct Item
    {
        uint64_t key;
        int32_t caster;
        int32_t part;
    };
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    // The view and world matrices are saved above and restored at the end, because drawing the
    // batches may change them and the caller continues with its own view.
    device->SetInverseScale(1.0f);
    // Up to 124 items stand on the stack; more come from the temporary allocator.
    size_t itemCount = 0;
    // Counts first, so that storage is chosen once and the fill loop below can write without
    // bounds checks. Both loops must keep the same mask test; a negative part range counts as 0
    // here and runs zero times there.
    for (const ShadowCaster& caster : casters)
        if (caster.visibleMask & (1u << bit))
            itemCount += size_t(std::max(caster.endPart - caster.firstPart, 0));
    constexpr size_t kStackItems = 124;
    alignas(16) Item stackItems[kStackItems];
    dynamic_array<Item> heapItems(kMemTempAlloc);
    Item* itemData = stackItems;
    if (itemCount > kStackItems)
    {
        if (!heapItems.resize(itemCount))
            return;
        itemData = heapItems.data();
    }
    size_t filled = 0;
    for (size_t c = 0; c < casters.size(); ++c)
    {
        ShadowCaster& caster = casters[c];
        if (!(caster.visibleMask & (1u << bit)))
            continue;
        BaseRenderer& renderer = *caster.entry->renderer;
        const TransformInfo& transform = renderer.GetTransformInfo();
        // The depth comes from info.shadowClip and not from the light's own projection, so a
        // caster has the same key in each cube face or cascade.
        const uint32_t depth = ShadowCasterDepthKey(info.shadowClip, caster.bounds->m_Center);
        // Low half of the key: depth in bits 0 to 13, transform type in bits 14 and 15, mesh key
        // in bits 16 to 31. The masks keep one field from spilling into the next.
        const uint32_t low = depth | (uint32_t(transform.transformType & 3) << 14) |
                             (uint32_t(renderer.GetMeshKey() & 0xFFFF) << 16);
        for (int32_t p = caster.firstPart; p < caster.endPart; ++p)
        {
            Vantu::Material* material = parts[size_t(p)].material;
            material->GetProperties();
            const uint64_t high = material->GetShadowCasterHash();
            // The shift keeps the low 32 bits of the material hash and puts them on top. Sorting
            // therefore groups by material first, then mesh, then transform type, and orders by
            // depth within a group.
            itemData[filled++] = {high << 32 | low, int32_t(c), p};
        }
    }
    Item* const items = itemData;
    std::sort(items, items + filled, [](const Item& a, const Item& b) { return a.key < b.key; });
    // Counts drawn parts, not casters: a caster with three parts adds 3 for each view it is drawn
    // in.
    device->GetFrameStats().GetStateStats().shadowCasters += int32_t(filled);

    BatchRenderer batch;
    const ChannelAssigns* channels = nullptr;
    uint64_t previousKey = 0;
    uint32_t previousProperties = 0;
    for (size_t i = 0; i < filled; ++i)
    {
        const Item& item = items[i];
        const ShadowCasterPart& part = parts[size_t(item.part)];
        BaseRenderer& renderer = *casters[size_t(item.caster)].entry->renderer;
        const TransformInfo& transform = renderer.GetTransformInfo();
        renderer.ApplyCustomPropertiesToMaterial(*part.material, *part.shader, part.subShaderIndex);
        // Clears the 14 depth bits, so parts that differ in distance alone can share a batch.
        const uint64_t groupKey = item.key & ~uint64_t(0x3fff);
        // A batch draws with its first renderer's overrides: renderers with other ones start
        // a batch of their own.
        const Renderer* overrides = dynamic_cast<const Renderer*>(&renderer);
        // A renderer that is not a Renderer has no override hash and counts as 0, so it can share
        // a batch with renderers whose hash is 0.
        const uint32_t properties = overrides ? overrides->GetCustomPropertiesHash() : 0;
        if (i == 0 || groupKey != previousKey || properties != previousProperties)
        {
            // The pending parts were gathered under the previous pass, so they have to be drawn
            // before the next pass is set; in the other order they would be drawn with the wrong
            // material state.
            batch.Flush();
            channels = part.material->SetShadowCasterPassWithShader(part.shader, part.subShaderIndex);
            previousKey = groupKey;
            previousProperties = properties;
        }
        // A null result from setting the pass leaves out the whole group, until a change of key or
        // overrides sets a pass again.
        if (channels)
            batch.Add(&renderer, part.subsetIndex, *channels, transform.worldMatrix, transform.transformType);
    }
    // The last group has no successor to flush it, and it has to be drawn before the matrices are
    // put back.
    batch.Flush();
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

// Fills the cascade fields of info, picks size and format, collects the casters and draws them for
// the light's type. On a null return no texture stays with the caller; otherwise the caller owns a
// temporary buffer from the pool. For a point light the first matrix is not written, since its
// faces have no single world-to-shadow matrix.
RenderTexture* RenderShadowMap(ShadowCascadeInfo& info, const ActiveLight& active,
                               const MinMaxAABB& receivers, Matrix4x4f outMatrices[4])
{
    GfxDevice* device = GetGfxDevice();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (IsEmptyBounds(receivers) || !device || !pool || !active.light || !info.camera || !info.cullSetup)
        return nullptr;
    const Light& light = *active.light;
    const int type = light.GetType();
    const GraphicsCapabilities& caps = GetGraphicsCaps();

    // Cascades and their borders.
    info.resolutionShift = std::clamp(3 - light.GetShadowResolution(), 0, 3);
    const int count = CascadeCountFor(info, light);
    info.cascadeCount = count;
    if (type == kLightDirectional && !info.camera->GetOrthographic())
    {
        CalculateCascadeSplits(info.cameraNear, info.shadowDistance, count, info.splitDistances,
                               info.splitFractions);
        // Unused entries continue past the last split by a tenth each, so the list keeps rising:
        // with one cascade ending at 100 the next entries are 110, 121 and 133.1.
        for (int i = count + 1; i <= 4; ++i)
        {
            info.splitDistances[i] = info.splitDistances[i - 1] * 1.1f;
            info.splitFractions[i] = info.splitFractions[i - 1] * 1.1f;
        }
    }
    else
    {
        CalculateCascadeSplits(info.cameraNear, info.shadowDistance, 1, info.splitDistances,
                               info.splitFractions);
        for (int i = 2; i <= 4; ++i)
        {
            info.splitDistances[i] = info.splitDistances[i - 1] * 1.1f;
            info.splitFractions[i] = info.splitFractions[i - 1] * 1.1f;
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    // The fourth value is a squared radius. Minus infinity makes a sphere that contains no point,
    // as no squared distance is below it; cascades in use overwrite it later.
    for (float* sphere : info.splitSpheres)
        sphere[0] = sphere[1] = sphere[2] = 0, sphere[3] = -inf;
    for (int i = count; i < 4; ++i)
        std::fill(outMatrices[i].GetPtr(), outMatrices[i].GetPtr() + 16, 0.0f);

    // Size and format.
    int size = CalculateShadowMapSize(type, info.viewWidth, info.viewHeight, active.screenRect.width,
                                      active.screenRect.height, info.resolutionShift);
    int format;
    int width = size, height = size;
    const bool cube = type == kLightPoint;
    if (cube)
    {
        if (!caps.hasRenderToCubemap)
            return nullptr;
        format = kRTFormatARGB32;
    }
    else
    {
        // Two cascades sit side by side, so half the height keeps their cells square: a size of
        // 2048 gives a 2048 x 1024 map with two 1024 x 1024 cells.
        if (count == 2)
            height /= 2;
        format = caps.hasNativeShadowMap ? kRTFormatShadowMap : kRTFormatDepth;
        if (type == kLightSpot && caps.noNativeShadowsForSpotLights)
            format = kRTFormatDepth;
    }

    // Keep the map below 30 % of the video memory that is left.
    const int64_t used = device->GetTextureMemory() + RenderTexture::GetRenderTextureMemory();
    const int budget = int(0.3 * double(int64_t(caps.videoMemoryMB * 1024) - used / 1024));
    // Halves both sides until the estimate fits. When the budget is zero or negative no size fits,
    // so the loop ends after halving a side below 10, for example 8 to 4, and the test after it
    // then gives up.
    while (EstimateShadowMapKB(width, height, format, cube) >= budget)
    {
        const int previousWidth = width, previousHeight = height;
        width /= 2;
        height /= 2;
        if (previousWidth < 10 || previousHeight < 10)
            break;
    }
    if (width < 5 || height < 5)
        return nullptr;

    RenderTexture* map =
        pool->GetTempBuffer(width, height, kDepthFormat24, format, cube ? kTempBufferCube : 0u, 1, 1);
    if (!map)
        return nullptr;
    // Bilinear filtering applies to the native shadow map format alone. A plain depth texture or
    // the colour cube would have its stored depths averaged instead of its comparison results.
    const bool bilinear = format == kRTFormatShadowMap &&
                          (light.GetShadows().m_Type > 1 || caps.nativeShadowMapFilteringWorkaround) &&
                          !caps.noNativeShadowMapFiltering;
    map->SetFilterMode(bilinear ? 1 : 0);
    map->ApplySettings();
    // From here on the map belongs to this function, so each failing return gives it back to the
    // pool.
    if (!map->IsCreated() && !map->Create())
    {
        pool->ReleaseTempBuffer(map);
        return nullptr;
    }

    // Casters.
    ShadowVisibleList lists;
    for (int l = 0; l < kCullListCount; ++l)
        lists[l].reserve(size_t(std::max(info.cullSetup->lists[l].count, 0)));
    CullShadowCasters(light, info, info.cullSetup->noDualLightmapForward, lists);
    if (SceneRegistry* registry = GetSceneRegistryPtr())
    {
        CullOutput marked;
        // The index lists are swapped into a CullOutput and back again, which avoids copying them.
        // The second swap is needed because GenerateShadowCasterParts reads the lists afterwards.
        for (int l = 0; l < kCullListCount; ++l)
            std::swap(marked.visibleIndices[l], lists[l]);
        registry->MarkVisible(marked);
        for (int l = 0; l < kCullListCount; ++l)
            std::swap(marked.visibleIndices[l], lists[l]);
    }
    // Per-frame arrays: they live only while this map is made.
    dynamic_array<ShadowCaster> casters(kMemTempAlloc);
    dynamic_array<ShadowCasterPart> parts(kMemTempAlloc);
    casters.reserve(64);
    parts.reserve(64);
    MinMaxAABB casterBounds;
    GenerateShadowCasterParts(light, info, lists, casterBounds, casters, parts);
    // Without casters there is nothing to shadow, so the map is returned to the pool and the light
    // is drawn as one without a shadow map.
    if (casters.empty())
    {
        pool->ReleaseTempBuffer(map);
        return nullptr;
    }
    if (IsEmptyBounds(casterBounds))
        casterBounds = receivers;

    Matrix4x4f lightToWorld;
    if (!light.GetWorldToLocalMatrix().Invert(lightToWorld))
        lightToWorld.SetIdentity();
    const Vector3f L = light.GetWorldPosition();
    // Normalizing removes the scale of the light's transform, so that dot products with these axes
    // measure world units.
    const Vector3f X = Normalize(lightToWorld.GetAxisX());
    const Vector3f Y = Normalize(lightToWorld.GetAxisY());
    const Vector3f Z = Normalize(lightToWorld.GetAxisZ());
    SavedScissor scissor(*device);
    const float range = light.GetRange();

    if (type == kLightPoint)
    {
        SetShaderVector("_LightPositionRange", L.x, L.y, L.z, range > 0 ? 1.0f / range : 0.0f);
        // For a range of 10 the planes are 0.01 and 10.1; for 0.5 they are 0.005 and 0.505. The
        // far plane lies slightly past the range so that casters at its edge are not clipped.
        const float zNear = std::min(0.01f, 0.01f * range), zFar = 1.01f * range;
        Matrix4x4f projection;
        projection.SetPerspective(90.0f, 1.0f, zNear, zFar);
        // Rows are the view axes of a face. The view looks down its -z, so the third row is the
        // opposite of the viewing direction; the faces look along +x, -x, +y, -y, +z and -z in
        // that order.
        static const float kBasis[6][3][3] = {
            {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
            {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
            {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(map, 0, face);
            ClearShadowTarget(*device);
            Matrix4x4f basis;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    basis.Get(r, c) = kBasis[face][r][c];
            Matrix4x4f translate;
            translate.SetTranslate(-L);
            const Matrix4x4f view = Multiply(basis, translate);
            SetLightMatrices(*device, projection, view);
            SetShaderVector("_ShadowProjectionParams", 0, zNear, zFar, 0);
            Plane planes[6];
            ExtractProjectionPlanes(Multiply(projection, view), planes);
            // The mask is rewritten for each face, so bit 0 means visible in the current face, and
            // the drawing has to follow before the next face changes it. Four of the six planes
            // are tested.
            for (ShadowCaster& caster : casters)
                caster.visibleMask = IsBoxOutsidePlanes(*caster.bounds, planes, 4) ? 0u : 1u;
            RenderShadowCasters(0, casters, parts, info);
        }
        return map;
    }

    if (type == kLightSpot)
    {
        RenderTexture::SetActive(map, 0, -1);
        ClearShadowTarget(*device);
        Matrix4x4f flip;
        // The light's local space looks along +z while the view space looks down -z, so z is
        // mirrored after the world-to-local transform.
        flip.SetScale(Vector3f(1, 1, -1));
        const Matrix4x4f view = Multiply(flip, light.GetWorldToLocalMatrix());
        const float zNear = 0.04f * range, zFar = range;
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), zNear, zFar);
        SetLightMatrices(*device, projection, view);
        SetShaderVector("vantu_LightShadowBias", light.GetShadows().m_Bias, 0, 0, 0);
        // Takes a world position to 0..1 shadow map coordinates after the divide by w. The bias is
        // the outermost factor, so it acts on clip space.
        outMatrices[0] = Multiply(TextureSpaceBias(), Multiply(projection, view));
        SetShaderVector("_ShadowProjectionParams", 0, zNear, zFar, 0);
        RenderShadowCasters(0, casters, parts, info);
        return map;
    }

    // Directional: cascades in an atlas.
    RenderTexture::SetActive(map, 0, -1);
    ClearShadowTarget(*device);
    const int columns = count == 2 || count == 4 ? 2 : 1;
    const int rows = count == 4 ? 2 : 1;
    // The map may have been shrunk by the memory budget, so the cells are derived from the final
    // width and height and not from the size first computed.
    const int cellWidth = width / columns, cellHeight = height / rows;
    const bool stable = []
    {
        QualitySettings* quality = GetQualitySettings();
        return quality && quality->GetCurrent().shadowProjection != 0;
    }();
    Camera& camera = *info.camera;
    const float n = info.cameraNear, f = info.cameraFar, S = info.shadowDistance;
    // The depth range of the cascades covers casters and receivers together, so a caster between
    // the light and the visible slice is kept even when it lies outside that slice.
    MinMaxAABB all = casterBounds;
    all.Encapsulate(receivers.m_Min);
    all.Encapsulate(receivers.m_Max);
    Vector3f allCorners[8];
    GetMinMaxAABBCorners(all, allCorners);

    float F;
    Matrix4x4f stableInverse;
    if (stable)
    {
        const Matrix4x4f projection = camera.BuildProjection(n, f);
        if (!projection.Invert(stableInverse))
            stableInverse.SetIdentity();
        const Vector3f farCorner(1, 1, 1);
        const float w = stableInverse.Get(3, 0) + stableInverse.Get(3, 1) + stableInverse.Get(3, 2) +
                        stableInverse.Get(3, 3);
        const Vector3f p = w != 0 ? stableInverse.MultiplyPoint3(farCorner) / w : Vector3f::zero;
        // Ratio of the distance of a far corner to the far plane distance; it is above 1 for a
        // perspective view, because the corners are further away than the centre.
        const float k = Magnitude(p) / f;
        const float g = std::clamp(1.0f - camera.GetFieldOfView() / 180.0f, 0.0f, 1.0f) * 0.4f;
        // Positive root of k*k*t*t - 2*g*t - (1 - 2*g) = 0. It is 1 for k = 1 and smaller for a
        // wider view, so that the corners stay within S: a 60 degree field of view gives g =
        // 0.267, and k*k = 1.5 then gives t of about 0.76.
        const float t = k > 0 ? (g + std::sqrt(g * g + k * k * (1 - 2 * g))) / (k * k) : 0.0f;
        F = (S * t - n) / (f - n);
    }
    else
        F = (S - n) / (f - n);

    ShadowCascade cascades[4];
    const Matrix4x4f bias = TextureSpaceBias();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    for (int i = 0; i < count; ++i)
    {
        ShadowCascade& cascade = cascades[i];
        cascade.inUse = false;
        bool sphereMade = false;
        // When the shadow distance does not reach past the near plane no slice exists, and the
        // cascade stays out of use.
        if (F > 0.00001f)
        {
            Vector3f frustum[8], slice[8];
            // The stable fit works in view space, from the projection alone, so its sphere keeps
            // its radius while the camera moves or turns. The close fit uses world-space corners,
            // which the receiver box can clip.
            GetFrustumCorners(stable ? stableInverse : info.shadowClipInverse, frustum);
            GetFrustumSlice(frustum, F * info.splitFractions[i], F * info.splitFractions[i + 1], slice);
            cascade.splitNear = n + (f - n) * F * info.splitFractions[i];
            cascade.splitFar = n + (f - n) * F * info.splitFractions[i + 1];
            dynamic_array<Vector3f> clipped(kMemTempAlloc);
            bool ok = true;
            if (stable)
            {
                Vector3f c;
                float r;
                BoundingSphereOfSlice(slice, c, r);
                cascade.splitFar = std::min(S, std::fabs(c.z) + r);
                // The sphere was found in view space and has to be moved to world space before it
                // is measured against the light's axes.
                cascade.sphereCenter = cameraToWorld.MultiplyPoint3(c);
                cascade.sphereRadius = r;
                sphereMade = true;
            }
            else
            {
                ClipHullByBox(slice, Z, receivers, clipped);
                // No part of the slice meets the receivers, so nothing could show a shadow from
                // this cascade.
                ok = !clipped.empty();
            }
            if (ok)
            {
                const Vector3f bCenter = (casterBounds.m_Min + casterBounds.m_Max) * 0.5f;
                // Reference point for the ranges below, set back from the casters against the
                // light direction. It cancels out when C is built, since the ranges are measured
                // from it and added to it again.
                const Vector3f O =
                    bCenter - Z * (0.5f * Magnitude(casterBounds.m_Max - casterBounds.m_Min) * 1.2f);
                float zMin = 1e30f, zMax = -1e30f;
                for (const Vector3f& corner : allCorners)
                {
                    const float d = Dot(corner - O, Z);
                    zMin = std::min(zMin, d), zMax = std::max(zMax, d);
                }
                const float H = 0.5f * (zMax - zMin);
                const float depthCenter = 0.5f * (zMax + zMin);
                float xMin, xMax, yMin, yMax;
                if (stable)
                {
                    const float cx = Dot(cascade.sphereCenter - O, X), cy = Dot(cascade.sphereCenter - O, Y);
                    const float r = cascade.sphereRadius;
                    xMin = cx - r, xMax = cx + r, yMin = cy - r, yMax = cy + r;
                }
                else
                {
                    xMin = yMin = 1e30f, xMax = yMax = -1e30f;
                    for (const Vector3f& p : clipped)
                    {
                        const float x = Dot(p - O, X), y = Dot(p - O, Y);
                        xMin = std::min(xMin, x), xMax = std::max(xMax, x);
                        yMin = std::min(yMin, y), yMax = std::max(yMax, y);
                    }
                }
                const float w = xMax - xMin, h = yMax - yMin;
                Vector3f C = O + X * (0.5f * (xMin + xMax)) + Y * (0.5f * (yMin + yMax)) + Z * depthCenter;
                // Whole texels, so that the map does not shimmer while the view moves (a texel
                // of no size has nothing to snap to).
                if (w > 0 && h > 0)
                {
                    // The texel is that of one cell, not of the whole atlas. With w = 10.24 and a
                    // cell of 1024 it is 0.01, so a centre at 3.127 along X moves to 3.12. Double
                    // keeps the remainder accurate far from the origin.
                    const double texelX = double(w) / cellWidth, texelY = double(h) / cellHeight;
                    C = C - X * float(std::fmod(double(Dot(C, X)), texelX)) -
                        Y * float(std::fmod(double(Dot(C, Y)), texelY));
                }
                // With H = 10 the eye stands 11 before the centre, so the scene spans depths 1 to
                // 21 between the planes at 1 and 22.
                const Vector3f position = C - Z * (H * 1.1f);
                cascade.view = LightView(position, X, Y, Z);
                cascade.view.Invert(cascade.inverseView);
                cascade.projectionNear = 0.1f * H;
                cascade.projectionFar = 2.2f * H;
                cascade.projection.SetOrtho(-w / 2, w / 2, -h / 2, h / 2, cascade.projectionNear,
                                            cascade.projectionFar);
                cascade.viewProjection = Multiply(cascade.projection, cascade.view);
                cascade.worldToShadow = Multiply(bias, cascade.viewProjection);
                // A cell without width, height or depth (a flat scene facing the light) would
                // make a projection that divides by zero: such a cascade is not drawn.
                cascade.inUse = w > 0 && h > 0 && H > 0;
            }
        }
        if (!cascade.inUse)
        {
            cascade.view.SetIdentity();
            cascade.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10);
            cascade.worldToShadow.SetIdentity();
        }
        // The stable fit publishes centre and squared radius. The close fit has no sphere and gets
        // a huge radius, so a sphere test does not reject points there.
        float* sphere = info.splitSpheres[i];
        if (sphereMade)
            sphere[0] = cascade.sphereCenter.x, sphere[1] = cascade.sphereCenter.y,
            sphere[2] = cascade.sphereCenter.z, sphere[3] = cascade.sphereRadius * cascade.sphereRadius;
        else
            sphere[0] = sphere[1] = sphere[2] = 0, sphere[3] = 1e18f;
        outMatrices[i] = cascade.worldToShadow;
    }
    Matrix4x4f rotation = lightToWorld;
    rotation.Get(0, 3) = rotation.Get(1, 3) = rotation.Get(2, 3) = 0;
    for (int c = 0; c < 3; ++c)
    {
        const Vector3f axis = c == 0 ? X : c == 1 ? Y : Z;
        // The unit axes replace the columns of the light's matrix, leaving a pure rotation for the
        // caster culling, without scale or position.
        rotation.Get(0, c) = axis.x, rotation.Get(1, c) = axis.y, rotation.Get(2, c) = axis.z;
    }
    // Has to run before the drawing loop, which selects casters for cascade i by bit i of their
    // mask.
    CullCascadedShadowCasters(casters, cascades, count, rotation, Z, info);
    for (int i = 0; i < count; ++i)
    {
        const ShadowCascade& cascade = cascades[i];
        if (!cascade.inUse)
        {
            outMatrices[i].SetIdentity();
            continue;
        }
        const int column = i % columns, row = i / columns;
        SetLightMatrices(*device, cascade.projection, cascade.view);
        // Read after SetLightMatrices, because it belongs to the projection just loaded. It is the
        // change of clip depth per view unit, so the bias scales with the depth range of the
        // cascade.
        const float m = device->GetDeviceProjectionMatrix().Get(2, 2);
        SetShaderVector("vantu_LightShadowBias", -m * light.GetShadows().m_Bias, 1, 0, 0);
        SetShaderVector("_ShadowProjectionParams", 0, cascade.projectionNear, cascade.projectionFar, 0);
        // Squeezes 0..1 into the cascade's cell, so one matrix leads straight to the atlas.
        // Cascade 3 of 4 has column 1 and row 1, and its x and y map to 0.5..1.
        Matrix4x4f cell;
        cell.SetScale(Vector3f(1.0f / float(columns), 1.0f / float(rows), 1));
        cell.Get(0, 3) = float(column) / float(columns);
        cell.Get(1, 3) = float(row) / float(rows);
        outMatrices[i] = Multiply(cell, cascade.worldToShadow);
        // A single cascade leaves a border of one texel at its cleared value: a 2048 map is drawn
        // in the 2046 x 2046 texels inside it.
        const int inset = count == 1 ? 1 : 0;
        device->SetViewport(column * cellWidth + inset, row * cellHeight + inset, cellWidth - 2 * inset,
                            cellHeight - 2 * inset);
        RenderShadowCasters(uint32_t(i), casters, parts, info);
    }
    return map;
}

// Works on its own copy of the culling data, because RenderShadowMap writes the cascade fields
// beside it. The map pointer is cleared first, so an early return leaves the light without a map
// instead of with an old one.
void RenderLightShadowMap(ForwardShaderRenderLoop& loop, ShadowedLight& shadowedLight,
                          const ShadowCullData& shadowCullingData, bool softShadows, bool dualLightmapsInForward,
                          bool clearCamera)
{
    shadowedLight.shadowMap = nullptr;
    GfxDevice* device = GetGfxDevice();
    if (!device || !shadowedLight.light || !shadowedLight.light->light)
        return;
    const ActiveLight& light = *shadowedLight.light;
    const Light& shadowed = *light.light;
    SetShadowsKeywords(shadowed.GetType(), shadowed.GetShadows().m_Type, false, softShadows);
    device->SetViewMatrix(loop.renderLoop.worldToCamera);
    ShadowCascadeInfo info;
    static_cast<ShadowCullData&>(info) = shadowCullingData;
    Matrix4x4f matrices[4];
    RenderTexture* map = RenderShadowMap(info, light, shadowedLight.receiverBox, matrices);
    // The matrices are read only when a map was made, since an early null return can leave them
    // unset.
    if (map)
        shadowedLight.worldToShadow = matrices[0];
    if (map && GetGraphicsCaps().hasScreenSpaceShadows && shadowed.GetType() == kLightDirectional)
    {
        SetShadowsKeywords(kLightDirectional, shadowed.GetShadows().m_Type, false, softShadows);
        // The returned texture replaces the map, so the original must not be used after this call.
        // It may be null, which the later tests allow for.
        map = CollectScreenSpaceShadows(loop, map, shadowed, shadowedLight.worldToShadow, matrices, info,
                                        softShadows, dualLightmapsInForward, clearCamera);
    }
    else
        SetNoShadowsKeywords();
    shadowedLight.shadowMap = map;
    // Receivers that read the map itself find its cascades here.
    if (map)
        SetCascadedShadowShaderParams(matrices, info.splitDistances, info.splitSpheres);
}
