// The vertex store: stream offsets and strides from the layout tables, conversion between Float,
// Half and Byte channels on re-layout, and its serialized form refusing records that do not
// describe its bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "LogCapture.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Rendering/VertexData.h"

namespace
{
// Each mask is one bit per channel, at the channel's index: kNormal is 1 << 1 and kUV0 is 1 << 3,
// the channels read below as GetChannelBegin(1) and GetChannelBegin(3).
constexpr uint32_t kPosition = 1, kNormal = 2, kColor = 4, kUV0 = 8;

// Transfers the store into a memory buffer with no target platform. The tests patch the returned
// bytes at fixed offsets and feed them to Read.
dynamic_array<uint8_t> Write(VertexData& data)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer(0, BinaryWriteTransfer::kNoTargetPlatform);
    transfer.GetWriter().Begin(cache);
    data.Transfer(transfer);
    transfer.GetWriter().End();
    return bytes;
}

// True means only that the reader stayed inside the bytes. A store that refuses its record is
// recognised by its being empty, not by this result.
bool Read(dynamic_array<uint8_t>& bytes, VertexData& data)
{
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(0);
    transfer.GetReader().InitRead();
    transfer.GetReader().Begin(source, 0, source.GetLength());
    data.Transfer(transfer);
    // The bounds state is taken while the reader is still open on the source, before End.
    const bool outOfBounds = transfer.GetReader().IsOutOfBounds();
    transfer.GetReader().End();
    return !outOfBounds;
}
} // namespace

TEST(VertexDataTests, StreamsStartOn16ByteBoundariesWithStridesFromTheLayouts)
{
    VertexData one;
    one.UpdateStreams(kPosition | kNormal, 3, GetSingleStreamLayout(), GetFullPrecisionChannelLayout());
    // Three floats of position and three of normal interleave to 12 + 12 = 24 bytes, so three
    // vertices take 72 and the normal starts at byte 12.
    EXPECT_EQ(one.GetStream(0).stride, 24);
    EXPECT_EQ(one.GetStream(0).offset, 0u);
    EXPECT_EQ(one.GetDataSize(), 72u);
    EXPECT_EQ(one.GetChannel(kVertexChannelNormal).offset, 12);

    // Each entry is the channel mask of one stream; zero entries leave a stream unused.
    const StreamLayout split = {{kPosition, kColor | kUV0, 0, 0}};
    VertexData two;
    two.UpdateStreams(kPosition | kColor | kUV0, 3, split, GetFullPrecisionChannelLayout());
    EXPECT_EQ(two.GetStream(0).stride, 12);
    // Three positions end at byte 36, and the next multiple of 16 is 48. The second stream holds 4
    // bytes of colour and 8 of uv per vertex, so the data ends at 48 + 3 * 12 = 84: the end itself
    // is not rounded up.
    EXPECT_EQ(two.GetStream(1).offset, 48u);
    EXPECT_EQ(two.GetStream(1).stride, 12);
    EXPECT_EQ(two.GetDataSize(), 84u);
    EXPECT_TRUE(two.ConformsToStreamLayout(GetSplitStreamLayout()));
    EXPECT_FALSE(two.ConformsToStreamLayout(GetSingleStreamLayout()));
}

TEST(VertexDataTests, HalfAndByteChannelsWidenToFloatOnReLayout)
{
    VertexData data;
    ASSERT_TRUE(
        data.Resize(2, kPosition | kNormal, GetSingleStreamLayout(), GetHalfPrecisionChannelLayout()));
    uint8_t* normals = data.GetChannelBegin(kVertexChannelNormal);
    // 1.0, -2.0, 0.5, 65504 and the smallest subnormal, zero, infinity.
    const uint16_t halves[8] = {0x3C00, 0xC000, 0x3800, 0x7BFF, 0x0001, 0x0000, 0x7C00, 0x3C00};
    // Position and normal share stream 0, so the next vertex's normal lies one whole stream stride
    // further. This stride belongs to the half layout and is not reused after the re-layout.
    const int stride = data.GetStream(0).stride;
    memcpy(normals, halves, 8);
    memcpy(normals + stride, halves + 4, 8);
    // Resizing with the same count and channels but another layout converts the stored values in
    // place.
    ASSERT_TRUE(
        data.Resize(2, kPosition | kNormal, GetSingleStreamLayout(), GetFullPrecisionChannelLayout()));
    int outStride = 0;
    const float* out = reinterpret_cast<const float*>(data.GetChannelBegin(kVertexChannelNormal, outStride));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -2.0f);
    EXPECT_EQ(out[2], 0.5f); // the fourth half is dropped: three floats
    // The stride is in bytes, so the step to the second vertex is made on a byte pointer.
    const float* second = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(out) + outStride);
    // The smallest half subnormal is 2 to the power -24; it must widen to that value and not be
    // flushed to zero.
    EXPECT_FLOAT_EQ(second[0], 5.9604645e-08f);
    EXPECT_EQ(second[1], 0.0f);
    EXPECT_TRUE(std::isinf(second[2]));

    VertexData bytes;
    ASSERT_TRUE(bytes.Resize(1, kNormal, GetSingleStreamLayout(), GetBytePrecisionChannelLayout()));
    const uint8_t b[4] = {0, 255, 128, 7};
    memcpy(bytes.GetChannelBegin(kVertexChannelNormal), b, 4);
    ASSERT_TRUE(bytes.Resize(1, kNormal, GetSingleStreamLayout(), GetFullPrecisionChannelLayout()));
    const float* widened = reinterpret_cast<const float*>(bytes.GetChannelBegin(kVertexChannelNormal));
    // Bytes map from 0..255 to -1..1 as b / 255 * 2 - 1: 0 gives -1, 255 gives 1, and 128 gives
    // about 0.0039, as no byte gives exactly zero. The fourth byte, 7, has no place in three
    // floats.
    EXPECT_EQ(widened[0], -1.0f);
    EXPECT_EQ(widened[1], 1.0f);
    EXPECT_NEAR(widened[2], 0.0039f, 1e-3f);

    // Three components into four: the fourth is zero.
    ChannelLayout four = GetFullPrecisionChannelLayout();
    four.channels[kVertexChannelNormal] = {kVertexFormatFloat, 4};
    ASSERT_TRUE(bytes.Resize(1, kNormal, GetSingleStreamLayout(), four));
    EXPECT_EQ(reinterpret_cast<const float*>(bytes.GetChannelBegin(kVertexChannelNormal))[3], 0.0f);
}

TEST(VertexDataTests, FloatChannelsNarrowToHalfAndByteOnReLayout)
{
    // A stored mesh of full precision laid out for a device with half floats: every channel keeps
    // its values within its format's step.
    for (const ChannelLayout* layout : {&GetHalfPrecisionChannelLayout(), &GetBytePrecisionChannelLayout()})
    {
        VertexData data;
        ASSERT_TRUE(data.Resize(2, kPosition | kNormal | kUV0, GetSingleStreamLayout(),
                                GetFullPrecisionChannelLayout()));
        const float normals[2][3] = {{0, 0.6f, -0.8f}, {1, 0, 0}}, uvs[2][2] = {{0.25f, 0.75f}, {1, 0.5f}};
        int stride = 0;
        for (int v = 0; v < 2; ++v)
        {
            memcpy(data.GetChannelBegin(1, stride) + v * stride, normals[v], 12);
            memcpy(data.GetChannelBegin(3, stride) + v * stride, uvs[v], 8);
        }
        // Capturing starts just before the narrowing, so the message looked for can only come from
        // that conversion.
        LogCapture log;
        ASSERT_TRUE(data.Resize(2, kPosition | kNormal | kUV0, GetSingleStreamLayout(), *layout));
        EXPECT_FALSE(log.Saw("Unsupported conversion of vertex formats"));
        // The narrowed values are compared after widening them into a second store, which also
        // exercises CopyChannels between two stores of different layouts. Positions are left out
        // of the mask as the test never sets them.
        VertexData wide;
        ASSERT_TRUE(wide.Resize(2, kPosition | kNormal | kUV0, GetSingleStreamLayout(),
                                GetFullPrecisionChannelLayout()));
        VertexData::CopyChannels(2, kNormal | kUV0, data, wide);
        for (int v = 0; v < 2; ++v)
        {
            float n[3], uv[2];
            memcpy(n, wide.GetChannelBegin(1, stride) + v * stride, 12);
            memcpy(uv, wide.GetChannelBegin(3, stride) + v * stride, 8);
            // A byte step over -1..1 is 2 / 255, just under 1 / 127, so a normal may be off by one
            // step at most.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(n[k], normals[v][k], 1.0f / 127) << v << " " << k;
            // These uvs are exact in half precision. The tolerance is finer than a byte step, so
            // it holds the uvs of both layouts to more than byte precision.
            for (int k = 0; k < 2; ++k)
                EXPECT_NEAR(uv[k], uvs[v][k], 1e-3f) << v << " " << k;
        }
    }
}

TEST(VertexDataTests, TheSerializedFormRoundTripsAndRefusesRecordsThatDoNotFitItsBytes)
{
    VertexData data;
    ASSERT_TRUE(data.Resize(3, kPosition | kColor, GetSplitStreamLayout(), GetFullPrecisionChannelLayout()));
    // Every byte gets its own value, the padding between the two streams included, so the memcmp
    // after the round trip notices any byte lost or moved.
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
        data.GetData()[i] = uint8_t(i);
    dynamic_array<uint8_t> bytes = Write(data);
    VertexData back;
    ASSERT_TRUE(Read(bytes, back));
    EXPECT_EQ(back.GetChannelMask(), kPosition | kColor);
    ASSERT_EQ(back.GetDataSize(), data.GetDataSize());
    EXPECT_EQ(memcmp(back.GetData(), data.GetData(), data.GetDataSize()), 0);
    EXPECT_EQ(back.GetStream(1).offset, data.GetStream(1).offset);

    // Streams that name no channel: the single stream with the current channels.
    VertexData flat;
    ASSERT_TRUE(flat.Resize(2, kPosition, GetSingleStreamLayout(), GetFullPrecisionChannelLayout()));
    dynamic_array<uint8_t> flatBytes = Write(flat);
    // m_Streams starts after two counts, the 6 channel records and the stream count.
    const size_t firstStreamMask = 4 + 4 + 4 + 6 * 4 + 4;
    // Only the mask of the first stream record is cleared; the channel records and the data stay
    // as written.
    memset(flatBytes.data() + firstStreamMask, 0, 4);
    VertexData fromFlat;
    ASSERT_TRUE(Read(flatBytes, fromFlat));
    EXPECT_EQ(fromFlat.GetChannelMask(), kPosition);
    EXPECT_EQ(fromFlat.GetStream(0).channelMask, kVertexChannelsAll & kPosition);

    // A stream's divider operation and frequency come back as stored; stored bytes beyond what
    // the layout needs are taken with them.
    dynamic_array<uint8_t> longer = Write(flat);
    // A stream record takes 12 bytes: its mask comes first, the divider operation is at byte 9 and
    // the 16-bit frequency at bytes 10 and 11.
    const uint8_t dividerOp = 3;
    const uint16_t frequency = 0x1234;
    memcpy(longer.data() + firstStreamMask + 9, &dividerOp, 1);
    memcpy(longer.data() + firstStreamMask + 10, &frequency, 2);
    // Four stream records follow one another, then the length of the data and the data itself.
    // With the first record at byte 40, the length is at 40 + 48 = 88 and the data starts at 92.
    const size_t lengthAt = firstStreamMask + 4 * 12;
    uint32_t length = 0;
    memcpy(&length, longer.data() + lengthAt, 4);
    // Confirms that the computed offset really hits the length before it is overwritten.
    ASSERT_EQ(length, flat.GetDataSize());
    length += 4;
    memcpy(longer.data() + lengthAt, &length, 4);
    // Two positions are 24 bytes, so the data ends at 92 + 24 = 116. Four bytes of 9 are inserted
    // there to match the raised length of 28, and whatever followed the data moves up by four.
    const size_t payloadEnd = lengthAt + 4 + flat.GetDataSize();
    dynamic_array<uint8_t> grown(kMemTempAlloc);
    grown.resize(longer.size() + 4);
    memcpy(grown.data(), longer.data(), payloadEnd);
    memset(grown.data() + payloadEnd, 9, 4);
    memcpy(grown.data() + payloadEnd + 4, longer.data() + payloadEnd, longer.size() - payloadEnd);
    VertexData fromLonger;
    ASSERT_TRUE(Read(grown, fromLonger));
    // The extra bytes do not raise the vertex count, which comes from its own field.
    EXPECT_EQ(fromLonger.GetVertexCount(), 2u);
    EXPECT_EQ(fromLonger.GetStream(0).dividerOp, dividerOp);
    EXPECT_EQ(fromLonger.GetStream(0).frequency, frequency);
    // Writing the store again must keep the divider operation, not just reading it.
    EXPECT_EQ(Write(fromLonger)[firstStreamMask + 9], dividerOp);

    // A vertex count the bytes cannot hold: refused, logged, nothing read past.
    LogCapture log;
    // The vertex count is the second word of the record. The bytes hold three vertices, while the
    // positions of 1000 alone would need 12000 bytes.
    uint32_t bigCount = 1000;
    memcpy(bytes.data() + 4, &bigCount, 4);
    VertexData refused;
    Read(bytes, refused);
    // A refused record leaves the store empty, with no count and no buffer, rather than partly
    // filled.
    EXPECT_EQ(refused.GetVertexCount(), 0u);
    EXPECT_EQ(refused.GetData(), nullptr);
    EXPECT_TRUE(log.Saw("Vertex data is refused"));
}
