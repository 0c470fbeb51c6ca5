#include "Runtime/GfxDevice/GLES30/GLES3VBO.h"

#include <algorithm>
#include <cstring>

#include "Platform/Time/Ticks.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/GLES20/DeviceStateGLES20.h"
#include "Runtime/GfxDevice/GLES20/VertexAttribsGLES2.h"
#include "Runtime/GfxDevice/GLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The topology a dynamic chunk's draw mode gives the fixed-function state.
int ChunkTopology(int renderMode)
{
    switch (renderMode)
    {
    case kDrawTriangleStrip:
    case kDrawIndexedTriangleStrip: return kPrimitiveTriangleStripDeprecated;
    case kDrawIndexedLines: return kPrimitiveLines;
    case kDrawIndexedPoints: return kPrimitivePoints;
    default: return kPrimitiveTriangles;
    }
}

// The locations enabled by the direct (VAO-less) path, process-wide.
uint32_t g_DirectEnabledLocations = 0;

GLenum ComponentType(int format)
{
    switch (format)
    {
    case kChannelFormatFloat16: return GL_HALF_FLOAT;
    case kChannelFormatColor: return GL_UNSIGNED_BYTE;
    case kChannelFormatByte: return GL_BYTE;
    default: return GL_FLOAT;
    }
}

VertexComponent TargetOfLocation(int location)
{
    switch (location)
    {
    case 0: return kVertexCompVertex;
    case 1: return kVertexCompColor;
    case 2: return kVertexCompNormal;
    default: return VertexComponent(kVertexCompTexCoord0 + location - 3);
    }
}

void PointLocation(const VertexArrayDescGLES3& desc, int location, GLuint& boundBuffer)
{
    if (desc.buffer[location] != boundBuffer)
    {
        GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, desc.buffer[location]));
        boundBuffer = desc.buffer[location];
    }
    const int format = desc.format[location];
    const bool normalized = (format == kChannelFormatColor || format == kChannelFormatByte) && location != 0;
    GLES_CHK(glVertexAttribPointer(GLuint(location), desc.components[location], ComponentType(format),
                                   normalized ? GL_TRUE : GL_FALSE, desc.stride[location],
                                   reinterpret_cast<const void*>(desc.offset[location])));
}

// Applies a description without a VAO, enabling and disabling arrays only on change.
void ApplyDirect(const VertexArrayDescGLES3& desc)
{
    GLES_CHK(glBindVertexArray(0));
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    GLuint bound = 0;
    for (int location = 0; location < kVertexLocationCountGLES3; ++location)
    {
        const uint32_t bit = 1u << location;
        const bool wanted = (desc.enabled & bit) != 0;
        if (wanted != ((g_DirectEnabledLocations & bit) != 0))
        {
            if (wanted)
                GLES_CHK(glEnableVertexAttribArray(GLuint(location)));
            else
                GLES_CHK(glDisableVertexAttribArray(GLuint(location)));
        }
        if (wanted)
            PointLocation(desc, location, bound);
    }
    g_DirectEnabledLocations = desc.enabled;
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
}

// Where each of the six channels lies and how it is stored, for the locations fed from it.
struct ChannelSources
{
    GLuint buffers[kVertexChannelCount] = {};
    uintptr_t offsets[kVertexChannelCount] = {};
    int strides[kVertexChannelCount] = {};
    uint8_t formats[kVertexChannelCount] = {};
    uint8_t components[kVertexChannelCount] = {};
};

void FeedLocation(VertexArrayDescGLES3& desc, int location, const ChannelSources& sources, int channel)
{
    desc.enabled |= 1u << location;
    desc.buffer[location] = sources.buffers[channel];
    desc.offset[location] = sources.offsets[channel];
    desc.format[location] = sources.formats[channel];
    desc.components[location] = sources.components[channel];
    desc.stride[location] = uint16_t(sources.strides[channel]);
}

// Texture-coordinate generation feeds units from position or normal, read in the channel's own
// format (a compressed mesh stores its normal as four half floats).
void AddTexGen(GfxDevice& device, uint32_t available, VertexArrayDescGLES3& desc, const ChannelSources& sources)
{
    const int units = std::min(GetGraphicsCaps().maxTexCoords, 8);
    for (int source : {0, 1})
    {
        const bool required = source == 0 ? device.IsPositionRequiredForTexGen() : device.IsNormalRequiredForTexGen();
        if (!required || !(available & (1u << source)))
            continue;
        for (int i = 0; i < units; ++i)
        {
            if (!(source == 0 ? device.IsPositionRequiredForTexGen(i) : device.IsNormalRequiredForTexGen(i)))
                continue;
            FeedLocation(desc, 3 + i, sources, source);
        }
    }
}

void ReleaseBuffer(DataBufferGLES30*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

void DestroyForgotten(DataBufferGLES30*& buffer)
{
    if (buffer)
    {
        buffer->ForgetName();
        delete buffer;
    }
    buffer = nullptr;
}

uint64_t Align64(uint64_t value)
{
    return (value + 63u) & ~uint64_t(63u);
}

// The largest vertex or index block a chunk may ask for; see AcquireChunk.
constexpr uint64_t kMaxChunkBytes = 0x7FFFFC00u;

// Quads are drawn through 16-bit indices, which reach the first 65536 vertices.
constexpr int kMaxChunkQuads = 65536 / 4;
} // namespace

void ApplyVertexArrayDescGLES3(const VertexArrayDescGLES3& desc)
{
    ApplyDirect(desc);
}

void ResetVertexArraysGLES3()
{
    const int limit = GetGraphicsCaps().gles.maxAttributes;
    for (int location = 0; location < limit; ++location)
        GLES_CHK(glDisableVertexAttribArray(GLuint(location)));
    g_DirectEnabledLocations = 0;
}

VBO* CreateGLES3VBO(GfxDevice& device)
{
    return new GLES3VBO(device);
}

DynamicVBO* CreateDynamicGLES3VBO(GfxDevice& device)
{
    return new DynamicGLES3VBO(device);
}

GLES3VBO::GLES3VBO(GfxDevice& device) : m_Device(device) {}

GLES3VBO::~GLES3VBO()
{
    ReleaseBuffers();
}

int GLES3VBO::StreamBinding(int stream) const
{
    return m_StreamModes[stream] == kStreamModeDynamic ? kDynamicVertex : kStaticVertex;
}

void GLES3VBO::ClearVertexArrays()
{
    for (CachedArray& entry : m_Arrays)
    {
        if (entry.vao)
            GLES_CHK(glDeleteVertexArrays(1, &entry.vao));
        entry = CachedArray();
    }
    m_NextArray = 0;
}

int GLES3VBO::GetCachedVertexArrayCount() const
{
    int count = 0;
    for (const CachedArray& entry : m_Arrays)
        count += entry.vao != 0;
    return count;
}

void GLES3VBO::SetVertexData(const VertexBufferData& data)
{
    for (Stream& stream : m_StreamData)
    {
        for (DataBufferGLES30*& buffer : stream.buffers)
            ReleaseBuffer(buffer);
        if (stream.copy)
            VANTU_FREE(kMemVertexData, stream.copy);
        stream = Stream();
    }
    ClearVertexArrays();
    const int vertexCount = std::max(data.vertexCount, 0);
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& info = data.streams[s];
        m_Streams[s] = info;
        if (!info.channelMask)
            continue;
        Stream& stream = m_StreamData[s];
        const int size = vertexCount * info.stride;
        // Recorded difference: bytes that do not reach the stream's end are not read; the stream
        // gets storage only, as without data (an out-of-bounds read of the caller's data avoided).
        const bool present = data.buffer && (data.bufferSize < 0 || int64_t(info.offset) + size <= data.bufferSize);
        DataBufferGLES30*& buffer = stream.buffers[0];
        buffer = GetDataBufferPoolGLES30().AcquireBuffer(size, StreamBinding(s));
        if (present)
            buffer->Upload(size, data.buffer + info.offset);
        else
            buffer->Recreate(size);
        stream.channelMask = info.channelMask;
        stream.stride = info.stride;
        stream.copy = static_cast<uint8_t*>(VANTU_MALLOC_ALIGNED(kMemVertexData, size_t(std::max(size, 16)), 16));
        if (stream.copy)
        {
            if (present)
                std::memcpy(stream.copy, data.buffer + info.offset, size_t(size));
            else
                std::memset(stream.copy, 0, size_t(size));
        }
    }
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    m_VertexCount = vertexCount;
}

void GLES3VBO::SetIndexData(const IndexBufferData& data)
{
    const int count = data.indices && data.count > 0 ? data.count : 0;
    const int bytes = count * 2;
    if (m_IndexBuffer && m_IndexBuffer->IsInUse())
        ReleaseBuffer(m_IndexBuffer);
    if (!m_IndexBuffer)
        m_IndexBuffer = GetDataBufferPoolGLES30().AcquireBuffer(bytes, m_IndicesDynamic ? kDynamicIndex : kStaticIndex);
    m_IndexBuffer->Upload(bytes, data.indices);
    m_Indices.assign(data.indices, data.indices + count);
}

void GLES3VBO::BuildDescription(const ChannelAssigns& channels, VertexArrayDescGLES3& desc) const
{
    desc = VertexArrayDescGLES3();
    uint32_t available = 0;
    for (const Stream& stream : m_StreamData)
        available |= stream.channelMask;
    ChannelSources sources;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        if (info.stream >= kMaxVertexStreams)
            continue;
        const Stream& stream = m_StreamData[info.stream];
        sources.buffers[c] = stream.buffers[stream.current] ? stream.buffers[stream.current]->GetName() : 0;
        sources.offsets[c] = info.offset;
        sources.strides[c] = stream.stride;
        sources.formats[c] = info.format;
        sources.components[c] = info.format == kChannelFormatColor ? 4 : info.dimension;
    }
    for (int location = 0; location < kVertexLocationCountGLES3; ++location)
    {
        const VertexComponent target = TargetOfLocation(location);
        if (!(channels.GetTargetMap() & (1u << target)))
            continue;
        const int source = channels.GetSourceForTarget(target);
        if (source < 0 || source >= kVertexChannelCount || !(available & (1u << source)))
            continue;
        FeedLocation(desc, location, sources, source);
    }
    AddTexGen(m_Device, available, desc, sources);
}

GLuint GLES3VBO::VertexArrayFor(const ChannelAssigns& channels)
{
    if (m_Device.IsPositionRequiredForTexGen() || m_Device.IsNormalRequiredForTexGen())
        return 0;
    const uint32_t key = uint32_t(m_StreamData[0].current) << 24 | uint32_t(m_StreamData[1].current) << 16 |
                         uint32_t(m_StreamData[2].current) << 8 | uint32_t(m_StreamData[3].current);
    for (const CachedArray& entry : m_Arrays)
        if (entry.vao && entry.key == key && entry.assigns == channels)
            return entry.vao;
    CachedArray& slot = m_Arrays[m_NextArray];
    if (slot.vao)
        return 0; // all eight are taken until the buffers change
    BuildDescription(channels, slot.desc);
    GLES_CHK(glGenVertexArrays(1, &slot.vao));
    GLES_CHK(glBindVertexArray(slot.vao));
    GLuint bound = 0;
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    for (int location = 0; location < kVertexLocationCountGLES3; ++location)
        if (slot.desc.enabled & (1u << location))
        {
            GLES_CHK(glEnableVertexAttribArray(GLuint(location)));
            PointLocation(slot.desc, location, bound);
        }
    GLES_CHK(glBindVertexArray(0));
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    slot.key = key;
    slot.assigns = channels;
    m_NextArray = (m_NextArray + 1) % 8;
    return slot.vao;
}

void GLES3VBO::DrawCore(GLuint indexBuffer, const ChannelAssigns& channels, int topology, int count,
                        uintptr_t offset, int primitives, int vertexCount)
{
    const GLuint vao = VertexArrayFor(channels);
    // The generated fixed-function programs read whether colours come per vertex and the topology.
    SetHasVertexColors(channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor);
    if (DeviceStateGLES20* state = GetCurrentDeviceStateGLES())
        SetPrimitiveType(*state, topology);
    m_Device.PrepareDrawState(true);
    if (vao)
        GLES_CHK(glBindVertexArray(vao));
    else
    {
        VertexArrayDescGLES3 desc;
        BuildDescription(channels, desc);
        ApplyDirect(desc);
    }
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer));
    const uint64_t start = Platform::GetTicks();
    GLES_CHK(glDrawElements(GetTopologyModeGLES(topology), count, GL_UNSIGNED_SHORT,
                            reinterpret_cast<const void*>(offset)));
    m_Device.GetFrameStats().AddDrawCall(primitives, vertexCount);
    m_Device.GetFrameStats().GetDrawStats().drawTime += Platform::GetTicks() - start;
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    if (vao)
        GLES_CHK(glBindVertexArray(0));
    for (Stream& stream : m_StreamData)
        if (stream.buffers[stream.current])
            stream.buffers[stream.current]->RecordRender();
}

void GLES3VBO::Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                    uint32_t, uint32_t vertexCount)
{
    // Recorded difference: a topology outside the table, a mesh without index data, or a range
    // beyond (or not aligned to) the index copy draws nothing, the range with the message below.
    // The steps would draw an unknown topology as triangles, hand GL element buffer 0 with a
    // byte offset it then reads as a client address, or read past the index data (the quad
    // expansion reads the CPU copy itself): a wrong picture, a crash or an out-of-bounds read
    // avoided.
    if (!IsValidTopology(topology) || !m_IndexBuffer)
        return;
    if (uint64_t(firstIndexByte) + uint64_t(indexCount) * 2 > uint64_t(m_Indices.size()) * 2 || (firstIndexByte & 1))
    {
        ErrorString("Vertex buffer draw outside its index data");
        return;
    }
    if (topology == kPrimitiveQuads)
    {
        const int quads = int(indexCount / 4);
        if (quads < 1)
            return;
        std::vector<uint16_t> expanded(size_t(quads) * 6, 0);
        ExpandQuadIndices(expanded.data(), expanded.size() * 2, m_Indices.data() + firstIndexByte / 2, quads);
        DataBufferGLES30* temporary = GetDataBufferPoolGLES30().AcquireBuffer(quads * 12, kDynamicIndex);
        temporary->Upload(quads * 12, expanded.data());
        DrawCore(temporary->GetName(), channels, 0, quads * 6, 0, quads * 2, int(vertexCount));
        temporary->RecordRender();
        temporary->Release();
        return;
    }
    DrawCore(m_IndexBuffer->GetName(), channels, topology, int(indexCount), firstIndexByte,
             GetPrimitiveCount(int(indexCount), topology), int(vertexCount));
    m_IndexBuffer->RecordRender();
}

void GLES3VBO::DrawWithIndices(const ChannelAssigns& channels, const uint16_t* indices, int indexCount, int topology,
                               int firstVertex, int vertexEnd, int)
{
    if (!indices || indexCount <= 0 || !IsValidTopology(topology))
        return;
    if (topology == kPrimitiveQuads)
    {
        // Recorded difference: GL has no quads, and the caller's quad indices handed to it as
        // triangles would draw a wrong picture; they are expanded as Draw expands the mesh's own.
        const int quads = indexCount / 4;
        if (quads < 1)
            return;
        std::vector<uint16_t> expanded(size_t(quads) * 6, 0);
        ExpandQuadIndices(expanded.data(), expanded.size() * 2, indices, quads);
        DataBufferGLES30* temporary = GetDataBufferPoolGLES30().AcquireBuffer(quads * 12, kDynamicIndex);
        temporary->Upload(quads * 12, expanded.data());
        DrawCore(temporary->GetName(), channels, kPrimitiveTriangles, quads * 6, 0, quads * 2,
                 vertexEnd - firstVertex);
        temporary->RecordRender();
        temporary->Release();
        return;
    }
    DataBufferGLES30* temporary = GetDataBufferPoolGLES30().AcquireBuffer(indexCount * 2, kDynamicIndex);
    temporary->Upload(indexCount * 2, indices);
    DrawCore(temporary->GetName(), channels, topology, indexCount, 0, GetPrimitiveCount(indexCount, topology),
             vertexEnd - firstVertex);
    temporary->RecordRender();
    temporary->Release();
}

bool GLES3VBO::MapStream(VertexStreamMapping& out, int s)
{
    // Recorded difference: a stream outside the four, or one without channels (so without a
    // buffer), maps nothing and answers false: indexing past the streams or mapping a missing
    // buffer would crash.
    if (s < 0 || s >= kMaxVertexStreams || !m_StreamData[s].channelMask)
        return false;
    Stream& stream = m_StreamData[s];
    const int size = m_VertexCount * stream.stride;
    if (stream.buffers[stream.current] && stream.buffers[stream.current]->IsInUse())
    {
        stream.current = (stream.current + 1) % 3;
        if (!stream.buffers[stream.current])
            stream.buffers[stream.current] = GetDataBufferPoolGLES30().AcquireBuffer(size, StreamBinding(s));
    }
    void* pointer = stream.copy;
    if (GetGraphicsCaps().gles.useMappedUniformBuffers)
        pointer = stream.buffers[stream.current]->MapRange(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (!pointer)
        return false;
    out.data = pointer;
    out.channelMask = stream.channelMask;
    out.stride = stream.stride;
    out.vertexCount = m_VertexCount;
    m_StreamMapped[s] = true;
    return true;
}

void GLES3VBO::UnmapStream(int s)
{
    // Likewise a stream outside the four or without a buffer is left alone (a crash avoided).
    if (s < 0 || s >= kMaxVertexStreams || !m_StreamData[s].buffers[m_StreamData[s].current])
        return;
    Stream& stream = m_StreamData[s];
    if (GetGraphicsCaps().gles.useMappedUniformBuffers)
        stream.buffers[stream.current]->Unmap();
    else
        stream.buffers[stream.current]->Upload(m_VertexCount * stream.stride, stream.copy);
    m_StreamMapped[s] = false;
}

GLuint GLES3VBO::GetSkinningTargetBuffer()
{
    Stream& stream = m_StreamData[0];
    const int size = m_VertexCount * stream.stride;
    // Recorded difference: replacing a slot's buffer also empties the vertex array cache. The
    // steps swap the buffer without it, but a vertex array cached for the slot would go on
    // drawing the released buffer (the bind pose, or another mesh's vertices once the pool hands
    // it out again): a wrong result, which the rule that the cache empties whenever the buffers
    // change identity avoids.
    auto replace = [&](DataBufferGLES30*& buffer) {
        ReleaseBuffer(buffer);
        buffer = GetDataBufferPoolGLES30().AcquireBuffer(size, kTransformFeedback);
        buffer->EnsureStorage(size);
        ClearVertexArrays();
    };
    DataBufferGLES30*& slot = stream.buffers[stream.current];
    if (!slot || slot->GetBinding() != kTransformFeedback)
        replace(slot);
    if (slot->IsInUse())
    {
        stream.current = (stream.current + 1) % 3;
        DataBufferGLES30*& next = stream.buffers[stream.current];
        if (!next || next->GetBinding() != kTransformFeedback)
            replace(next);
    }
    DataBufferGLES30* chosen = stream.buffers[stream.current];
    chosen->RecordUpdate();
    return chosen->GetName();
}

void GLES3VBO::RecreateBuffers()
{
    if (m_IndexBuffer)
    {
        DestroyForgotten(m_IndexBuffer);
        m_IndexBuffer = GetDataBufferPoolGLES30().AcquireBuffer(int(m_Indices.size() * 2),
                                                                m_IndicesDynamic ? kDynamicIndex : kStaticIndex);
        m_IndexBuffer->Upload(int(m_Indices.size() * 2), m_Indices.data());
    }
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        Stream& stream = m_StreamData[s];
        for (DataBufferGLES30*& buffer : stream.buffers)
            DestroyForgotten(buffer);
        stream.current = 0;
        const int size = m_VertexCount * stream.stride;
        if (size > 0)
        {
            stream.buffers[0] = GetDataBufferPoolGLES30().AcquireBuffer(size, StreamBinding(s));
            stream.buffers[0]->Upload(size, stream.copy);
        }
    }
    // Recorded difference: the cached VAOs are forgotten, not deleted. Their names belonged to the
    // lost context; deleting them would delete whatever the new context has since given those
    // names (a wrong result avoided).
    for (CachedArray& entry : m_Arrays)
        entry = CachedArray();
    m_NextArray = 0;
}

void GLES3VBO::ReleaseBuffers()
{
    ReleaseBuffer(m_IndexBuffer);
    for (Stream& stream : m_StreamData)
    {
        for (DataBufferGLES30*& buffer : stream.buffers)
            ReleaseBuffer(buffer);
        if (stream.copy)
            VANTU_FREE(kMemVertexData, stream.copy);
        stream = Stream();
    }
    ClearVertexArrays();
}

int GLES3VBO::GetAllocatedSize() const
{
    int total = m_IndexBuffer ? m_IndexBuffer->GetSize() : 0;
    for (const Stream& stream : m_StreamData)
        for (const DataBufferGLES30* buffer : stream.buffers)
            if (buffer)
                total += buffer->GetSize();
    return total;
}

DynamicGLES3VBO::~DynamicGLES3VBO()
{
    EndChunk();
}

bool DynamicGLES3VBO::AcquireChunk(uint32_t availableChannels, uint32_t maxVertices, uint32_t maxIndices,
                                   int renderMode, void** outVertices, void** outIndices)
{
    // Recorded difference: a render mode outside the seven is refused (there is no draw for it),
    // and a chunk acquired but never drawn is ended first, so its pool buffers go back to the
    // pool instead of being dropped (memory that would otherwise grow with every such chunk).
    if (renderMode < 0 || renderMode > 6)
        return false;
    EndChunk();
    m_ChunkChannels = availableChannels & 0x3F;
    m_ChunkStride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (m_ChunkChannels & (1u << c))
            m_ChunkStride += uint32_t(GetDynamicChannelSize(c));
    const uint64_t wideVertexBytes = Align64(uint64_t(m_ChunkStride) * maxVertices);
    const uint64_t wideIndexBytes = Align64(uint64_t(maxIndices) * 2);
    // Recorded difference: a request beyond the bound is refused as memory that cannot be had.
    // Pool buffers and GL take their sizes as 32-bit signed values, so a larger size would wrap
    // around to a block shorter than the caller then writes.
    if (wideVertexBytes > kMaxChunkBytes || wideIndexBytes > kMaxChunkBytes)
    {
        m_ChunkChannels = m_ChunkStride = 0;
        return false;
    }
    const uint32_t vertexBytes = uint32_t(wideVertexBytes), indexBytes = uint32_t(wideIndexBytes);
    const GLESCapabilities& gles = GetGraphicsCaps().gles;
    const bool mapping = gles.useMappedUniformBuffers && !gles.avoidMappedDynamicChunks;
    const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT;
    *outVertices = *outIndices = nullptr;
    if (mapping && vertexBytes >= 1024)
    {
        m_VertexBuffer = GetDataBufferPoolGLES30().AcquireBuffer(int(vertexBytes), kDynamicVertex);
        *outVertices = m_VertexBuffer->MapRange(0, int(vertexBytes), access);
        m_VertexMapped = *outVertices != nullptr;
    }
    else
    {
        if (m_VertexStaging.size() < vertexBytes)
            m_VertexStaging.resize(vertexBytes);
        if (vertexBytes)
            *outVertices = m_VertexStaging.data();
    }
    if (mapping && indexBytes >= 1024)
    {
        m_IndexBuffer = GetDataBufferPoolGLES30().AcquireBuffer(int(indexBytes), kDynamicIndex);
        *outIndices = m_IndexBuffer->MapRange(0, int(indexBytes), access);
        m_IndexMapped = *outIndices != nullptr;
    }
    else
    {
        if (m_IndexStaging.size() * 2 < indexBytes)
            m_IndexStaging.resize(indexBytes / 2);
        if (indexBytes)
            *outIndices = m_IndexStaging.data();
    }
    if ((vertexBytes && !*outVertices) || (indexBytes && !*outIndices))
    {
        EndChunk();
        return false;
    }
    m_MaxVertices = maxVertices;
    m_MaxIndices = maxIndices;
    m_RenderMode = renderMode;
    m_ChunkOpen = true;
    return true;
}

void DynamicGLES3VBO::CommitChunk(uint32_t vertexCount, uint32_t indexCount)
{
    m_ChunkOpen = false;
    // Recorded difference: counts are held to what the chunk was acquired for; more would read
    // and draw past the staging arrays or the mapped range (an out-of-bounds read avoided).
    m_ChunkVertices = std::min(vertexCount, m_MaxVertices);
    m_ChunkIndices = std::min(indexCount, m_MaxIndices);
    const uint32_t vertexBytes = uint32_t(Align64(uint64_t(m_ChunkVertices) * m_ChunkStride));
    if (m_VertexBuffer && m_VertexMapped)
    {
        m_VertexBuffer->FlushMappedRange(0, int(vertexBytes));
        m_VertexBuffer->Unmap();
        m_VertexMapped = false;
    }
    else if (m_ChunkVertices * m_ChunkStride >= 1024)
    {
        m_VertexBuffer = GetDataBufferPoolGLES30().AcquireBuffer(int(vertexBytes), kDynamicVertex);
        m_VertexBuffer->UploadSubData(0, int(std::min<size_t>(vertexBytes, m_VertexStaging.size())),
                                      m_VertexStaging.data());
    }
    const uint32_t indexBytes = uint32_t(Align64(uint64_t(m_ChunkIndices) * 2));
    if (m_IndexBuffer && m_IndexMapped)
    {
        m_IndexBuffer->FlushMappedRange(0, int(indexBytes));
        m_IndexBuffer->Unmap();
        m_IndexMapped = false;
    }
    else if (m_ChunkIndices * 2 >= 1024)
    {
        m_IndexBuffer = GetDataBufferPoolGLES30().AcquireBuffer(int(indexBytes), kDynamicIndex);
        m_IndexBuffer->UploadSubData(0, int(std::min<size_t>(indexBytes, m_IndexStaging.size() * 2)),
                                     m_IndexStaging.data());
    }
}

void DynamicGLES3VBO::DrawChunk(const ChannelAssigns& channels)
{
    // Recorded difference: a chunk not committed only ends. Its buffers are still mapped, and
    // GL cannot draw from a mapped buffer (the platform cannot hold that draw).
    if (m_ChunkOpen)
    {
        EndChunk();
        return;
    }
    VertexArrayDescGLES3 desc;
    const GLuint vertexName = m_VertexBuffer ? m_VertexBuffer->GetName() : 0;
    const uintptr_t base = m_VertexBuffer ? 0 : reinterpret_cast<uintptr_t>(m_VertexStaging.data());
    ChannelSources sources;
    uintptr_t offset = base;
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (m_ChunkChannels & (1u << c))
        {
            sources.buffers[c] = vertexName;
            sources.offsets[c] = offset;
            sources.strides[c] = int(m_ChunkStride);
            sources.formats[c] = uint8_t(GetDynamicChannelFormat(c));
            sources.components[c] = uint8_t(c == kShaderChannelColor ? 4 : GetDynamicChannelDimension(c));
            offset += uintptr_t(GetDynamicChannelSize(c));
        }
    for (int location = 0; location < kVertexLocationCountGLES3; ++location)
    {
        const VertexComponent target = TargetOfLocation(location);
        if (!(channels.GetTargetMap() & (1u << target)))
            continue;
        const int source = channels.GetSourceForTarget(target);
        if (source < 0 || source >= kVertexChannelCount || !(m_ChunkChannels & (1u << source)))
            continue;
        FeedLocation(desc, location, sources, source);
    }
    AddTexGen(m_Device, m_ChunkChannels, desc, sources);
    if (DeviceStateGLES20* state = GetCurrentDeviceStateGLES())
        SetPrimitiveType(*state, ChunkTopology(m_RenderMode));
    // Recorded difference: colours count as per vertex only when the assigns route the colour
    // channel and the chunk has one. The assigns come from the pass, not from the chunk, and a
    // chunk without colours leaves location 1 disabled: the generated program would read GL's
    // constant attribute (0, 0, 0, 1) and draw black where the material's colour belongs (a
    // wrong result avoided).
    SetHasVertexColors(channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor &&
                       (m_ChunkChannels & (1u << kShaderChannelColor)) != 0);
    m_Device.PrepareDrawState(false);
    ApplyDirect(desc);
    const void* indices = m_IndexBuffer ? nullptr : (m_IndexStaging.empty() ? nullptr : m_IndexStaging.data());
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer ? m_IndexBuffer->GetName() : 0));
    const GLsizei vertices = GLsizei(m_ChunkVertices), count = GLsizei(m_ChunkIndices);
    switch (m_RenderMode)
    {
    case kDrawTriangleStrip: GLES_CHK(glDrawArrays(GL_TRIANGLE_STRIP, 0, vertices)); break;
    case kDrawQuads:
    {
        // Recorded difference: at most the quads 16-bit indices can reach are drawn; the pattern
        // for more would wrap around and draw the first vertices again in their place.
        const int quads = std::min<int>(vertices / 4, kMaxChunkQuads);
        const int bytes = quads * 12;
        if (m_QuadBuffer && m_QuadBuffer->GetSize() < bytes && m_QuadBuffer->IsInUse())
            ReleaseBuffer(m_QuadBuffer);
        if (!m_QuadBuffer)
            m_QuadBuffer = GetDataBufferPoolGLES30().AcquireBuffer(bytes, kStaticVertex);
        std::vector<uint16_t> pattern(size_t(quads) * 6);
        FillQuadPattern(pattern.data(), quads);
        m_QuadBuffer->Upload(bytes, pattern.data());
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadBuffer->GetName()));
        GLES_CHK(glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr));
        m_QuadBuffer->RecordRender();
        break;
    }
    case kDrawIndexedTriangleStrip: GLES_CHK(glDrawElements(GL_TRIANGLE_STRIP, count, GL_UNSIGNED_SHORT, indices)); break;
    case kDrawIndexedLines: GLES_CHK(glDrawElements(GL_LINES, count, GL_UNSIGNED_SHORT, indices)); break;
    case kDrawIndexedPoints: GLES_CHK(glDrawElements(GL_POINTS, count, GL_UNSIGNED_SHORT, indices)); break;
    default: GLES_CHK(glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices)); break;
    }
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    if (m_VertexBuffer)
        m_VertexBuffer->RecordRender();
    if (m_IndexBuffer)
        m_IndexBuffer->RecordRender();
    m_Device.GetFrameStats().AddDrawCall(GetChunkPrimitiveCount(m_RenderMode, int(vertices), int(count)),
                                         int(vertices));
    EndChunk();
}

void DynamicGLES3VBO::EndChunk()
{
    if (m_VertexMapped && m_VertexBuffer)
        m_VertexBuffer->Unmap();
    if (m_IndexMapped && m_IndexBuffer)
        m_IndexBuffer->Unmap();
    m_VertexMapped = m_IndexMapped = false;
    ReleaseBuffer(m_VertexBuffer);
    ReleaseBuffer(m_IndexBuffer);
    ReleaseBuffer(m_QuadBuffer);
    m_RenderMode = 0;
    m_ChunkChannels = m_ChunkStride = m_ChunkVertices = m_ChunkIndices = 0;
    m_MaxVertices = m_MaxIndices = 0;
    m_VertexStaging.clear();
    m_IndexStaging.clear();
}
