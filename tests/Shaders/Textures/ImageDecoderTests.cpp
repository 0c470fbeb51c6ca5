// PNG and JPEG decoding of files made by other encoders, the error image, the size limits and
// PNG encoding round trips.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "CodecFixtures.h"
#include "ImageBombs.h"
#include "LogCapture.h"
#include "Runtime/Shaders/Textures/ImageDecoder.h"

namespace
{
using Pixel = std::array<uint8_t, 4>;
// The size limit these tests pass unless they need a tighter or looser one. The huge-PNG test
// looks for this value as text in the log, so a change here means a change to that message.
const int kMaxSize = 2048;

// Gives the four bytes in memory order, so for an ARGB32 image the first one is alpha. It steps 4
// bytes per pixel without looking at the format, so callers must pass a 32-bit image.
Pixel Argb(const Image& image, int x, int y)
{
    const uint8_t* p = image.GetRowPtr(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The 24-bit counterpart, stepping 3 bytes per pixel. On a 32-bit image it would read across pixel
// boundaries, so the format has to be RGB24.
std::array<uint8_t, 3> Rgb(const Image& image, int x, int y)
{
    const uint8_t* p = image.GetRowPtr(y) + x * 3;
    return {p[0], p[1], p[2]};
}

// Binding the fixture as an array reference lets N be deduced, so the decoder gets the whole
// length of the file. A plain pointer does not match this template.
template <size_t N> bool LoadPng(Image& image, const uint8_t (&data)[N])
{
    return LoadPNGIntoImage(image, data, N, kMaxSize);
}

TEST(ImageDecoderTests, PngKindsBecomeARGB32BottomUp)
{
    Image image;
    ASSERT_TRUE(LoadPng(image, kGrey8Png));
    EXPECT_EQ(image.GetFormat(), kTexFormatARGB32);
    // Grey is repeated in the three colour channels, with 255 in the leading alpha byte because
    // the file gives no transparency.
    EXPECT_EQ(Argb(image, 0, 0), (Pixel{255, 128, 128, 128}));
    EXPECT_EQ(Argb(image, 1, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(Argb(image, 1, 1), (Pixel{255, 64, 64, 64}));

    ASSERT_TRUE(LoadPng(image, kGreyAlphaPng));
    EXPECT_EQ(Argb(image, 0, 0), (Pixel{255, 200, 200, 200}));
    EXPECT_EQ(Argb(image, 0, 1), (Pixel{20, 10, 10, 10}));

    ASSERT_TRUE(LoadPng(image, kPalettePng));
    EXPECT_EQ(Argb(image, 0, 0), (Pixel{255, 255, 0, 0}));
    // Palette entries bring their own alpha. The next pixel has alpha 0 and still keeps blue 255,
    // so colour must not be multiplied by alpha.
    EXPECT_EQ(Argb(image, 1, 0), (Pixel{128, 0, 255, 0}));
    EXPECT_EQ(Argb(image, 2, 0), (Pixel{0, 0, 0, 255}));

    ASSERT_TRUE(LoadPng(image, kRgb16Png));
    EXPECT_EQ(Argb(image, 0, 0), (Pixel{255, 0x12, 0xAB, 0xFF}));

    ASSERT_TRUE(LoadPng(image, kInterlacedPng));
    ASSERT_EQ(image.GetWidth(), 9);
    // Here y counts from the top of the picture, and 8 - y turns it into an image row. Picture
    // pixel (3, 2) is read from row 6 and must be {255, 60, 40, 7}. Checking the full 9x9 area
    // shows a pixel that an interlace pass put in the wrong place.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(Argb(image, x, 8 - y), (Pixel{255, (uint8_t)(20 * x), (uint8_t)(20 * y), 7}))
                << x << "," << y;
}

TEST(ImageDecoderTests, PngGammaChunkIsApplied)
{
    Image image;
    ASSERT_TRUE(LoadPng(image, kGammaPng));
    // Black and white are fixed points of a gamma curve, so they must come out exact. The middle
    // grey is what the gamma moves, and its range leaves room for rounding.
    EXPECT_EQ(Argb(image, 0, 2)[1], 0);
    EXPECT_EQ(Argb(image, 0, 0)[1], 255);
    const int mid = Argb(image, 0, 1)[1];
    EXPECT_GE(mid, 117);
    EXPECT_LE(mid, 122);
}

TEST(ImageDecoderTests, JpegKinds)
{
    struct Case
    {
        const uint8_t* data;
        size_t size;
    } cases[] = {{kBaselineJpeg, sizeof kBaselineJpeg}, {kProgressiveJpeg, sizeof kProgressiveJpeg}};
    // JPEG is lossy, so colours are compared within 8 steps. The samples at rows 12 and 3 lie well
    // away from the edge between the halves, where the colours may bleed into each other.
    for (const Case& c : cases)
    {
        Image image;
        ASSERT_TRUE(LoadJPEGIntoImage(image, c.data, c.size, kMaxSize));
        EXPECT_EQ(image.GetFormat(), kTexFormatRGB24);
        ASSERT_EQ(image.GetWidth(), 16);
        // The picture's top half is red, its bottom half blue; row 0 is the bottom.
        const auto top = Rgb(image, 8, 12), bottom = Rgb(image, 8, 3);
        EXPECT_NEAR(top[0], 200, 8);
        EXPECT_NEAR(top[2], 40, 8);
        EXPECT_NEAR(bottom[0], 40, 8);
        EXPECT_NEAR(bottom[2], 200, 8);
    }
    Image grey;
    ASSERT_TRUE(LoadJPEGIntoImage(grey, kGreyJpeg, sizeof kGreyJpeg, kMaxSize));
    // The level may drift a little through the lossy coding, but a one-channel file must give
    // three identical channels.
    const auto p = Rgb(grey, 3, 3);
    EXPECT_NEAR(p[0], 90, 2);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
}

TEST(ImageDecoderTests, TruncatedJpegEndsEarlyWithAWarning)
{
    LogCapture log;
    Image image;
    // Cut in the middle of the scan data, after the start-of-scan marker.
    size_t scan = 0;
    // There is no break, so the last FF DA pair wins. A JPEG starts with another marker, so an
    // offset of 0 can only mean that no scan was found.
    for (size_t i = 0; i + 1 < sizeof kBaselineJpeg; ++i)
        if (kBaselineJpeg[i] == 0xFF && kBaselineJpeg[i + 1] == 0xDA)
            scan = i;
    ASSERT_GT(scan, 0u);
    // The midpoint between the scan marker and the end of the file keeps the headers whole and
    // drops the second half of the scan. With a scan at 600 in a file of 1000 bytes the cut would
    // fall at 800.
    ASSERT_TRUE(LoadJPEGIntoImage(image, kBaselineJpeg, (scan + sizeof kBaselineJpeg) / 2, kMaxSize));
    EXPECT_EQ(image.GetWidth(), 16);
    EXPECT_FALSE(log.GetLines().empty());
}

TEST(ImageDecoderTests, OtherDataGivesTheErrorImageAndFalse)
{
    const uint8_t seven[7] = {0x89, 'P', 'N', 'G', 0, 0, 0};
    const uint8_t text[] = "neither a PNG nor a JPEG file";
    // Three ways to be no image: a PNG signature one byte short of its eight, plain text, and no
    // data at all with a null pointer.
    for (auto [data, size] : {std::pair<const uint8_t*, size_t>{seven, 7}, {text, sizeof text}, {nullptr, 0}})
    {
        Image image;
        EXPECT_FALSE(LoadMemoryImageIntoImage(image, data, size, kMaxSize));
        ASSERT_EQ(image.GetWidth(), 8);
        EXPECT_EQ(image.GetFormat(), kTexFormatRGB24);
        EXPECT_EQ(Rgb(image, 3, 0), (std::array<uint8_t, 3>{255, 0, 0}));
        EXPECT_EQ(Rgb(image, 0, 0), (std::array<uint8_t, 3>{255, 255, 255}));
        EXPECT_EQ(Rgb(image, 1, 5), (std::array<uint8_t, 3>{255, 0, 0}));
    }
    // A real PNG through the same entry point has its own width of 2, not the 8 of the error
    // image.
    Image png;
    EXPECT_TRUE(LoadMemoryImageIntoImage(png, kGrey8Png, sizeof kGrey8Png, kMaxSize));
    EXPECT_EQ(png.GetWidth(), 2);
}

TEST(ImageDecoderTests, HugeAndDamagedImagesAreRefused)
{
    LogCapture log;
    Image image;
    EXPECT_FALSE(LoadPng(image, kHugePng));
    EXPECT_TRUE(log.Saw("PNG image of 100000x100000 is larger than the maximum texture size 2048"));
    // The PNG loader itself leaves a refused image without pixels. The red and white error image
    // appears when loading goes through LoadMemoryImageIntoImage.
    EXPECT_EQ(image.GetImageData(), nullptr);
    // The 16x16 JPEG is above a limit of 8.
    EXPECT_FALSE(LoadJPEGIntoImage(image, kBaselineJpeg, sizeof kBaselineJpeg, 8));

    // The signature and the header chunk take 8 + 25 = 33 bytes, so damage from offset 40 leaves
    // the declared size intact. The last 12 bytes, the end chunk, also stay whole, which leaves
    // the contents between them as the reason to refuse.
    std::vector<uint8_t> damaged(kInterlacedPng, kInterlacedPng + sizeof kInterlacedPng);
    for (size_t i = 40; i < damaged.size() - 12; i += 3)
        damaged[i] ^= 0x5A;
    EXPECT_FALSE(LoadPNGIntoImage(image, damaged.data(), damaged.size(), kMaxSize));
    // The cuts start at 8 so that the signature is complete in each of them. The file is then
    // recognised as a PNG and must fail for its missing chunks.
    for (size_t cut = 8; cut < sizeof kGrey8Png; cut += 7)
        EXPECT_FALSE(LoadPNGIntoImage(image, kGrey8Png, cut, kMaxSize)) << cut;
}

TEST(ImageDecoderTests, EncodeThenDecodeRoundTrips)
{
    Image source(5, 3, kTexFormatARGB32);
    // A fixed seed gives the same bytes on each run with the same C library. The loop fills 5 * 3
    // * 4 = 60 bytes in one go and so counts on rows of 20 bytes without padding.
    srand(7);
    for (int i = 0; i < 5 * 3 * 4; ++i)
        source.GetImageData()[i] = (uint8_t)rand();
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodeImagePNG(source, png));
    // Offset 25 is the colour type: 8 bytes of signature, 4 of length, 4 of chunk type, 4 of
    // width, 4 of height and 1 of bit depth come before it.
    EXPECT_EQ(png[25], 6); // RGBA colour type
    Image decoded;
    ASSERT_TRUE(LoadPNGIntoImage(decoded, png.data(), png.size(), kMaxSize));
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(0, memcmp(decoded.GetRowPtr(y), source.GetRowPtr(y), 20)) << y;

    // A format without alpha is written as RGB. Full red, 31 in five bits, comes back as 31 << 3 =
    // 0xF8, and full green, 63 in six bits, as 63 << 2 = 0xFC.
    Image rgb565(2, 2, kTexFormatRGB565);
    memset(rgb565.GetImageData(), 0xFF, 8);
    std::string text;
    ASSERT_TRUE(EncodeImagePNGToString(rgb565, text));
    EXPECT_EQ(text[25], 2); // RGB colour type
    ASSERT_TRUE(LoadPNGIntoImage(decoded, (const uint8_t*)text.data(), text.size(), kMaxSize));
    // Widened by the blitter, which does not replicate the top bits.
    EXPECT_EQ(Argb(decoded, 1, 1), (Pixel{255, 0xF8, 0xFC, 0xF8}));

    EXPECT_FALSE(EncodeImagePNG(Image(4, 4, kTexFormatDXT1), png));
}
// Files that declare far more than their bytes hold are refused before the image is made, under
// the player's own limit (the largest texture its driver takes); honest images of that size
// still load.
TEST(ImageDecoderTests, ImagesLargerThanTheirBytesAreRefused)
{
    // The limit is at least as large as each size declared below, so the size check alone cannot
    // refuse these files. The refusal has to come from comparing the declaration with the bytes.
    const int kPlayerMaxSize = 16384;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* report;
    } cases[] = {
        {"PNG pixels", ImageBombs::PixelBombPng(4096, 4096), "PNG image of 4096x4096 cannot be held in"},
        {"PNG pixel data chunk", ImageBombs::HugeChunkPng("IDAT"),
         "PNG chunk 'IDAT' declares 2147483632 bytes"},
        {"PNG text chunk", ImageBombs::HugeChunkPng("zTXt"), "PNG chunk 'zTXt' declares 2147483632 bytes"},
        {"progressive JPEG", ImageBombs::ResizedJpeg(kProgressiveJpeg, sizeof kProgressiveJpeg, 16384, 16384),
         "JPEG image of 16384x16384 cannot be held in"},
        {"baseline JPEG", ImageBombs::ResizedJpeg(kBaselineJpeg, sizeof kBaselineJpeg, 8192, 8192),
         "JPEG image of 8192x8192 cannot be held in"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps a report from an earlier case from satisfying this
        // one.
        LogCapture log;
        Image image;
        EXPECT_FALSE(LoadMemoryImageIntoImage(image, c.bytes.data(), c.bytes.size(), kPlayerMaxSize))
            << c.what;
        EXPECT_TRUE(log.Saw(c.report)) << c.what;
        EXPECT_EQ(image.GetWidth(), 8) << c.what << ": the error image";
    }

    // The opposite case: 4,800,000 bytes of a single value compress to very little, yet the file
    // is honest. A check that is too strict about the ratio of pixels to bytes would fail here.
    Image flat(1200, 1000, kTexFormatARGB32);
    memset(flat.GetImageData(), 0x5A, size_t(1200) * 1000 * 4);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodeImagePNG(flat, png));
    Image decoded;
    ASSERT_TRUE(LoadPNGIntoImage(decoded, png.data(), png.size(), kPlayerMaxSize)) << png.size() << " bytes";
    EXPECT_EQ(decoded.GetWidth(), 1200);
}

// The content tool's mode: damage the player reads past (a JPEG cut short) is refused.
TEST(ImageDecoderTests, RefusedDamageEndsTheDecode)
{
    size_t scan = 0;
    for (size_t i = 0; i + 1 < sizeof kBaselineJpeg; ++i)
        if (kBaselineJpeg[i] == 0xFF && kBaselineJpeg[i + 1] == 0xDA)
            scan = i;
    const size_t cut = (scan + sizeof kBaselineJpeg) / 2;
    LogCapture log;
    Image image;
    // The same cut bytes are decoded twice and only the damage mode differs. The two intact files
    // after them show that the strict mode still accepts sound data.
    EXPECT_TRUE(LoadJPEGIntoImage(image, kBaselineJpeg, cut, kMaxSize, kImageDamageTolerated));
    EXPECT_FALSE(LoadJPEGIntoImage(image, kBaselineJpeg, cut, kMaxSize, kImageDamageRefused));
    EXPECT_TRUE(LoadJPEGIntoImage(image, kBaselineJpeg, sizeof kBaselineJpeg, kMaxSize, kImageDamageRefused));
    EXPECT_TRUE(LoadPNGIntoImage(image, kGrey8Png, sizeof kGrey8Png, kMaxSize, kImageDamageRefused));
}
} // namespace
