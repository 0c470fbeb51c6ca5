/*
 * Draws flat textured sprites as indexed triangles, one at a time or many per batch, with the
 * renderer's colour written per vertex. Setting a sprite, or waking after load, marks the bounds
 * dirty and puts the sprite's texture into the custom property block, which both draw paths hand
 * to the device before drawing. Geometry stays in the sprite's render data, whose texture
 * coordinates are computed just before the first draw that finds them out of date. One default
 * material is shared by the whole class: it is loaded once graphics are up, given to renderers on
 * reset and dropped at class cleanup.
 */
#include "Runtime/Rendering/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/RendererAnimationBinding.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// Null until LoadDefaultSpriteMaterial or SetDefaultSpriteMaterial has run, and null again after
// class cleanup.
PPtr<Vantu::Material> g_DefaultSpriteMaterial;
// A sprite batch never holds more indices than this; more sprites start the next batch.
constexpr uint32_t kMaxSpriteBatchIndices = 2048;
// Below 65536 vertices every index of a batch fits 16 bits.
constexpr uint32_t kMaxBatchVertices = 65535;

// Converts one sRGB channel to linear light: 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
// Negative input takes the straight segment, so pow gets no negative base.
float LinearChannel(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    // Both curves give 1 at c = 1, so there is no jump there. Results above 1 are cut off later by
    // ToByte.
    return std::pow(c, 2.4f);
}

uint8_t ToByte(float c)
{
    // A colour read from damaged data may be NaN: it converts to no byte, so it counts as 0.
    if (!(c > 0.0f))
        return 0;
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps the largest value
    // at 255.5, which truncates to 255 and fits the byte.
    return uint8_t(std::min(c, 1.0f) * 255.0f + 0.5f);
}
} // namespace

SpriteRenderer::SpriteRenderer(MemoryLabel label) : Renderer(label, kRendererType)
{
    m_CastShadows = false;
    m_ReceiveShadows = false;
}

Vantu::Material* SpriteRenderer::GetDefaultSpriteMaterial()
{
    return g_DefaultSpriteMaterial;
}

void SpriteRenderer::SetDefaultSpriteMaterial(Vantu::Material* material)
{
    g_DefaultSpriteMaterial = material;
}

void SpriteRenderer::LoadDefaultSpriteMaterial()
{
    g_DefaultSpriteMaterial = GetBuiltinResource<Vantu::Material>("Sprites-Default.mat");
}

void SpriteRenderer::AwakeAfterLoad(int32_t awakeMode)
{
    Renderer::AwakeAfterLoad(awakeMode);
    // Bounds and texture properties both derive from the sprite, so both are renewed here just as
    // in SetSprite.
    MarkBoundsDirty();
    UpdateSpriteProperties();
}

void SpriteRenderer::Reset()
{
    Renderer::Reset();
    SetMaterialCount(1);
    SetMaterial(g_DefaultSpriteMaterial, 0);
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    // Compares references, not contents: assigning the same sprite again refreshes neither the
    // bounds nor the texture properties.
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    MarkBoundsDirty();
    UpdateSpriteProperties();
}

void SpriteRenderer::UpdateSpriteProperties()
{
    Sprite* sprite = m_Sprite;
    // Without a sprite the block keeps the values it had.
    if (!sprite)
        return;
    CustomPropertyBlock& block = GetOrCreateCustomProperties();
    Texture2D* texture = sprite->GetRenderData().texture;
    // Looked up at each use: property IDs are never handed out twice, so an ID kept from before the
    // shader system last shut down would name no property.
    const FastPropertyName mainTex("_MainTex"), texelSize("_MainTex_TexelSize");
    // Texel size goes in x and y, the data width and height in z and w; all four are 0 without a
    // texture.
    const float size[4] = {
        texture ? texture->GetTexelSizeX() : 0.0f, texture ? texture->GetTexelSizeY() : 0.0f,
        texture ? float(texture->GetDataWidth()) : 0.0f, texture ? float(texture->GetDataHeight()) : 0.0f};
    block.ReplacePropertyTexture(mainTex.index, kTexDim2D, texture ? uint32_t(texture->GetTextureID()) : 0u);
    block.ReplacePropertyVector(texelSize.index, size);
    // Must follow both replacements, so that the hash covers the new texture and size.
    UpdateCustomPropertiesHash();
}

namespace
{
// The size test is true only for an empty index list: 0 * 2 is 0, while a single index already
// gives 2. Both counts are then 0, even if the sprite has vertices.
void SpriteGeometrySizes(const Sprite* sprite, uint32_t& indexCount, uint32_t& vertexCount)
{
    indexCount = vertexCount = 0;
    if (!sprite || sprite->GetRenderData().indices.size() * 2 <= 1)
        return;
    indexCount = uint32_t(sprite->GetRenderData().indices.size());
    vertexCount = uint32_t(sprite->GetRenderData().vertices.size());
}
} // namespace

void SpriteRenderer::GetGeometrySizes(uint32_t& indexCount, uint32_t& vertexCount) const
{
    SpriteGeometrySizes(m_Sprite, indexCount, vertexCount);
}

// The pointers lead straight into the sprite's render data, not to copies, so they hold only while
// those arrays are neither resized nor freed. Both are null when there is nothing to draw.
void SpriteRenderer::GetGeometry(const SpriteVertex*& vertices, const uint16_t*& indices) const
{
    vertices = nullptr;
    indices = nullptr;
    const Sprite* sprite = m_Sprite;
    if (!sprite || sprite->GetRenderData().indices.empty())
        return;
    vertices = sprite->GetRenderData().vertices.data();
    indices = sprite->GetRenderData().indices.data();
}

// Only red, green and blue are converted in colour space 1; alpha stays as it is. With every
// channel at 0.5, the colour bytes become 55 and alpha 128.
ColorRGBA SpriteRenderer::GetDeviceColor() const
{
    ColorRGBAf c = m_Color;
    if (GetActiveColorSpace() == 1)
    {
        c.r = LinearChannel(c.r);
        c.g = LinearChannel(c.g);
        c.b = LinearChannel(c.b);
    }
    return ColorRGBA(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
}

void SpriteRenderer::UpdateLocalAABB()
{
    Sprite* sprite = m_Sprite;
    if (!sprite)
    {
        // No sprite means a box of zero size at the local origin.
        m_TransformInfo.localAABB = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    const SpriteBounds bounds = sprite->GetBounds();
    m_TransformInfo.localAABB = AABB(bounds.center, bounds.extents);
}

void SpriteRenderer::UpdateTransformInfo()
{
    Transform* transform = GetTransformForRendering();
    if (m_TransformDirty)
    {
        m_TransformInfo.invScale = 1.0f;
        // The low two bits hold the scale kind and are overwritten below; the higher bits from the
        // transform are kept.
        uint32_t type = 0;
        if (transform)
            type = uint32_t(transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix));
        else
            m_TransformInfo.worldMatrix = Matrix4x4f();
        // Every sprite counts as non-uniformly scaled: the full matrix is used.
        m_TransformInfo.transformType = int32_t((type & ~3u) | kScaleKindNonUniform);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Comes last because it combines the matrix and the local box, either of which may just have
    // changed.
    m_TransformInfo.worldAABB = TransformAABBSlow(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix);
}

void SpriteRenderer::Render(int, const ChannelAssigns& channels)
{
    Sprite* sprite = m_Sprite;
    uint32_t indexCount, vertexCount;
    GetGeometrySizes(indexCount, vertexCount);
    GfxDevice* device = GetGfxDevice();
    if (!sprite || indexCount == 0 || !device)
        return;
    SpriteRenderData& rd = sprite->GetRenderData();
    // Has to happen before the vertices are copied out below, or the old coordinates would be
    // drawn.
    if (rd.uvDirty)
        rd.ComputeTextureCoordinates();
    const uint32_t mask = Sprite::GetVertexChannels(channels);
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // The chunk is acquired, filled, committed with its counts and then drawn, in that order. If
    // none can be had, the sprite is not drawn.
    if (!vbo.AcquireChunk(mask, vertexCount, indexCount, kDrawIndexedTriangles, &vertices, &indices))
        return;
    WriteSpriteVertices(static_cast<uint8_t*>(vertices), static_cast<uint16_t*>(indices), mask, Matrix4x4f(),
                        rd.vertices.data(), int(vertexCount), rd.indices.data(), int(indexCount),
                        GetDeviceColor(), 0);
    vbo.CommitChunk(vertexCount, indexCount);
    if (m_CustomProperties)
        device->SetMaterialProperties(*m_CustomProperties);
    vbo.DrawChunk(channels);
}

// Splits the entries, in their order, into groups and draws each as one dynamic batch. Each
// entry's renderer must be a SpriteRenderer, since the casts are unchecked. A group is drawn with
// the custom properties of its first entry, so neighbouring entries are expected to share them. A
// count of zero or less draws nothing.
void SpriteRenderer::RenderMultiple(const BatchInstanceData* entries, int count,
                                    const ChannelAssigns& channels)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    const uint32_t mask = Sprite::GetVertexChannels(channels);
    // Each sprite resolved once (a search of the object table), its renderer asked for a few
    // entries ahead: the renderers lie wherever they were allocated.
    std::vector<Sprite*> sprites(size_t(std::max(count, 0)));
    for (int k = 0; k < count; ++k)
    {
        if (k + 8 < count)
            PrefetchRenderer(entries[k + 8].renderer);
        sprites[size_t(k)] = static_cast<SpriteRenderer*>(entries[k].renderer)->m_Sprite;
    }
    int i = 0;
    while (i < count)
    {
        // One group: at most 2048 indices and fewer than 65536 vertices (a sprite larger than that
        // is a group of its own).
        uint32_t groupIndices = 0, groupVertices = 0;
        int end = i;
        for (; end < count; ++end)
        {
            uint32_t ic, vc;
            SpriteGeometrySizes(sprites[size_t(end)], ic, vc);
            // The first sprite is accepted whatever its size, so each group advances by at least
            // one entry. With sprites of 6 indices and 4 vertices, 341 fit (2046 indices); the
            // next would make 2052 and starts a new group.
            if (end > i &&
                (groupIndices + ic > kMaxSpriteBatchIndices || groupVertices + vc > kMaxBatchVertices))
                break;
            groupIndices += ic;
            groupVertices += vc;
        }
        const SpriteRenderer* first = static_cast<SpriteRenderer*>(entries[i].renderer);
        // A group made up only of empty sprites is passed over without touching the device.
        if (groupIndices > 0)
        {
            if (first->m_CustomProperties)
                device->SetMaterialProperties(*first->m_CustomProperties);
            if (device->BeginDynamicBatching(channels, mask, groupVertices, groupIndices,
                                             kPrimitiveTriangles))
            {
                for (int k = i; k < end; ++k)
                {
                    SpriteRenderer* renderer = static_cast<SpriteRenderer*>(entries[k].renderer);
                    Sprite* sprite = sprites[size_t(k)];
                    uint32_t ic, vc;
                    SpriteGeometrySizes(sprite, ic, vc);
                    // Empty sprites added nothing to the group's totals, so skipping them keeps
                    // the reserved counts equal to what is written.
                    if (!sprite || ic == 0)
                        continue;
                    SpriteRenderData& rd = sprite->GetRenderData();
                    if (rd.uvDirty)
                        rd.ComputeTextureCoordinates();
                    const ColorRGBA c = renderer->GetDeviceColor();
                    // Going through bytes gives batched sprites the same 8-bit rounding as Render:
                    // 0.5 becomes 128, then 128 / 255, about 0.502.
                    const float color[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
                    device->DynamicBatchVertices(entries[k].xform, rd.vertices.data(), vc, rd.indices.data(),
                                                 ic, color);
                    rd.batchFrame = device->GetBatchFrame();
                }
                device->SetInverseScale(1.0f);
                device->EndDynamicBatching(TransformType(0));
            }
        }
        i = end;
    }
}

namespace
{
void RegisterSpriteRendererClass()
{
    RegisterObjectClass<SpriteRenderer>();
    RegisterObjectTransfers<SpriteRenderer>();
}

void InitializeSpriteRendererClass()
{
    // The material is loaded when the engine's graphics come up; a start whose graphics are
    // already up (a second start in one process) loads it now.
    GetGlobalCallbacks().Register(GlobalCallbacks::kEngineGraphicsInitialized,
                                  &SpriteRenderer::LoadDefaultSpriteMaterial);
    if (IsEngineGraphicsInitialized())
        SpriteRenderer::LoadDefaultSpriteMaterial();
    InitializeSpriteRendererAnimationBinding();
}

// Undoes the initialization: the callback is removed, so a later graphics start does not call the
// loader, and the shared handle is cleared.
void CleanupSpriteRendererClass()
{
    GetGlobalCallbacks().Unregister(GlobalCallbacks::kEngineGraphicsInitialized,
                                    &SpriteRenderer::LoadDefaultSpriteMaterial);
    CleanupSpriteRendererAnimationBinding();
    g_DefaultSpriteMaterial = PPtr<Vantu::Material>();
}
} // namespace

void RegisterClass_SpriteRenderer()
{
    RegisterClassCallbacks(ClassID_SpriteRenderer, &RegisterSpriteRendererClass,
                           &InitializeSpriteRendererClass, nullptr, &CleanupSpriteRendererClass);
}
