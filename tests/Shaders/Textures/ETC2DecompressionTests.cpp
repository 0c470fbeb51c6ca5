// ETC2 decoding against hand-built blocks of every mode, and sizes that are not multiples of
// the block size (the buffers are exactly as large as needed, so the sanitizer sees overreads).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/Shaders/Textures/TextureDecompression.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"

namespace
{
using Pixel = std::array<uint8_t, 4>;

std::vector<uint8_t> Block(uint64_t v)
{
    std::vector<uint8_t> b(8);
    for (int i = 0; i < 8; ++i)
        b[i] = (uint8_t)(v >> (56 - 8 * i));
    return b;
}

uint64_t Field(uint64_t value, int high, int low)
{
    return (value & ((1ull << (high - low + 1)) - 1)) << low;
}

// Pixel (x, y) of a 4x4 RGBA32 result.
Pixel At(const std::vector<uint8_t>& out, int x, int y, int width = 4)
{
    const uint8_t* p = &out[(y * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> Decode(void (*decode)(uint8_t*, const uint8_t*, int, int, int, int),
                            const std::vector<uint8_t>& blocks)
{
    std::vector<uint8_t> out(64, 0xAB);
    decode(out.data(), blocks.data(), 4, 4, 4, 4);
    return out;
}

TEST(ETC2DecompressionTests, IndividualMode)
{
    // Colours (F,8,0) and (0,8,F), tables 0 and 7, side by side; pixel (3,3) takes index 3.
    const auto out = Decode(DecompressETC2_RGB, Block(0xF0880F1C80008000ull));
    EXPECT_EQ(At(out, 0, 0), (Pixel{255, 138, 2, 255}));
    EXPECT_EQ(At(out, 1, 3), (Pixel{255, 138, 2, 255}));
    EXPECT_EQ(At(out, 2, 0), (Pixel{47, 183, 255, 255}));
    EXPECT_EQ(At(out, 3, 3), (Pixel{0, 0, 72, 255}));
}

TEST(ETC2DecompressionTests, DifferentialModeFlipped)
{
    const auto out = Decode(DecompressETC2_RGB, Block(0x8100FF0300000000ull));
    EXPECT_EQ(At(out, 3, 1), (Pixel{134, 2, 255, 255}));
    EXPECT_EQ(At(out, 0, 2), (Pixel{142, 2, 249, 255}));
}

TEST(ETC2DecompressionTests, TMode)
{
    const auto out = Decode(DecompressETC2_RGB, Block(0xF9008007000C000Aull));
    EXPECT_EQ(At(out, 0, 0), (Pixel{221, 0, 0, 255}));
    EXPECT_EQ(At(out, 0, 1), (Pixel{152, 16, 16, 255}));
    EXPECT_EQ(At(out, 0, 2), (Pixel{136, 0, 0, 255}));
    EXPECT_EQ(At(out, 0, 3), (Pixel{120, 0, 0, 255}));
}

TEST(ETC2DecompressionTests, PlanarMode)
{
    const uint64_t v = Field(7, 47, 45) | Field(3, 44, 43) | Field(7, 41, 39) | Field(31, 38, 34) |
                       Field(1, 33, 33) | Field(1, 32, 32) | Field(31, 24, 19) | Field(31, 5, 0);
    const auto out = Decode(DecompressETC2_RGB, Block(v));
    const uint8_t reds[4] = {0, 64, 128, 191};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(At(out, x, y), (Pixel{reds[x], 0, 125, 255})) << x << "," << y;
}

TEST(ETC2DecompressionTests, PunchThroughAlpha)
{
    const auto out = Decode(DecompressETC2_RGBA1, Block(0x8100FF0100010010ull));
    EXPECT_EQ(At(out, 0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(At(out, 0, 1), (Pixel{132, 0, 255, 255}));
    EXPECT_EQ(At(out, 1, 0), (Pixel{140, 8, 255, 255}));
    // An opaque punch-through block decodes like the opaque format.
    EXPECT_EQ(Decode(DecompressETC2_RGBA1, Block(0x8100FF0300000000ull)),
              Decode(DecompressETC2_RGB, Block(0x8100FF0300000000ull)));
}

TEST(ETC2DecompressionTests, EacAlpha)
{
    std::vector<uint8_t> block = Block(0x6420E00000000000ull);
    const std::vector<uint8_t> colour = Block(0xF0880F1C80008000ull);
    block.insert(block.end(), colour.begin(), colour.end());
    const auto out = Decode(DecompressETC2_RGBA8, block);
    EXPECT_EQ(At(out, 0, 0), (Pixel{255, 138, 2, 128}));
    EXPECT_EQ(At(out, 2, 1), (Pixel{47, 183, 255, 94}));
}

TEST(ETC2DecompressionTests, PartialBlocksStayInsideTheBuffers)
{
    struct Case
    {
        int w, h;
    } cases[] = {{1, 1}, {5, 3}, {3, 9}, {7, 7}};
    for (const Case& c : cases)
    {
        const size_t blocks = (size_t)((c.w + 3) / 4) * ((c.h + 3) / 4);
        std::vector<uint8_t> source8(blocks * 8, 0x5A), source16(blocks * 16, 0xA5);
        std::vector<uint8_t> dest((size_t)c.w * c.h * 4, 0);
        DecompressETC2_RGB(dest.data(), source8.data(), c.w, c.h, c.w, c.h);
        for (size_t i = 3; i < dest.size(); i += 4)
            ASSERT_EQ(dest[i], 255) << c.w << "x" << c.h;
        DecompressETC2_RGBA1(dest.data(), source8.data(), c.w, c.h, c.w, c.h);
        DecompressETC2_RGBA8(dest.data(), source16.data(), c.w, c.h, c.w, c.h);
        // A destination smaller than the image keeps only its own pixels.
        std::vector<uint8_t> small(4, 0);
        DecompressETC2_RGBA8(small.data(), source16.data(), c.w, c.h, 1, 1);
        EXPECT_EQ(small[0], dest[0]);
    }
}
// A level's stored size follows the image size rule, which rounds a short last block row to
// whole bytes only (a 5x3 ETC2_RGB8 level is 10 bytes for two 8-byte blocks): the decoder reads
// nothing past it, from buffers of exactly that size, and the blocks it lacks decode as zero.
TEST(ETC2DecompressionTests, LevelsAreReadOnlyInsideTheirStoredSize)
{
    for (int format : {kTexFormatETC2_RGB8, kTexFormatETC2_RGB8_A1, kTexFormatETC2_RGBA8})
        for (const auto& size : {std::array<int, 2>{5, 3}, {6, 2}, {7, 7}, {13, 5}, {1, 1}})
        {
            const int w = size[0], h = size[1];
            SCOPED_TRACE(testing::Message() << "format " << format << " " << w << "x" << h);
            const int64_t stored = CalculateImageSize(w, h, format);
            std::vector<uint8_t> source(size_t(stored), 0x5A);
            std::vector<uint8_t> destination(size_t(w) * h * 4, 0xAB);
            ASSERT_TRUE(DecompressNativeTextureFormat(format, w, h, source.data(), w, h, destination.data()));
            // The same level with its whole blocks and zero blocks after them.
            const int64_t blockBytes = format == kTexFormatETC2_RGBA8 ? 16 : 8;
            std::vector<uint8_t> whole(size_t(((w + 3) / 4) * ((h + 3) / 4) * blockBytes), 0);
            std::copy(source.begin(), source.begin() + stored / blockBytes * blockBytes, whole.begin());
            std::vector<uint8_t> expected(destination.size(), 0xAB);
            ASSERT_TRUE(DecompressNativeTextureFormat(format, w, h, whole.data(), w, h, expected.data()));
            EXPECT_EQ(destination, expected);
        }
}
} // namespace
