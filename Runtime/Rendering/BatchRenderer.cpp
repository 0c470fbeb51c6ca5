#include "Runtime/Rendering/BatchRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Memory/VertexTransformKernels.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/Rendering/VertexData.h"

namespace
{
BatchRenderMultipleFunction g_BatchFunctions[256] = {};
ParticleRenderModeFunction g_ParticleRenderMode = nullptr;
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

void SetParticleRenderModeFunction(ParticleRenderModeFunction function)
{
    g_ParticleRenderMode = function;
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
    const GfxDevice* device = GetGfxDevice();
    const bool blocked =
        device && (device->IsBatchingBlockedByFirstState() || device->IsBatchingBlockedBySecondState());
    // A particle renderer is queued only while its class is there to batch it.
    const bool particles = type == kParticleBatchRendererType && g_BatchFunctions[type] &&
                           g_ParticleRenderMode && g_ParticleRenderMode(*renderer) != kParticleMeshRenderMode;
    const bool batchable =
        !blocked && channels.IsDirectlyWired() &&
        (type == MeshRenderer::kRendererType || type == SpriteRenderer::kRendererType || particles);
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
        // A lone entry is drawn as itself, whatever its kind; only runs go to a batcher.
        if (m_Entries.size() == 1)
            RenderSingle(m_Entries[0], *m_Channels);
        else if (BatchRenderMultipleFunction function = g_BatchFunctions[m_Type])
            function(m_Entries.data(), int(m_Entries.size()), *m_Channels);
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
    static_assert(sizeof(SpriteVertex) == 20, "the sprite routines read 20-byte vertices");
    const bool normals = (channelMask & kNormalBit) != 0;
    const SpriteVertexVariant variant = !normals                      ? kSpritePlain
                                        : (channelMask & kTangentBit) ? kSpriteWithNormalTangent
                                                                      : kSpriteWithNormal;
    static constexpr int kVertexBytes[kSpriteVertexVariantCount] = {24, 36, 52};
    const int count = std::max(vertexCount, 0);
    uint32_t packedColor;
    std::memcpy(&packedColor, &color, sizeof(packedColor));
    const uint8_t* source = reinterpret_cast<const uint8_t*>(vertices);
    TransformSpriteVertices[variant](source, source + size_t(count) * sizeof(SpriteVertex), m, dstVertices,
                                     packedColor);
    if (dstIndices)
    {
        if (indexOffset == 0)
            std::memcpy(dstIndices, indices, size_t(indexCount) * sizeof(uint16_t));
        else
            for (int i = 0; i < indexCount; ++i)
                dstIndices[i] = uint16_t(indices[i] + indexOffset);
    }
    return count * kVertexBytes[variant];
}

int CopyBatchIndices(BatchIndexDestination dst, const uint16_t* src, int vertexOffset, int count,
                     bool isStrip)
{
    if (count <= 0)
        return dst.count;
    uint16_t* out = dst.indices + dst.count;
    if (isStrip && dst.count > 0)
    {
        out[0] = out[-1];
        out[1] = uint16_t(src[0] + vertexOffset);
        out += 2;
    }
    int i = 0;
    for (; i + 1 < count; i += 2)
    {
        out[i] = uint16_t(src[i] + vertexOffset);
        out[i + 1] = uint16_t(src[i + 1] + vertexOffset);
    }
    if (i < count)
        out[i] = uint16_t(src[i] + vertexOffset);
    out += count;
    if (isStrip && (count & 1))
    {
        out[0] = out[-1];
        ++out;
    }
    return int(out - dst.indices);
}

int AppendBatchIndices(uint16_t* dst, int runningCount, const uint16_t* src, int count, bool isStrip)
{
    return CopyBatchIndices(BatchIndexDestination(dst, runningCount), src, 0, count, isStrip);
}

namespace
{
// The vector routine for an interleaved layout: positions (normals right after them) and the
// copied channels in one stride, the colour and texture coordinates back to back. Null when the
// sources have another layout.
TransformVerticesFunction CommonLayoutRoutine(const StridedVertexSource& position,
                                              const StridedVertexSource& normal,
                                              const StridedVertexSource (&copied)[3],
                                              const StridedVertexSource& tangent, const uint8_t*& extra)
{
    static constexpr int kCopiedBytes[3] = {4, 8, 8};
    const int stride = position.stride;
    if (!position.data || stride <= 0)
        return nullptr;
    if (normal.data && (normal.data != position.data + 12 || normal.stride != stride))
        return nullptr;
    if (tangent.data && (!normal.data || tangent.stride != stride))
        return nullptr;
    extra = nullptr;
    int extraBytes = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (!copied[i].data)
            continue;
        if (copied[i].stride != stride || (extra && copied[i].data != extra + extraBytes))
            return nullptr;
        if (!extra)
            extra = copied[i].data;
        extraBytes += kCopiedBytes[i];
    }
    // The routines advance the extra-channel pointer with the others even when they copy nothing.
    if (!extra)
        extra = position.data;
    const TransformVerticesRow row = tangent.data  ? kTransformPositionNormalTangent
                                     : normal.data ? kTransformPositionNormal
                                                   : kTransformPosition;
    return TransformVertices[row][extraBytes / 4];
}
} // namespace

int TransformVerticesStrided(StridedVertexSource position, StridedVertexSource normal,
                             StridedVertexSource color, StridedVertexSource texCoord0,
                             StridedVertexSource texCoord1, StridedVertexSource tangent, uint8_t* dst,
                             const Matrix4x4f& matrix, int vertexCount, bool normalOnly)
{
    // Normals and tangents go through the normal matrix: the 3x3 part scaled back to unit length
    // by its first column.
    const float length = std::sqrt(matrix.Get(0, 0) * matrix.Get(0, 0) + matrix.Get(1, 0) * matrix.Get(1, 0) +
                                   matrix.Get(2, 0) * matrix.Get(2, 0));
    const float normalScale = length > 1e-6f ? 1.0f / length : 1.0f;
    const int count = std::max(vertexCount, 0);
    if (!normalOnly)
    {
        const StridedVertexSource copied[3] = {color, texCoord0, texCoord1};
        const uint8_t* extra = nullptr;
        // Recorded difference: the vector routines transform normals and tangents by the matrix
        // as it is, not by the scaled normal matrix, so a layout with normals is written by them
        // only while that scale is 1 (within rounding); under a scaling matrix they would give
        // normals of another length than this path (2 where it gives 0.97 for a matrix of
        // scale 2 and shear 0.5), a wrong result.
        const bool unscaledNormals = !normal.data || std::fabs(normalScale - 1.0f) <= 1e-6f;
        if (unscaledNormals)
            if (TransformVerticesFunction routine =
                    CommonLayoutRoutine(position, normal, copied, tangent, extra))
            {
                const uint8_t* end = position.data + size_t(count) * size_t(position.stride);
                routine(position.data, end, extra, matrix, dst, position.stride, tangent.data);
                const int bytes = 12 + (normal.data ? 12 : 0) + (color.data ? 4 : 0) +
                                  (texCoord0.data ? 8 : 0) + (texCoord1.data ? 8 : 0) +
                                  (tangent.data ? 16 : 0);
                return count * bytes;
            }
    }
    Matrix3x3f normalMatrix;
    normalMatrix.FromMatrix4x4(matrix);
    for (float& element : normalMatrix.m_Data)
        element *= normalScale;
    uint8_t* out = dst;
    auto read3 = [](const StridedVertexSource& source, int v)
    {
        Vector3f value;
        std::memcpy(&value, source.data + size_t(v) * size_t(source.stride), sizeof(value));
        return value;
    };
    auto copy = [&out](const StridedVertexSource& source, int v, size_t bytes)
    {
        std::memcpy(out, source.data + size_t(v) * size_t(source.stride), bytes);
        out += bytes;
    };
    for (int v = 0; v < count; ++v)
    {
        if (position.data)
        {
            const Vector3f p = matrix.MultiplyPoint3(read3(position, v));
            Store3(out, p.x, p.y, p.z);
        }
        if (normal.data)
        {
            const Vector3f n = normalMatrix.MultiplyVector3(read3(normal, v));
            Store3(out, n.x, n.y, n.z);
        }
        if (color.data)
            copy(color, v, 4);
        if (texCoord0.data)
            copy(texCoord0, v, 8);
        if (texCoord1.data)
            copy(texCoord1, v, 8);
        if (tangent.data)
        {
            const Vector3f t = normalMatrix.MultiplyVector3(read3(tangent, v));
            Store3(out, t.x, t.y, t.z);
            std::memcpy(out, tangent.data + size_t(v) * size_t(tangent.stride) + 12, 4);
            out += 4;
        }
    }
    return int(out - dst);
}

int FillBatchVertices(uint8_t* dst, const Matrix4x4f& matrix, const VertexData& data, int firstVertex,
                      int vertexCount, uint32_t channelMask)
{
    // A channel the mask asks for and the data lacks is read from one default value (stride 0),
    // so that the packed layout stays the mask's: white colours, zeros otherwise.
    static const uint8_t kZeros[16] = {};
    static const uint8_t kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    const uint32_t available = data.GetChannelMask();
    StridedVertexSource sources[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channelMask & (1u << c)))
            continue;
        if (!(available & (1u << c)))
        {
            sources[c].data = c == kShaderChannelColor ? kWhite : kZeros;
            continue;
        }
        sources[c].data =
            data.GetChannelBegin(c, sources[c].stride) + size_t(firstVertex) * size_t(sources[c].stride);
    }
    return TransformVerticesStrided(sources[kShaderChannelVertex], sources[kShaderChannelNormal],
                                    sources[kShaderChannelColor], sources[kShaderChannelTexCoord0],
                                    sources[kShaderChannelTexCoord1], sources[kShaderChannelTangent], dst,
                                    matrix, vertexCount, false);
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
    return CopyBatchIndices(BatchIndexDestination(dst, dstCount), src, baseVertex - firstVertex, indexCount,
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
