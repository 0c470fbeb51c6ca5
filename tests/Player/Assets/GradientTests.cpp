/*
 * Checks a colour gradient that keeps up to eight colour keys and eight alpha keys in shared RGBA
 * words, with 16-bit times held separately for each kind. Keys go in as floats, are rounded,
 * clamped, sorted and padded to at least two, and come out through fixed-point evaluation, a
 * merged lookup table or serialization. Since colour key i and alpha key i share a word but not a
 * time, many tests check that setting one kind leaves the other's bytes alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Player/Serialize/SerializeTestSupport.h"
#include "Runtime/Player/Assets/Gradient.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace
{
constexpr float kGradientNaN = std::numeric_limits<float>::quiet_NaN();

// The alpha of 0.25 is there to be ignored. It would round to 64, and no expected colour in these
// tests has that alpha, since alpha comes from the alpha keys.
GradientColorKey ColorKey(float r, float g, float b, float time)
{
    return GradientColorKey{{r, g, b, 0.25f}, time};
}

// Colour keys red at 0 and blue at 1; alpha 1 at 0 and 0 at 1.
Gradient RedToBlue()
{
    const GradientColorKey colors[] = {ColorKey(1, 0, 0, 0), ColorKey(0, 0, 1, 1)};
    // Alpha keys are written value first, then time: {1, 0} is opaque at the start.
    const GradientAlphaKey alphas[] = {{1, 0}, {0, 1}};
    Gradient gradient;
    gradient.SetKeys(colors, 2, alphas, 2);
    return gradient;
}
} // namespace

TEST(Gradient, DefaultIsTwoOpaqueWhiteKeys)
{
    Gradient gradient;
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient.m_Keys[0], ColorRGBA(255, 255, 255, 255));
    EXPECT_EQ(gradient.m_Keys[1], ColorRGBA(255, 255, 255, 255));
    // Slots past the two default keys are zero, alpha included.
    EXPECT_EQ(gradient.m_Keys[2], ColorRGBA(0, 0, 0, 0));
    EXPECT_EQ(gradient.m_ColorTimes[1], 65535);
    EXPECT_EQ(gradient.m_AlphaTimes[1], 65535);
    EXPECT_EQ(gradient.Evaluate(0.3f), ColorRGBA(255, 255, 255, 255));
}

TEST(Gradient, SetColorKeysRoundsClampsAndPadsToTwoKeys)
{
    Gradient gradient;
    // 0.5 becomes 0.5 * 255 + 0.5 = 128, while 1.5 and -1 are clamped to 255 and 0. A lone key
    // fills both slots with times 0 and 65535, and its own time of 0.5 is dropped.
    const GradientColorKey one[] = {ColorKey(0.5f, 1.5f, -1.0f, 0.5f)};
    gradient.SetColorKeys(one, 1);
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_Keys[0], ColorRGBA(128, 255, 0, 255)) << "alpha bytes are the alpha keys'";
    EXPECT_EQ(gradient.m_Keys[1], ColorRGBA(128, 255, 0, 255));
    EXPECT_EQ(gradient.m_ColorTimes[0], 0);
    EXPECT_EQ(gradient.m_ColorTimes[1], 65535);

    // A NaN channel becomes 0; 0.2 gives 51, and 0.002 * 255 = 0.51 rounds up to 1. The NaN time
    // does no harm, as a single key's time is replaced.
    const GradientColorKey odd[] = {ColorKey(kGradientNaN, 0.2f, 0.002f, kGradientNaN)};
    gradient.SetColorKeys(odd, 1);
    EXPECT_EQ(gradient.m_Keys[0], ColorRGBA(0, 51, 1, 255));

    std::vector<GradientColorKey> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(ColorKey(i / 10.0f, 0, 0, i / 10.0f));
    // Keys past the eighth are cut off, so the last one kept is index 7 with time 0.7.
    gradient.SetColorKeys(ten.data(), 10);
    EXPECT_EQ(gradient.m_NumColorKeys, 8);
    EXPECT_EQ(gradient.m_ColorTimes[7], uint16_t(0.7f * 65535 + 0.5f));

    // A null pointer counts as no keys whatever the count says, and the gradient still ends up
    // with two.
    gradient.SetColorKeys(nullptr, 3);
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
}

// Sorted by time the colours are white, green, red, blue; red stays before blue because both are
// at 0.8 and red was given first. The alphas 0, 51, 102 and 153 keep their slots while the colours
// move around them.
TEST(Gradient, KeysAreSortedStablyAndAlphaBytesStayPut)
{
    Gradient gradient;
    const GradientAlphaKey alphas[] = {{0.0f, 0.0f}, {0.2f, 0.3f}, {0.4f, 0.6f}, {0.6f, 1.0f}};
    gradient.SetAlphaKeys(alphas, 4);
    const GradientColorKey colors[] = {ColorKey(1, 0, 0, 0.8f), ColorKey(0, 1, 0, 0.2f),
                                       ColorKey(0, 0, 1, 0.8f), ColorKey(1, 1, 1, 0.0f)};
    gradient.SetColorKeys(colors, 4);
    const ColorRGBA expected[] = {ColorRGBA(255, 255, 255, 0), ColorRGBA(0, 255, 0, 51),
                                  ColorRGBA(255, 0, 0, 102), ColorRGBA(0, 0, 255, 153)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(gradient.m_Keys[i], expected[i]) << i;
    EXPECT_EQ(gradient.m_ColorTimes[1], uint16_t(0.2f * 65535 + 0.5f));
    EXPECT_EQ(gradient.m_ColorTimes[2], gradient.m_ColorTimes[3]);

    // Given in reverse, so sorting must put alpha 0 in slot 0 without carrying the colour bytes
    // along.
    const GradientAlphaKey reversed[] = {{1.0f, 1.0f}, {0.0f, 0.0f}};
    gradient.SetAlphaKeys(reversed, 2);
    EXPECT_EQ(gradient.m_Keys[0].a, 0);
    EXPECT_EQ(gradient.m_Keys[1].a, 255);
    EXPECT_EQ(gradient.m_Keys[0].r, 255) << "colour bytes stay put";
}

TEST(Gradient, EvaluateInFixedPoint)
{
    Gradient gradient = RedToBlue();
    // Times outside 0 to 1 are held at the nearer end, and NaN gives the start colour.
    struct Case
    {
        float time;
        ColorRGBA color;
    };
    // Halfway: T = 32768, w = 128; blue rises by floor(255 * 128 / 256) = 127, red and alpha
    // fall by floor(-127.5) = -128.
    const Case table[] = {{0.0f, ColorRGBA(255, 0, 0, 255)},         {1.0f, ColorRGBA(0, 0, 255, 0)},
                          {-3.0f, ColorRGBA(255, 0, 0, 255)},        {7.0f, ColorRGBA(0, 0, 255, 0)},
                          {kGradientNaN, ColorRGBA(255, 0, 0, 255)}, {0.5f, ColorRGBA(127, 0, 127, 127)}};
    for (const Case& c : table)
        EXPECT_EQ(gradient.Evaluate(c.time), c.color) << c.time;

    // Exactly at a middle key: its colour, whichever side of it is taken.
    const GradientColorKey three[] = {ColorKey(0, 0, 0, 0), ColorKey(0.8f, 0.4f, 0.2f, 0.25f),
                                      ColorKey(1, 1, 1, 1)};
    gradient.SetColorKeys(three, 3);
    EXPECT_EQ(gradient.Evaluate(0.25f).r, 204);
    EXPECT_EQ(gradient.Evaluate(0.25f).g, 102);
    EXPECT_EQ(gradient.Evaluate(0.25f).b, 51);
    // A falling channel in the low lane next to a rising one: 200 → 100 and 0 → 255.
    gradient.m_Keys[0] = ColorRGBA(200, 10, 0, 0);
    gradient.m_Keys[1] = ColorRGBA(100, 20, 255, 0);
    // The setter above left this key at 0.25 and the count at three. Both are reset by hand so
    // that the two edited keys span the whole range.
    gradient.m_ColorTimes[1] = 65535;
    gradient.m_NumColorKeys = 2;
    const ColorRGBA half = gradient.Evaluate(0.5f);
    // With weight 128, red is 200 - 50 = 150, green 10 + 5 = 15 and blue floor(127.5) = 127. A
    // borrow leaking from the falling red into its neighbour would make blue wrong.
    EXPECT_EQ(half.r, 150);
    EXPECT_EQ(half.g, 15);
    EXPECT_EQ(half.b, 127);
}

// Both keys round to time 32768, so the span between them is zero. The black first key wins at all
// three times, even at 0.9, which lies after both keys.
TEST(Gradient, EqualKeyTimesDoNotDivideByZero)
{
    Gradient gradient;
    const GradientColorKey colors[] = {ColorKey(0, 0, 0, 0.5f), ColorKey(1, 1, 1, 0.5f)};
    gradient.SetColorKeys(colors, 2);
    EXPECT_EQ(gradient.Evaluate(0.5f).r, 0) << "the first key ending at that time, with weight 0";
    EXPECT_EQ(gradient.Evaluate(0.9f).r, 0);
    EXPECT_EQ(gradient.Evaluate(0.1f).r, 0);
}

TEST(Gradient, OptimizedTableMergesTimesAndPrecomputesReciprocals)
{
    Gradient gradient;
    const GradientColorKey colors[] = {ColorKey(0, 0, 0, 0), ColorKey(1, 0, 0, 0.5f), ColorKey(0, 1, 0, 1)};
    const GradientAlphaKey alphas[] = {{1, 0}, {0.5f, 0.25f}, {0, 1}};
    gradient.SetKeys(colors, 3, alphas, 3);
    OptimizedGradient table;
    gradient.BuildOptimizedGradient(table);
    ASSERT_EQ(table.count, 4);
    // The colour times 0, 32768, 65535 and the alpha times 0, 16384, 65535 merge into four, with
    // the shared ends kept once.
    const uint32_t times[] = {0, 16384, 32768, 65535};
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ(table.times[j], times[j]);
        EXPECT_EQ(table.colors[j], gradient.Evaluate(times[j] / 65535.0f));
    }
    // Each factor belongs to the segment that ends at its index and fits 2^24 / span, rounded
    // down, plus 1. A span of 16384 gives 1024 + 1 = 1025, and 32767 gives 512 + 1 = 513.
    EXPECT_EQ(table.factors[1], 1025u);
    EXPECT_EQ(table.factors[2], 1025u);
    EXPECT_EQ(table.factors[3], 513u);

    Gradient plain;
    // Reuses the filled table, so the count must drop from 4 to 2. The single span of 65535 gives
    // 256 + 1 = 257.
    plain.BuildOptimizedGradient(table);
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(table.factors[1], 257u);
}

// The named directions are the one transfer: the same bytes, the same repair, the same fields.
TEST(Gradient, NamedTransferDirections)
{
    Gradient gradient = RedToBlue();
    const dynamic_array<uint8_t> expected = WriteToBytes(gradient);
    dynamic_array<uint8_t> bytes;
    {
        MemoryCacheWriter sink(bytes);
        BinaryWriteTransfer transfer(0);
        transfer.GetWriter().Begin(sink);
        gradient.TransferWrite(transfer);
        transfer.GetWriter().End();
    }
    // Fatal on a mismatch, because std::equal with three iterators assumes that the second range
    // is at least as long as the first.
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin()));

    bytes[64] = 1; // one colour key stored
    Gradient read;
    MemoryCacheReader source(bytes);
    BinaryReadTransfer reader(0);
    reader.GetReader().Begin(source, 0, source.GetLength());
    read.TransferRead(reader);
    // The full 68 bytes are read even though the count is repaired: the repair changes the object,
    // not the position in the data.
    EXPECT_EQ(reader.GetReader().End(), 68u);
    EXPECT_EQ(read.m_NumColorKeys, 2);
    EXPECT_EQ(read.m_ColorTimes[1], 65535);

    TypeTree tree;
    TypeTreeTransfer transfer(0, tree, &gradient, sizeof(gradient));
    // TransferTypeTree describes the gradient's fields but not the node around them, so the root
    // is opened and closed by hand here.
    transfer.BeginField("Base", "GradientNEW", &gradient, 0);
    gradient.TransferTypeTree(transfer);
    transfer.EndField();
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "key7")->m_Type, "ColorRGBA");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_NumAlphaKeys")->m_Type, "UInt8");
}

TEST(Gradient, BinaryRoundTripTypeTreeAndRepairs)
{
    Gradient gradient = RedToBlue();
    dynamic_array<uint8_t> bytes = WriteToBytes(gradient);
    // Eight words, sixteen times, two counts, two bytes of padding.
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[3], 255) << "r lowest, a highest";
    // The second key starts at byte 4, so its blue is byte 6 and its alpha byte 7.
    EXPECT_EQ(bytes[6], 255);
    EXPECT_EQ(bytes[7], 0);
    // Times start after the 32 bytes of colour words, two bytes each with the low byte first, so
    // ctime1 is at 34.
    EXPECT_EQ(bytes[32 + 2] | (bytes[32 + 3] << 8), 65535) << "ctime1";
    EXPECT_EQ(bytes[64], 2);
    EXPECT_EQ(bytes[65], 2);

    Gradient read;
    EXPECT_EQ(ReadFromBytes(read, bytes), 68u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(read.m_Keys[i], gradient.m_Keys[i]);
    EXPECT_EQ(read.Evaluate(0.5f), gradient.Evaluate(0.5f));

    // One alpha key stored: two equal alpha keys at both ends. A count beyond the arrays is cut.
    bytes[65] = 1;
    // The eight colour times take 16 bytes, so this is the low byte of atime0. Setting it to 7
    // shows that the repair puts the time back to 0.
    bytes[32 + 16] = 7;
    // Far beyond eight keys: the count must be cut to the array size before Evaluate walks the
    // keys.
    bytes[64] = 200;
    ReadFromBytes(read, bytes);
    EXPECT_EQ(read.m_NumAlphaKeys, 2);
    EXPECT_EQ(read.m_Keys[1].a, read.m_Keys[0].a);
    EXPECT_EQ(read.m_AlphaTimes[0], 0);
    EXPECT_EQ(read.m_AlphaTimes[1], 65535);
    EXPECT_EQ(read.m_NumColorKeys, 8);
    // The result is not compared. The call shows that evaluation copes with eight keys of which
    // two were ever set.
    read.Evaluate(0.5f);

    TypeTree tree;
    TypeTreeTransfer transfer(0, tree, &gradient, sizeof(gradient));
    transfer.Transfer(gradient, "Base");
    EXPECT_EQ(tree.m_Type, "GradientNEW");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "key7")->m_Type, "ColorRGBA");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "key7")->m_Version, 2);
    // The four channels are stored as one packed word, not as four fields.
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "key0.rgba")->m_Type, "unsigned int");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "ctime3")->m_Type, "UInt16");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "atime7")->m_Type, "UInt16");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_NumAlphaKeys")->m_Type, "UInt8");
}
