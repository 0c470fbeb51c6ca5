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
