// Texture upload of the OpenGL ES 2.0 device on real Mesa: every texture format at several
// sizes, with and without mips, read back by drawing the texture; the software decode path
// through the decoder hook, its failures, and sub-image updates.
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "GfxDevice/GLES/TextureUploadTestSupport.h"
#include "Runtime/GfxDevice/GLES20/TextureUploadGLES20.h"

namespace
{
using GLES20UploadTest = TextureUploadTest;

// Runs 43 formats at four sizes, with and without mips, which makes 344 uploads. Each one builds
// data, uploads it, draws the texture and compares every texel that has a predictable value.
TEST_F(GLES20UploadTest, EveryTextureFormatUploadsAtEverySizeWithAndWithoutMips)
{
    // The decoder has to be in place before the loop, since formats the driver lacks are decoded
    // in software during the upload.
    SetTextureDecompressor(&FakeDecoder);
    const int formats[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 30, 31, 32, 33, 34, 35, 36, 38,
                           39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
    // 1x1 and 5x3 end inside a 4x4 block, and 5x3 also gives rows whose byte length need not be a
    // multiple of four (5 texels of 3 bytes are 15). 12x20 fills whole blocks without being a
    // power of two.
    const int sizes[][2] = {{1, 1}, {5, 3}, {64, 64}, {12, 20}};
    // The fixed seed gives the same bytes on every run, so a failing format and size can be
    // reproduced.
    std::mt19937 random(3);
    for (int format : formats)
        for (const auto& size : sizes)
            for (bool mips : {false, true})
            {
                const int w = size[0], h = size[1];
                SCOPED_TRACE(testing::Message() << "format " << format << " " << w << "x" << h << " mips " << mips);
                const int levels = UploadLevelCount(w, h, mips);
                uint32_t solid = 0;
                std::vector<uint8_t> blockBytes;
                // Fills both outputs: the bytes of one block and the colour it stands for. The
                // same pair goes into making the data and into working out the expected texel, so
                // the two must not come from different calls.
                SolidBlock(format, blockBytes, solid);
                const std::vector<uint8_t> data = MakeUploadLevels(format, w, h, levels, random, blockBytes);
                const TextureID texture = NewTexture();
                m_Log.Clear();
                // Asked separately from the upload because the expected texel depends on whether
                // this driver takes the format directly or gets it decoded.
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
                        // A false return means the texel has no value to compare with, and
                        // expected must not be read then.
                        if (!ExpectedUploadedTexel(format, choice.decompress, false, data, blockBytes, solid, w, h, x,
                                                   y, expected))
                            continue;
                        // One step of tolerance per channel absorbs rounding in narrow formats.
                        // The assertion ends the test at the first wrong texel, where a bad 64x64
                        // upload could otherwise report 4096 of them.
                        ASSERT_TRUE(NearColor(pixels[size_t(y * w + x)], expected))
                            << "texel " << x << "," << y << " read " << std::hex << pixels[size_t(y * w + x)]
                            << " expected " << expected;
                    }
            }
}

// The same 8x8 data is uploaded twice, first with no decoder and then with one that fails. The two
// outcomes differ in alpha: opaque black means no level exists, transparent black means a level of
// zeros was uploaded.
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
    // Drops the first upload's lines, so the warning count at the end covers the second upload
    // alone.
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
    // Comparing with 0 counts only lines that begin with the text, and each match adds one.
    for (const std::string& line : m_Log.GetLines())
        warnings += line.find("WARNING: PVRTC texture format is not supported, decompressing texture") == 0;
    EXPECT_EQ(warnings, 1);
}

// The levels are 16, 8, 4, 2 and 1 texels wide. As each has its own colour, the colour drawn tells
// which source level became the base of the texture.
TEST_F(GLES20UploadTest, LevelsAreSkippedDroppedAndShortDataStopsTheUpload)
{
    // 16x16 RGBA32 with 5 levels, each level its own colour.
    const std::vector<uint8_t> data = ColouredLevelsRGBA32();
    const uint32_t* colors = kLevelColors;
    const TextureID skipped = NewTexture();
    // Skipping two levels leaves 4x4, 2x2 and 1x1, so the texture is drawn as 4x4 with mips.
    UploadTexture2DGLES2(*m_Device, skipped, kTexDim2D, data.data(), int(data.size()), 16, 16, 4, 5,
                         MakeTextureUploadOptions(2, 0));
    EXPECT_EQ(DrawTexture(skipped, 4, 4, true)[0], colors[2]) << "level 2 became level 0, and the chain is complete";

    const int maxSize = GetGraphicsCaps().maxTextureSize;
    // With a limit of 8 the 16x16 level is too large, and the 8x8 level becomes the base. The
    // capabilities are global, so the real limit is put back right after the upload.
    GetGraphicsCaps().maxTextureSize = 8;
    const TextureID dropped = NewTexture();
    UploadTexture2DGLES2(*m_Device, dropped, kTexDim2D, data.data(), int(data.size()), 16, 16, 4, 5, 0);
    GetGraphicsCaps().maxTextureSize = maxSize;
    EXPECT_EQ(DrawTexture(dropped, 8, 8, true)[0], colors[1]);

    const TextureID shortData = NewTexture();
    // Only the stated size is short: level 0 needs 16 * 16 * 4 = 1024 bytes and 100 are declared.
    // No level goes up, and the incomplete texture samples opaque black.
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
    // The texture has an ID but no storage yet, so there is nothing to update and no GL texture
    // may be created for it.
    m_Device->UploadTextureSubData2D(texture, bgr, 0, 0, 0, 2, 2, 8, 0);
    EXPECT_EQ(LookupTextureIDMap(texture), 0) << "a texture never uploaded is left alone";
    m_Device->UploadTexture2D(texture, kTexDim2D, base.data(), int(base.size()), 8, 8, 3, 1, 0);
    // The region arrives in format 8 while the texture was uploaded as format 3, so its pixels
    // must be converted to the texture's format, not their own.
    m_Device->UploadTextureSubData2D(texture, bgr, 0, 2, 2, 2, 2, 8, 0);
    const std::vector<uint32_t> pixels = DrawTexture(texture, 8, 8, false);
    // Texel (2, 2) is index 18, the first corner of the region. Texel 0 lies outside it and must
    // keep the base colour.
    EXPECT_EQ(pixels[2 * 8 + 2], RGBA(0, 0, 255, 255));
    EXPECT_EQ(pixels[0], RGBA(0, 0, 0, 255));
}

TEST_F(GLES20UploadTest, ConversionsGoThroughTheImagesBlit)
{
    // ARGB32 has no GL format of its own: it goes up converted to RGBA32 by whatever blit the
    // textures installed.
    const std::vector<uint8_t> argb(4 * 4 * 4, 0x40);
    // The lambda below captures nothing, so the counter it changes has to be static. It is reset
    // by assignment because a static keeps its value if the test is repeated in one process.
    static int calls;
    calls = 0;
    SetTextureImageBlitter(
        [](ImagePixels& destination, const ImagePixels& source)
        {
            ++calls;
            EXPECT_EQ(source.format, 5);
            EXPECT_EQ(destination.format, 4);
            for (int y = 0; y < destination.height; ++y)
                for (int x = 0; x < destination.width; ++x)
                {
                    // Green cannot come from source bytes that are all 0x40, so reading it back
                    // proves that the blit's output was uploaded.
                    const uint32_t green = RGBA(0, 255, 0, 255);
                    // Rows are stepped by rowBytes, which may be larger than width * 4.
                    std::memcpy(destination.pixels + y * destination.rowBytes + x * 4, &green, 4);
                }
            return true;
        });
    const TextureID converted = NewTexture();
    m_Device->UploadTexture2D(converted, kTexDim2D, argb.data(), int(argb.size()), 4, 4, 5, 1, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(DrawTexture(converted, 4, 4, false)[5], RGBA(0, 255, 0, 255));

    // Without a blit the conversion cannot be done: the upload is reported and leaves the texture
    // without a level.
    SetTextureImageBlitter(nullptr);
    const TextureID lost = NewTexture();
    m_Device->UploadTexture2D(lost, kTexDim2D, argb.data(), int(argb.size()), 4, 4, 5, 1, 0);
    EXPECT_TRUE(m_Log.Saw("Texture pixels need converting, which is not available"));
    EXPECT_EQ(DrawTexture(lost, 4, 4, false)[5], RGBA(0, 0, 0, 255)) << "nothing went up";
    SetTextureImageBlitter(&BlitImagePixels);
}

TEST_F(GLES20UploadTest, SRGBTexturesAndTheirRegionsTakeTheSRGBColumnWhereTheDriverHasIt)
{
    // Grey 128 reads back as 128 from a linear texture and as about 55 from an sRGB one.
    const std::vector<uint8_t> grey(8 * 8 * 4, 128);
    // 0 and 255 are unchanged by the sRGB curve, so the region reads as pure red in either colour
    // space, while the grey around it shows which one is in use.
    const uint8_t red[4 * 2 * 2] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    auto upload = [&](int colorSpace)
    {
        const TextureID texture = NewTexture();
        m_Device->UploadTexture2D(texture, kTexDim2D, grey.data(), int(grey.size()), 8, 8, 4, 1,
                                  MakeTextureUploadOptions(0, colorSpace));
        m_Device->UploadTextureSubData2D(texture, red, 0, 2, 2, 2, 2, 4, colorSpace);
        return DrawTexture(texture, 8, 8, false);
    };
    GraphicsCapabilities& caps = GetGraphicsCaps();
    const bool hadSRGB = caps.hasSRGB;
    caps.hasSRGB = false;
    // While hasSRGB is false, all three colour space values must give the same linear result.
    for (int colorSpace : {0, 1, 2})
    {
        SCOPED_TRACE(colorSpace);
        const std::vector<uint32_t> pixels = upload(colorSpace);
        EXPECT_EQ(pixels[0], RGBA(128, 128, 128, 128)) << "without sRGB textures the linear column is drawn";
        EXPECT_EQ(pixels[2 * 8 + 2], RGBA(255, 0, 0, 255));
    }

    // The sRGB column itself, where the context can take it (Mesa has no GL_EXT_sRGB on either
    // version: there this part does not run).
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The spaces on both sides make the search match the whole name, not a longer extension that
    // starts with it. The null check comes first because a std::string cannot be built from null.
    if (extensions && (" " + std::string(extensions) + " ").find(" GL_EXT_sRGB ") != std::string::npos)
    {
        caps.hasSRGB = true;
        const std::vector<uint32_t> pixels = upload(1);
        // 128 / 255 is 0.502, and ((0.502 + 0.055) / 1.055) ^ 2.4 is about 0.216, or 55 of 255.
        // Alpha is not sRGB encoded and stays 128.
        EXPECT_TRUE(NearColor(pixels[0], RGBA(55, 55, 55, 128))) << std::hex << pixels[0];
        EXPECT_EQ(pixels[2 * 8 + 2], RGBA(255, 0, 0, 255))
            << "the region went up in the texture's own format";
    }

    // A format without an sRGB column is still refused when sRGB textures exist.
    caps.hasSRGB = true;
    const bool hadPVRTC = caps.supportsTextureFormat[32];
    // Marked as supported so that the refusal comes from the sRGB request and not from the format
    // being unavailable.
    caps.supportsTextureFormat[32] = true;
    const std::vector<uint8_t> pvrtc(size_t(GetUploadImageSize(8, 8, 32)), 0);
    m_Device->UploadTexture2D(NewTexture(), kTexDim2D, pvrtc.data(), int(pvrtc.size()), 8, 8, 32, 1,
                              MakeTextureUploadOptions(0, 1));
    EXPECT_TRUE(m_Log.Saw("Format not supported: 32!"));
    caps.supportsTextureFormat[32] = hadPVRTC;
    caps.hasSRGB = hadSRGB;
}

TEST_F(GLES20UploadTest, TheDeviceCountsTheTextureMemoryItsUploadsHold)
{
    // All checks are differences from this value, so whatever the device already holds does not
    // matter.
    const int64_t before = m_Device->GetTextureMemory();
    std::vector<uint8_t> base(8 * 8 * 4, 0);
    const TextureID flat = NewTexture(), cube = NewTexture();
    m_Device->UploadTexture2D(flat, kTexDim2D, base.data(), int(base.size()), 8, 8, 4, 1, 0);
    EXPECT_EQ(m_Device->GetTextureMemory() - before, 256);
    // A second upload replaces what the texture held.
    m_Device->UploadTexture2D(flat, kTexDim2D, base.data(), 4 * 4 * 4, 4, 4, 4, 1, 0);
    // 4 * 4 * 4 = 64 bytes. Adding the second upload to the first would give 320.
    EXPECT_EQ(m_Device->GetTextureMemory() - before, 64);
    const std::vector<uint8_t> faces = CubeFacesRGBA32();
    m_Device->UploadTextureCube(cube, faces.data(), 4 * 4 * 4, 4, 4, 1, 0);
    // The flat texture's 64 bytes plus six faces of 64 make 448.
    EXPECT_EQ(m_Device->GetTextureMemory() - before, 64 + 6 * 64);
    m_Device->DeleteTexture(flat);
    m_Device->DeleteTexture(cube);
    EXPECT_EQ(m_Device->GetTextureMemory(), before);
}

TEST_F(GLES20UploadTest, CubeFacesUploadInOrder)
{
    const int edge = 4;
    const int faceBytes = edge * edge * 4;
    const std::vector<uint8_t> data = CubeFacesRGBA32();
    const TextureID texture = NewTexture();
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().calls, 0);
    // The size passed is that of one face, 64 bytes, while the result counts all six, 384.
    EXPECT_EQ(UploadTextureCubeGLES2(*m_Device, texture, data.data(), faceBytes, edge, 4, 1, 0), 6 * faceBytes);
    // Read the -Z face back through a framebuffer attachment.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // ES 2.0 cannot read a texture directly, so the face is attached to a framebuffer. Negative Z
    // is the last of the six face targets, so an error in stepping through the faces would show
    // here.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
                           GLuint(LookupTextureIDMap(texture)), 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    uint32_t pixel = 0;
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    EXPECT_EQ(pixel, RGBA(200, 0, 0, 255));
    glDeleteFramebuffers(1, &fbo);
    // Deleting the bound framebuffer leaves the default one bound, so the context gets a drawing
    // target again.
    ASSERT_TRUE(m_Context->MakeFramebuffer(64, 64));
}
} // namespace
