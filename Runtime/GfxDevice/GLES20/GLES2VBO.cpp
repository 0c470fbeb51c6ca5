/*
 * Keeps a mesh's vertices and indices in GL buffers or client memory and draws them from wherever
 * the last upload put them. The upload steps record that choice in two flags, which the draw,
 * mapping and loss checks then read. Both draw calls end in DrawCore, where a vertex buffer name
 * of 0 means client memory. Dynamic streams use a ring of three buffers: mapping a stream moves to
 * the next one, and draws use the current one. Whether m_Copy exists also matters, since it tells
 * unmapping whether to upload the copy or release a GL mapping.
 */
#include "Runtime/GfxDevice/GLES20/GLES2VBO.h"

#include <cstring>

#include "Platform/Time/Ticks.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/GLES20/DeviceStateGLES20.h"
#include "Runtime/GfxDevice/GLES20/VertexAttribsGLES2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// In bytes and inclusive: dynamic data of exactly 1024 bytes, such as 512 indices, may still stay
// in client memory.
constexpr int kClientMemoryLimit = 1024;

// Sets the top two bits of the name, so buffer 5 is tracked as 0xC0000005. Registering and
// unregistering must both go through this key to refer to the same entry.
uintptr_t BufferKey(GLuint name)
{
    return uintptr_t(name | 0xC0000000u);
}

GLenum ChannelTypeGLES2(int format)
{
    switch (format)
    {
    case kChannelFormatFloat: return GL_FLOAT;
    // The half-float enum of the ES 2.0 extension differs from the ES 3.0 one, so the value comes
    // from the capabilities rather than a constant.
    case kChannelFormatFloat16: return GetGraphicsCaps().gles.halfFloatType;
    case kChannelFormatColor: return GL_UNSIGNED_BYTE;
    case kChannelFormatByte: return GL_BYTE;
    default: return 0;
    }
}
} // namespace

VBO* CreateGLES2VBO(GfxDevice& device)
{
    return new GLES2VBO(device);
}

GLES2VBO::GLES2VBO(GfxDevice& device) : m_Device(device) {}

GLES2VBO::~GLES2VBO()
{
    // A virtual call in a destructor runs this class's version, so an override in a derived class
    // is not reached from here.
    ReleaseBuffers();
    if (m_Indices)
        VANTU_FREE(kMemVertexData, m_Indices);
}

// A stream with an empty channel mask is unused and does not count, whatever its mode says.
bool GLES2VBO::HasDynamicStream() const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].channelMask && m_StreamModes[s] == kStreamModeDynamic)
            return true;
    return false;
}

void GLES2VBO::DeleteVertexBuffer(int slot)
{
    if (!m_VertexBuffers[slot])
        return;
    UnregisterAllocationSite(BufferKey(m_VertexBuffers[slot]));
    GLES_CHK(glDeleteBuffers(1, &m_VertexBuffers[slot]));
    m_VertexBuffers[slot] = 0;
    // Zero storage makes the next upload into this slot call glBufferData instead of writing into
    // storage that no longer exists.
    m_VertexStorage[slot] = 0;
}

void GLES2VBO::DeleteIndexBuffer()
{
    if (!m_IndexBuffer)
        return;
    UnregisterAllocationSite(BufferKey(m_IndexBuffer));
    GLES_CHK(glDeleteBuffers(1, &m_IndexBuffer));
    m_IndexBuffer = 0;
    m_IndexBufferSize = 0;
}

void GLES2VBO::SetVertexData(const VertexBufferData& data)
{
    // The size is read before the copy replaces it, so that growth can be detected. The streams
    // must be in place before the upload, because HasDynamicStream reads their channel masks.
    const int oldSize = m_DataSize;
    CopyVertexData(data);
    std::memcpy(m_Streams, data.streams, sizeof(m_Streams));
    std::memcpy(m_DrawChannels, data.channels, sizeof(m_DrawChannels));
    UploadVertexBuffer(m_DataSize > oldSize);
}

// Brings the number of buffers in line with the stream modes, decides between GL and client
// memory, and fills the buffers. With respecify false, existing storage that is large enough is
// overwritten in place. Names are generated even when the vertices end up staying in client
// memory.
void GLES2VBO::UploadVertexBuffer(bool respecify)
{
    const bool dynamic = HasDynamicStream();
    const int wanted = dynamic ? 3 : 1;
    if (m_VertexBuffers[0] == 0)
    {
        GLES_CHK(glGenBuffers(wanted, m_VertexBuffers));
        respecify = true;
    }
    else if (dynamic && m_VertexBuffers[1] == 0)
    {
        GLES_CHK(glGenBuffers(2, m_VertexBuffers + 1));
        // A mesh that turned dynamic keeps its first buffer and gains two more; the new names have
        // no storage yet, so it must be specified.
        respecify = true;
    }
    else if (!dynamic && m_VertexBuffers[1] != 0)
    {
        DeleteVertexBuffer(1);
        DeleteVertexBuffer(2);
    }
    m_VertexUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    const bool preferClient = GetGraphicsCaps().gles.preferClientSideIndices;
    m_VertexInBuffer = !(dynamic && preferClient && m_DataSize <= kClientMemoryLimit);
    if (m_VertexInBuffer)
    {
        GfxDeviceStats::DrawStats& stats = m_Device.GetFrameStats().GetDrawStats();
        // All slots in use receive the full data, so whichever buffer MapStream moves to next
        // already has storage of the right size. The statistics count per slot: 600 bytes of
        // dynamic vertices add three uploads and 1800 bytes.
        for (int slot = 0; slot < wanted; ++slot)
        {
            GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[slot]));
            // Recorded difference: a buffer whose storage is smaller than the data is re-specified
            // even when the caller did not ask. Names made while the data stayed in client memory
            // never got storage, and a static upload of the same size would otherwise write into
            // nothing and then free the only copy of the vertices.
            if (respecify || m_VertexStorage[slot] < m_DataSize)
            {
                UnregisterAllocationSite(BufferKey(m_VertexBuffers[slot]));
                GLES_CHK(glBufferData(GL_ARRAY_BUFFER, m_DataSize, m_Copy, m_VertexUsage));
                m_VertexStorage[slot] = m_DataSize;
                RegisterAllocationSite(BufferKey(m_VertexBuffers[slot]), m_DataSize, uintptr_t(this), __FILE__,
                                       __LINE__);
            }
            else if (m_Copy)
                GLES_CHK(glBufferSubData(GL_ARRAY_BUFFER, 0, m_DataSize, m_Copy));
            stats.vertexUploads++;
            stats.vertexUploadBytes += m_DataSize;
        }
        // One used stream that is not static is enough to keep the system-memory copy of the whole
        // vertex data.
        bool keepCopy = false;
        for (int s = 0; s < kMaxVertexStreams; ++s)
            if (m_Streams[s].channelMask && m_StreamModes[s] != kStreamModeStatic)
                keepCopy = true;
        if (!keepCopy)
            FreeCopy();
    }
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    m_CurrentBuffer = 0;
}

void GLES2VBO::SetIndexData(const IndexBufferData& data)
{
    // The indices are copied: quad draws and a recreation read them later.
    const int count = data.indices && data.count > 0 ? data.count : 0;
    // The block is reused when the count is unchanged. A null pointer or a non-positive count is
    // treated as zero indices.
    if (count != m_IndexCount || !m_Indices)
    {
        if (m_Indices)
            VANTU_FREE(kMemVertexData, m_Indices);
        m_Indices = count ? static_cast<uint16_t*>(VANTU_MALLOC(kMemVertexData, size_t(count) * 2)) : nullptr;
    }
    // A failed allocation leaves a count of 0, so the range check in Draw rejects later requests
    // for indices instead of reading through null.
    m_IndexCount = m_Indices ? count : 0;
    if (m_IndexCount)
        std::memcpy(m_Indices, data.indices, size_t(m_IndexCount) * 2);
    UploadIndexBuffer();
}

void GLES2VBO::UploadIndexBuffer()
{
    m_IndexUsage = m_IndicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    const bool preferClient = GetGraphicsCaps().gles.preferClientSideIndices;
    m_IndexInBuffer = !(m_IndicesDynamic && preferClient && m_IndexCount * 2 <= kClientMemoryLimit);
    if (!m_IndexInBuffer)
    {
        // Draw chooses its index source by whether m_IndexBuffer is non-zero. A name left over
        // from an earlier, larger upload would make it draw the old indices.
        DeleteIndexBuffer();
        return;
    }
    if (!m_IndexBuffer)
        GLES_CHK(glGenBuffers(1, &m_IndexBuffer));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer));
    const int bytes = m_IndexCount * 2;
    UnregisterAllocationSite(BufferKey(m_IndexBuffer));
    GLES_CHK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, m_Indices, m_IndexUsage));
    RegisterAllocationSite(BufferKey(m_IndexBuffer), bytes, uintptr_t(this), __FILE__, __LINE__);
    GfxDeviceStats::DrawStats& stats = m_Device.GetFrameStats().GetDrawStats();
    stats.indexUploads++;
    stats.indexUploadBytes += bytes;
    m_IndexBufferSize = bytes;
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
}

// Draws a range of the kept indices. The range check is done in 64 bits so large arguments cannot
// wrap: with 6 indices kept (12 bytes), offset 6 and count 3 end at 12 and pass, while count 4
// ends at 14 and is refused. Odd offsets are refused because an index is two bytes wide.
void GLES2VBO::Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                    uint32_t firstVertex, uint32_t vertexCount)
{
    if (!IsValidTopology(topology))
    {
        ErrorString("Invalid topology for a vertex buffer draw");
        return;
    }
    // A range beyond the kept indices draws nothing rather than reading past them.
    if (uint64_t(firstIndexByte) + uint64_t(indexCount) * 2 > uint64_t(m_IndexCount) * 2 || (firstIndexByte & 1))
    {
        ErrorString("Vertex buffer draw outside its index data");
        return;
    }
    const GLuint vertexBuffer = m_VertexInBuffer ? m_VertexBuffers[m_CurrentBuffer] : 0;
    if (topology == 2)
    {
        // ES 2.0 has no quad primitive, so quads become triangles in a temporary array. Ten
        // indices give 2 quads, 12 expanded indices and 4 triangles, and the last two are dropped.
        // The source is the private copy, which is there even when the indices also live in a GL
        // buffer.
        const int quads = int(indexCount / 4);
        if (quads < 1)
            return;
        uint16_t* expanded =
            static_cast<uint16_t*>(VANTU_MALLOC_ALIGNED(kMemTempAlloc, size_t(quads) * 12, 16));
        if (!expanded)
            return;
        ExpandQuadIndices(expanded, size_t(quads) * 12, m_Indices + firstIndexByte / 2, quads);
        DrawCore(vertexBuffer, 0, channels, expanded, quads * 6, topology, quads * 2, int(vertexCount));
        // The array can be freed at once because glDrawElements reads client-side indices before
        // it returns.
        VANTU_FREE(kMemTempAlloc, expanded);
        return;
    }
    // With an element buffer bound, GL takes this pointer as a byte offset into it; without one,
    // it has to be a real address.
    const void* source = m_IndexBuffer ? reinterpret_cast<const void*>(uintptr_t(firstIndexByte))
                                       : reinterpret_cast<const uint8_t*>(m_Indices) + firstIndexByte;
    DrawCore(vertexBuffer, m_IndexBuffer, channels, source, int(indexCount), topology,
             GetPrimitiveCount(int(indexCount), topology), int(vertexCount));
}

// Draws the mesh's vertices with the caller's indices, passed to GL as client memory. The array
// must hold indexCount entries and need only last for this call. Unusable arguments return without
// a message, unlike in Draw.
void GLES2VBO::DrawWithIndices(const ChannelAssigns& channels, const uint16_t* indices, int indexCount, int topology,
                               int, int, int vertexCount)
{
    if (!indices || indexCount <= 0 || !IsValidTopology(topology))
        return;
    const GLuint vertexBuffer = m_VertexInBuffer ? m_VertexBuffers[m_CurrentBuffer] : 0;
    if (topology == 2)
    {
        const int quads = indexCount / 4;
        if (quads < 1)
            return;
        uint16_t* expanded =
            static_cast<uint16_t*>(VANTU_MALLOC_ALIGNED(kMemTempAlloc, size_t(quads) * 12, 16));
        if (!expanded)
            return;
        ExpandQuadIndices(expanded, size_t(quads) * 12, indices, quads);
        DrawCore(vertexBuffer, 0, channels, expanded, quads * 6, topology, quads * 2, vertexCount);
        VANTU_FREE(kMemTempAlloc, expanded);
        return;
    }
    DrawCore(vertexBuffer, 0, channels, indices, indexCount, topology, GetPrimitiveCount(indexCount, topology),
             vertexCount);
}

// Binds the buffers, describes the channels and issues the draw. The count is what GL receives,
// after quad expansion, while the topology is still the caller's. A zero indexBuffer means that
// indices is a client address.
void GLES2VBO::DrawCore(GLuint vertexBuffer, GLuint indexBuffer, const ChannelAssigns& channels, const void* indices,
                        int count, int topology, int primitives, int vertexCount)
{
    uint32_t present = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        present |= m_Streams[s].channelMask;
    // Source channels the assigns ask for but no stream provides; they are handed to the attribute
    // binding separately.
    const uint32_t missing = channels.GetSourceMap() & ~present;
    SetHasVertexColors(channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor);
    // The generated fixed-function programs write a point size only when they know points are drawn;
    // quads arrive here already expanded to triangles.
    if (DeviceStateGLES20* state = GetCurrentDeviceStateGLES())
        SetPrimitiveType(*state, topology == kPrimitiveQuads ? kPrimitiveTriangles : topology);
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer));
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer));

    VertexChannelsGLES2 bound;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& info = m_DrawChannels[c];
        if (info.dimension == 0 || info.stream >= kMaxVertexStreams)
            continue;
        const StreamInfo& stream = m_Streams[info.stream];
        // With a buffer bound the address is an offset: a stream packed at byte 2400 with a
        // channel at 12 gives 2412. Without one, the same sum is added to the start of the copy.
        if (vertexBuffer)
            bound.address[c] = reinterpret_cast<const void*>(uintptr_t(m_PackedStreams[info.stream].offset) + info.offset);
        else if (m_Copy)
            bound.address[c] = m_Copy + m_PackedStreams[info.stream].offset + info.offset;
        bound.stride[c] = stream.stride;
        // A color is four unsigned bytes, so it has four components whatever its dimension says.
        bound.components[c] = info.format == kChannelFormatColor ? 4 : info.dimension;
        bound.type[c] = ChannelTypeGLES2(info.format);
        if (!bound.type[c])
            ErrorString("Vertex channel has invalid type for GLES");
    }
    BindVertexAttribsGLES2(m_Device, channels, bound, missing);
    m_Device.PrepareDrawState(vertexBuffer != 0);
    const uint64_t start = Platform::GetTicks();
    GLES_CHK(glDrawElements(GetTopologyModeGLES(topology), count, GL_UNSIGNED_SHORT, indices));
    m_Device.GetFrameStats().AddDrawCall(primitives, vertexCount);
    m_Device.GetFrameStats().GetDrawStats().drawTime += Platform::GetTicks() - start;
    // Bindings are global to the context; a buffer left bound would make later client-memory
    // pointers be read as offsets.
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
}

bool GLES2VBO::MapStream(VertexStreamMapping& out, int stream)
{
    if (stream < 0 || stream >= kMaxVertexStreams)
        return false;
    // Goes 0, 1, 2 and back to 0, so new data is written to a different buffer than the one drawn
    // last, which the GPU may still be reading. Without a dynamic stream it stays at 0.
    m_CurrentBuffer = HasDynamicStream() ? (m_CurrentBuffer + 1) % 3 : 0;
    const StreamInfo& packed = m_PackedStreams[stream];
    const int streamBytes = int(packed.stride) * m_VertexCount;
    // True when this stream fills the entire buffer: 100 vertices with a stride of 32 take 3200
    // bytes, which must equal m_DataSize. glMapBufferOES cannot map a part of a buffer, so without
    // range mapping this is required.
    const bool whole = packed.offset == 0 && streamBytes == m_DataSize;
    const GLESCapabilities& gles = GetGraphicsCaps().gles;
    if (m_VertexInBuffer && m_VertexBuffers[m_CurrentBuffer] &&
        (gles.hasMapBufferRange || (whole && gles.hasMapBuffer)))
    {
        GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]));
        uint8_t* pointer = nullptr;
        if (gles.hasMapBufferRange)
        {
            // Both invalidate flags discard the old contents of the mapped area, so the caller has
            // to write the whole stream rather than just the vertices that changed.
            const GLbitfield access =
                GL_MAP_WRITE_BIT | (whole ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_INVALIDATE_RANGE_BIT);
            pointer = static_cast<uint8_t*>(
                GetGLExtensionEntryPoints().glMapBufferRange(GL_ARRAY_BUFFER, packed.offset, streamBytes, access));
        }
        else if (gGlMapBufferOES)
        {
            pointer = static_cast<uint8_t*>(gGlMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
            if (pointer)
                pointer += packed.offset;
        }
        // A mapping belongs to the buffer object, not to the binding point, so it stays valid
        // after unbinding. UnmapStream binds the same buffer again.
        GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
        if (!pointer)
            return false;
        out.data = pointer;
        out.channelMask = packed.channelMask;
        out.stride = packed.stride;
        out.vertexCount = m_VertexCount;
        // The GL buffer holds the data from now on.
        FreeCopy();
        m_StreamMapped[stream] = true;
        m_WholeBufferMapped = whole && gles.hasMapBuffer;
        return true;
    }
    // Here no GL mapping exists; if there is a copy, UnmapStream uploads it to the current buffer.
    return BufferedVBO::MapStream(out, stream);
}

// Finishes what MapStream began and relies on m_CurrentBuffer not having moved since. With no
// copy, the data was written straight into a mapping, which is released. With a copy, all of it is
// uploaded and not just this stream, because the ring may have moved to a buffer whose other
// streams hold older data.
void GLES2VBO::UnmapStream(int stream)
{
    if (stream < 0 || stream >= kMaxVertexStreams)
        return;
    m_StreamMapped[stream] = false;
    if (m_VertexInBuffer && m_VertexBuffers[m_CurrentBuffer])
    {
        const GLESCapabilities& gles = GetGraphicsCaps().gles;
        GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]));
        if ((gles.hasMapBufferRange || (gles.hasMapBuffer && m_WholeBufferMapped)) && !m_Copy)
            GetGLExtensionEntryPoints().glUnmapBuffer(GL_ARRAY_BUFFER);
        else if (m_Copy)
            GLES_CHK(glBufferSubData(GL_ARRAY_BUFFER, 0, m_DataSize, m_Copy));
        GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    }
    m_WholeBufferMapped = false;
}

void GLES2VBO::ForgetBuffers()
{
    // Read before ForgetNames, which sets the flag to true and would hide that the vertices were
    // in client memory.
    const bool clientMemory = !m_VertexInBuffer;
    ForgetNames();
    if (clientMemory)
        FreeCopy();
}

void GLES2VBO::ForgetNames()
{
    for (int slot = 0; slot < 3; ++slot)
    {
        if (m_VertexBuffers[slot])
            UnregisterAllocationSite(BufferKey(m_VertexBuffers[slot]));
        m_VertexBuffers[slot] = 0;
        m_VertexStorage[slot] = 0;
    }
    if (m_IndexBuffer)
        UnregisterAllocationSite(BufferKey(m_IndexBuffer));
    m_IndexBuffer = 0;
    m_IndexBufferSize = 0;
    // With the names at 0, setting both flags makes VertexBufferLost and IndexBufferLost answer
    // true until an upload decides again.
    m_VertexInBuffer = true;
    m_IndexInBuffer = true;
    m_CurrentBuffer = 0;
}

void GLES2VBO::RecreateBuffers()
{
    // Recorded difference: only the GL names are forgotten here; a copy drawn from client memory
    // is kept. Forgetting the buffers in full frees that copy, and the upload that follows would
    // then decide on client memory again with nothing in it while the buffer reports nothing lost:
    // the owner never hands the vertices over again and every later draw reads through null
    // pointers. Client memory does not go with the context, so the copy is still good.
    ForgetNames();
    // New names have no storage, so the upload must specify it. The indices can be uploaded again
    // without the owner because the private copy is kept whenever the count is above zero.
    if (m_DataSize > 0)
        UploadVertexBuffer(true);
    if (m_IndexCount > 0)
        UploadIndexBuffer();
}

bool GLES2VBO::VertexBufferLost() const
{
    // Recorded difference: vertices meant for client memory with no copy left to draw from count
    // as lost too. That happens when the buffers were forgotten and then recreated before the
    // owner uploaded again; answering false would leave the owner silent and the draws reading
    // through null pointers.
    return (m_VertexBuffers[m_CurrentBuffer] == 0 && m_VertexInBuffer) ||
           (!m_VertexInBuffer && !m_Copy && m_DataSize > 0);
}

bool GLES2VBO::IndexBufferLost() const
{
    // Indices in client memory have no buffer name by design, so the flag keeps them from being
    // reported as lost.
    return m_IndexBuffer == 0 && m_IndexInBuffer;
}

void GLES2VBO::ReleaseBuffers()
{
    // Slots 1 and 2 are created and deleted together, so checking slot 1 covers both. The copies
    // in system memory are left alone.
    const int count = m_VertexBuffers[1] ? 3 : 1;
    for (int slot = 0; slot < count; ++slot)
        DeleteVertexBuffer(slot);
    DeleteIndexBuffer();
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
}
