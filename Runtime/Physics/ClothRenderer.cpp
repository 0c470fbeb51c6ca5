#include "Runtime/Physics/ClothRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/Rendering/VertexData.h"

namespace
{
constexpr uint32_t kChannelBit[kVertexChannelCount] = {1, 2, 4, 8, 16, 32};
constexpr uint32_t kWhite = 0xFFFFFFFFu;
} // namespace

ClothRenderer::ClothRenderer(MemoryLabel label) : Renderer(label, kRendererType) {}

ClothRenderer::~ClothRenderer()
{
    DeleteVertexBuffer();
}

void ClothRenderer::DeleteVertexBuffer()
{
    if (!m_VBO)
        return;
    if (GfxDevice* device = GetGfxDevice())
        device->DeleteVBO(m_VBO);
    m_VBO = nullptr;
}

void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    DeleteVertexBuffer();
    if (GfxDevice* device = GetGfxDevice())
        m_VBO = device->CreateVBO();
    if (m_VBO)
    {
        // Rewritten whenever the cloth moves.
        m_VBO->SetStreamMode(0, kStreamModeDynamic);
        m_VBO->SetDynamicIndices(true);
    }
    m_ChannelsInBuffer = m_MissingChannels = 0;
}

InteractiveCloth* ClothRenderer::GetCloth() const
{
    Vantu::GameObject* gameObject = GetGameObject();
    return gameObject ? static_cast<InteractiveCloth*>(
                            gameObject->QueryComponentDerivedFrom(ClassID_InteractiveCloth))
                      : nullptr;
}

void ClothRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (!m_PauseWhenNotVisible || m_Paused)
        return;
    if (InteractiveCloth* cloth = GetCloth())
    {
        m_Paused = true;
        cloth->ChangeSuspendCount(true);
    }
}

void ClothRenderer::BecameVisible()
{
    Super::BecameVisible();
    if (!m_Paused)
        return;
    m_Paused = false;
    if (InteractiveCloth* cloth = GetCloth())
        cloth->ChangeSuspendCount(false);
}

void ClothRenderer::UpdateTransformInfo()
{
    m_TransformInfo.worldMatrix = Matrix4x4f();
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.transformType = 0;
    InteractiveCloth* cloth = GetCloth();
    if (m_ClothBoundsDirty || (cloth && cloth->m_NumVerticesFromKit != 0))
        UpdateFromCloth();
    m_TransformInfo.worldAABB = m_Bounds;
    Transform* transform = GetComponentTransform(*this);
    m_TransformInfo.localAABB =
        transform ? TransformAABB(m_Bounds, transform->GetWorldToLocalMatrixNoScale()) : m_Bounds;
}

void ClothRenderer::UpdateFromCloth()
{
    if (InteractiveCloth* cloth = GetCloth())
    {
        // Whichever of the transform update and the draw takes the new output first, the
        // buffer still has to receive it.
        m_BufferStale = m_BufferStale || cloth->m_NumVerticesFromKit != 0;
        cloth->ProcessSimulationOutput();
        cloth->m_NumVerticesFromKit = 0;
    }
    RecomputeBounds();
}

void ClothRenderer::RecomputeBounds()
{
    InteractiveCloth* cloth = GetCloth();
    const dynamic_array<Vector3f>* vertices = cloth ? cloth->m_ActiveVertices : nullptr;
    const uint32_t count = vertices ? std::min(cloth->m_NumVertices, uint32_t(vertices->size())) : 0;
    if (count == 0)
        m_Bounds = AABB();
    else
    {
        MinMaxAABB box((*vertices)[0], (*vertices)[0]);
        for (uint32_t i = 1; i < count; ++i)
            box.Encapsulate((*vertices)[i]);
        m_Bounds = AABB::FromMinMax(box);
    }
    MarkBoundsDirty();
    m_ClothBoundsDirty = false;
}

void ClothRenderer::FillVertexBuffer(uint32_t requested)
{
    InteractiveCloth& cloth = *GetCloth();
    const uint32_t n = uint32_t(cloth.m_ActiveVertices->size());
    if (cloth.m_Colors.size() != n)
    {
        const size_t old = cloth.m_Colors.size();
        cloth.m_Colors.resize(n);
        for (size_t i = old; i < n; ++i)
            std::memcpy(&cloth.m_Colors[i], &kWhite, 4);
    }
    uint32_t available = kChannelBit[kVertexChannelPosition] | kChannelBit[kVertexChannelNormal] |
                         kChannelBit[kVertexChannelColor];
    if (cloth.m_UV.size() == n)
        available |= kChannelBit[kVertexChannelTexCoord0];
    if (cloth.m_UV1.size() == n)
        available |= kChannelBit[kVertexChannelTexCoord1];
    if (cloth.m_Tangents.size() == n)
        available |= kChannelBit[kVertexChannelTangent];
    m_MissingChannels = requested & ~available;
    const uint32_t written = requested & available;

    VertexBufferData desc;
    uint32_t stride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (!(written & kChannelBit[c]))
            continue;
        desc.channels[c].stream = 0;
        desc.channels[c].offset = uint8_t(stride);
        desc.channels[c].format = uint8_t(GetDynamicChannelFormat(c));
        desc.channels[c].dimension = uint8_t(GetDynamicChannelDimension(c));
        stride += uint32_t(GetDynamicChannelSize(c));
    }
    const uint32_t vertices =
        std::min({cloth.m_NumRenderVertices, n, uint32_t(cloth.m_ActiveNormals->size())});
    desc.streams[0].channelMask = written;
    desc.streams[0].offset = 0;
    desc.streams[0].stride = uint8_t(stride);
    desc.vertexCount = int(vertices);
    m_VBO->SetStreamMode(0, kStreamModeWritable);
    m_VBO->SetVertexData(desc);
    IndexBufferData indices;
    indices.indices = cloth.m_ActiveIndices->data();
    indices.count = int(std::min(cloth.m_NumRenderIndices, uint32_t(cloth.m_ActiveIndices->size())));
    indices.topologyMask = 1u << kPrimitiveTriangles;

    // The vertices go straight into the mapped stream, interleaved in channel order.
    VertexStreamMapping mapping;
    if (!m_VBO->MapStream(mapping, 0))
        return;
    uint8_t* out = static_cast<uint8_t*>(mapping.data);
    // Never past the mapped vertices, nor in another layout than the one just described.
    const uint32_t mapped =
        mapping.stride == int(stride) ? std::min(vertices, uint32_t(std::max(mapping.vertexCount, 0))) : 0;
    for (uint32_t i = 0; i < mapped; ++i)
    {
        auto put = [&out](const void* value, size_t size)
        {
            std::memcpy(out, value, size);
            out += size;
        };
        if (written & kChannelBit[kVertexChannelPosition])
            put(&(*cloth.m_ActiveVertices)[i], 12);
        if (written & kChannelBit[kVertexChannelNormal])
            put(&(*cloth.m_ActiveNormals)[i], 12);
        if (written & kChannelBit[kVertexChannelColor])
            put(&cloth.m_Colors[i], 4);
        if (written & kChannelBit[kVertexChannelTexCoord0])
            put(&cloth.m_UV[i], 8);
        if (written & kChannelBit[kVertexChannelTexCoord1])
            put(&cloth.m_UV1[i], 8);
        if (written & kChannelBit[kVertexChannelTangent])
            put(&cloth.m_Tangents[i], 16);
    }
    m_VBO->UnmapStream(0);
    m_ChannelsInBuffer = written;
    m_BufferStale = false;
    m_VBO->SetIndexData(indices);
}

void ClothRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    InteractiveCloth* cloth = GetCloth();
    if (!cloth || !m_VBO || (cloth->m_NumVertices == 0 && cloth->m_NumVerticesFromKit == 0))
        return;
    const uint32_t requested = channels.GetSourceMap();
    if ((requested & ~m_ChannelsInBuffer) || cloth->m_NumVerticesFromKit != 0 || m_BufferStale ||
        m_VBO->VertexBufferLost())
    {
        if (cloth->m_NumVerticesFromKit != 0)
            UpdateFromCloth();
        FillVertexBuffer(requested);
    }
    if (m_ChannelsInBuffer == 0)
        return;
    GfxDevice* device = GetGfxDevice();
    if (m_CustomProperties && device)
        device->SetMaterialProperties(*m_CustomProperties);
    // The indices uploaded with the buffer, which is what the draw may read.
    const uint32_t indexCount = std::min(cloth->m_NumRenderIndices, uint32_t(cloth->m_ActiveIndices->size()));
    m_VBO->Draw(channels, 0, indexCount, kPrimitiveTriangles, 0, cloth->m_NumRenderVertices);
}

namespace
{
void RegisterClothRendererClass()
{
    RegisterObjectClass<ClothRenderer>();
    RegisterObjectTransfers<ClothRenderer>();
}
} // namespace

void RegisterClass_ClothRenderer()
{
    RegisterClassCallbacks(ClassID_ClothRenderer, &RegisterClothRendererClass, nullptr, nullptr, nullptr);
}
