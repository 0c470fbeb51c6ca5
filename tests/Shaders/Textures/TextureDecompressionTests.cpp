// PVRTC decoding of hand-built blocks, the format dispatch, and bounds for every size.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "LogCapture.h"
#include "Runtime/Shaders/Textures/TextureDecompression.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"

namespace
{
using Pixel = std::array<uint8_t, 4>;

// Blocks that all hold the same modulation word and colours.
std::vector<uint8_t> Blocks(int count, uint32_t modulation, uint16_t colourA, uint16_t colourB)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t colours = colourA | (uint32_t)colourB << 16;
        for (int k = 0; k < 4; ++k)
            out.push_back((uint8_t)(modulation >> (8 * k)));
        for (int k = 0; k < 4; ++k)
            out.push_back((uint8_t)(colours >> (8 * k)));
    }
    return out;
}

Pixel At(const std::vector<uint8_t>& out, int x, int y, int width)
{
    const uint8_t* p = &out[(y * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

const uint16_t kOpaqueWhite = 0xFFFE; // colour A: opaque, all channels full, mode bit clear
const uint16_t kOpaqueBlack = 0x8000;

TEST(TextureDecompressionTests, Pvrtc4BitModulation)
{
    struct Case
    {
        uint32_t modulation;
        uint16_t colourA;
        Pixel expected;
    } cases[] = {
        {0x00000000, kOpaqueWhite, {255, 255, 255, 255}},
        {0xFFFFFFFF, kOpaqueWhite, {0, 0, 0, 255}},
        {0x55555555, kOpaqueWhite, {159, 159, 159, 255}},
        {0xAAAAAAAA, kOpaqueWhite | 1, {127, 127, 127, 0}}, // punch-through: index 2 is clear
        {0x00000000, 0x7FFE, {255, 255, 255, 238}},         // translucent colour A, alpha 7 of 8
    };
    for (const Case& c : cases)
    {
        // A 4x4 image still reads a 2x2 grid of blocks.
        const auto source = Blocks(4, c.modulation, c.colourA, kOpaqueBlack);
        std::vector<uint8_t> out(4 * 4 * 4, 0xAB);
        ASSERT_TRUE(
            DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA_4BPP, 4, 4, source.data(), 4, 4, out.data()));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(At(out, x, y, 4), c.expected) << std::hex << c.modulation << " " << x << "," << y;
    }
}

TEST(TextureDecompressionTests, Pvrtc2BitModulation)
{
    // 16x8 reads 2x2 blocks; without the mode bit every pixel takes one bit.
    const auto source = Blocks(4, 0xFFFF0000, kOpaqueWhite, kOpaqueBlack);
    std::vector<uint8_t> out(16 * 8 * 4, 0);
    ASSERT_TRUE(
        DecompressNativeTextureFormat(kTexFormatPVRTC_RGB_2BPP, 16, 8, source.data(), 16, 8, out.data()));
    EXPECT_EQ(At(out, 3, 0, 16), (Pixel{255, 255, 255, 255})); // rows 0 and 1 of a block: bit clear
    EXPECT_EQ(At(out, 3, 2, 16), (Pixel{0, 0, 0, 255}));       // rows 2 and 3: bit set
    // With the mode bit, stored 2-bit values on a checkerboard; the others average them.
    const auto checker = Blocks(4, 0xFFFFFFFF, kOpaqueWhite | 1, kOpaqueBlack);
    ASSERT_TRUE(
        DecompressNativeTextureFormat(kTexFormatPVRTC_RGB_2BPP, 16, 8, checker.data(), 16, 8, out.data()));
    EXPECT_EQ(At(out, 0, 0, 16), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(out, 1, 0, 16), (Pixel{0, 0, 0, 255}));
}

// One block's 8 bytes.
void AppendBlock(std::vector<uint8_t>& out, uint32_t modulation, uint16_t colourA, uint16_t colourB)
{
    const std::vector<uint8_t> block = Blocks(1, modulation, colourA, colourB);
    out.insert(out.end(), block.begin(), block.end());
}

// 5-bit and 4-bit channels widen by repeating their top bits: 5 bits to 8 as (c << 3) | (c >> 2),
// 4-bit alpha as 17 a, a translucent colour's 4-bit channels to 5 first as (c << 1) | (c >> 3),
// its 3-bit alpha to 4 with a low bit of 0.
TEST(TextureDecompressionTests, PvrtcColoursWidenByRepeatingTheirTopBits)
{
    auto widen5 = [](int c) { return uint8_t((c << 3) | (c >> 2)); };
    // Colour A opaque: red 3, green 17, blue 5 of 4 bits (10 of 5).
    const uint16_t a = uint16_t(0x8000 | 3 << 10 | 17 << 5 | 5 << 1);
    // Colour B translucent: alpha 5 of 3 bits, red 9, green 2, blue 15 of 4 bits.
    const uint16_t b = uint16_t(5 << 12 | 9 << 8 | 2 << 4 | 15);
    const Pixel colourA = {widen5(3), widen5(17), widen5(10), 255};
    const Pixel colourB = {widen5(19), widen5(4), widen5(31), uint8_t(17 * 10)};
    ASSERT_EQ(colourA, (Pixel{24, 140, 82, 255}));
    struct Case
    {
        uint32_t modulation;
        Pixel expected;
    } cases[] = {
        {0x00000000, colourA},
        {0xFFFFFFFF, colourB},
        // Weight 3 of 8 towards B, with integer division.
        {0x55555555,
         {uint8_t((colourB[0] * 3 + colourA[0] * 5) / 8), uint8_t((colourB[1] * 3 + colourA[1] * 5) / 8),
          uint8_t((colourB[2] * 3 + colourA[2] * 5) / 8), uint8_t((colourB[3] * 3 + colourA[3] * 5) / 8)}},
    };
    for (const Case& c : cases)
    {
        const auto source = Blocks(4, c.modulation, a, b);
        std::vector<uint8_t> out(4 * 4 * 4, 0);
        ASSERT_TRUE(
            DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA_4BPP, 4, 4, source.data(), 4, 4, out.data()));
        EXPECT_EQ(At(out, 1, 2, 4), c.expected) << std::hex << c.modulation;
    }
}

// Colours interpolate between block centres, at 5 bits times the block area, before they widen.
// An 8x8 image of 2x2 blocks, stored twiddled (block x in bit 1, y in bit 0): only block (0, 0)
// has red, only block (0, 1) green.
TEST(TextureDecompressionTests, PvrtcColoursInterpolateBetweenBlockCentres)
{
    const uint16_t red = 0x8000 | 31 << 10, green = 0x8000 | 31 << 5, black = 0x8000;
    std::vector<uint8_t> source;
    AppendBlock(source, 0, red, black);   // (0, 0)
    AppendBlock(source, 0, green, black); // (0, 1)
    AppendBlock(source, 0, black, black); // (1, 0)
    AppendBlock(source, 0, black, black); // (1, 1)
    std::vector<uint8_t> out(8 * 8 * 4, 0);
    ASSERT_TRUE(
        DecompressNativeTextureFormat(kTexFormatPVRTC_RGB_4BPP, 8, 8, source.data(), 8, 8, out.data()));
    // Red 31 at weight w of 16 is the sum 31 w, widened as (sum >> 6) + (sum >> 1).
    auto red8 = [](int w) { return (31 * w >> 6) + (31 * w >> 1); };
    struct Case
    {
        int x, y, weight;
    } cases[] = {
        {2, 2, 16}, // the block's centre
        {4, 2, 8},  // halfway to the next block across
        {5, 3, 3},  // three quarters across, a quarter down: (4 - 3) * (4 - 1)
        {0, 0, 4},  // wrapped: the block is the lower right of the four around this pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(out, c.x, c.y, 8)[0], red8(c.weight)) << c.x << "," << c.y;
    EXPECT_EQ(red8(8), 127);
    EXPECT_EQ(At(out, 2, 6, 8), (Pixel{0, 255, 0, 255})) << "block (0, 1) is stored second";
    EXPECT_EQ(At(out, 6, 2, 8), (Pixel{0, 0, 0, 255}));
}

// With the mode bit, a 2-bit block stores values on a checkerboard; the first value's low bit
// picks interpolation both ways (clear) or one way, the centre value's low bit then vertical
// (set) or horizontal, and each borrowed bit takes its value's high bit. Stored values here:
// 3 (weight 8, black) in rows 0 and 2, 0 (weight 0, white) in rows 1 and 3.
TEST(TextureDecompressionTests, Pvrtc2BitInterpolationModes)
{
    const uint16_t whiteWithMode = kOpaqueWhite | 1;
    struct Case
    {
        const char* mode;
        uint32_t modulation;
        uint8_t inRow0, inRow1; // pixels (1, 0) and (0, 1), which are not stored
    } cases[] = {
        {"both ways", 0x00FF00FE, 127, 127}, // (8 + 8 + 0 + 0 + 2) / 4 = 4
        {"vertical", 0x00FF00FF, 255, 0},    // (0 + 0 + 1) / 2 = 0 and (8 + 8 + 1) / 2 = 8
        {"horizontal", 0x00EF00FF, 0, 255},
    };
    for (const Case& c : cases)
    {
        const auto source = Blocks(4, c.modulation, whiteWithMode, kOpaqueBlack);
        std::vector<uint8_t> out(16 * 8 * 4, 0);
        ASSERT_TRUE(
            DecompressNativeTextureFormat(kTexFormatPVRTC_RGB_2BPP, 16, 8, source.data(), 16, 8, out.data()));
        EXPECT_EQ(At(out, 0, 0, 16)[0], 0) << c.mode << ": stored, its borrowed bit taken from the next";
        EXPECT_EQ(At(out, 4, 2, 16)[0], 0) << c.mode << ": the centre value stays 3";
        EXPECT_EQ(At(out, 1, 0, 16)[0], c.inRow0) << c.mode;
        EXPECT_EQ(At(out, 0, 1, 16)[0], c.inRow1) << c.mode;
    }
}

TEST(TextureDecompressionTests, DispatchAndUnknownFormats)
{
    const auto source = Blocks(4, 0, kOpaqueWhite, kOpaqueBlack);
    std::vector<uint8_t> out(64, 0xAB);
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC1_RGB, 4, 4, source.data(), 4, 4, out.data()));
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatDXT1, 4, 4, source.data(), 4, 4, out.data()));
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0xAB));
    {
        LogCapture log;
        EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB_4BPP, 1 << 30, 4, source.data(), 4, 4,
                                                   out.data()));
        EXPECT_TRUE(log.Saw("Compressed texture data is too large to decompress"));
    }
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0xAB));
    EXPECT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB8, 4, 4, source.data(), 4, 4, out.data()));
    EXPECT_EQ(out[3], 255);
}

TEST(TextureDecompressionTests, EverySizeStaysInsideItsBuffers)
{
    const int formats[] = {30, 31, 32, 33, 45, 46, 47};
    const int sizes[] = {1, 3, 4, 5, 8, 12, 13, 16, 17, 24, 33};
    for (int format : formats)
        for (int w : sizes)
            for (int h : sizes)
            {
                std::vector<uint8_t> source((size_t)CalculateImageSize(w, h, format), 0x3C);
                std::vector<uint8_t> out((size_t)w * h * 4, 0);
                ASSERT_TRUE(DecompressNativeTextureFormat(format, w, h, source.data(), w, h, out.data()));
                // A smaller destination only receives its own pixels.
                std::vector<uint8_t> corner(4, 0);
                ASSERT_TRUE(DecompressNativeTextureFormat(format, w, h, source.data(), 1, 1, corner.data()));
                ASSERT_EQ(0, memcmp(corner.data(), out.data(), 4)) << format << " " << w << "x" << h;
            }
}
} // namespace
