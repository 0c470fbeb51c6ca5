/*
 * Lays out, allocates, converts and reads the vertex buffer of a mesh. UpdateStreams is the
 * centre: it turns a channel set, a vertex count and two layout tables into offsets, strides and a
 * byte size, and both Resize and TakeReadLayout run it before they allocate. Resize parks the old
 * buffer in a temporary, lays out anew and lets CopyChannels carry the surviving channels over,
 * through floats where the formats differ. The buffer has one owner at a time and can be null
 * while channels, streams and count are still filled in, so test the pointer, not the size, to
 * learn whether data exists.
 */
#include "Runtime/Rendering/VertexData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
// Allocate adds these past the requested size and zeroes them. m_DataSize does not count them, so
// copying and serialization leave them out.
constexpr uint32_t kSpareBytes = 16;
constexpr uint32_t kDataAlignment = 32;

const StreamLayout kSingleStream = {{kVertexChannelsAll, 0, 0, 0}};
// 0x23 is position, normal and tangent; 0x1C is colour and both texture coordinates. At full
// precision the strides are 12 + 12 + 16 = 40 and 4 + 8 + 8 = 20 bytes.
const StreamLayout kSplitStreams = {{0x23, 0x1C, 0, 0}};
// Indexed by VertexChannel, so the order of the rows matters. With all channels a vertex takes 12
// + 12 + 4 + 8 + 8 + 16 = 60 bytes.
const ChannelLayout kFullPrecision = {{{kVertexFormatFloat, 3},
                                       {kVertexFormatFloat, 3},
                                       {kVertexFormatColor, 1},
                                       {kVertexFormatFloat, 2},
                                       {kVertexFormatFloat, 2},
                                       {kVertexFormatFloat, 4}}};
// 40 bytes with all channels. The normal has four components here: three halves would take 6 bytes
// and leave the colour at offset 18 instead of 20, off a 4-byte boundary.
const ChannelLayout kHalfPrecision = {{{kVertexFormatFloat, 3},
                                       {kVertexFormatHalf, 4},
                                       {kVertexFormatColor, 1},
                                       {kVertexFormatHalf, 2},
                                       {kVertexFormatHalf, 2},
                                       {kVertexFormatHalf, 4}}};
// 32 bytes with all channels. Texture coordinates stay halves because the byte format covers only
// -1..1.
const ChannelLayout kBytePrecision = {{{kVertexFormatFloat, 3},
                                       {kVertexFormatByte, 4},
                                       {kVertexFormatColor, 1},
                                       {kVertexFormatHalf, 2},
                                       {kVertexFormatHalf, 2},
                                       {kVertexFormatByte, 4}}};

// Rebiases the exponent by 127 - 15 = 112 and widens the mantissa from 10 to 23 bits: 0x3C00 has
// exponent 15, which becomes 127, giving 1.0. Infinities and NaNs keep their mantissa bits, and
// zero keeps its sign.
float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0 && mantissa == 0)
        bits = sign;
    else if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent == 0)
    {
        // Subnormal: the mantissa scaled into a float of exponent bias 113, less 2^-14.
        uint32_t scaled = (113u << 23) | (mantissa << 13);
        float value;
        memcpy(&value, &scaled, 4);
        // The subtraction removes the implicit leading one and lets the FPU normalise the rest:
        // for 0x0001 it leaves 2^-14 * (1 + 1/1024) - 2^-14 = 2^-24, the smallest half.
        value -= 1.0f / 16384.0f;
        memcpy(&bits, &value, 4);
        bits |= sign;
    }
    else
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    float result;
    memcpy(&result, &bits, 4);
    return result;
}
// The exponent is rebiased from 127 to 15 and then decides the case: special value, too large, too
// small for a normal half, or normal. For 1.0f it is 127 - 127 + 15 = 15, giving 0x3C00.
uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    // Has to come before the range test below, which would turn a NaN into an infinity. A NaN
    // keeps its sign but not its payload.
    if (((bits >> 23) & 0xFF) == 0xFF)
        return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    // Magnitudes from 65536 up become infinity. Those from 65520 get there too, by the rounding
    // carry in the last line, since the largest finite half is 65504.
    if (exponent >= 31)
        return uint16_t(sign | 0x7C00u);
    if (exponent <= 0)
    {
        // Keeps the shift below at 24 or less. A zero float arrives here with exponent -112, which
        // would otherwise ask for a shift of 126, undefined for 32 bits.
        if (exponent < -10)
            return uint16_t(sign);
        // Subnormal half: the implicit one is made explicit and shifted into place, and the bits
        // shifted out are dropped without rounding. 2^-15 has exponent 0, so 0x800000 >> 14 =
        // 0x200, and 512 * 2^-24 is 2^-15 again.
        return uint16_t(sign | ((mantissa | 0x800000u) >> (14 - exponent)));
    }
    // Rounded to nearest; a carry into the exponent is the next power of two, as it should be.
    return uint16_t((sign | uint32_t(exponent) << 10 | mantissa >> 13) + ((mantissa >> 12) & 1));
}

// ReadComponent and WriteComponent treat whatever is neither half nor byte as a float, so
// CopyChannels asks here first to keep colours and unknown formats away from them.
bool IsConvertibleFormat(int format)
{
    return format == kVertexFormatFloat || format == kVertexFormatHalf || format == kVertexFormatByte;
}

// Bytes hold -1..1 in 255 steps, as the packed directions.
float ReadComponent(int format, const uint8_t* element, int k)
{
    if (format == kVertexFormatHalf)
    {
        uint16_t half;
        memcpy(&half, element + 2 * k, 2);
        return HalfToFloat(half);
    }
    if (format == kVertexFormatByte)
        return float(element[k]) / 255.0f * 2.0f - 1.0f;
    float value;
    memcpy(&value, element + 4 * k, 4);
    return value;
}

void WriteComponent(int format, uint8_t* element, int k, float value)
{
    if (format == kVertexFormatHalf)
    {
        const uint16_t half = FloatToHalf(value);
        memcpy(element + 2 * k, &half, 2);
    }
    else if (format == kVertexFormatByte)
    {
        // Clamped first, since a value outside -1..1 would not fit the byte. -1 gives 0, 1 gives
        // 255, and 0 gives 127.5 + 0.5 = 128, which reads back as about 0.004, so zero does not
        // survive exactly.
        const float scaled = (std::min(std::max(value, -1.0f), 1.0f) + 1.0f) * 0.5f * 255.0f;
        element[k] = uint8_t(scaled + 0.5f);
    }
    else
        memcpy(element + 4 * k, &value, 4);
}
} // namespace

const StreamLayout& GetSingleStreamLayout()
{
    return kSingleStream;
}
const StreamLayout& GetSplitStreamLayout()
{
    return kSplitStreams;
}
const ChannelLayout& GetFullPrecisionChannelLayout()
{
    return kFullPrecision;
}
const ChannelLayout& GetHalfPrecisionChannelLayout()
{
    return kHalfPrecision;
}
const ChannelLayout& GetBytePrecisionChannelLayout()
{
    return kBytePrecision;
}

int GetVertexFormatSize(int format)
{
    switch (format)
    {
    case kVertexFormatFloat:
    case kVertexFormatColor:
        return 4;
    case kVertexFormatHalf:
        return 2;
    case kVertexFormatByte:
        return 1;
    // TakeReadLayout relies on the 0 to recognise a stored format it must refuse.
    default:
        return 0;
    }
}

// The assignment frees m_Data first, so this depends on the null initialiser the member has in the
// class.
VertexData::VertexData(const VertexData& other)
{
    *this = other;
}

// Deep copy. When the other store has no buffer, or the allocation fails, channels, streams and
// count are taken over and m_Data stays null.
VertexData& VertexData::operator=(const VertexData& other)
{
    if (this == &other)
        return *this;
    FreeData();
    std::copy(other.m_Channels, other.m_Channels + kVertexChannelCount, m_Channels);
    std::copy(other.m_Streams, other.m_Streams + kMaxVertexStreams, m_Streams);
    m_VertexSize = other.m_VertexSize;
    m_CurrentChannels = other.m_CurrentChannels;
    m_VertexCount = other.m_VertexCount;
    m_DataSize = other.m_DataSize;
    if (other.m_Data && Allocate(m_DataSize))
        memcpy(m_Data, other.m_Data, m_DataSize);
    return *this;
}

VertexData::~VertexData()
{
    FreeData();
}

// Overwrites m_Data without freeing it, so the caller must have released or moved the old buffer.
// Only the spare bytes are cleared; the first size bytes are uninitialised. A size of 0 still
// yields a non-null buffer, and the sum is done in size_t so that a size near 4 GB does not wrap
// where size_t is 64 bits.
bool VertexData::Allocate(uint32_t size)
{
    m_Data = static_cast<uint8_t*>(
        VANTU_MALLOC_ALIGNED(kMemVertexData, size_t(size) + kSpareBytes, kDataAlignment));
    if (m_Data)
        memset(m_Data + size, 0, kSpareBytes);
    return m_Data != nullptr;
}

void VertexData::FreeData()
{
    if (m_Data)
        VANTU_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
}

void VertexData::Clear()
{
    FreeData();
    *this = VertexData();
}

// Channels go into each stream in ascending index order, packed without gaps. A requested channel
// that no stream mask names is left out of m_CurrentChannels. An existing buffer no longer matches
// the new offsets, so callers move or free it first.
void VertexData::UpdateStreams(uint32_t channels, uint32_t vertexCount, const StreamLayout& streams,
                               const ChannelLayout& layout)
{
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t position = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        // Also resets frequency and dividerOp, which is why TakeReadLayout restores them after
        // this call.
        stream = StreamInfo();
        const uint32_t mask = channels & streams.channelMasks[s];
        stream.channelMask = mask;
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if (!(mask & (1u << c)))
                continue;
            ChannelInfo& channel = m_Channels[c];
            channel.stream = uint8_t(s);
            channel.offset = uint8_t(stride);
            channel.format = layout.channels[c].format;
            channel.dimension = layout.channels[c].dimension;
            stride += uint32_t(GetVertexFormatSize(channel.format)) * channel.dimension;
        }
        stream.stride = uint8_t(stride);
        // Rounds the stream's start up to 16. Three full-precision vertices in split streams:
        // stream 0 ends at 3 * 40 = 120, stream 1 starts at 128 and ends at 128 + 60 = 188, which
        // is m_DataSize; the end of the last stream is not rounded.
        position = (position + 15) & ~uint64_t(15);
        stream.offset = uint32_t(position);
        m_VertexSize += stride;
        position += uint64_t(vertexCount) * stride;
    }
    // Absent channels return to the default record, so the comparison in Resize does not depend on
    // leftovers of an earlier layout.
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (!(m_CurrentChannels & (1u << c)))
            m_Channels[c] = ChannelInfo();
    m_DataSize = uint32_t(position);
}

bool VertexData::Resize(uint32_t vertexCount, uint32_t channels, const StreamLayout& streams,
                        const ChannelLayout& layout)
{
    // Takes over the buffer with its old layout. m_Data is nulled right after so that only one of
    // the two owns it; the destructor of old then frees it on whichever path returns.
    VertexData old;
    std::copy(m_Channels, m_Channels + kVertexChannelCount, old.m_Channels);
    std::copy(m_Streams, m_Streams + kMaxVertexStreams, old.m_Streams);
    old.m_CurrentChannels = m_CurrentChannels;
    old.m_VertexCount = m_VertexCount;
    old.m_VertexSize = m_VertexSize;
    old.m_DataSize = m_DataSize;
    old.m_Data = m_Data;
    m_Data = nullptr;

    UpdateStreams(channels, vertexCount, streams, layout);
    // Stream offsets need no comparison: they follow from masks, strides and vertex count, and the
    // count is tested next.
    const bool sameLayout = std::equal(m_Channels, m_Channels + kVertexChannelCount, old.m_Channels,
                                       [](const ChannelInfo& a, const ChannelInfo& b)
                                       { return memcmp(&a, &b, sizeof(a)) == 0; }) &&
                            std::equal(m_Streams, m_Streams + kMaxVertexStreams, old.m_Streams,
                                       [](const StreamInfo& a, const StreamInfo& b)
                                       { return a.channelMask == b.channelMask && a.stride == b.stride; });
    if (old.m_Data && sameLayout && old.m_VertexCount == vertexCount)
    {
        // Same channels and streams over the same vertices: the buffer stays.
        m_Data = old.m_Data;
        // Without this the destructor of old would free the buffer just handed back.
        old.m_Data = nullptr;
        return true;
    }
    if (!Allocate(m_DataSize))
    {
        ErrorString("Failed to allocate vertex data");
        Clear();
        return false;
    }
    if (old.m_Data)
        CopyChannels(std::min(old.m_VertexCount, vertexCount), old.m_CurrentChannels & m_CurrentChannels, old,
                     *this);
    return true;
}

// The vertex count is not checked against either store, so the caller must pass no more than the
// smaller one holds, as Resize does. The two buffers must not overlap, because elements are moved
// with memcpy.
void VertexData::CopyChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source,
                              VertexData& destination)
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (!(channels & (1u << c)) || !source.HasChannel(c) || !destination.HasChannel(c))
            continue;
        int srcStride = 0, dstStride = 0;
        const uint8_t* src = source.GetChannelBegin(c, srcStride);
        uint8_t* dst = destination.GetChannelBegin(c, dstStride);
        if (!src || !dst)
            continue;
        const ChannelInfo& from = source.m_Channels[c];
        const ChannelInfo& to = destination.m_Channels[c];
        if (from.format == to.format)
        {
            // The common components; a wider destination gets zeros, a narrower one is never
            // written past (its element is followed by the next channel).
            const size_t size = size_t(GetVertexFormatSize(from.format));
            // Float 3 into Float 4 copies 12 bytes and zeroes 4; Float 4 into Float 2 copies 8 and
            // zeroes none.
            const size_t bytes = size * std::min(from.dimension, to.dimension), whole = size * to.dimension;
            for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
            {
                memcpy(dst, src, bytes);
                memset(dst + bytes, 0, whole - bytes);
            }
        }
        else if (IsConvertibleFormat(from.format) && IsConvertibleFormat(to.format))
        {
            // Through floats: the common components, a wider destination gets zeros. Beyond
            // the two widenings (half and byte to float) the narrowings convert too: a mesh
            // stored at full precision and laid out for a half- or byte-precision device would
            // otherwise lose its normals, coordinates and tangents (lost data avoided); only
            // colours, which convert to nothing, are refused.
            const int common = std::min(from.dimension, to.dimension);
            for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
            {
                // Four entries suffice because a dimension is at most 4. A three-float normal
                // going to four bytes gets its last component from the 0 here, stored as 128 and
                // not as a zero byte.
                float values[4] = {0, 0, 0, 0};
                for (int k = 0; k < common; ++k)
                    values[k] = ReadComponent(from.format, src, k);
                for (int k = 0; k < to.dimension; ++k)
                    WriteComponent(to.format, dst, k, values[k]);
            }
        }
        else
        {
            // Never leave the destination's bytes as they were: they would be drawn.
            ErrorString("Unsupported conversion of vertex formats");
            const size_t bytes = size_t(GetVertexFormatSize(to.format)) * size_t(to.dimension);
            for (uint32_t v = 0; v < vertexCount; ++v, dst += dstStride)
                memset(dst, 0, bytes);
        }
    }
}

// Element v lies at the result plus v * stride. With all channels at half precision in one stream,
// the first texture coordinate starts at 12 + 8 + 4 = 24 with stride 40. The stride is 0 whenever
// null is returned.
uint8_t* VertexData::GetChannelBegin(int channel, int& stride) const
{
    stride = 0;
    if (channel < 0 || channel >= kVertexChannelCount || !m_Data || !HasChannel(channel))
        return nullptr;
    const ChannelInfo& info = m_Channels[channel];
    const StreamInfo& stream = m_Streams[info.stream];
    stride = stream.stride;
    return m_Data + stream.offset + info.offset;
}

// Names only the channels present. Passing the result back to Resize together with an additional
// channel would leave that channel out, since no mask contains it.
StreamLayout VertexData::GetStreamLayout() const
{
    StreamLayout layout{};
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.channelMasks[s] = m_Streams[s].channelMask;
    return layout;
}

ChannelLayout VertexData::GetChannelLayout() const
{
    ChannelLayout layout{};
    for (int c = 0; c < kVertexChannelCount; ++c)
        layout.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
    return layout;
}

// A subset test, so fewer channels than the layout allows still conform. Position and normal alone
// (0x03) fit both the single and the split table; all channels in one stream (0x3F) fail the split
// one, as 0x1C is left over.
bool VertexData::ConformsToStreamLayout(const StreamLayout& layout) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if ((m_Streams[s].channelMask & ~layout.channelMasks[s]) != 0)
            return false;
    return true;
}

bool VertexData::ConformsToChannelLayout(const ChannelLayout& layout) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (HasChannel(c) && (m_Channels[c].format != layout.channels[c].format ||
                              m_Channels[c].dimension != layout.channels[c].dimension))
            return false;
    return true;
}

// Exchanges buffer ownership without copying vertices. A field added to the class has to be added
// here, in operator= and in the hand-over at the start of Resize.
void VertexData::Swap(VertexData& other)
{
    std::swap_ranges(m_Channels, m_Channels + kVertexChannelCount, other.m_Channels);
    std::swap_ranges(m_Streams, m_Streams + kMaxVertexStreams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

bool VertexData::TakeReadLayout(uint32_t currentChannels, uint32_t vertexCount,
                                const dynamic_array<ChannelInfoRecord>& channels,
                                const dynamic_array<StreamInfoRecord>& streams, uint32_t length)
{
    Clear();
    StreamLayout streamLayout = GetSingleStreamLayout();
    ChannelLayout channelLayout = GetFullPrecisionChannelLayout();
    uint32_t named = 0;
    // If the count differs or all masks are 0, the single-stream, full-precision tables apply to
    // the stored channel set.
    if (streams.size() == kMaxVertexStreams)
        for (int s = 0; s < kMaxVertexStreams; ++s)
            named |= streams[s].channelMask;
    bool sound = currentChannels <= kVertexChannelsAll;
    if (named != 0)
    {
        for (int s = 0; s < kMaxVertexStreams; ++s)
            streamLayout.channelMasks[s] = streams[s].channelMask;
        // Each channel in one stream only, and its format known with a dimension that fits.
        uint32_t seen = 0;
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            // A channel named by two streams would count in both strides while its one record
            // pointed to the later stream.
            sound =
                sound && (streams[s].channelMask & seen) == 0 && streams[s].channelMask <= kVertexChannelsAll;
            seen |= streams[s].channelMask;
        }
        if (channels.size() == kVertexChannelCount)
            for (int c = 0; c < kVertexChannelCount; ++c)
            {
                channelLayout.channels[c] = {channels[c].format, channels[c].dimension};
                if (named & (1u << c))
                {
                    // These limits cap a channel at 16 bytes and a vertex at 96, so offsets and
                    // strides fit their 8-bit fields, and CopyChannels stays within its four
                    // floats.
                    const int size = GetVertexFormatSize(channels[c].format);
                    const int dimension = channels[c].dimension;
                    sound = sound && size > 0 && dimension >= 1 && dimension <= 4 &&
                            (channels[c].format != kVertexFormatColor || dimension == 1);
                }
            }
        else
            sound = false;
        currentChannels = named;
    }
    if (sound)
    {
        // The test after this call multiplies again in 64 bits because m_DataSize holds only the
        // low 32 bits of the total: 0x40000000 vertices of 60 bytes make 15 * 2^32, an m_DataSize
        // of 0 that would pass for any length.
        UpdateStreams(currentChannels, vertexCount, streamLayout, channelLayout);
        // Stored bytes beyond what the layout needs are kept unread; fewer would be read past.
        sound = m_DataSize <= length && uint64_t(m_VertexCount) * m_VertexSize <= length;
        if (streams.size() == kMaxVertexStreams)
            for (int s = 0; s < kMaxVertexStreams; ++s)
            {
                m_Streams[s].frequency = streams[s].frequency;
                m_Streams[s].dividerOp = streams[s].dividerOp;
            }
    }
    if (!sound)
    {
        ReportLogMessage("Vertex data is refused: its channels, streams and vertex count do not describe its "
                         "bytes",
                         0, "", 0, LogModeError, 0, 0);
        Clear();
        return false;
    }
    // Sized by the stored length rather than m_DataSize, because Transfer then reads that many
    // bytes into the buffer. With length 0 nothing is allocated and the read still succeeds.
    if (length > 0 && !Allocate(length))
    {
        Clear();
        return false;
    }
    return true;
}
