#include "Runtime/Rendering/BatchRenderer.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/Rendering/VertexData.h"

namespace
{
BatchRenderMultipleFunction g_BatchFunctions[256] = {};
constexpr uint32_t kNormalBit = 1u << kShaderChannelNormal;
constexpr uint32_t kTangentBit = 1u << kShaderChannelTangent;

void Store3(uint8_t*& out, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    std::memcpy(out, v, sizeof(v));
    out += sizeof(v);
}
} // namespace

void SetBatchRenderMultipleFunction(uint8_t rendererType, BatchRenderMultipleFunction function)
{
    g_BatchFunctions[rendererType] = function;
}

void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns& channels,
                        const Matrix4x4f& matrix, int32_t transformType)
{
    const uint8_t type = renderer->GetRendererType();
    if (m_Channels != &channels || m_Type != type)
    {
        Flush();
        m_Channels = &channels;
        m_Type = type;
    }
    BatchInstanceData entry;
    entry.xform = matrix;
    entry.renderer = renderer;
    entry.subsetIndex = subsetIndex;
    entry.xformType = transformType;
    const bool batchable = channels.IsDirectlyWired() && (type == MeshRenderer::kRendererType ||
                                                          type == SpriteRenderer::kRendererType || g_BatchFunctions[type]);
    if (batchable)
        m_Entries.push_back(entry);
    else
        RenderSingle(entry, channels);
}

void BatchRenderer::RenderSingle(const BatchInstanceData& entry, const ChannelAssigns& channels)
{
    if (GfxDevice* device = GetGfxDevice())
        device->SetWorldMatrixAndType(entry.xform, TransformType(entry.xformType));
    entry.renderer->Render(entry.subsetIndex, channels);
}

void BatchRenderer::Flush()
{
    if (!m_Entries.empty() && m_Channels)
    {
        if (BatchRenderMultipleFunction function = g_BatchFunctions[m_Type])
            function(m_Entries.data(), int(m_Entries.size()), *m_Channels);
        else if (m_Entries.size() == 1)
            RenderSingle(m_Entries[0], *m_Channels);
        else if (m_Type == SpriteRenderer::kRendererType)
            SpriteRenderer::RenderMultiple(m_Entries.data(), int(m_Entries.size()), *m_Channels);
        else
            MeshRenderer::RenderMultiple(m_Entries.data(), int(m_Entries.size()), *m_Channels);
    }
    m_Entries.clear();
    m_Channels = nullptr;
    m_Type = 0;
}

int WriteSpriteVertices(uint8_t* dstVertices, uint16_t* dstIndices, uint32_t channelMask, const Matrix4x4f& m,
                        const SpriteVertex* vertices, int vertexCount, const uint16_t* indices,
                        int indexCount, ColorRGBA color, uint16_t indexOffset)
{
    const bool normals = (channelMask & kNormalBit) != 0;
    const bool tangents = normals && (channelMask & kTangentBit) != 0;
    uint8_t* out = dstVertices;
    for (int i = 0; i < vertexCount; ++i)
    {
        const Vector3f p = m.MultiplyPoint3(vertices[i].pos);
        Store3(out, p.x, p.y, p.z);
        if (normals)
            Store3(out, -m.Get(0, 2), -m.Get(1, 2), -m.Get(2, 2));
        std::memcpy(out, &color, 4);
        out += 4;
        const float uv[2] = {vertices[i].uv.x, vertices[i].uv.y};
        std::memcpy(out, uv, sizeof(uv));
        out += sizeof(uv);
        if (tangents)
        {
            const float t[4] = {m.Get(0, 0) - m.Get(0, 3), m.Get(1, 0) - m.Get(1, 3),
                                m.Get(2, 0) - m.Get(2, 3), m.Get(3, 0) - m.Get(3, 3)};
            std::memcpy(out, t, sizeof(t));
            out += sizeof(t);
        }
    }
    if (dstIndices)
    {
        if (indexOffset == 0)
            std::memcpy(dstIndices, indices, size_t(indexCount) * sizeof(uint16_t));
        else
            for (int i = 0; i < indexCount; ++i)
                dstIndices[i] = uint16_t(indices[i] + indexOffset);
    }
    return int(out - dstVertices);
}

int CopyBatchIndices(uint16_t* dst, int runningCount, const uint16_t* src, int vertexOffset, int count,
                     bool isStrip)
{
    if (count <= 0)
        return runningCount;
    int n = runningCount;
    if (isStrip && n > 0)
    {
        dst[n] = dst[n - 1];
        dst[n + 1] = uint16_t(src[0] + vertexOffset);
        n += 2;
    }
    for (int i = 0; i < count; ++i)
        dst[n + i] = uint16_t(src[i] + vertexOffset);
    n += count;
    if (isStrip && (count & 1))
    {
        dst[n] = dst[n - 1];
        ++n;
    }
    return n;
}

int AppendBatchIndices(uint16_t* dst, int runningCount, const uint16_t* src, int count, bool isStrip)
{
    return CopyBatchIndices(dst, runningCount, src, 0, count, isStrip);
}

int FillBatchVertices(uint8_t* dst, const Matrix4x4f& matrix, const VertexData& data, int firstVertex,
                      int vertexCount, uint32_t channelMask)
{
    // Normals and tangents go through the 3x3 part scaled back to unit length by its first column.
    const float length = std::sqrt(matrix.Get(0, 0) * matrix.Get(0, 0) + matrix.Get(1, 0) * matrix.Get(1, 0) +
                                   matrix.Get(2, 0) * matrix.Get(2, 0));
    const float normalScale = length > 1e-6f ? 1.0f / length : 1.0f;
    uint8_t* out = dst;
    const uint32_t available = data.GetChannelMask();
    for (int v = firstVertex; v < firstVertex + vertexCount; ++v)
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(channelMask & (1u << c)))
                continue;
            const int size = GetDynamicChannelSize(c);
            if (!(available & (1u << c)))
            {
                std::memset(out, c == kShaderChannelColor ? 0xFF : 0, size_t(size));
                out += size;
                continue;
            }
            int stride = 0;
            const uint8_t* in = data.GetChannelBegin(c, stride) + size_t(v) * size_t(stride);
            if (c == kShaderChannelVertex || c == kShaderChannelNormal || c == kShaderChannelTangent)
            {
                Vector3f p;
                std::memcpy(&p, in, sizeof(p));
                Vector3f r;
                if (c == kShaderChannelVertex)
                    r = matrix.MultiplyPoint3(p);
                else
                    r = matrix.MultiplyVector3(p) * normalScale;
                Store3(out, r.x, r.y, r.z);
                if (c == kShaderChannelTangent)
                {
                    std::memcpy(out, in + 12, 4);
                    out += 4;
                }
            }
            else
            {
                std::memcpy(out, in, size_t(size));
                out += size;
            }
        }
    return int(out - dst);
}

namespace
{
int ServiceAppendStatic(uint16_t* dst, int dstCount, const uint16_t* src, int indexCount, int topology)
{
    return AppendBatchIndices(dst, dstCount, src, indexCount, topology == kPrimitiveTriangleStripDeprecated);
}

int ServiceAppendRebased(uint16_t* dst, int dstCount, const uint16_t* src, int indexCount, int firstVertex,
                         int baseVertex, int topology)
{
    return CopyBatchIndices(dst, dstCount, src, baseVertex - firstVertex, indexCount,
                            topology == kPrimitiveTriangleStripDeprecated);
}

// The mesh batcher hands the device a vertex store.
int ServiceTransformVertices(const Matrix4x4f& matrix, const void* vertexData, int firstVertex,
                             int vertexCount, uint32_t channels, void* dst)
{
    return FillBatchVertices(static_cast<uint8_t*>(dst), matrix, *static_cast<const VertexData*>(vertexData),
                             firstVertex, vertexCount, channels);
}

// The sprite batcher hands the device sprite vertices and its colour as bytes over 255.
int ServiceCopySpriteVertices(const Matrix4x4f& matrix, const void* vertexData, int vertexCount,
                              uint32_t channels, const float color[4], void* dst)
{
    ColorRGBA bytes(uint8_t(std::lround(color[0] * 255)), uint8_t(std::lround(color[1] * 255)),
                    uint8_t(std::lround(color[2] * 255)), uint8_t(std::lround(color[3] * 255)));
    return WriteSpriteVertices(static_cast<uint8_t*>(dst), nullptr, channels, matrix,
                               static_cast<const SpriteVertex*>(vertexData), vertexCount, nullptr, 0, bytes,
                               0);
}
} // namespace

void InstallBatchingServices()
{
    BatchingServices services;
    services.appendStaticBatchIndices = &ServiceAppendStatic;
    services.appendRebasedIndices = &ServiceAppendRebased;
    services.transformBatchVertices = &ServiceTransformVertices;
    services.copyBatchVertexBlock = &ServiceCopySpriteVertices;
    SetBatchingServices(services);
}
