#pragma once
// The vertex store of a mesh: up to six channels (position, normal, colour, two texture
// coordinates, tangent) placed in up to four interleaved streams of one buffer. Streams start on
// 16-byte boundaries and the buffer carries 16 spare bytes with 32-byte alignment, so vector code
// may read whole 16-byte blocks at a stream's end. Offsets and strides always follow from the
// channel set, the two layout tables and the vertex count: stored ones are never trusted.
#include <cstdint>

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Player/Serialize/SerializeTraits.h"

enum VertexChannel
{
    kVertexChannelPosition = 0,
    kVertexChannelNormal = 1,
    kVertexChannelColor = 2,
    kVertexChannelTexCoord0 = 3,
    kVertexChannelTexCoord1 = 4,
    kVertexChannelTangent = 5,
};
constexpr uint32_t kVertexChannelsAll = 0x3F;

enum VertexFormat
{
    kVertexFormatFloat = 0,
    kVertexFormatHalf = 1,
    kVertexFormatColor = 2,
    kVertexFormatByte = 3,
};

struct StreamLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};
struct ChannelFormat
{
    uint8_t format;
    uint8_t dimension;
};
struct ChannelLayout
{
    ChannelFormat channels[kVertexChannelCount];
};

// The fixed tables the meshes choose from.
const StreamLayout& GetSingleStreamLayout();
const StreamLayout& GetSplitStreamLayout();
const ChannelLayout& GetFullPrecisionChannelLayout();
const ChannelLayout& GetHalfPrecisionChannelLayout();
const ChannelLayout& GetBytePrecisionChannelLayout();

// Bytes of one component of a vertex format (a colour: the whole 4-byte colour); 0 if unknown.
int GetVertexFormatSize(int format);

// The serialized forms of the channel and stream records.
struct ChannelInfoRecord
{
    uint8_t stream = 0, offset = 0, format = 0, dimension = 0;
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};
struct StreamInfoRecord
{
    uint32_t channelMask = 0, offset = 0;
    uint8_t stride = 0, dividerOp = 0;
    uint16_t frequency = 0;
    static const char* GetTypeString() { return "StreamInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(channelMask, "channelMask");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(stride, "stride");
        transfer.Transfer(dividerOp, "dividerOp");
        transfer.Transfer(frequency, "frequency");
    }
};

class VertexData
{
  public:
    VertexData() = default;
    VertexData(const VertexData& other);
    VertexData& operator=(const VertexData& other);
    ~VertexData();

    // Recomputes channels and streams for the channel set without touching the data.
    void UpdateStreams(uint32_t channels, uint32_t vertexCount, const StreamLayout& streams,
                       const ChannelLayout& layout);
    // Re-lays out the data: channels present before and after keep min(old, new) vertices,
    // converted where the formats differ; new channels and vertices are uninitialised. False
    // (and the data emptied) when the memory could not be had.
    bool Resize(uint32_t vertexCount, uint32_t channels, const StreamLayout& streams,
                const ChannelLayout& layout);
    // Copies the channels of the first vertexCount vertices from source to destination,
    // converting between Float, Half and Byte; any other pair is reported and written as zeros.
    static void CopyChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source,
                             VertexData& destination);

    // The channel's first element and its stream's stride; null when absent.
    uint8_t* GetChannelBegin(int channel, int& stride) const;
    uint8_t* GetChannelBegin(int channel) const
    {
        int stride;
        return GetChannelBegin(channel, stride);
    }
    StreamLayout GetStreamLayout() const;
    ChannelLayout GetChannelLayout() const;
    bool ConformsToStreamLayout(const StreamLayout& layout) const;
    bool ConformsToChannelLayout(const ChannelLayout& layout) const;
    void Swap(VertexData& other);
    // Frees the data; channels, streams and count stay.
    void FreeData();
    // No channels, no vertices, no data.
    void Clear();

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetData() const { return m_Data; }

    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    // Validates what was read and takes it; false (with a log line) when the stored records do
    // not describe the stored bytes.
    bool TakeReadLayout(uint32_t currentChannels, uint32_t vertexCount,
                        const dynamic_array<ChannelInfoRecord>& channels,
                        const dynamic_array<StreamInfoRecord>& streams, uint32_t length);
    bool Allocate(uint32_t size);

    ChannelInfo m_Channels[kVertexChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
};

template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    // Recorded difference: bytes freed after their upload (a mesh that is not readable keeps its
    // vertices only on the graphics device) are written as an empty store (no channels, no
    // vertices, no bytes), where the stored size written from the null data would read address 0
    // (a crash). What reads the record then gets a whole, empty store.
    const bool bytesGone = !transfer.IsReading() && !m_Data;
    uint32_t currentChannels = bytesGone ? 0 : m_CurrentChannels, vertexCount = bytesGone ? 0 : m_VertexCount;
    dynamic_array<ChannelInfoRecord> channels(kMemTempAlloc);
    dynamic_array<StreamInfoRecord> streams(kMemTempAlloc);
    if (!transfer.IsReading())
    {
        channels.resize(kVertexChannelCount);
        streams.resize(kMaxVertexStreams);
        for (int i = 0; i < kVertexChannelCount && !bytesGone; ++i)
            channels[i] = {m_Channels[i].stream, m_Channels[i].offset, m_Channels[i].format,
                           m_Channels[i].dimension};
        for (int i = 0; i < kMaxVertexStreams && !bytesGone; ++i)
        {
            const StreamInfo& s = m_Streams[i];
            streams[i].channelMask = s.channelMask;
            streams[i].offset = s.offset;
            streams[i].stride = s.stride;
            streams[i].dividerOp = s.dividerOp;
            streams[i].frequency = s.frequency;
        }
    }
    transfer.Transfer(currentChannels, "m_CurrentChannels", 1);
    transfer.Transfer(vertexCount, "m_VertexCount", 1);
    transfer.Transfer(channels, "m_Channels", 1);
    transfer.Transfer(streams, "m_Streams", 1);
    uint32_t length = bytesGone ? 0 : m_DataSize;
    transfer.TransferRawDataLength("m_DataSize", length, 1);
    if constexpr (TransferFunction::IsReading())
    {
        if (TakeReadLayout(currentChannels, vertexCount, channels, streams, length) && length > 0)
            transfer.TransferRawDataPayload(length, m_Data);
        else
            transfer.TransferRawDataPayload(length, nullptr);
    }
    else
        transfer.TransferRawDataPayload(length, m_Data);
}
