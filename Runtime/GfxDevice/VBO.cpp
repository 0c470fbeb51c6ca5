/*
 * Answers layout and count questions about dynamic channels and draw modes, writes quad indices,
 * and manages the CPU copy behind a buffered mesh. CopyVertexData packs the caller's streams into
 * one block and records their new offsets in m_PackedStreams. MapStream hands out pointers into
 * that block, and UnmapStream only clears the mapped flag. Nothing can be mapped before a copy was
 * made or after FreeCopy.
 */
#include "Runtime/GfxDevice/VBO.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// Each size is the dimension times four bytes, except for channel 2, a colour of four bytes that
// counts as one component.
constexpr int kDynamicSizes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};
constexpr int kDynamicDimensions[kVertexChannelCount] = {3, 3, 1, 2, 2, 4};

uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    // The mask works only when alignment is a power of two.
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace

int GetDynamicChannelSize(int channel)
{
    return channel >= 0 && channel < kVertexChannelCount ? kDynamicSizes[channel] : 0;
}

int GetDynamicChannelDimension(int channel)
{
    return channel >= 0 && channel < kVertexChannelCount ? kDynamicDimensions[channel] : 0;
}

int GetDynamicChannelFormat(int channel)
{
    // There is no range check here: a channel out of range answers float, while its size and
    // dimension are 0.
    return channel == 2 ? kChannelFormatColor : kChannelFormatFloat;
}

int GetChannelFormatSize(int format)
{
    switch (format)
    {
    case kChannelFormatFloat: return 4;
    case kChannelFormatFloat16: return 2;
    case kChannelFormatColor: return 4;
    case kChannelFormatByte: return 1;
    default: return 0;
    }
}

bool IsValidTopology(int topology)
{
    return topology >= 0 && topology <= 5;
}

int GetChunkPrimitiveCount(int renderMode, int vertices, int indices)
{
    switch (renderMode)
    {
    case kDrawIndexedTriangles:
    case kDrawIndexedBatchedQuads: return indices / 3;
    case kDrawTriangleStrip: return vertices > 2 ? vertices - 2 : 0;
    // Dividing first drops an incomplete quad: 10 vertices give 2 quads and 4 triangles.
    case kDrawQuads: return vertices / 4 * 2;
    case kDrawIndexedTriangleStrip: return indices > 2 ? indices - 2 : 0;
    case kDrawIndexedLines: return indices / 2;
    case kDrawIndexedPoints: return indices;
    default: return 0;
    }
}

int GetChunkTopology(int renderMode)
{
    switch (renderMode)
    {
    case kDrawTriangleStrip:
    case kDrawIndexedTriangleStrip: return 1;
    case kDrawIndexedLines: return 3;
    case kDrawIndexedPoints: return 5;
    default: return 0;
    }
}

int ExpandQuadIndices(uint16_t* destination, size_t destinationBytes, const uint16_t* quads, int quadCount)
{
    // Six 16-bit indices take 12 bytes, so 30 bytes have room for two quads. The quads cannot be
    // expanded in place, as d[3] would overwrite s[3] before it is read.
    const size_t room = destinationBytes / 12;
    const int count = quadCount < 0 ? 0 : int(room < size_t(quadCount) ? room : size_t(quadCount));
    for (int q = 0; q < count; ++q)
    {
        const uint16_t* s = quads + q * 4;
        uint16_t* d = destination + q * 6;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = s[0];
        d[4] = s[2];
        d[5] = s[3];
    }
    return count;
}

void FillQuadPattern(uint16_t* destination, int quadCount)
{
    for (int k = 0; k < quadCount; ++k)
    {
        // Vertex numbers fit 16 bits up to quad 16383, whose last vertex is 65535; from quad 16384
        // on they start again at 0.
        const uint16_t base = uint16_t(4 * k);
        uint16_t* d = destination + k * 6;
        d[0] = uint16_t(base + 1);
        d[1] = uint16_t(base + 2);
        d[2] = base;
        d[3] = uint16_t(base + 2);
        d[4] = uint16_t(base + 3);
        d[5] = base;
    }
}

VBO::VBO() = default;

VBO::~VBO()
{
    RemoveFromList();
}

bool VBO::IsStreamMapped(int stream) const
{
    return stream >= 0 && stream < kMaxVertexStreams && m_StreamMapped[stream];
}

void VBO::SetStreamMode(int stream, int mode)
{
    if (stream >= 0 && stream < kMaxVertexStreams)
        m_StreamModes[stream] = uint8_t(mode);
}

BufferedVBO::~BufferedVBO()
{
    FreeCopy();
}

// The data size, vertex count and packed layout stay as they were; the null m_Copy is what makes
// MapStream refuse. An m_AllocatedSize of 0 makes the next CopyVertexData allocate, since it asks
// for at least 16 bytes.
void BufferedVBO::FreeCopy()
{
    if (m_Copy)
        VANTU_FREE(kMemVertexData, m_Copy);
    m_Copy = nullptr;
    m_AllocatedSize = 0;
}

void BufferedVBO::CopyVertexData(const VertexBufferData& data)
{
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    uint32_t packed = 0;
    const int vertexCount = data.vertexCount > 0 ? data.vertexCount : 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        m_PackedStreams[s] = StreamInfo();
        if (data.streams[s].channelMask == 0)
            continue;
        m_PackedStreams[s] = data.streams[s];
        m_PackedStreams[s].offset = packed;
        // Three vertices of stride 12 take 36 bytes, so the next stream starts at 48.
        packed = AlignUp(packed + uint32_t(data.streams[s].stride) * uint32_t(vertexCount), 16);
    }
    if (int(packed) + 16 != m_AllocatedSize)
    {
        FreeCopy();
        m_Copy = static_cast<uint8_t*>(VANTU_MALLOC_ALIGNED(kMemVertexData, packed + 16, 32));
        m_AllocatedSize = m_Copy ? int(packed) + 16 : 0;
    }
    m_DataSize = m_Copy ? int(packed) : 0;
    m_VertexCount = vertexCount;
    // Without a source buffer the layout and the block are still set up, so writable streams can
    // be mapped and filled afterwards.
    if (!data.buffer || !m_Copy)
        return;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        if (data.streams[s].channelMask == 0)
            continue;
        // A stream that does not fit is skipped whole but keeps its place in the layout: 100 bytes
        // at offset 16 need a bufferSize of 116.
        const size_t bytes = size_t(data.streams[s].stride) * size_t(vertexCount);
        const size_t from = data.streams[s].offset;
        // A description that points past the caller's buffer copies only what is there.
        if (data.bufferSize >= 0 && from + bytes > size_t(data.bufferSize))
            continue;
        std::memcpy(m_Copy + m_PackedStreams[s].offset, data.buffer + from, bytes);
    }
}

bool BufferedVBO::MapStream(VertexStreamMapping& out, int stream)
{
    // Stream modes start out static, so SetStreamMode has to come before the first mapping.
    if (stream < 0 || stream >= kMaxVertexStreams || m_StreamModes[stream] == kStreamModeStatic || !m_Copy)
        return false;
    out.data = m_Copy + m_PackedStreams[stream].offset;
    out.channelMask = m_PackedStreams[stream].channelMask;
    out.stride = m_PackedStreams[stream].stride;
    out.vertexCount = m_VertexCount;
    m_StreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapStream(int stream)
{
    if (stream >= 0 && stream < kMaxVertexStreams)
        m_StreamMapped[stream] = false;
}
