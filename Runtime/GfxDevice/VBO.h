#pragma once
// A mesh's device geometry (`VBO`: up to four vertex streams and one buffer of 16-bit
// indices), the CPU-copy layer the GLES 2.0 buffer builds on (`BufferedVBO`) and the device's
// scratch buffer for immediate geometry and dynamic batching (`DynamicVBO`), with the data
// model they share: source channels, channel formats, stream layouts, topologies.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Utilities/LinkedList.h"

class ChannelAssigns;

enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
};

enum VertexStreamMode
{
    kStreamModeStatic = 0,
    kStreamModeWritable = 1,
    kStreamModeDynamic = 2,
};

constexpr int kMaxVertexStreams = 4;
constexpr int kVertexChannelCount = 6;

struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0; // 0: the channel is absent
};

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    // Left open: nothing reads these two; recomputing the streams zeroes them and the stored
    // form keeps them.
    uint16_t frequency = 0;
    uint8_t stride = 0;
    uint8_t dividerOp = 0;
};
static_assert(sizeof(ChannelInfo) == 4 && sizeof(StreamInfo) == 12, "packed vertex descriptions");

struct VertexBufferData
{
    ChannelInfo channels[kVertexChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    const uint8_t* buffer = nullptr;
    int bufferSize = 0;
    int vertexCount = 0;
};

struct IndexBufferData
{
    const uint16_t* indices = nullptr;
    int count = 0;
    uint32_t topologyMask = 0;
};

// A mapped stream: its first vertex, its channels, stride and vertex count.
struct VertexStreamMapping
{
    void* data = nullptr;
    uint32_t channelMask = 0;
    int stride = 0;
    int vertexCount = 0;
};

// Every live buffer is an element of its device's list, so that the device can walk them all
// after a loss or reset of the rendering context.
class VBO : public ListElement
{
  public:
    VBO();
    // Unlinks itself from the device's list.
    virtual ~VBO();
    virtual void SetVertexData(const VertexBufferData& data) = 0;
    virtual void SetIndexData(const IndexBufferData& data) = 0;
    // Draws indexCount of the buffer's own indices from byte offset firstIndexByte.
    virtual void Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                      int topology, uint32_t firstVertex, uint32_t vertexCount) = 0;
    // Draws indices from client memory over the vertex range [firstVertex, vertexEnd).
    virtual void DrawWithIndices(const ChannelAssigns& channels, const uint16_t* indices, int indexCount,
                                 int topology, int firstVertex, int vertexEnd, int vertexCount) = 0;
    // Make the API objects again and upload what they held.
    virtual void RecreateBuffers() {}
    // Maps one stream for writing; false when it cannot be mapped.
    virtual bool MapStream(VertexStreamMapping& out, int stream) = 0;
    virtual void UnmapStream(int stream) = 0;
    virtual bool IsStreamMapped(int stream) const;
    virtual bool VertexBufferLost() const = 0;
    virtual bool IndexBufferLost() const { return false; }
    virtual bool NeedsSourceVertices() const { return false; }
    virtual bool NeedsSourceIndices() const { return false; }
    virtual void ReleaseSourceCopy() {}
    virtual void NotifySkinned(bool) {}
    virtual void SetStreamMode(int stream, int mode);
    virtual void SetDynamicIndices(bool dynamic) { m_IndicesDynamic = dynamic; }
    virtual int GetAllocatedSize() const = 0;
    // The rendering context is gone: drop the API objects without deleting them.
    virtual void ForgetBuffers() {}
    virtual void MarkAsSkinningTarget() {}

    int GetStreamMode(int stream) const
    {
        return stream >= 0 && stream < kMaxVertexStreams ? m_StreamModes[stream] : 0;
    }
    bool AreIndicesDynamic() const { return m_IndicesDynamic; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    void SetMeshFlags(uint8_t flags) { m_MeshFlags = flags; }
    uint8_t GetMeshFlags() const { return m_MeshFlags; }

  protected:
    StreamInfo m_Streams[kMaxVertexStreams];
    uint8_t m_StreamModes[kMaxVertexStreams] = {0, 0, 0, 0};
    bool m_StreamMapped[kMaxVertexStreams] = {false, false, false, false};
    uint8_t m_MeshFlags = 0;
    bool m_IndicesDynamic = false;
};

// Keeps a packed CPU copy of the vertex data: every stream 16-byte aligned.
class BufferedVBO : public VBO
{
  public:
    ~BufferedVBO() override;
    bool MapStream(VertexStreamMapping& out, int stream) override;
    void UnmapStream(int stream) override;
    void ReleaseSourceCopy() override { FreeCopy(); }
    int GetAllocatedSize() const override { return m_AllocatedSize; }

    const uint8_t* GetCopy() const { return m_Copy; }
    int GetDataSize() const { return m_DataSize; }
    int GetVertexCount() const { return m_VertexCount; }
    const StreamInfo& GetPackedStream(int stream) const { return m_PackedStreams[stream]; }

  protected:
    // Copies the description and the vertex bytes (the CPU block is reused when its size stays).
    void CopyVertexData(const VertexBufferData& data);
    void FreeCopy();

    ChannelInfo m_Channels[kVertexChannelCount];
    StreamInfo m_PackedStreams[kMaxVertexStreams];
    uint8_t* m_Copy = nullptr;
    int m_DataSize = 0;
    int m_VertexCount = 0;
    int m_AllocatedSize = 0;
};

class DynamicVBO
{
  public:
    virtual ~DynamicVBO() = default;
    // Reserves a chunk for up to maxVertices vertices of availableChannels and maxIndices
    // indices, drawn in renderMode; false when no chunk could be had.
    virtual bool AcquireChunk(uint32_t availableChannels, uint32_t maxVertices, uint32_t maxIndices,
                              int renderMode, void** outVertices, void** outIndices) = 0;
    // Ends the chunk with what was written into it.
    virtual void CommitChunk(uint32_t vertexCount, uint32_t indexCount) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;
    virtual void RecreateBuffers() {}

  protected:
    uint32_t m_ChunkChannels = 0;
    uint32_t m_ChunkStride = 0;
    uint32_t m_ChunkVertices = 0;
    uint32_t m_ChunkIndices = 0;
    bool m_ChunkOpen = false;
};

enum DynamicChunkMode
{
    kDrawIndexedTriangles = 0,
    kDrawTriangleStrip = 1,
    kDrawQuads = 2,
    kDrawIndexedTriangleStrip = 3,
    kDrawIndexedLines = 4,
    kDrawIndexedPoints = 5,
    kDrawIndexedBatchedQuads = 6,
};

// The dynamic layout of source channel `channel`: its byte size (position 12, normal 12,
// colour 4, texture coordinates 8 each, tangent 16), its dimension and its format.
int GetDynamicChannelSize(int channel);
int GetDynamicChannelDimension(int channel);
int GetDynamicChannelFormat(int channel);
// Bytes of one component of a channel format (a colour: 4 for the whole channel); 0 if invalid.
int GetChannelFormatSize(int format);
// Whether a topology number is one of the six.
bool IsValidTopology(int topology);
// Primitives drawn by a chunk of `vertices` and `indices` in a render mode.
int GetChunkPrimitiveCount(int renderMode, int vertices, int indices);
// The topology the fixed-function state receives for a render mode.
int GetChunkTopology(int renderMode);
// Writes min(destinationBytes / 12, quadCount) groups of six indices, quad (a, b, c, d)
// becoming (a, b, c, a, c, d); answers the quads written.
int ExpandQuadIndices(uint16_t* destination, size_t destinationBytes, const uint16_t* quads, int quadCount);
// The shared quad pattern (4k+1, 4k+2, 4k, 4k+2, 4k+3, 4k) for quads [0, quadCount).
void FillQuadPattern(uint16_t* destination, int quadCount);
