/*
 * Gathers runs of like renderers into single draw calls, and packs the vertices and indices that
 * such batches are built from. Add either queues an entry or draws it at once, and Flush hands the
 * queue to the batcher for its renderer type and resets the state. A kind that lives above this
 * library joins in through the two function hooks, which Add consults before queuing. In the other
 * direction, InstallBatchingServices gives the device four adapters that lead to the sprite, index
 * and strided vertex writers, so the device can fill its buffers without knowing the vertex types.
 */
#include "Runtime/Rendering/BatchRenderer.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/Rendering/VertexData.h"

namespace
{
// There is a slot for each value a uint8_t can hold, so a renderer type indexes the table without
// a range check.
BatchRenderMultipleFunction g_BatchFunctions[256] = {};
ParticleRenderModeFunction g_ParticleRenderMode = nullptr;
constexpr uint32_t kNormalBit = 1u << kShaderChannelNormal;
constexpr uint32_t kTangentBit = 1u << kShaderChannelTangent;

// Moves out on by the twelve bytes written. The copy goes through memcpy because a byte
// destination need not be aligned for floats.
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

// The queue keeps only the addresses of the renderer and the channels, so both must stay alive
// until the next Flush, which the destructor also runs.
void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns& channels,
                        const Matrix4x4f& matrix, int32_t transformType)
{
    const uint8_t type = renderer->GetRendererType();
    // Channels are compared by address, so two objects with equal content still split a run. After
    // a flush m_Channels is null, which no reference matches, so the next Add takes this branch
    // whatever its type.
    if (m_Channels != &channels || m_Type != type)
    {
        // This has to come before the two assignments: Flush draws the queue with the old channels
        // and type, then clears both.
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

// Render is given only the subset and the channels, so the entry's matrix reaches the draw through
// the device and must be set first.
void BatchRenderer::RenderSingle(const BatchInstanceData& entry, const ChannelAssigns& channels)
{
    if (GfxDevice* device = GetGfxDevice())
        device->SetWorldMatrixAndType(entry.xform, TransformType(entry.xformType));
    entry.renderer->Render(entry.subsetIndex, channels);
}

// A registered function takes precedence over the built-in sprite and mesh batchers. With an empty
// queue only the state is reset, so a repeated call draws nothing.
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
    // Clearing keeps the vector's capacity, so the room reserved at construction serves later runs
    // too.
    m_Entries.clear();
    m_Channels = nullptr;
    m_Type = 0;
}

// The vertex size follows from the mask: 12 bytes of position, 4 of colour and 8 of uv make 24, a
// normal raises that to 36 and a tangent to 52. Four vertices with normals therefore take 144
// bytes, and dstVertices must have room for them.
int WriteSpriteVertices(uint8_t* dstVertices, uint16_t* dstIndices, uint32_t channelMask, const Matrix4x4f& m,
                        const SpriteVertex* vertices, int vertexCount, const uint16_t* indices,
                        int indexCount, ColorRGBA color, uint16_t indexOffset)
{
    const bool normals = (channelMask & kNormalBit) != 0;
    // A tangent bit without the normal bit is ignored, so the vertex then stays at 24 bytes.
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
    // A null dstIndices asks for vertices alone, in which case indices is not read.
    if (dstIndices)
    {
        // The offset moves a sprite's own numbering to where its vertices lie in the shared
        // buffer: with four vertices before it, indices 0, 1, 2 become 4, 5, 6. Without an offset
        // the block is copied whole.
        if (indexOffset == 0)
            std::memcpy(dstIndices, indices, size_t(indexCount) * sizeof(uint16_t));
        else
            for (int i = 0; i < indexCount; ++i)
                dstIndices[i] = uint16_t(indices[i] + indexOffset);
    }
    // Counts vertex bytes only; the caller already knows the number of indices.
    return int(out - dstVertices);
}

// A strip can take up to three slots more than count: two to join it and one to even it out. With
// 0 1 2 3 already written, adding the strip 0 1 2 at offset 4 gives 0 1 2 3 3 4 4 5 6 6, and the
// answer is 10.
int CopyBatchIndices(BatchIndexDestination dst, const uint16_t* src, int vertexOffset, int count,
                     bool isStrip)
{
    // Leaves before the join below, which reads src[0] and would add two indices for an empty
    // source.
    if (count <= 0)
        return dst.count;
    uint16_t* out = dst.indices + dst.count;
    if (isStrip && dst.count > 0)
    {
        // Repeating the last old index and the first new one yields triangles without area between
        // the strips. Reading out[-1] relies on dst.count being above zero.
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
    // Padding to an even length makes the next strip begin at an even position. Facing alternates
    // along a strip, so an odd start would turn the next strip's triangles round.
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

int TransformVerticesStrided(StridedVertexSource position, StridedVertexSource normal,
                             StridedVertexSource color, StridedVertexSource texCoord0,
                             StridedVertexSource texCoord1, StridedVertexSource tangent, uint8_t* dst,
                             const Matrix4x4f& matrix, int vertexCount, bool normalOnly)
{
    // One path serves every layout: the vector routines of the common layouts give the same
    // values, so the normal-only request changes nothing here.
    (void)normalOnly;
    // Normals and tangents go through the normal matrix: the 3x3 part scaled back to unit length
    // by its first column.
    const float length = std::sqrt(matrix.Get(0, 0) * matrix.Get(0, 0) + matrix.Get(1, 0) * matrix.Get(1, 0) +
                                   matrix.Get(2, 0) * matrix.Get(2, 0));
    // For a uniform scale of 2 the first column has length 2 and the factor is 0.5, so the normal
    // (0, 1, 0) becomes (0, 2, 0) and then (0, 1, 0) again. Only that one column is measured, so
    // unit length is restored just for matrices that scale all axes alike. The threshold avoids
    // dividing by a length near zero.
    const float normalScale = length > 1e-6f ? 1.0f / length : 1.0f;
    Matrix3x3f normalMatrix;
    normalMatrix.FromMatrix4x4(matrix);
    for (float& element : normalMatrix.m_Data)
        element *= normalScale;
    uint8_t* out = dst;
    // Source channels are read bytewise, so any stride and alignment will do; with stride 0 every
    // vertex reads the same value.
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
    // The order of these blocks is the packed layout itself, and WriteSpriteVertices has a
    // different one, with the tangent after a single uv.
    for (int v = 0; v < vertexCount; ++v)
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
            // The fourth component lies 12 bytes into the tangent and bypasses the matrix, which
            // must not alter it.
            std::memcpy(out, tangent.data + size_t(v) * size_t(tangent.stride) + 12, 4);
            out += 4;
        }
    }
    return int(out - dst);
}

// Channels outside the mask keep null data and so take no room. A mask of position, normal, colour
// and the first uv gives 12 + 12 + 4 + 8 = 36 bytes a vertex, whether or not the store holds them
// all.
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
            // The stride stays 0, so each vertex reads this one value. The sixteen zero bytes
            // cover the widest read, a tangent's four floats.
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
// The indices are taken over unchanged; only the strip topology asks for joining and padding.
int ServiceAppendStatic(uint16_t* dst, int dstCount, const uint16_t* src, int indexCount, int topology)
{
    return AppendBatchIndices(dst, dstCount, src, indexCount, topology == kPrimitiveTriangleStripDeprecated);
}

// Takes indices that count from firstVertex to ones that count from baseVertex: with firstVertex
// 100 and baseVertex 40 the offset is -60, and index 103 becomes 43.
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
    // Rounds to the nearest byte, so 0.5 gives 127.5 and then 128. Components must lie within 0 to
    // 1, because the narrowing keeps only the low eight bits: 2.0 would give 510 and end up as
    // 254.
    ColorRGBA bytes(uint8_t(std::lround(color[0] * 255)), uint8_t(std::lround(color[1] * 255)),
                    uint8_t(std::lround(color[2] * 255)), uint8_t(std::lround(color[3] * 255)));
    return WriteSpriteVertices(static_cast<uint8_t*>(dst), nullptr, channels, matrix,
                               static_cast<const SpriteVertex*>(vertexData), vertexCount, nullptr, 0, bytes,
                               0);
}
} // namespace

// The two vertex services both take an untyped pointer but cast it to different types, VertexData
// for transformBatchVertices and SpriteVertex for copyBatchVertexBlock, so they cannot stand in
// for each other.
void InstallBatchingServices()
{
    BatchingServices services;
    services.appendStaticBatchIndices = &ServiceAppendStatic;
    services.appendRebasedIndices = &ServiceAppendRebased;
    services.transformBatchVertices = &ServiceTransformVertices;
    services.copyBatchVertexBlock = &ServiceCopySpriteVertices;
    SetBatchingServices(services);
}
