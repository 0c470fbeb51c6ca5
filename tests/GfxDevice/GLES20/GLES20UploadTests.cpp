// Texture upload of the OpenGL ES 2.0 device on real Mesa: every texture format at several
// sizes, with and without mips, read back by drawing the texture; the software decode path
// through the decoder hook, its failures, and sub-image updates.
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "GfxDevice/GLES20/GLES20TestFixture.h"
#include "Runtime/GfxDevice/GLES20/TextureUploadGLES20.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"

namespace
{
// What the stand-in decoder writes for a format: one colour per format.
uint32_t DecodedColor(int format)
{
    return RGBA(uint8_t(format * 4), uint8_t(255 - format), 77, 255);
}

bool FakeDecoder(int format, int width, int height, const uint8_t*, int destinationWidth, int destinationHeight,
                 uint8_t* destination)
{
    for (int y = 0; y < std::min(height, destinationHeight); ++y)
        for (int x = 0; x < std::min(width, destinationWidth); ++x)
        {
            const uint32_t c = DecodedColor(format);
            std::memcpy(destination + (y * destinationWidth + x) * 4, &c, 4);
        }
    return true;
}

bool FailingDecoder(int, int, int, const uint8_t*, int, int, uint8_t*)
{
    return false;
}

class GLES20UploadTest : public GLES20DeviceTest
{
  protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        ASSERT_TRUE(m_Context->MakeFramebuffer(64, 64));
        SetTextureDecompressor(nullptr);
    }

    void TearDown() override
    {
        SetTextureDecompressor(nullptr);
        for (TextureID id : m_Textures)
            m_Device->DeleteTexture(id);
        GLES20DeviceTest::TearDown();
    }

    TextureID NewTexture()
    {
        m_Textures.push_back(m_Device->CreateTextureID());
        return m_Textures.back();
    }

    // Draws the texture over a width x height viewport, one pixel per texel, and reads it back.
    std::vector<uint32_t> DrawTexture(TextureID texture, int width, int height, bool mipmapped)
    {
        glViewport(0, 0, width, height);
        glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawTextureOverViewport(GLuint(LookupTextureIDMap(texture)),
                                mipmapped ? TestSampling::kNearestMipmap : TestSampling::kNearest);
        std::vector<uint32_t> pixels = ReadTestPixels(width, height);
        glUseProgram(m_Program);
        m_Device->InvalidateState();
        return pixels;
    }

    std::vector<TextureID> m_Textures;
};

// The colour the driver holds for one texel of an uncompressed format, from its bytes.
uint32_t ExpectedTexel(int format, const uint8_t* p)
{
    auto nibbles = [](uint16_t w) {
        return RGBA(uint8_t((w >> 12) * 17), uint8_t((w >> 8 & 15) * 17), uint8_t((w >> 4 & 15) * 17),
                    uint8_t((w & 15) * 17));
    };
    uint16_t w = 0;
    if (GetUploadFormatBytesPerPixel(format) == 2)
        std::memcpy(&w, p, 2);
    switch (format)
    {
    case 1: return RGBA(0, 0, 0, p[0]);
    case 2:
    case 13: return nibbles(w);
    case 3: return RGBA(p[0], p[1], p[2], 255);
    case 4: return RGBA(p[0], p[1], p[2], p[3]);
    case 5: return RGBA(p[1], p[2], p[3], p[0]);
    case 7:
        return RGBA(uint8_t((w >> 11) * 255 / 31), uint8_t((w >> 5 & 63) * 255 / 63), uint8_t((w & 31) * 255 / 31),
                    255);
    case 8: return RGBA(p[2], p[1], p[0], 255);
    case 9: return RGBA(0, 0, 0, p[1]); // goes up as its Alpha8 fallback
    case 14: return RGBA(p[2], p[1], p[0], p[3]);
    default: return 0;
    }
}

// A solid 4x4 block of a compressed format the driver may take natively, and its colour.
bool SolidBlock(int format, std::vector<uint8_t>& block, uint32_t& color)
{
    switch (format)
    {
    case 10: // both endpoints pure red, every index 0
        block = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
        color = RGBA(255, 0, 0, 255);
        return true;
    case 11: // explicit alpha 15 everywhere, then the colour block
        block = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
        color = RGBA(255, 0, 0, 255);
        return true;
    case 12: // both alpha endpoints 255, then the colour block
        block = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
        color = RGBA(255, 0, 0, 255);
        return true;
    case 34: // individual mode, both base colours (15, 0, 8), table 0, every index 0: base + 2
        block = {0xFF, 0x00, 0x88, 0x00, 0, 0, 0, 0};
        color = RGBA(255, 2, 138, 255);
        return true;
    default: return false;
    }
}

TEST_F(GLES20UploadTest, EveryTextureFormatUploadsAtEverySizeWithAndWithoutMips)
{
    SetTextureDecompressor(&FakeDecoder);
    const int formats[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 30, 31, 32, 33, 34, 35, 36, 38,
                           39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
    const int sizes[][2] = {{1, 1}, {5, 3}, {64, 64}, {12, 20}};
    std::mt19937 random(3);
    for (int format : formats)
        for (const auto& size : sizes)
            for (bool mips : {false, true})
            {
                const int w = size[0], h = size[1];
                SCOPED_TRACE(testing::Message() << "format " << format << " " << w << "x" << h << " mips " << mips);
                int levels = 1;
                if (mips)
                    for (int e = std::max(w, h); e > 1; e /= 2)
                        ++levels;
                std::vector<uint8_t> data;
                uint32_t solid = 0;
                std::vector<uint8_t> blockBytes;
                const bool isSolid = SolidBlock(format, blockBytes, solid);
                for (int level = 0, lw = w, lh = h; level < levels; ++level)
                {
                    const int64_t bytes = GetUploadImageSize(lw, lh, format);
                    const size_t start = data.size();
                    data.resize(start + size_t(bytes));
                    for (size_t i = start; i < data.size(); ++i)
                        data[i] = isSolid ? blockBytes[(i - start) % blockBytes.size()] : uint8_t(random());
                    if (format == 6) // floats in [0, 1]
                        for (size_t i = start; i < data.size(); i += 4)
                        {
                            const float value = float(random() % 256) / 255.0f;
                            std::memcpy(&data[i], &value, 4);
                        }
                    lw = std::max(lw / 2, 1);
                    lh = std::max(lh / 2, 1);
                }
                const TextureID texture = NewTexture();
                m_Log.Clear();
                const UploadFormatChoiceGLES2 choice = ChooseUploadFormatGLES2(format);
                const int64_t reported = UploadTexture2DGLES2(*m_Device, texture, kTexDim2D, data.data(),
                                                              int(data.size()), w, h, format, levels, 0);
                EXPECT_EQ(reported, int64_t(data.size()));
                if (data.empty())
                    continue; // formats 38 to 40 carry no data of their own
                const std::vector<uint32_t> pixels = DrawTexture(texture, w, h, mips);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        uint32_t expected;
                        if (choice.decompress)
                            expected = DecodedColor(format);
                        else if (IsCompressedUploadFormat(format))
                        {
                            // Only blocks that the level's bytes hold whole (odd ETC sizes hold fewer).
                            const int block = (y / 4) * ((w + 3) / 4) + x / 4;
                            if (!isSolid || int64_t(block + 1) * int64_t(blockBytes.size()) >
                                                GetUploadImageSize(w, h, format))
                                continue;
                            expected = solid;
                        }
                        else if (format == 6)
                        {
                            float rgba[4];
                            std::memcpy(rgba, &data[size_t(y * w + x) * 16], 16);
                            auto byte = [](float v) { return uint8_t(v * 255.0f + 0.5f); };
                            expected = RGBA(byte(rgba[0]), byte(rgba[1]), byte(rgba[2]), byte(rgba[3]));
                        }
                        else
                            expected = ExpectedTexel(format,
                                                     &data[size_t(y * w + x) * GetUploadFormatBytesPerPixel(format)]);
                        ASSERT_TRUE(NearColor(pixels[size_t(y * w + x)], expected))
                            << "texel " << x << "," << y << " read " << std::hex << pixels[size_t(y * w + x)]
                            << " expected " << expected;
                    }
            }
}

TEST_F(GLES20UploadTest, SoftwareDecodingWarnsOnceAndItsFailuresUploadDefinedPixels)
{
    // PVRTC is never a Mesa format: it goes through the decoder.
    std::vector<uint8_t> data(size_t(GetUploadImageSize(8, 8, 33)), 0x5A);
    {
        const TextureID texture = NewTexture();
        UploadTexture2DGLES2(*m_Device, texture, kTexDim2D, data.data(), int(data.size()), 8, 8, 33, 1, 0);
        EXPECT_TRUE(m_Log.Saw("Texture format needs software decoding")) << "no decoder: reported";
        EXPECT_EQ(DrawTexture(texture, 8, 8, false)[0], RGBA(0, 0, 0, 255))
            << "nothing was uploaded: an incomplete texture samples opaque black";
    }
    m_Log.Clear();
    SetTextureDecompressor(&FailingDecoder);
    {
        const TextureID texture = NewTexture();
        UploadTexture2DGLES2(*m_Device, texture, kTexDim2D, data.data(), int(data.size()), 8, 8, 33, 1, 0);
        EXPECT_TRUE(m_Log.Saw("Decompressing level 0 failed!"));
        const std::vector<uint32_t> pixels = DrawTexture(texture, 8, 8, false);
        for (uint32_t p : pixels)
            ASSERT_EQ(p, RGBA(0, 0, 0, 0)) << "a failed decode uploads zeros, never stale memory";
    }
    int warnings = 0;
    for (const std::string& line : m_Log.GetLines())
        warnings += line.find("WARNING: PVRTC texture format is not supported, decompressing texture") == 0;
    EXPECT_EQ(warnings, 1);
}

TEST_F(GLES20UploadTest, LevelsAreSkippedDroppedAndShortDataStopsTheUpload)
{
    // 16x16 RGBA32 with 5 levels, each level its own colour.
    std::vector<uint8_t> data;
    const uint32_t colors[5] = {RGBA(255, 0, 0, 255), RGBA(0, 255, 0, 255), RGBA(0, 0, 255, 255),
                                RGBA(255, 255, 0, 255), RGBA(0, 255, 255, 255)};
    for (int level = 0, e = 16; level < 5; ++level, e /= 2)
        for (int i = 0; i < e * e; ++i)
            data.insert(data.end(), reinterpret_cast<const uint8_t*>(&colors[level]),
                        reinterpret_cast<const uint8_t*>(&colors[level]) + 4);
    const TextureID skipped = NewTexture();
    UploadTexture2DGLES2(*m_Device, skipped, kTexDim2D, data.data(), int(data.size()), 16, 16, 4, 5,
                         MakeTextureUploadOptions(2, 0));
    EXPECT_EQ(DrawTexture(skipped, 4, 4, true)[0], colors[2]) << "level 2 became level 0, and the chain is complete";

    const int maxSize = GetGraphicsCaps().maxTextureSize;
    GetGraphicsCaps().maxTextureSize = 8;
    const TextureID dropped = NewTexture();
    UploadTexture2DGLES2(*m_Device, dropped, kTexDim2D, data.data(), int(data.size()), 16, 16, 4, 5, 0);
    GetGraphicsCaps().maxTextureSize = maxSize;
    EXPECT_EQ(DrawTexture(dropped, 8, 8, true)[0], colors[1]);

    const TextureID shortData = NewTexture();
    UploadTexture2DGLES2(*m_Device, shortData, kTexDim2D, data.data(), 100, 16, 16, 4, 5, 0);
    EXPECT_EQ(DrawTexture(shortData, 16, 16, false)[0], RGBA(0, 0, 0, 255)) << "nothing read past the data";

    UploadTexture2DGLES2(*m_Device, NewTexture(), kTexDimCUBE, data.data(), int(data.size()), 16, 16, 4, 5, 0);
    EXPECT_TRUE(m_Log.Saw("Incorrect texture dimension! (dimension = 4)"));
}

TEST_F(GLES20UploadTest, SubImageUpdatesConvertAndNeedAnUploadedTexture)
{
    std::vector<uint8_t> base(8 * 8 * 4, 0);
    const TextureID texture = NewTexture();
    const uint8_t bgr[3 * 2 * 2] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}; // blue in BGR24
    m_Device->UploadTextureSubData2D(texture, bgr, 0, 0, 0, 2, 2, 8);
    EXPECT_EQ(LookupTextureIDMap(texture), 0) << "a texture never uploaded is left alone";
    m_Device->UploadTexture2D(texture, kTexDim2D, base.data(), int(base.size()), 8, 8, 3, 1, 0);
    m_Device->UploadTextureSubData2D(texture, bgr, 0, 2, 2, 2, 2, 8);
    const std::vector<uint32_t> pixels = DrawTexture(texture, 8, 8, false);
    EXPECT_EQ(pixels[2 * 8 + 2], RGBA(0, 0, 255, 255));
    EXPECT_EQ(pixels[0], RGBA(0, 0, 0, 255));
}

TEST_F(GLES20UploadTest, CubeFacesUploadInOrder)
{
    const int edge = 4;
    const int faceBytes = edge * edge * 4;
    std::vector<uint8_t> data;
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < edge * edge; ++i)
            data.insert(data.end(), {uint8_t(face * 40), 0, 0, 255});
    const TextureID texture = NewTexture();
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().calls, 0);
    EXPECT_EQ(UploadTextureCubeGLES2(*m_Device, texture, data.data(), faceBytes, edge, 4, 1, 0), 6 * faceBytes);
    // Read the -Z face back through a framebuffer attachment.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
                           GLuint(LookupTextureIDMap(texture)), 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    uint32_t pixel = 0;
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    EXPECT_EQ(pixel, RGBA(200, 0, 0, 255));
    glDeleteFramebuffers(1, &fbo);
    ASSERT_TRUE(m_Context->MakeFramebuffer(64, 64));
}
} // namespace
