// Texture upload of the OpenGL ES 3.0 device on a 3.0 context: every texture format at several
// sizes, with and without mips, read back by drawing the texture; the software decode path for
// the compressed formats Mesa lacks, conversions, skipped levels, sub-images, cubes and 3D.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "GfxDevice/GLES20/GLES20TestFixture.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GLES30/TextureUploadGLES30.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"

namespace
{
uint32_t DecodedColor(int format)
{
    return RGBA(uint8_t(format * 4), uint8_t(255 - format), 77, 255);
}

// Writes the format's colour over the level only (not the block padding of the destination).
bool FakeDecoder(int format, int width, int height, const uint8_t*, int destinationWidth,
                 int destinationHeight, uint8_t* destination)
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

// The colour a 3.0 context holds for one texel of an uncompressed format, from its bytes.
uint32_t ExpectedTexel(int format, const uint8_t* p)
{
    auto nibbles = [](uint16_t w)
    {
        return RGBA(uint8_t((w >> 12) * 17), uint8_t((w >> 8 & 15) * 17), uint8_t((w >> 4 & 15) * 17),
                    uint8_t((w & 15) * 17));
    };
    uint16_t w = 0;
    if (GetUploadFormatBytesPerPixel(format) == 2)
        std::memcpy(&w, p, 2);
    switch (format)
    {
    case 1:
        return RGBA(0, 0, 0, p[0]);
    case 2:
    case 13:
        return nibbles(w);
    case 3:
        return RGBA(p[0], p[1], p[2], 255);
    case 4:
        return RGBA(p[0], p[1], p[2], p[3]);
    case 5:
        return RGBA(p[1], p[2], p[3], p[0]);
    case 7:
        return RGBA(uint8_t((w >> 11) * 255 / 31), uint8_t((w >> 5 & 63) * 255 / 63),
                    uint8_t((w & 31) * 255 / 31), 255);
    case 8:
        return RGBA(p[2], p[1], p[0], 255);
    case 9:
        return RGBA(p[0], p[0], p[0], p[1]); // luminance and alpha, natively
    case 14:
        return RGBA(p[2], p[1], p[0], p[3]);
    default:
        return 0;
    }
}

// A solid 4x4 block of a compressed format Mesa takes, and its colour.
bool SolidBlock(int format, std::vector<uint8_t>& block, uint32_t& color)
{
    switch (format)
    {
    case 10:
        block = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
        color = RGBA(255, 0, 0, 255);
        return true;
    case 11:
        block = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
        color = RGBA(255, 0, 0, 255);
        return true;
    case 12:
        block = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
        color = RGBA(255, 0, 0, 255);
        return true;
    case 34: // an individual-mode block reads the same as ETC2
    case 45:
        block = {0xFF, 0x00, 0x88, 0x00, 0, 0, 0, 0};
        color = RGBA(255, 2, 138, 255);
        return true;
    default:
        return false;
    }
}

class TextureUploadGLES30Test : public GLES20DeviceTest
{
  protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version || std::string(version).find("OpenGL ES 3") == std::string::npos)
            GTEST_SKIP() << "needs an OpenGL ES 3.0 context";
        ASSERT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES30);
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

    GfxDeviceGLES20* MakeDevice() override { return static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES()); }

    TextureID NewTexture()
    {
        m_Textures.push_back(m_Device->CreateTextureID());
        return m_Textures.back();
    }

    std::vector<uint32_t> DrawTexture(TextureID texture, int width, int height, bool mipmapped)
    {
        glViewport(0, 0, width, height);
        glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindVertexArray(0);
        DrawTextureOverViewport(GLuint(LookupTextureIDMap(texture)),
                                mipmapped ? TestSampling::kNearestMipmap : TestSampling::kNearest);
        std::vector<uint32_t> pixels = ReadTestPixels(width, height);
        glUseProgram(m_Program);
        m_Device->InvalidateState();
        return pixels;
    }

    int WarningCount(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : m_Log.GetLines())
            count += line.find(text) != std::string::npos;
        return count;
    }

    std::vector<TextureID> m_Textures;
};

TEST_F(TextureUploadGLES30Test, EveryTextureFormatUploadsAtEverySizeWithAndWithoutMips)
{
    SetTextureDecompressor(&FakeDecoder);
    const int formats[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 30,
                           31, 32, 33, 34, 35, 36, 38, 39, 40, 41, 42, 43, 44, 45, 46,
                           47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
    const int sizes[][2] = {{1, 1}, {5, 3}, {64, 64}, {12, 20}};
    std::mt19937 random(5);
    for (int format : formats)
        for (const auto& size : sizes)
            for (bool mips : {false, true})
            {
                const int w = size[0], h = size[1];
                SCOPED_TRACE(testing::Message()
                             << "format " << format << " " << w << "x" << h << " mips " << mips);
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
                    const size_t start = data.size();
                    data.resize(start + size_t(GetUploadImageSize(lw, lh, format)));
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
                if (data.empty())
                    continue; // formats 38 to 40 carry no data of their own
                const TextureID texture = NewTexture();
                m_Log.Clear();
                const UploadFormatGLES3 row = GetUploadFormatGLES3(format);
                const bool decoded =
                    row.kind == kUploadCompressed && !GetGraphicsCaps().supportsTextureFormat[format];
                const int64_t reported = UploadTexture2DGLES3(*m_Device, texture, kTexDim2D, data.data(),
                                                              int(data.size()), w, h, format, levels, 0);
                if (row.kind == kUploadNative)
                    EXPECT_EQ(reported, int64_t(data.size()));
                else
                    EXPECT_GT(reported, 0);
                GLint maxLevel = -1;
                glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
                EXPECT_EQ(maxLevel, levels - 1);
                const std::vector<uint32_t> pixels = DrawTexture(texture, w, h, mips);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        uint32_t expected;
                        if (decoded)
                            expected = DecodedColor(format);
                        else if (IsCompressedUploadFormat(format))
                        {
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
                            expected = ExpectedTexel(
                                format, &data[size_t(y * w + x) * GetUploadFormatBytesPerPixel(format)]);
                        ASSERT_TRUE(NearColor(pixels[size_t(y * w + x)], expected))
                            << "texel " << x << "," << y << " read " << std::hex << pixels[size_t(y * w + x)]
                            << " expected " << expected;
                    }
                for (const std::string& line : m_Log.GetLines())
                    ASSERT_EQ(line.find("OpenGLES error"), std::string::npos) << line;
            }
}

TEST_F(TextureUploadGLES30Test, WarningsAndTheDecodePathsFailuresUploadDefinedPixels)
{
    std::vector<uint8_t> data(size_t(GetUploadImageSize(8, 8, 33)), 0x5A);
    {
        // PVRTC is never a Mesa format, and there is no decoder: reported, nothing uploaded.
        const TextureID texture = NewTexture();
        UploadTexture2DGLES3(*m_Device, texture, kTexDim2D, data.data(), int(data.size()), 8, 8, 33, 1, 0);
        EXPECT_TRUE(m_Log.Saw("Texture format needs software decoding"));
        EXPECT_EQ(DrawTexture(texture, 8, 8, false)[0], RGBA(0, 0, 0, 255)) << "an incomplete texture";
    }
    m_Log.Clear();
    SetTextureDecompressor(&FailingDecoder);
    {
        const TextureID texture = NewTexture();
        UploadTexture2DGLES3(*m_Device, texture, kTexDim2D, data.data(), int(data.size()), 8, 8, 33, 1, 0);
        EXPECT_TRUE(m_Log.Saw("Decompressing level 0 failed!"));
        EXPECT_EQ(WarningCount("WARNING: PVRTC compressed texture format not supported, decompressing!"), 1);
        for (uint32_t p : DrawTexture(texture, 8, 8, false))
            ASSERT_EQ(p, RGBA(0, 0, 0, 0)) << "a failed decode uploads zeros, never stale memory";
    }
    m_Log.Clear();
    // Without the extension an ASTC texture is decoded under the family name "UNKNOWN".
    SetTextureDecompressor(&FakeDecoder);
    GetGraphicsCaps().supportsTextureFormat[48] = false;
    std::vector<uint8_t> astc(size_t(GetUploadImageSize(6, 6, 48)), 0);
    const TextureID decoded = NewTexture();
    UploadTexture2DGLES3(*m_Device, decoded, kTexDim2D, astc.data(), int(astc.size()), 6, 6, 48, 1, 0);
    EXPECT_EQ(WarningCount("WARNING: UNKNOWN compressed texture format not supported, decompressing!"), 1);
    const std::vector<uint32_t> pixels = DrawTexture(decoded, 6, 6, false);
    EXPECT_EQ(pixels[5 * 6 + 5], DecodedColor(48)) << "rows of rounded width are read with their own pitch";
    // ARGB32 is converted.
    const uint8_t argb[4] = {255, 10, 20, 30};
    m_Device->UploadTexture2D(NewTexture(), kTexDim2D, argb, 4, 1, 1, 5, 1, 0);
    EXPECT_EQ(WarningCount("WARNING: no native support for texture format 5, converting to 4!"), 1);
}

TEST_F(TextureUploadGLES30Test, SkippedLevelsAndShortData)
{
    std::vector<uint8_t> data;
    const uint32_t colors[5] = {RGBA(255, 0, 0, 255), RGBA(0, 255, 0, 255), RGBA(0, 0, 255, 255),
                                RGBA(255, 255, 0, 255), RGBA(0, 255, 255, 255)};
    for (int level = 0, e = 16; level < 5; ++level, e /= 2)
        for (int i = 0; i < e * e; ++i)
            data.insert(data.end(), reinterpret_cast<const uint8_t*>(&colors[level]),
                        reinterpret_cast<const uint8_t*>(&colors[level]) + 4);
    const TextureID skipped = NewTexture();
    m_Device->UploadTexture2D(skipped, kTexDim2D, data.data(), int(data.size()), 16, 16, 4, 5,
                              MakeTextureUploadOptions(2, 0));
    GLint maxLevel = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(maxLevel, 2);
    EXPECT_EQ(DrawTexture(skipped, 4, 4, true)[0], colors[2])
        << "level 2 became level 0, and the chain is complete";

    const TextureID shortData = NewTexture();
    m_Device->UploadTexture2D(shortData, kTexDim2D, data.data(), 100, 16, 16, 4, 5, 0);
    EXPECT_EQ(DrawTexture(shortData, 16, 16, false)[0], RGBA(0, 0, 0, 255)) << "nothing read past the data";
}

TEST_F(TextureUploadGLES30Test, SubImagesCubesAndVolumes)
{
    // Sub-images go up in the texture's own format: a BGR24 texture (held as RGB24) and a
    // decoded PVRTC one (held as RGBA32).
    std::vector<uint8_t> base(8 * 8 * 3, 0);
    const TextureID texture = NewTexture();
    const uint8_t bgr[3 * 2 * 2] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    m_Device->UploadTextureSubData2D(texture, bgr, 0, 0, 0, 2, 2, 8);
    EXPECT_EQ(LookupTextureIDMap(texture), 0) << "a texture never uploaded is left alone";
    m_Device->UploadTexture2D(texture, kTexDim2D, base.data(), int(base.size()), 8, 8, 8, 1, 0);
    m_Device->UploadTextureSubData2D(texture, bgr, 0, 2, 2, 2, 2, 8);
    std::vector<uint32_t> pixels = DrawTexture(texture, 8, 8, false);
    EXPECT_EQ(pixels[2 * 8 + 2], RGBA(0, 0, 255, 255));
    EXPECT_EQ(pixels[0], RGBA(0, 0, 0, 255));

    SetTextureDecompressor(&FailingDecoder);
    const TextureID decoded = NewTexture();
    std::vector<uint8_t> pvrtc(size_t(GetUploadImageSize(8, 8, 32)), 0);
    m_Device->UploadTexture2D(decoded, kTexDim2D, pvrtc.data(), int(pvrtc.size()), 8, 8, 32, 1, 0);
    SetTextureDecompressor(&FakeDecoder);
    m_Device->UploadTextureSubData2D(decoded, pvrtc.data(), 0, 4, 4, 4, 4, 32);
    SetTextureDecompressor(&FailingDecoder);
    m_Log.Clear();
    m_Device->UploadTextureSubData2D(decoded, pvrtc.data(), 0, 0, 4, 4, 4, 32);
    EXPECT_TRUE(m_Log.Saw("Decompressing texture data failed!"));
    pixels = DrawTexture(decoded, 8, 8, false);
    EXPECT_EQ(pixels[7 * 8 + 7], DecodedColor(32));
    EXPECT_EQ(pixels[7 * 8 + 1], RGBA(0, 0, 0, 0)) << "a failed region leaves what the texture held";
    m_Log.Clear();

    // A cube: faces in order, read back through a framebuffer attachment.
    const int edge = 4;
    std::vector<uint8_t> faces;
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < edge * edge; ++i)
            faces.insert(faces.end(), {uint8_t(face * 40), 0, 0, 255});
    const TextureID cube = NewTexture();
    EXPECT_EQ(UploadTextureCubeGLES3(*m_Device, cube, faces.data(), edge * edge * 4, edge, 4, 1, 0),
              6 * edge * edge * 4);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
                           GLuint(LookupTextureIDMap(cube)), 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    uint32_t pixel = 0;
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    EXPECT_EQ(pixel, RGBA(200, 0, 0, 255));

    // A volume of two RGB24 slices (converted from BGR24), with a second level; the second slice read.
    std::vector<uint8_t> volume;
    for (int slice = 0; slice < 2; ++slice)
        for (int i = 0; i < 4; ++i)
            volume.insert(volume.end(), {uint8_t(slice ? 200 : 0), 0, uint8_t(slice ? 0 : 90)});
    volume.insert(volume.end(), {1, 2, 3});
    const TextureID volumeTexture = NewTexture();
    m_Log.Clear();
    EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES30);
    UploadTexture3DGLES3(*m_Device, volumeTexture, volume.data(), 2, 2, 2, 8, 2);
    EXPECT_EQ(WarningCount("WARNING: no native support for texture format 8, converting to 3!"), 1);
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLuint(LookupTextureIDMap(volumeTexture)),
                              0, 1);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    EXPECT_EQ(pixel, RGBA(0, 0, 200, 255)) << "BGR 200,0,0 is blue";
    m_Log.Clear();
    m_Device->UploadTexture3D(NewTexture(), volume.data(), 4, 4, 1, 10, 1, 0);
    EXPECT_TRUE(m_Log.Saw("Compressed 3D textures are not supported!"));
    m_Log.Clear();
    glDeleteFramebuffers(1, &fbo);
    ASSERT_TRUE(m_Context->MakeFramebuffer(64, 64));
}
} // namespace
