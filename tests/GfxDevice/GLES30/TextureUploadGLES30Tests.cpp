// Texture upload of the OpenGL ES 3.0 device on a 3.0 context: every texture format at several
// sizes, with and without mips, read back by drawing the texture; the software decode path for
// the compressed formats Mesa lacks, conversions, skipped levels, sub-images, cubes and 3D.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "GfxDevice/GLES/TextureUploadTestSupport.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GLES30/TextureUploadGLES30.h"

namespace
{
// Fixture that runs the shared upload tests' helpers against the ES 3.0 device. The base class
// supplies textures, drawing and the log, and calls back through the two overrides to obtain the
// device and to prepare for sampling.
class TextureUploadGLES30Test : public TextureUploadTest
{
  protected:
    void SetUp() override
    {
        TextureUploadTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be looked for here before the context is used.
        if (HasFatalFailure())
            return;
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version || std::string(version).find("OpenGL ES 3") == std::string::npos)
            GTEST_SKIP() << "needs an OpenGL ES 3.0 context";
        // The factory is not told which device to make. This check ensures that the tests exercise
        // the ES 3.0 uploader and not that of another renderer.
        ASSERT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES30);
    }

    GfxThreadableDevice* MakeDevice() override { return static_cast<GfxThreadableDevice*>(CreateGfxDeviceGLES()); }
    // With vertex array 0 bound, attribute setup done for the sampling draw cannot alter a vertex
    // array object the device had bound.
    void BeforeSampling() override { glBindVertexArray(0); }

    // Counts log lines that contain the text, a line counting once however often the text occurs
    // in it. Tests use it where a warning must appear exactly once, which a plain search of the
    // log could not show.
    int WarningCount(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : m_Log.GetLines())
            count += line.find(text) != std::string::npos;
        return count;
    }
};

TEST_F(TextureUploadGLES30Test, EveryTextureFormatUploadsAtEverySizeWithAndWithoutMips)
{
    SetTextureDecompressor(&FakeDecoder);
    const int formats[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 30,
                           31, 32, 33, 34, 35, 36, 38, 39, 40, 41, 42, 43, 44, 45, 46,
                           47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
    // The sizes cover a single texel, edges that fill neither a 4x4 block nor a four-byte row (5
    // RGB24 texels take 15 bytes), a square power of two, and multiples of four that are not
    // powers of two.
    const int sizes[][2] = {{1, 1}, {5, 3}, {64, 64}, {12, 20}};
    // The fixed seed gives the same texel data on every run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int format : formats)
        for (const auto& size : sizes)
            for (bool mips : {false, true})
            {
                const int w = size[0], h = size[1];
                SCOPED_TRACE(testing::Message()
                             << "format " << format << " " << w << "x" << h << " mips " << mips);
                const int levels = UploadLevelCount(w, h, mips);
                uint32_t solid = 0;
                std::vector<uint8_t> blockBytes;
                // Supplies the bytes of one block together with the single colour it stands for.
                // This lets compressed data be checked against a known colour without a second
                // decoder in the test.
                SolidBlock(format, blockBytes, solid);
                const std::vector<uint8_t> data = MakeUploadLevels(format, w, h, levels, random, blockBytes);
                if (data.empty())
                    continue; // formats 38 to 40 carry no data of their own
                const TextureID texture = NewTexture();
                m_Log.Clear();
                const UploadFormatGLES3 row = GetUploadFormatGLES3(format);
                // The software path applies to a compressed format that the caps do not list as
                // supported. The expected colours depend on it, since the fake decoder's output
                // then replaces the contents of the blocks.
                const bool decoded =
                    row.kind == kUploadCompressed && !GetGraphicsCaps().supportsTextureFormat[format];
                const int64_t reported = UploadTexture2DGLES3(*m_Device, texture, kTexDim2D, data.data(),
                                                              int(data.size()), w, h, format, levels, 0);
                // Native data is handed on unchanged, so the reported count equals the input size.
                // The other kinds are held to a weaker check, because conversion or decoding can
                // change the number of bytes.
                if (row.kind == kUploadNative)
                    EXPECT_EQ(reported, int64_t(data.size()));
                else
                    EXPECT_GT(reported, 0);
                GLint maxLevel = -1;
                // No bind comes before this query: it relies on the upload leaving its texture
                // bound to GL_TEXTURE_2D.
                glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
                // The maximum level is an index, one below the count: a texture of one level needs
                // 0. Left at the GL default of 1000, that texture would be incomplete under a
                // mipmapped filter.
                EXPECT_EQ(maxLevel, levels - 1);
                const std::vector<uint32_t> pixels = DrawTexture(texture, w, h, mips);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        uint32_t expected;
                        // A false answer means that the helper has no prediction for this texel,
                        // which is then left out of the comparison.
                        if (!ExpectedUploadedTexel(format, decoded, true, data, blockBytes, solid, w, h, x, y,
                                                   expected))
                            continue;
                        ASSERT_TRUE(NearColor(pixels[size_t(y * w + x)], expected))
                            << "texel " << x << "," << y << " read " << std::hex << pixels[size_t(y * w + x)]
                            << " expected " << expected;
                    }
                // The log was emptied just before the upload, so an OpenGL error found here
                // belongs to this format, size and mip setting, which the trace names.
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
        // Transparent zero differs from the opaque black that the incomplete texture gave above.
        // It therefore shows that a level was really uploaded after the failure, and that it held
        // zeros.
        for (uint32_t p : DrawTexture(texture, 8, 8, false))
            ASSERT_EQ(p, RGBA(0, 0, 0, 0)) << "a failed decode uploads zeros, never stale memory";
    }
    m_Log.Clear();
    // Without the extension an ASTC texture is decoded under the family name "UNKNOWN".
    SetTextureDecompressor(&FakeDecoder);
    // Turning the cap off by hand forces the software path even on a driver that has the
    // extension, so the outcome does not depend on the machine.
    GetGraphicsCaps().supportsTextureFormat[48] = false;
    std::vector<uint8_t> astc(size_t(GetUploadImageSize(6, 6, 48)), 0);
    const TextureID decoded = NewTexture();
    UploadTexture2DGLES3(*m_Device, decoded, kTexDim2D, astc.data(), int(astc.size()), 6, 6, 48, 1, 0);
    EXPECT_EQ(WarningCount("WARNING: UNKNOWN compressed texture format not supported, decompressing!"), 1);
    const std::vector<uint32_t> pixels = DrawTexture(decoded, 6, 6, false);
    // This is texel 35, the last of the 6x6 image. If the rounded rows were read as six texels
    // wide, each row would start further off than the one before, and the last row would be
    // furthest out.
    EXPECT_EQ(pixels[5 * 6 + 5], DecodedColor(48)) << "rows of rounded width are read with their own pitch";
    // ARGB32 is converted.
    const uint8_t argb[4] = {255, 10, 20, 30};
    m_Device->UploadTexture2D(NewTexture(), kTexDim2D, argb, 4, 1, 1, 5, 1, 0);
    EXPECT_EQ(WarningCount("WARNING: no native support for texture format 5, converting to 4!"), 1);
}

// The four level uploaders, called on a texture of our own: each uploads the levels it is
// given and answers the bytes it handed to OpenGL.
TEST_F(TextureUploadGLES30Test, LevelUploadersAnswerTheBytesTheyGaveToOpenGL)
{
    SetTextureDecompressor(&FakeDecoder);
    // The level uploaders take a target and no texture, so they write to whatever is bound. The
    // binding and the unpack alignment of 1, which means rows without padding, are what the caller
    // has to set up beforehand; the ID is returned for drawing later.
    auto bound = [&]()
    {
        const TextureID texture = NewTexture();
        glBindTexture(GL_TEXTURE_2D, GetGLTextureNameGLES(texture));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        return texture;
    };
    // RGBA32 4x4 and 2x2: 64 + 16 bytes, as given.
    std::vector<uint8_t> rgba(80, 0);
    for (size_t i = 0; i < rgba.size(); i += 4)
        std::memcpy(&rgba[i], "\x10\x20\x30\xFF", 4);
    const TextureID native = bound();
    EXPECT_EQ(UploadNativeLevels(GL_TEXTURE_2D, 4, false, 4, 4, 2, rgba.data()), 80);
    EXPECT_EQ(DrawTexture(native, 4, 4, false)[5], RGBA(0x10, 0x20, 0x30, 255));
    // ARGB32 converted to RGBA32: the same byte counts, the channels moved.
    std::vector<uint8_t> argb(80, 0);
    for (size_t i = 0; i < argb.size(); i += 4)
        std::memcpy(&argb[i], "\xFF\x10\x20\x30", 4);
    const TextureID converted = bound();
    // Each source texel FF 10 20 30 becomes 10 20 30 FF: alpha moves from first to last. That
    // gives the same colour as in the native case above.
    EXPECT_EQ(UploadConvertedLevels(GL_TEXTURE_2D, 5, 4, false, 4, 4, 2, argb.data()), 80);
    EXPECT_EQ(DrawTexture(converted, 4, 4, false)[5], RGBA(0x10, 0x20, 0x30, 255));
    // Decoded 6x6 and 3x3: RGBA of the edges rounded to 8x8 and 4x4.
    std::vector<uint8_t> pvrtc(size_t(GetUploadImageSize(6, 6, 32) + GetUploadImageSize(3, 3, 32)), 0);
    const TextureID decoded = bound();
    EXPECT_EQ(UploadDecompressedLevels(GL_TEXTURE_2D, 32, false, 6, 6, 2, pvrtc.data()),
              8 * 8 * 4 + 4 * 4 * 4);
    EXPECT_EQ(DrawTexture(decoded, 6, 6, false)[35], DecodedColor(32));
    // ETC2 4x4 and 2x2 go up as two 8-byte blocks.
    uint32_t solid = 0;
    std::vector<uint8_t> block;
    ASSERT_TRUE(SolidBlock(45, block, solid));
    std::vector<uint8_t> etc2 = block;
    // The 2x2 level is smaller than a block but still occupies a whole one, so the same 8 bytes
    // are appended again and the answer is 16.
    etc2.insert(etc2.end(), block.begin(), block.end());
    const TextureID compressed = bound();
    EXPECT_EQ(UploadCompressedLevels(GL_TEXTURE_2D, 45, false, 4, 4, 2, etc2.data()), 16);
    EXPECT_EQ(DrawTexture(compressed, 4, 4, false)[0], solid);
    // The lambda bound textures and set the unpack alignment directly in GL, so the device must
    // forget what it believed about both.
    m_Device->InvalidateState();
}

TEST_F(TextureUploadGLES30Test, SkippedLevelsAndShortData)
{
    const std::vector<uint8_t> data = ColouredLevelsRGBA32();
    const uint32_t* colors = kLevelColors;
    const TextureID skipped = NewTexture();
    // Five levels run 16, 8, 4, 2, 1. Skipping two leaves 4, 2, 1, so the texture is 4x4 with
    // three levels and a maximum level of 2.
    m_Device->UploadTexture2D(skipped, kTexDim2D, data.data(), int(data.size()), 16, 16, 4, 5,
                              MakeTextureUploadOptions(2, 0));
    GLint maxLevel = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(maxLevel, 2);
    EXPECT_EQ(DrawTexture(skipped, 4, 4, true)[0], colors[2])
        << "level 2 became level 0, and the chain is complete";

    const TextureID shortData = NewTexture();
    // Level 0 needs 16 * 16 * 4 = 1024 bytes and 100 are given, so it is not uploaded at all. The
    // texture stays incomplete and samples as opaque black.
    m_Device->UploadTexture2D(shortData, kTexDim2D, data.data(), 100, 16, 16, 4, 5, 0);
    EXPECT_EQ(DrawTexture(shortData, 16, 16, false)[0], RGBA(0, 0, 0, 255)) << "nothing read past the data";
}

TEST_F(TextureUploadGLES30Test, SubImagesCubesAndVolumes)
{
    // Sub-images go up in the texture's own format: a BGR24 texture (held as RGB24) and a
    // decoded PVRTC one (held as RGBA32).
    std::vector<uint8_t> base(8 * 8 * 3, 0);
    const TextureID texture = NewTexture();
    // Four blue texels in BGR order. A row is 6 bytes long and the next follows directly, so
    // reading with the default four-byte alignment would start the second row at byte 8.
    const uint8_t bgr[3 * 2 * 2] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    m_Device->UploadTextureSubData2D(texture, bgr, 0, 0, 0, 2, 2, 8, 0);
    EXPECT_EQ(LookupTextureIDMap(texture), 0) << "a texture never uploaded is left alone";
    m_Device->UploadTexture2D(texture, kTexDim2D, base.data(), int(base.size()), 8, 8, 8, 1, 0);
    m_Device->UploadTextureSubData2D(texture, bgr, 0, 2, 2, 2, 2, 8, 0);
    std::vector<uint32_t> pixels = DrawTexture(texture, 8, 8, false);
    // Texel (2,2) is the first one inside the region and turns blue; texel (0,0) lies outside and
    // keeps the black of the base upload.
    EXPECT_EQ(pixels[2 * 8 + 2], RGBA(0, 0, 255, 255));
    EXPECT_EQ(pixels[0], RGBA(0, 0, 0, 255));

    // Failing on purpose fills the base texture with zeros, a background against which the region
    // decoded next stands out.
    SetTextureDecompressor(&FailingDecoder);
    const TextureID decoded = NewTexture();
    std::vector<uint8_t> pvrtc(size_t(GetUploadImageSize(8, 8, 32)), 0);
    m_Device->UploadTexture2D(decoded, kTexDim2D, pvrtc.data(), int(pvrtc.size()), 8, 8, 32, 1, 0);
    SetTextureDecompressor(&FakeDecoder);
    m_Device->UploadTextureSubData2D(decoded, pvrtc.data(), 0, 4, 4, 4, 4, 32, 0);
    // The decoder is swapped again so that the second region, at (0,4), fails. It lies beside the
    // good one at (4,4), and the two texels read afterwards, (7,7) and (1,7), fall one in each.
    SetTextureDecompressor(&FailingDecoder);
    m_Log.Clear();
    m_Device->UploadTextureSubData2D(decoded, pvrtc.data(), 0, 0, 4, 4, 4, 32, 0);
    EXPECT_TRUE(m_Log.Saw("Decompressing texture data failed!"));
    pixels = DrawTexture(decoded, 8, 8, false);
    EXPECT_EQ(pixels[7 * 8 + 7], DecodedColor(32));
    EXPECT_EQ(pixels[7 * 8 + 1], RGBA(0, 0, 0, 0)) << "a failed region leaves what the texture held";
    m_Log.Clear();

    // A cube: faces in order, read back through a framebuffer attachment.
    const int edge = 4;
    const std::vector<uint8_t> faces = CubeFacesRGBA32();
    const TextureID cube = NewTexture();
    // The size passed is that of one face, 4 * 4 * 4 = 64 bytes, while the answer covers all six,
    // 384.
    EXPECT_EQ(UploadTextureCubeGLES3(*m_Device, cube, faces.data(), edge * edge * 4, edge, 4, 1, 0),
              6 * edge * edge * 4);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // Negative Z is the last of the six faces, starting at byte 5 * 64 = 320 of the data. The
    // right colour here shows that the faces were taken in order and with the right stride.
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
    // The second level of a 2x2x2 volume is a single texel, so three more bytes complete the data:
    // 2 * 12 + 3 = 27.
    volume.insert(volume.end(), {1, 2, 3});
    const TextureID volumeTexture = NewTexture();
    m_Log.Clear();
    EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES30);
    UploadTexture3DGLES3(*m_Device, volumeTexture, volume.data(), 2, 2, 2, 8, 2);
    EXPECT_EQ(WarningCount("WARNING: no native support for texture format 8, converting to 3!"), 1);
    // The framebuffer made for the cube is still bound and is reused. Layer 1 of level 0 is the
    // second slice, whose colour differs from the first, so a wrong slice offset would be noticed.
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLuint(LookupTextureIDMap(volumeTexture)),
                              0, 1);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    EXPECT_EQ(pixel, RGBA(0, 0, 200, 255)) << "BGR 200,0,0 is blue";
    m_Log.Clear();
    // A compressed volume uploads nothing but still becomes a volume with its maximum level.
    const TextureID compressed = NewTexture();
    m_Device->UploadTexture3D(compressed, volume.data(), 4, 4, 1, 10, 3, 0);
    EXPECT_TRUE(m_Log.Saw("Compressed 3D textures are not supported!"));
    const GLuint compressedName = GLuint(LookupTextureIDMap(compressed));
    // The texture has to exist although no data went up: a GL name is assigned, and it can be
    // bound as a 3D texture. Three levels were asked for, hence the maximum of 2.
    ASSERT_NE(compressedName, 0u);
    glBindTexture(GL_TEXTURE_3D, compressedName);
    GLint maxLevel = -1;
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(maxLevel, 2);
    glBindTexture(GL_TEXTURE_3D, 0);
    m_Log.Clear();
    // The framebuffer is still bound when it is deleted, which leaves binding 0, so the context is
    // given a 64x64 framebuffer again before the fixture is torn down.
    glDeleteFramebuffers(1, &fbo);
    ASSERT_TRUE(m_Context->MakeFramebuffer(64, 64));
}
} // namespace
