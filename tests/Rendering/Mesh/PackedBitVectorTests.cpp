// Packed bit vectors: quantisation of floats, bit sizes of integers, the quaternion form, and
// vectors whose bit size or item count does not fit their data.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LogCapture.h"
#include "Runtime/Rendering/Mesh/PackedBitVector.h"

// Codes are spread over the range from the smallest to the largest value, so the two ends come
// back exactly and values between them can lose a little.
TEST(PackedBitVectorTests, FloatsAreQuantisedOverTheirRange)
{
    const float values[3] = {0, 0.5f, 1};
    PackedBitVectorFloat packed;
    packed.Pack(values, 1, 4, 3, 10, false);
    EXPECT_EQ(packed.m_Range, 1.0f);
    EXPECT_EQ(packed.m_Start, 0.0f);
    EXPECT_EQ(packed.m_BitSize, 10);
    // Three codes of 10 bits make 30 bits, rounded up to 4 bytes.
    ASSERT_EQ(packed.m_Data.size(), 4u);
    // q = 0, 511, 1023 back to back, least significant bit first.
    EXPECT_EQ(packed.m_Data[1] >> 2 | (packed.m_Data[2] & 0x0F) << 6, 511);
    float out[3];
    ASSERT_TRUE(packed.Unpack(out, 1, 4));
    EXPECT_EQ(out[0], 0.0f);
    // 0.5 * 1023 = 511.5 is cut to 511, and 511 / 1023 is about 0.4995.
    EXPECT_FLOAT_EQ(out[1], 0.49951124f);
    EXPECT_EQ(out[2], 1.0f);

    // Every value equal: range 0 gives the value itself.
    const float same[2] = {7.5f, 7.5f};
    packed.Pack(same, 1, 4, 2, 8, true);
    ASSERT_TRUE(packed.Unpack(out, 1, 4));
    EXPECT_EQ(out[1], 7.5f);

    // Range-based growth: a range of 100 adds 7 bits.
    const float wide[2] = {0, 100};
    // The last argument switches the growth on: 8 + 7 = 15 bits.
    packed.Pack(wide, 1, 4, 2, 8, true);
    EXPECT_EQ(packed.m_BitSize, 15);
}

namespace
{
// Reads one code straight from the bytes, so the packed form is checked without relying on Unpack.
// Item 1 at 10 bits starts at bit 10, which is bit 2 of byte 1. The bits asked for must lie inside
// the data.
uint32_t ReadCode(const dynamic_array<uint8_t>& data, int item, int bits)
{
    uint64_t value = 0;
    for (int i = 0; i < bits; ++i)
    {
        const int bit = item * bits + i;
        value |= uint64_t((data[bit / 8] >> (bit % 8)) & 1) << i;
    }
    return uint32_t(value);
}
} // namespace

// The code of x is x × mask(bits) computed in float and truncated, which at times is one above
// the exact product; the largest value keeps the top code at every width.
TEST(PackedBitVectorTests, CodesAreTheFloatProductTruncated)
{
    // In the first row the exact product, 0.388074279 * 1023, is just under 397, but the nearest
    // float is 397 itself, so truncation gives 397 and not 396.
    struct Case
    {
        int bits;
        float value;
        uint32_t code;
    } cases[] = {
        {10, 0.388074279f, 397}, {16, 0.540260911f, 35406}, {20, 0.948836267f, 994926},
        {25, 0.5f, 16777216},    {32, 0.5f, 2147483648u},
    };
    for (const Case& c : cases)
    {
        // The 0 and 1 around the value fix the range at 1 and the start at 0, so the value itself
        // is what gets scaled.
        const float values[3] = {0, c.value, 1};
        PackedBitVectorFloat packed;
        packed.Pack(values, 1, 4, 3, c.bits, false);
        ASSERT_EQ(packed.m_BitSize, c.bits);
        EXPECT_EQ(ReadCode(packed.m_Data, 0, c.bits), 0u) << c.bits;
        EXPECT_EQ(ReadCode(packed.m_Data, 1, c.bits), c.code) << c.bits;
        // Shifting a 32-bit one by 32 is undefined, so the full width needs its own mask.
        const uint32_t mask = c.bits == 32 ? 0xFFFFFFFFu : (1u << c.bits) - 1u;
        EXPECT_EQ(ReadCode(packed.m_Data, 2, c.bits), mask) << c.bits;
    }
}

// 5 needs 3 bits, and 16777216, which is 2 to the power 24, needs 25. If all values are zero, no
// bits are stored, and Unpack still succeeds and gives the zeros back.
TEST(PackedBitVectorTests, IntegersTakeTheBitsOfTheirLargestValue)
{
    struct Case
    {
        std::vector<uint32_t> values;
        int bits;
    } cases[] = {{{3, 0, 5}, 3}, {{16777216}, 25}, {{0xFFFFFFFFu}, 32}, {{0, 0}, 0}, {{}, 0}};
    for (const Case& c : cases)
    {
        PackedBitVectorInt packed;
        packed.Pack(c.values.data(), int(c.values.size()));
        EXPECT_EQ(packed.m_BitSize, c.bits);
        std::vector<uint32_t> out(c.values.size());
        ASSERT_TRUE(packed.Unpack(out.data()));
        EXPECT_EQ(out, c.values);
    }
    PackedBitVectorInt small;
    const uint32_t three[3] = {3, 0, 5};
    small.Pack(three, 3);
    ASSERT_EQ(small.m_Data.size(), 2u);
    // The codes 3, 0 and 5 at 3 bits each make 3 + (5 << 6) = 323, or 0x143: 0x43 in the first
    // byte and 1 in the second.
    EXPECT_EQ(small.m_Data[0], (3 | 5 << 6) & 0xFF);
    EXPECT_EQ(small.m_Data[1], 1);
    uint16_t narrow[3];
    ASSERT_TRUE(small.Unpack(narrow));
    EXPECT_EQ(narrow[2], 5);
}

TEST(PackedBitVectorTests, QuaternionsKeepTheirLargestComponentImplied)
{
    const Quaternionf values[3] = {{0, 0, 0, 1}, {0, 0, -1, 0}, {0.5f, -0.5f, 0.5f, 0.5f}};
    PackedBitVectorQuat packed;
    packed.Pack(values, 3);
    // Each quaternion takes 32 bits, so the second one starts at byte 4.
    ASSERT_EQ(packed.m_Data.size(), 12u);
    // The low two bits name the component left out and the third holds its sign: 3 is a positive
    // w, and 6 = 2 + 4 is a negative z. Unpack rebuilds that component from the unit length.
    EXPECT_EQ(packed.m_Data[0] & 7, 3);
    EXPECT_EQ(packed.m_Data[4] & 7, 6);
    Quaternionf out[3];
    ASSERT_TRUE(packed.Unpack(out));
    EXPECT_NEAR(out[0].w, 1.0f, 1e-5f);
    EXPECT_NEAR(out[1].z, -1.0f, 1e-5f);
    EXPECT_NEAR(out[2].y, -0.5f, 2.0f / 511.0f);
    EXPECT_NEAR(out[2].x, 0.5f, 2.0f / 511.0f);
}

TEST(PackedBitVectorTests, AVectorThatDoesNotFitItsDataIsRefused)
{
    LogCapture log;
    // The fields are set by hand to describe vectors whose sizes disagree with their data.
    PackedBitVectorInt wide;
    wide.m_NumItems = 1;
    // 33 bits would fit in the 8 bytes, so it is the width itself, above 32, that is refused here.
    wide.m_BitSize = 33;
    wide.m_Data.resize(8);
    uint32_t out[4];
    EXPECT_FALSE(wide.Unpack(out));
    wide.m_BitSize = 32;
    // Three items of 32 bits need 12 bytes and there are 8.
    wide.m_NumItems = 3;
    EXPECT_FALSE(wide.Unpack(out));
    PackedBitVectorFloat floats;
    floats.m_NumItems = 100;
    floats.m_BitSize = 8;
    // 100 items of 8 bits need 100 bytes, not 10.
    floats.m_Data.resize(10);
    float values[100];
    EXPECT_FALSE(floats.Unpack(values, 1, 4));
    PackedBitVectorQuat quats;
    quats.m_NumItems = 2;
    // Two quaternions need 8 bytes, so being one byte short is enough for a refusal.
    quats.m_Data.resize(7);
    Quaternionf q[2];
    EXPECT_FALSE(quats.Unpack(q));
    EXPECT_TRUE(log.Saw("A packed integer vector is refused"));
    EXPECT_TRUE(log.Saw("A packed float vector is refused"));
}
