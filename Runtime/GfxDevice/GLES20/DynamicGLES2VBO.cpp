/*
 * Streams short-lived geometry to GL from client memory. A caller reserves a chunk, writes into
 * the staging blocks, commits the real counts and then draws; mode, channel mask and stride are
 * set by the reserving step and read by the later ones, so that order matters. Committing an empty
 * chunk clears the channel mask, which turns the draw into a no-op. Quads take their indices from
 * a GL buffer built at the first quad draw and rebuilt after a context loss.
 */
#include "Runtime/GfxDevice/GLES20/DynamicGLES2VBO.h"

#include "Platform/Time/Ticks.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/GLES20/DeviceStateGLES20.h"
#include "Runtime/GfxDevice/GLES20/VertexAttribsGLES2.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// The largest staging block a chunk may ask for: block sizes are kept in 32 bits and counts
// reach GL as GLsizei, so a larger request would wrap around to a short block that the caller
// then writes past.
constexpr uint64_t kMaxChunkBytes = 0x7FFFFC00u;

// 0 stays 0, 1024 stays 1024 and 1025 becomes 2048. Working in 64 bits lets a large product be
// checked against the bound before it is narrowed.
uint64_t RoundUp1024(uint64_t value)
{
    return (value + 1023u) & ~uint64_t(1023u);
}
} // namespace

DynamicGLES2VBO::DynamicGLES2VBO(GfxDevice& device) : m_Device(device)
{
    Grow(m_VertexStaging, m_VertexStagingSize, 8096);
    Grow(m_IndexStaging, m_IndexStagingSize, 4096);
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    if (m_VertexStaging)
        VANTU_FREE(kMemDynamicGeometry, m_VertexStaging);
    if (m_IndexStaging)
        VANTU_FREE(kMemDynamicGeometry, m_IndexStaging);
    if (m_QuadIndexBuffer)
    {
        UnregisterAllocationSite(uintptr_t(m_QuadIndexBuffer | 0xC0000000u));
        GLES_CHK(glDeleteBuffers(1, &m_QuadIndexBuffer));
    }
    if (m_QuadPattern)
        VANTU_FREE(kMemDynamicGeometry, m_QuadPattern);
}

// The old block is freed before the new one is requested, so its contents are lost and earlier
// pointers into it dangle. If the allocation fails, block is null and size 0, and a later call can
// try again.
bool DynamicGLES2VBO::Grow(uint8_t*& block, uint32_t& size, uint32_t wanted)
{
    if (block && size >= wanted)
        return true;
    if (block)
        VANTU_FREE(kMemDynamicGeometry, block);
    block = static_cast<uint8_t*>(VANTU_MALLOC_ALIGNED(kMemDynamicGeometry, wanted, 32));
    size = block ? wanted : 0;
    return block != nullptr;
}

bool DynamicGLES2VBO::AcquireChunk(uint32_t availableChannels, uint32_t maxVertices, uint32_t maxIndices,
                                   int renderMode, void** outVertices, void** outIndices)
{
    if (renderMode < 0 || renderMode > 6)
        return false;
    // Marking the chunk open first keeps DrawChunk from drawing when a reservation below fails and
    // the old staging block is already gone.
    m_ChunkOpen = true;
    m_RenderMode = renderMode;
    m_ChunkChannels = availableChannels & 0x3F;
    m_ChunkStride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (m_ChunkChannels & (1u << c))
            m_ChunkStride += uint32_t(GetDynamicChannelSize(c));
    // Zero vertices reserve room for 8. With a stride of 24 and 100 vertices, 2400 bytes round up
    // to 3072, so m_MaxVertices becomes 128. An empty channel mask gives stride 0 and a maximum of
    // 0, and CommitChunk then discards the chunk.
    const uint64_t vertexBytes = RoundUp1024(uint64_t(m_ChunkStride) * (maxVertices ? maxVertices : 8));
    // Recorded difference: a request beyond the bound is refused as a block that cannot be had;
    // wrapped to 32 bits it would hand out a short block and the caller would write past it.
    if (vertexBytes > kMaxChunkBytes || !Grow(m_VertexStaging, m_VertexStagingSize, uint32_t(vertexBytes)))
        return false;
    m_MaxVertices = m_ChunkStride ? uint32_t(vertexBytes / m_ChunkStride) : 0;
    *outVertices = m_VertexStaging;
    *outIndices = nullptr;
    m_MaxIndices = 0;
    if (maxIndices && renderMode != kDrawTriangleStrip && renderMode != kDrawQuads)
    {
        const uint64_t indexBytes = RoundUp1024(uint64_t(maxIndices) * 2);
        if (indexBytes > kMaxChunkBytes || !Grow(m_IndexStaging, m_IndexStagingSize, uint32_t(indexBytes)))
            return false;
        // The limit comes from the whole block, not the request: a small request against a
        // 4096-byte block still allows 2048 indices.
        m_MaxIndices = m_IndexStagingSize / 2;
        *outIndices = m_IndexStaging;
    }
    return true;
}

void DynamicGLES2VBO::CommitChunk(uint32_t vertexCount, uint32_t indexCount)
{
    m_ChunkOpen = false;
    // Counts beyond what was reserved would draw memory that was never written.
    m_ChunkVertices = vertexCount < m_MaxVertices ? vertexCount : m_MaxVertices;
    m_ChunkIndices = indexCount < m_MaxIndices ? indexCount : m_MaxIndices;
    const bool indexed = m_RenderMode != kDrawTriangleStrip && m_RenderMode != kDrawQuads;
    if (m_ChunkVertices == 0 || (indexed && m_ChunkIndices == 0))
    {
        m_ChunkChannels = 0;
        return;
    }
    uint32_t offset = 0;
    // Vertices are interleaved, so a channel's base is its offset inside the first vertex. If the
    // first two present channels take 12 and 4 bytes, the third begins at byte 16.
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        m_ChannelBase[c] = nullptr;
        if (m_ChunkChannels & (1u << c))
        {
            m_ChannelBase[c] = m_VertexStaging + offset;
            offset += uint32_t(GetDynamicChannelSize(c));
        }
    }
}

void DynamicGLES2VBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_ChunkChannels == 0 || m_ChunkOpen)
        return;
    GLuint indexBuffer = 0;
    const void* indices = m_IndexStaging;
    if (m_RenderMode == kDrawQuads)
    {
        // Six 16-bit indices per quad make 16380 * 12 = 196560 bytes. The pattern outlives the GL
        // buffer, so a new context gets the same data without refilling it.
        if (!m_QuadPattern)
        {
            m_QuadPattern = static_cast<uint16_t*>(VANTU_MALLOC(kMemDynamicGeometry, size_t(kQuadCount) * 12));
            if (!m_QuadPattern)
                return;
            FillQuadPattern(m_QuadPattern, kQuadCount);
        }
        if (!m_QuadIndexBuffer)
        {
            GLES_CHK(glGenBuffers(1, &m_QuadIndexBuffer));
            GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer));
            GLES_CHK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, kQuadCount * 12, m_QuadPattern, GL_STATIC_DRAW));
            RegisterAllocationSite(uintptr_t(m_QuadIndexBuffer | 0xC0000000u), kQuadCount * 12, uintptr_t(this),
                                   __FILE__, __LINE__);
        }
        indexBuffer = m_QuadIndexBuffer;
        indices = nullptr;
    }
    // With no element buffer bound, GL reads the index pointer as a client address; with the quad
    // buffer bound, null means offset 0 in it. The zero array binding likewise makes the channel
    // addresses below client pointers.
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer));
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    SetHasVertexColors((m_ChunkChannels & (1u << kShaderChannelColor)) != 0);
    if (DeviceStateGLES20* state = GetCurrentDeviceStateGLES())
        SetPrimitiveType(*state, GetChunkTopology(m_RenderMode));

    static const int kComponents[kVertexChannelCount] = {3, 3, 4, 2, 2, 4};
    VertexChannelsGLES2 bound;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (!(m_ChunkChannels & (1u << c)))
            continue;
        bound.address[c] = m_ChannelBase[c];
        bound.stride[c] = int(m_ChunkStride);
        bound.components[c] = kComponents[c];
        bound.type[c] = c == kShaderChannelColor ? GL_UNSIGNED_BYTE : GL_FLOAT;
    }
    BindVertexAttribsGLES2(m_Device, channels, bound, channels.GetSourceMap() & ~m_ChunkChannels);
    m_Device.PrepareDrawState(false);

    const uint64_t start = Platform::GetTicks();
    const GLsizei vertices = GLsizei(m_ChunkVertices), count = GLsizei(m_ChunkIndices);
    switch (m_RenderMode)
    {
    case kDrawTriangleStrip: GLES_CHK(glDrawArrays(GL_TRIANGLE_STRIP, 0, vertices)); break;
    case kDrawQuads:
    {
        // Leftover vertices are dropped: 10 vertices give 2 quads and 12 indices. The cap keeps
        // the count within the shared index buffer.
        const GLsizei quads = std::min<GLsizei>(vertices / 4, kQuadCount);
        GLES_CHK(glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr));
        break;
    }
    case kDrawIndexedTriangleStrip: GLES_CHK(glDrawElements(GL_TRIANGLE_STRIP, count, GL_UNSIGNED_SHORT, indices)); break;
    case kDrawIndexedLines: GLES_CHK(glDrawElements(GL_LINES, count, GL_UNSIGNED_SHORT, indices)); break;
    case kDrawIndexedPoints: GLES_CHK(glDrawElements(GL_POINTS, count, GL_UNSIGNED_SHORT, indices)); break;
    default: GLES_CHK(glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices)); break;
    }
    m_Device.GetFrameStats().AddDrawCall(GetChunkPrimitiveCount(m_RenderMode, int(vertices), int(count)),
                                         int(vertices));
    m_Device.GetFrameStats().GetDrawStats().drawTime += Platform::GetTicks() - start;
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
}

void DynamicGLES2VBO::RecreateBuffers()
{
    // The quad index buffer belonged to the lost context; it is rebuilt from the kept pattern.
    if (m_QuadIndexBuffer)
        UnregisterAllocationSite(uintptr_t(m_QuadIndexBuffer | 0xC0000000u));
    // Dropped without glDeleteBuffers, since in a new context the same number could name another
    // buffer. The next quad draw creates a fresh one.
    m_QuadIndexBuffer = 0;
}
