// Texture formats, the size rules of images and mip chains, and the sampling settings.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Runtime/Shaders/Textures/TextureSettings.h"

namespace
{
TEST(TextureFormatTests, ValidityAndCompression)
{
    // The range runs past both ends of the known ids and through the gaps at 0, 15 to 29 and 37,
    // so an id inside a gap has to be refused too. Compression is asked about valid ids only.
    for (int f = -1; f < 64; ++f)
    {
        const bool valid = (f >= 1 && f <= 14) || (f >= 30 && f <= 36) || (f >= 38 && f <= 59);
        EXPECT_EQ(IsValidTextureFormat(f), valid) << f;
        if (valid)
            EXPECT_EQ(IsCompressedTextureFormat(f), (f >= 10 && f <= 12) || f >= 30) << f;
    }
    EXPECT_STREQ(GetCompressedFormatFamilyName(kTexFormatETC2_RGBA8), "ETC2");
    // ASTC is a compressed format without a family name here, so a caller has to be ready for
    // "UNKNOWN".
    EXPECT_STREQ(GetCompressedFormatFamilyName(kTexFormatASTC_RGB_4x4), "UNKNOWN");
    EXPECT_EQ(GetRowSize(10, kTexFormatBGRA32), 40);
}

TEST(TextureFormatTests, ImageSizes)
{
    // Block formats pay for whole blocks: 7x7 in 5x5 ASTC blocks is 2 x 2 blocks of 16 bytes, 64.
    // PVRTC has a smallest image, so 1x1 at 2 bits a pixel costs the same 32 bytes as 16x8. RGB24
    // rows have no padding: 100 * 60 * 3 = 18000.
    struct Case
    {
        int w, h, format;
        int64_t size;
    } cases[] = {
        {1, 1, kTexFormatDXT1, 8},
        {1, 1, kTexFormatPVRTC_RGB_2BPP, 32},
        {7, 7, kTexFormatASTC_RGB_5x5, 64},
        {5, 3, kTexFormatETC2_RGB8, 10},
        {8, 8, kTexFormatDXT5, 64},
        {16, 8, kTexFormatPVRTC_RGB_2BPP, 32},
        {4, 4, kTexFormatPVRTC_RGB_4BPP, 32},
        {3, 3, kTexFormatETC2_RGBA8, 16},
        {5, 5, kTexFormatATC_RGB, 32},
        {100, 60, kTexFormatRGB24, 18000},
        {9, 9, 39, 0},
        {4, 4, kTexFormatARGBFloat, 256},
        {10000, 10000, kTexFormatARGBFloat, 1600000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.w, c.h, c.format), c.size)
            << c.w << "x" << c.h << " format " << c.format;
}

TEST(TextureFormatTests, MipChains)
{
    EXPECT_EQ(CalculateMipMapCount3D(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    // The largest of the three sides sets the count: depth 32 goes 32, 16, 8, 4, 2, 1, which is
    // six levels, although width and height reach 1 after three.
    EXPECT_EQ(CalculateMipMapCount3D(4, 4, 32), 6);
    EXPECT_EQ(CalculateMipMapOffset(256, 64, kTexFormatRGBA32, 0), 0);
    // An offset is the sum of the levels before it: 4x2 takes 32 bytes and 2x1 takes 8, so level 2
    // starts at 40.
    EXPECT_EQ(CalculateMipMapOffset(4, 2, kTexFormatRGBA32, 2), 32 + 8);
    EXPECT_EQ(CalculateImageMipMapSize(4, 2, kTexFormatRGBA32), 32 + 8 + 4);
    // Compressed levels never shrink below one block.
    EXPECT_EQ(CalculateImageMipMapSize(8, 8, kTexFormatDXT1), 32 + 8 + 8 + 8);
    EXPECT_EQ(CalculateClosestMipLevel(256, 256, 64, 64), 2);
    // The side that needs more halvings decides: 256 to 64 takes two, even though the height then
    // falls from 64 to 16.
    EXPECT_EQ(CalculateClosestMipLevel(256, 64, 64, 64), 2);
    EXPECT_EQ(CalculateClosestMipLevel(16, 16, 64, 64), 0);
}

TEST(TextureFormatTests, DeviceSizes)
{
    // Restricted support keeps a size without mips, rounds with mips; compressed formats always round.
    EXPECT_EQ(GetGLSize(100, false, kTexFormatRGBA32, 1), 100);
    EXPECT_EQ(GetGLSize(60, false, kTexFormatRGBA32, 1), 60);
    EXPECT_EQ(GetGLSize(100, true, kTexFormatRGBA32, 1), 128);
    EXPECT_EQ(GetGLSize(60, true, kTexFormatRGBA32, 1), 64);
    EXPECT_EQ(GetGLSize(100, false, kTexFormatETC1_RGB, 1), 128);
    EXPECT_EQ(GetGLSize(60, true, kTexFormatETC1_RGB, 1), 64);
    EXPECT_EQ(GetGLSize(100, true, kTexFormatRGBA32, 2), 100);
    EXPECT_EQ(GetGLSize(6, true, kTexFormatDXT1, 2), 8);
    EXPECT_EQ(GetGLSize(100, false, kTexFormatRGBA32, 0), 128);
}

TEST(TextureSettingsTests, ConsistencyClampsModesOnly)
{
    TextureSettings s;
    s.m_FilterMode = 7;
    s.m_WrapMode = -3;
    s.m_Aniso = 40;
    s.m_MipBias = -2.5f;
    s.CheckConsistency();
    EXPECT_EQ(s.m_FilterMode, 2);
    EXPECT_EQ(s.m_WrapMode, 0);
    EXPECT_EQ(s.m_Aniso, 40);
    EXPECT_EQ(s.m_MipBias, -2.5f);
    s.Reset();
    EXPECT_EQ(s.m_FilterMode, 1);
    EXPECT_EQ(s.m_Aniso, 1);
}

TEST(TextureSettingsTests, AnisoLimitsOutOfRangeAreReportedAndKept)
{
    // The limits are static, so they are read first and put back at the end; otherwise later tests
    // in this process would run with 0 and 17.
    int oldMin, oldMax;
    TextureSettings::GetAnisoLimits(oldMin, oldMax);
    LogCapture log;
    TextureSettings::SetAnisoLimits(0, 17);
    int lo, hi;
    TextureSettings::GetAnisoLimits(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 17);
    EXPECT_TRUE(log.Saw("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Saw("gUserMaxAniso > 16"));
    // Emptied so that the last check sees only what restoring the old limits logs.
    log.Clear();
    TextureSettings::SetAnisoLimits(oldMin, oldMax);
    EXPECT_TRUE(log.GetLines().empty());
}
} // namespace
