// Image views and owned images: conversions, scaling, single pixels, padding, mip chains and
// compressed block copies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LogCapture.h"
#include "Runtime/Shaders/Textures/Image.h"

namespace
{
// Joins the rows without whatever padding GetRowBytes may include, so results compare directly
// with a literal list. It relies on a whole number of bytes per pixel, which rules out
// block-compressed formats.
std::vector<uint8_t> Bytes(const ImageReference& image)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < image.GetHeight(); ++y)
        out.insert(out.end(), image.GetRowPtr(y),
                   image.GetRowPtr(y) + image.GetWidth() * GetBytesFromTextureFormat(image.GetFormat()));
    return out;
}

TEST(ImageTests, InitKeepsPixelsOnlyForBlittableFormats)
{
    uint8_t buffer[64] = {};
    struct Case
    {
        int format, w, h;
        bool kept;
    } cases[] = {{kTexFormatRGBA32, 2, 2, true},      {kTexFormatRGBA4444, 2, 2, true},
                 {kTexFormatLumAlpha16, 2, 2, false}, {kTexFormatDXT1, 4, 4, false},
                 {kTexFormatRGB24, 0, 2, false},      {kTexFormatBGRA32, 2, -1, false}};
    // A view keeps its pointer when the format can be blitted and both sizes are positive. The
    // last two cases have formats that would do, but a width of 0 and a height of -1.
    for (const Case& c : cases)
    {
        ImageReference ref(c.w, c.h, 8, c.format, buffer);
        EXPECT_EQ(ref.GetImageData() != nullptr, c.kept) << c.format;
    }
    // An owned image follows the same rule: a compressed format leaves it without pixels.
    Image none(4, 4, kTexFormatDXT5);
    EXPECT_EQ(none.GetImageData(), nullptr);
}

// Conversions are the blitter's: narrowing keeps the top bits, widening does not replicate
// them, and float pixels can only be copied.
TEST(ImageTests, ConversionsGoThroughTheBlitter)
{
    // Red and blue full, green and alpha empty: a wrong channel order then changes the bytes in
    // most of the formats below.
    const uint8_t rgba[4] = {255, 0, 255, 0};
    ImageReference source(1, 1, 4, kTexFormatRGBA32, (void*)rgba);
    // Packed formats are listed as little-endian bytes. For RGB565, 31 << 11 | 31 is 0xF81F,
    // stored as 1F F8. On the way back 31 becomes 31 << 3 = 0xF8, and the missing alpha reads as
    // 255. Alpha8 keeps nothing but the alpha, so its colour returns as 0.
    struct Case
    {
        int format;
        std::vector<uint8_t> middle, back; // the pixel in that format, and back in RGBA32
    } cases[] = {{kTexFormatARGB4444, {0x0F, 0x0F}, {0xF0, 0, 0xF0, 0}},
                 {kTexFormatRGBA4444, {0xF0, 0xF0}, {0xF0, 0, 0xF0, 0}},
                 {kTexFormatARGB32, {0, 255, 0, 255}, {255, 0, 255, 0}},
                 {kTexFormatBGRA32, {255, 0, 255, 0}, {255, 0, 255, 0}},
                 {kTexFormatRGB565, {0x1F, 0xF8}, {0xF8, 0, 0xF8, 255}},
                 {kTexFormatBGR24, {255, 0, 255}, {255, 0, 255, 255}},
                 {kTexFormatAlpha8, {0}, {0, 0, 0, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        Image middle(1, 1, c.format);
        ImageReference::BlitImage(middle, source, kBlitNoScale);
        EXPECT_EQ(Bytes(middle), c.middle);
        Image back(1, 1, kTexFormatRGBA32);
        ImageReference::BlitImage(back, middle, kBlitNoScale);
        EXPECT_EQ(Bytes(back), c.back);
    }
    // 30 is 0x1E, whose top four bits are 1. Rounding to the nearest of 16 levels would give 2, so
    // the expected 0x11 bytes prove truncation.
    const uint8_t grey[4] = {30, 30, 30, 30};
    Image narrow(1, 1, kTexFormatARGB4444);
    ImageReference::BlitImage(narrow, ImageReference(1, 1, 4, kTexFormatRGBA32, (void*)grey), kBlitNoScale);
    EXPECT_EQ(Bytes(narrow), (std::vector<uint8_t>{0x11, 0x11}));

    LogCapture log;
    // The target is zeroed first so that the refused conversion can be seen to leave it alone. A
    // copy from float to float, further down, must work bit for bit.
    Image floats(1, 1, kTexFormatARGBFloat);
    memset(floats.GetImageData(), 0, 16);
    ImageReference::BlitImage(floats, source, kBlitNoScale);
    EXPECT_TRUE(log.Saw("Float blitting is not supported in the standalone player"));
    EXPECT_EQ(Bytes(floats), std::vector<uint8_t>(16, 0));
    const float argb[4] = {1.0f, 0.5f, 0.25f, 0.0f};
    Image copy(1, 1, kTexFormatARGBFloat);
    ImageReference::BlitImage(copy, ImageReference(1, 1, 16, kTexFormatARGBFloat, (void*)argb), kBlitNoScale);
    EXPECT_EQ(memcmp(copy.GetImageData(), argb, 16), 0);
}

TEST(ImageTests, ScalingPointAndBilinear)
{
    const uint8_t grey[4] = {0, 100, 200, 40}; // 2x2 Alpha8
    ImageReference source(2, 2, 2, kTexFormatAlpha8, (void*)grey);
    Image one(1, 1, kTexFormatAlpha8);
    ImageReference::BlitImage(one, source, kBlitBilinearScale);
    // (0 + 100 + 200 + 40) / 4 = 85.
    EXPECT_EQ(Bytes(one)[0], 85); // the average of the four
    // Doubling by point sampling turns each source pixel into a 2x2 square, so the first row is 0,
    // 0, 100, 100 and is repeated once.
    Image big(4, 4, kTexFormatAlpha8);
    ImageReference::BlitImage(big, source, kBlitPointScale);
    EXPECT_EQ(Bytes(big),
              (std::vector<uint8_t>{0, 0, 100, 100, 0, 0, 100, 100, 200, 200, 40, 40, 200, 200, 40, 40}));
}

TEST(ImageTests, BilinearHalvingTruncatesAsTheBlitterDoes)
{
    // Red 0, 1, 1, 1: three quarters of a step is no step.
    const uint8_t block[16] = {0, 9, 9, 9, 1, 9, 9, 9, 1, 9, 9, 9, 1, 9, 9, 9};
    // The red sum of 3 over four pixels is 0.75 and must become 0. The other channels are 9
    // throughout and must stay 9, so truncation may not eat into whole values.
    Image half(1, 1, kTexFormatRGBA32);
    ImageReference::BlitImage(half, ImageReference(2, 2, 8, kTexFormatRGBA32, (void*)block),
                              kBlitBilinearScale);
    EXPECT_EQ(Bytes(half), (std::vector<uint8_t>{0, 9, 9, 9}));
}

TEST(ImageTests, ClipAndBlitAt)
{
    Image target(4, 4, kTexFormatAlpha8);
    memset(target.GetImageData(), 0, 16);
    // The rectangle is cut to the image. Columns 3 to 7 leave just column 3, and rows -2 to 7
    // leave the four rows 0 to 3. A rectangle wholly outside gives a view without pixels.
    ImageReference clipped = target.ClipImage(3, -2, 5, 10);
    EXPECT_EQ(clipped.GetWidth(), 1);
    EXPECT_EQ(clipped.GetHeight(), 4);
    EXPECT_EQ(target.ClipImage(9, 9, 2, 2).GetImageData(), nullptr);
    const uint8_t ones[4] = {1, 2, 3, 4};
    // At (3, 3) only the first source pixel fits. It lands at index 3 * 4 + 3 = 15, and its
    // neighbour at 14 must stay 0.
    ImageReference::BlitImageAt(target, 3, 3, ImageReference(2, 2, 2, kTexFormatAlpha8, (void*)ones));
    EXPECT_EQ(Bytes(target)[15], 1);
    EXPECT_EQ(Bytes(target)[14], 0);
}

TEST(ImageTests, SetPixelWrapsClampsAndRounds)
{
    Image image(4, 2, kTexFormatRGBA32);
    memset(image.GetImageData(), 0, 32);
    // The flag chooses clamping. With true, x = 4 in a width of 4 becomes column 3, whose bytes
    // start at 12. Values are limited to 0..1 and then rounded: 1.5 gives 255, -0.2 gives 0, and
    // 0.5 * 255 = 127.5 gives 128.
    SetImagePixel(image, 4, 0, true, {1.5f, -0.2f, 0.5f, 1.0f});
    EXPECT_EQ((std::vector<uint8_t>(image.GetRowPtr(0) + 12, image.GetRowPtr(0) + 16)),
              (std::vector<uint8_t>{255, 0, 128, 255}));
    // With false the coordinates wrap: x = 4 is column 0. In the next call (-1, -1) is column 3 of
    // row 1, where blue is byte 3 * 4 + 2 = 14.
    SetImagePixel(image, 4, 0, false, {0, 1, 0, 1});
    EXPECT_EQ(image.GetRowPtr(0)[1], 255);
    SetImagePixel(image, -1, -1, false, {0, 0, 1, 1});
    EXPECT_EQ(image.GetRowPtr(1)[14], 255);

    // Here half of green's 63 steps is 31.5 and rounds up to 32, unlike in the blitter, which
    // truncates.
    Image rgb565(1, 1, kTexFormatRGB565);
    SetImagePixel(rgb565, 0, 0, true, {1, 0.5f, 0, 1});
    EXPECT_EQ(rgb565.GetImageData()[0] | rgb565.GetImageData()[1] << 8, 31 << 11 | 32 << 5);

    LogCapture log;
    // The blitter can write BGRA32, but setting single pixels supports fewer formats and reports
    // this one.
    Image other(1, 1, kTexFormatBGRA32);
    SetImagePixel(other, 0, 0, true, {1, 1, 1, 1});
    EXPECT_TRUE(log.Saw("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
}

TEST(ImageTests, PadBorderRepeatsLastColumnAndRow)
{
    Image image(3, 3, kTexFormatAlpha8);
    memset(image.GetImageData(), 0, 9);
    image.GetRowPtr(0)[0] = 1, image.GetRowPtr(0)[1] = 2;
    image.GetRowPtr(1)[0] = 3, image.GetRowPtr(1)[1] = 4;
    // The used part is 2x2 in a 3x3 image. Column 2 repeats column 1, and then row 2 repeats row
    // 1, so the corner gets 4, the last used pixel.
    PadImageBorder(image, 2, 2);
    EXPECT_EQ(Bytes(image), (std::vector<uint8_t>{1, 2, 2, 3, 4, 4, 3, 4, 4}));
}

TEST(ImageTests, MipChains)
{
    // 5x3 gives levels 2x1 and 1x1; a 2x2 level averages into one pixel.
    std::vector<uint8_t> chain(15 + 2 + 1 + 1, 0xEE);
    for (int i = 0; i < 15; ++i)
        chain[i] = 100;
    // Levels follow each other without gaps: 15 bytes, then 2x1 at offset 15 and 1x1 at offset 17.
    // Sizes are halved rounding down, but not below 1. The extra 0xEE byte must survive, as it
    // lies past the chain.
    CreateMipMap(chain.data(), 5, 3, 1, kTexFormatAlpha8);
    EXPECT_EQ((std::vector<uint8_t>(chain.begin() + 15, chain.begin() + 18)),
              (std::vector<uint8_t>{100, 100, 100}));
    EXPECT_EQ(chain[18], 0xEE);

    // The four zero bytes at the end are room for the 1x1 level. Its red is (10 + 30 + 50 + 70) /
    // 4 = 40.
    std::vector<uint8_t> rgba = {10, 20, 30, 40, 30, 40, 50, 60, 50, 60, 70, 80, 70, 80, 90, 100, 0, 0, 0, 0};
    CreateMipMap(rgba.data(), 2, 2, 1, kTexFormatRGBA32);
    EXPECT_EQ((std::vector<uint8_t>(rgba.begin() + 16, rgba.end())), (std::vector<uint8_t>{40, 50, 60, 70}));

    // Three dimensions: 2x2x2 halves to one voxel averaging both slices.
    std::vector<uint8_t> volume = {0, 0, 0, 0, 200, 200, 200, 200, 0xEE};
    // Both slices count: (4 * 0 + 4 * 200) / 8 = 100. Using a single slice would give 0 or 200.
    CreateMipMap(volume.data(), 2, 2, 2, kTexFormatAlpha8);
    EXPECT_EQ(volume[8], 100);
}

TEST(ImageTests, CompressedBlockCopies)
{
    // A 4x8 DXT1 level (1 x 2 blocks) into an 8x12 level (2 x 3 blocks).
    std::vector<uint8_t> source(16);
    for (int i = 0; i < 16; ++i)
        source[i] = (uint8_t)(i + 1);
    // The 0xAA fill shows which blocks were written. A destination row is two 8-byte blocks, so
    // the second source block goes to offset 16, and the blocks the source does not reach must
    // become zero.
    std::vector<uint8_t> dest(48, 0xAA);
    CopyCompressedBlocks(kTexFormatDXT1, source.data(), 4, 8, dest.data(), 8, 12, true);
    std::vector<uint8_t> expected(48, 0);
    std::copy(source.begin(), source.begin() + 8, expected.begin());
    std::copy(source.begin() + 8, source.end(), expected.begin() + 16);
    EXPECT_EQ(dest, expected);

    std::vector<uint8_t> dxt5(32, 0);
    // A DXT5 block is an 8-byte alpha block followed by a colour block laid out as in DXT1. The
    // alpha half becomes 0xFF, which is opaque, and the colour half is copied. The 4x4 source has
    // one block, so the second one stays as it was.
    ExpandDXT1ToDXT5(source.data(), 4, 4, dxt5.data(), 8);
    EXPECT_EQ((std::vector<uint8_t>(dxt5.begin(), dxt5.begin() + 8)), std::vector<uint8_t>(8, 0xFF));
    EXPECT_EQ((std::vector<uint8_t>(dxt5.begin() + 8, dxt5.begin() + 16)),
              (std::vector<uint8_t>(source.begin(), source.begin() + 8)));
    EXPECT_EQ(dxt5[16], 0);
}

TEST(ImageTests, ReformatConvertsAndSetImageReallocates)
{
    Image image(2, 1, kTexFormatRGB24);
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    memcpy(image.GetImageData(), pixels, 6);
    // The pixels outgrow their buffer here, from 6 bytes to 8, and each gains a leading alpha of
    // 255.
    image.ReformatImage(2, 1, kTexFormatARGB32, kBlitNoScale);
    EXPECT_EQ(Bytes(image), (std::vector<uint8_t>{255, 1, 2, 3, 255, 4, 5, 6}));
    image.SetImage(1, 1, kTexFormatAlpha8, false);
    EXPECT_EQ(image.GetRowBytes(), 1);
    EXPECT_NE(image.GetImageData(), nullptr);
    // A size of zero is allowed and leaves the image without pixels.
    image.SetImage(0, 0, kTexFormatAlpha8, true);
    EXPECT_EQ(image.GetImageData(), nullptr);
}
} // namespace
