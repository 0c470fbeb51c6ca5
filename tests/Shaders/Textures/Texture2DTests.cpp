// 2D textures: storage, pixel access, the upload paths (own buffer, scaled and padded copies,
// master texture limit), serialization with damaged fields, pending uploads and the settings.
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Shaders/Textures/TextureTestSupport.h"

namespace
{
class Texture2DTest : public TextureDeviceTest
{
};

TEST_F(Texture2DTest, InitTextureChecksSizeAndFormat)
{
    Texture2D* texture = Make<Texture2D>();
    EXPECT_FALSE(texture->InitTexture(10001, 4, kTexFormatRGBA32, 0));
    EXPECT_FALSE(texture->InitTexture(4, 10001, kTexFormatRGBA32, 0));
    EXPECT_TRUE(m_Log.Saw("Texture has out of range width / height"));
    for (int format : {15, 37, 0, 60})
        EXPECT_FALSE(texture->InitTexture(4, 4, format, 0)) << format;
    EXPECT_TRUE(m_Log.Saw("TextureFormat is invalid!"));
    EXPECT_FALSE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, -1)) << "a negative image count";
    EXPECT_EQ(texture->GetImageCount(), 0);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);

    // 10000 is inside the range; Alpha8 keeps it at 100 MB.
    EXPECT_TRUE(texture->InitTexture(10000, 1, kTexFormatAlpha8, 0));
    ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, kTextureInitMipmap, 2));
    EXPECT_EQ(texture->GetCompleteImageSize(), 4 * (32 + 8 + 2 + 1));
    EXPECT_EQ(texture->CountDataMipmaps(), 4);
    EXPECT_EQ(texture->GetRawImageData(1) - texture->GetRawImageData(0), texture->GetCompleteImageSize());
    EXPECT_EQ(texture->GetRawImageData()[0], 0xCD);
    EXPECT_EQ(texture->GetDimension(), kTexDim2D);

    // Textures of no bytes are created too, compressed ones (which have no slack) included.
    struct Empty
    {
        int edge, format, images;
    };
    for (const Empty& c : {Empty{0, kTexFormatDXT1, 1}, Empty{4, kTexFormatDXT1, 0},
                           Empty{0, kTexFormatRGBA32, 1}, Empty{4, kTexFormatRGBA32, 0}})
    {
        EXPECT_TRUE(texture->InitTexture(c.edge, c.edge, c.format, 0, c.images)) << c.edge << " " << c.format;
        EXPECT_EQ(texture->GetTextureFormat(), c.format);
        EXPECT_EQ(texture->GetImageCount(), c.images);
        EXPECT_NE(texture->GetRawImageData(), nullptr) << c.edge << " " << c.format;
    }
}

TEST_F(Texture2DTest, SetPixelWrapsOrClampsAndReportsItsErrors)
{
    Texture2D* texture = Make<Texture2D>();
    texture->SetName("tex");
    ASSERT_TRUE(texture->InitTexture(4, 1, kTexFormatRGBA32, 0));
    memset(texture->GetRawImageData(), 0, 16);
    const ColorRGBAf red = {1, 0, 0, 1};
    texture->SetPixel(0, -1, 0, red); // repeat: the last column
    EXPECT_EQ(texture->GetRawImageData()[12], 255);
    EXPECT_EQ(texture->GetRawImageData()[0], 0);
    texture->GetSettings().m_WrapMode = 1;
    texture->SetPixel(0, -1, 0, {0, 1, 0, 1}); // clamp: the first column
    EXPECT_EQ(texture->GetRawImageData()[1], 255);

    texture->SetPixel(1, 0, 0, red);
    EXPECT_TRUE(m_Log.Saw("SetPixel called on an undefined image (valid values are 0 - 0"));

    Texture2D* compressed = Make<Texture2D>();
    ASSERT_TRUE(compressed->InitTexture(4, 4, kTexFormatETC2_RGB8, 0));
    compressed->SetPixel(0, 0, 0, red);
    EXPECT_TRUE(m_Log.Saw("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));

    texture->Apply(false, true);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);
    EXPECT_TRUE(texture->IsUnreloadable());
    texture->SetPixel(0, 0, 0, red);
    EXPECT_TRUE(
        m_Log.Saw("Texture 'tex' is not readable, the texture memory can not be accessed from scripts."));
    Texture2D* empty = Make<Texture2D>();
    empty->SetName("empty");
    empty->SetPixel(0, 0, 0, red);
    EXPECT_TRUE(m_Log.Saw("Texture 'empty' has no data"));
}

TEST_F(Texture2DTest, PowerOfTwoUploadSendsTheOwnBuffer)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatRGBA32, kTextureInitMipmap));
    texture->SetPixel(0, 1, 1, {1, 1, 1, 1});
    texture->Apply(true, false);
    texture->Apply(false, false);
    ASSERT_EQ(m_Device->uploads.size(), 2u);
    const RecordedUpload& first = m_Device->uploads[0];
    EXPECT_EQ(first.texture, texture->GetTextureID());
    EXPECT_EQ(first.width, 4);
    EXPECT_EQ(first.height, 2);
    EXPECT_EQ(first.mipCount, 3);
    EXPECT_EQ(first.dataSize, 32 + 8 + 4);
    EXPECT_EQ(first.flags, uint32_t(kUploadNewStorage)) << "a first upload creates the texture";
    EXPECT_EQ(m_Device->uploads[1].flags, 0u);
    // Level 1 (2x1) is the box filter of level 0: pixel (1,1) white, the rest 0xCD.
    EXPECT_EQ(first.data[4 * 4 + 4], 255);
    EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture);
    EXPECT_FALSE(m_Device->params.empty());
    EXPECT_TRUE(m_Device->params.back().mips);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 0.25f);
}

TEST_F(Texture2DTest, UploadedPixelsReadBackFromTheDriver)
{
    m_Device->uploadsToDriver = true;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatRGBA32, 0));
    const ColorRGBAf colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            texture->SetPixel(0, x, y, colors[(x + y) % 4]);
    texture->Apply(false, false);
    const GLuint name = GLuint(LookupTextureIDMap(texture->GetTextureID()));
    ASSERT_NE(name, 0u);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    uint8_t pixels[4 * 2 * 4] = {};
    glReadPixels(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    ASSERT_TRUE(GLESTestContext::Get()->MakeFramebuffer(8, 8));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const ColorRGBAf& expected = colors[(x + y) % 4];
            const uint8_t* pixel = pixels + (y * 4 + x) * 4;
            EXPECT_EQ(pixel[0], uint8_t(expected.r * 255)) << x << "," << y;
            EXPECT_EQ(pixel[1], uint8_t(expected.g * 255)) << x << "," << y;
            EXPECT_EQ(pixel[2], uint8_t(expected.b * 255)) << x << "," << y;
            EXPECT_EQ(pixel[3], uint8_t(expected.a * 255)) << x << "," << y;
        }
}

// The first upload of a texture with a mip chain creates its storage; the device must still get
// every level, level 0 at full size.
TEST_F(Texture2DTest, AMipmappedTexturesFirstUploadKeepsItsTopLevel)
{
    m_Device->uploadsToDriver = true;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatRGBA32, kTextureInitMipmap));
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            texture->SetPixel(0, x, y, x < 2 ? ColorRGBAf{1, 0, 0, 1} : ColorRGBAf{0, 0, 1, 1});
    texture->Apply(true, false);
    const GLuint name = GLuint(LookupTextureIDMap(texture->GetTextureID()));
    ASSERT_NE(name, 0u);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    uint8_t pixels[4 * 2 * 4] = {};
    if (status == GL_FRAMEBUFFER_COMPLETE)
        glReadPixels(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    ASSERT_TRUE(GLESTestContext::Get()->MakeFramebuffer(8, 8));
    ASSERT_EQ(status, GLenum(GL_FRAMEBUFFER_COMPLETE));
    // Level 0 holds the red half and the blue half unfiltered.
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[3 * 4 + 0], 0);
    EXPECT_EQ(pixels[3 * 4 + 2], 255);
}

TEST_F(Texture2DTest, RestrictedNonPowerOfTwoUploadsScaledAndPaddedCopies)
{
    GetGraphicsCaps().npotSupport = 1;
    Texture2D* plain = Make<Texture2D>();
    ASSERT_TRUE(plain->InitTexture(100, 60, kTexFormatRGBA32, 0));
    EXPECT_EQ(plain->GetSettings().m_WrapMode, 1) << "restricted support clamps textures without mips";
    plain->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].width, 100);
    EXPECT_FALSE(plain->IsUnscaledUploaded());

    m_Device->uploads.clear();
    Texture2D* mipped = Make<Texture2D>();
    ASSERT_TRUE(mipped->InitTexture(100, 60, kTexFormatRGBA32, kTextureInitMipmap));
    EXPECT_EQ(mipped->GetGLWidth(), 128);
    EXPECT_EQ(mipped->GetGLHeight(), 64);
    ImageReference level0;
    ASSERT_TRUE(mipped->GetImageReference(&level0, 0, 0));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            memcpy(level0.GetRowPtr(y) + x * 4, "\x10\x20\x30\x40", 4);
    mipped->Apply(true, false);
    ASSERT_EQ(m_Device->uploads.size(), 2u);
    const RecordedUpload& scaled = m_Device->uploads[0];
    const RecordedUpload& padded = m_Device->uploads[1];
    EXPECT_EQ(scaled.texture, mipped->GetTextureID());
    EXPECT_EQ(padded.texture, mipped->GetUnscaledTextureIDValue());
    EXPECT_EQ(mipped->GetUnscaledTextureID(), mipped->GetUnscaledTextureIDValue());
    for (const RecordedUpload* upload : {&scaled, &padded})
    {
        EXPECT_EQ(upload->width, 128);
        EXPECT_EQ(upload->height, 64);
        EXPECT_EQ(upload->mipCount, 8);
        // A flat image stays flat when scaled; the padding repeats the last column and row.
        EXPECT_EQ(memcmp(upload->data.data() + (63 * 128 + 127) * 4, "\x10\x20\x30\x40", 4), 0);
    }
}

// Re-initialised with the device copies kept, the texture ID holds an upload but the unscaled
// ID never did: the padded copy must get new storage, not a sub-image update of nothing.
TEST_F(Texture2DTest, APaddedCopyGetsNewStorageUntilItsOwnIDHoldsAnUpload)
{
    GetGraphicsCaps().npotSupport = 1;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    texture->Apply(false, false);
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatRGBA32, kTextureInitMipmap | kTextureInitKeepData));
    m_Device->uploads.clear();
    texture->Apply(false, false);
    ASSERT_EQ(m_Device->uploads.size(), 2u);
    EXPECT_EQ(m_Device->uploads[0].flags & kUploadNewStorage, 0u) << "the texture ID holds an upload";
    EXPECT_EQ(m_Device->uploads[1].texture, texture->GetUnscaledTextureIDValue());
    EXPECT_NE(m_Device->uploads[1].flags & kUploadNewStorage, 0u);
}

// Re-initialised with the keep bit, the texture keeps its device copy, but the old pixel buffer
// is freed when it is replaced, also by none (a native texture handle brings no buffer).
// The sanitizer build's leak check reports the buffer otherwise; the allocator shows it too.
TEST_F(Texture2DTest, KeepingTheDeviceCopiesStillFreesTheReplacedPixels)
{
    BaseAllocator* allocator = GetProcessAllocator().GetAllocator(kMemTexture);
    ASSERT_NE(allocator, nullptr);
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0));
    texture->Apply(false, false);
    const TextureID uploaded = texture->GetTextureID();
    const size_t withPixels = allocator->GetAllocatedMemorySize();
    m_Device->deleted.clear();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, kTextureInitKeepData, 1, intptr_t(1234)));
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_LE(allocator->GetAllocatedMemorySize() + 64 * 64 * 4, withPixels) << "the old pixels are freed";
    EXPECT_TRUE(m_Device->deleted.empty()) << "the device copy stays";
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texture->GetTextureID(), uploaded);
}

TEST_F(Texture2DTest, PaddedCompressedCopiesStayInsideTheirLevels)
{
    // Every compressed kind at sizes that are not powers of two, with and without mips, on a
    // device without full non-power-of-two support: the padded copy takes each level's blocks
    // from the closest stored level, which can be larger than the device level it fills.
    const int formats[] = {kTexFormatDXT1,           kTexFormatDXT5,
                           kTexFormatPVRTC_RGB_2BPP, kTexFormatPVRTC_RGBA_4BPP,
                           kTexFormatETC1_RGB,       kTexFormatATC_RGBA,
                           kTexFormatEAC_RG11,       kTexFormatETC2_RGB8,
                           kTexFormatETC2_RGBA8,     kTexFormatASTC_RGB_4x4,
                           kTexFormatASTC_RGB_5x5,   kTexFormatASTC_RGBA_8x8,
                           kTexFormatASTC_RGB_12x12, kTexFormatASTC_RGBA_12x12};
    const int sizes[][2] = {{100, 100}, {100, 60}, {5, 7}, {13, 3}};
    for (int npot : {0, 1})
    {
        GetGraphicsCaps().npotSupport = npot;
        for (int format : formats)
            for (const auto& size : sizes)
                for (bool mips : {false, true})
                {
                    SCOPED_TRACE(testing::Message() << "format " << format << " " << size[0] << "x" << size[1]
                                                    << (mips ? " with mips" : "") << " npot " << npot);
                    m_Device->uploads.clear();
                    Texture2D* texture = Make<Texture2D>();
                    ASSERT_TRUE(
                        texture->InitTexture(size[0], size[1], format, mips ? kTextureInitMipmap : 0));
                    for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
                        texture->GetRawImageData()[i] = uint8_t(i * 7 + 1);
                    texture->UpdateImageDataDontTouchMipmap();
                    ASSERT_FALSE(m_Device->uploads.empty());
                    const RecordedUpload& padded = m_Device->uploads.back();
                    if (padded.format == format && padded.texture == texture->GetUnscaledTextureIDValue())
                    {
                        // The first block of level 0 is the stored one.
                        ASSERT_GE(padded.data.size(), 8u);
                        EXPECT_EQ(memcmp(padded.data.data(), texture->GetRawImageData(), 8), 0);
                    }
                }
    }
}

TEST_F(Texture2DTest, AScaledCopyThatCannotBeDecodedGoesToTheDeviceCleared)
{
    // This build has no decoder for DXT1: the scaled RGBA32 copy cannot be filled from it.
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatDXT1, 0));
    memset(texture->GetRawImageData(), 0x5A, size_t(texture->GetCompleteImageSize()));
    m_Device->uploads.clear();
    texture->UpdateImageDataDontTouchMipmap();
    const RecordedUpload* scaled = nullptr;
    for (const RecordedUpload& upload : m_Device->uploads)
        if (upload.texture == texture->GetTextureID() && upload.format == kTexFormatRGBA32)
            scaled = &upload;
    ASSERT_NE(scaled, nullptr);
    ASSERT_FALSE(scaled->data.empty());
    EXPECT_EQ(std::count(scaled->data.begin(), scaled->data.end(), 0), std::ptrdiff_t(scaled->data.size()));
}

TEST_F(Texture2DTest, UnalignedCompressedTextureUploadsDecodedPixels)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatETC2_RGB8, 0));
    // Individual-mode ETC blocks with both base colours 0x88 and table 0: every pixel is
    // 0x88 + 2 = 138 (pixel index 0 means modifier +2). The size rule stores 18 bytes for 6x6,
    // fewer than the four blocks the decoder walks: decoding must not read past them.
    ASSERT_EQ(texture->GetCompleteImageSize(), 18);
    const uint8_t block[8] = {0x88, 0x88, 0x88, 0, 0, 0, 0, 0};
    for (int i = 0; i < 18; ++i)
        texture->GetRawImageData()[i] = block[i % 8];
    texture->UpdateImageDataDontTouchMipmap();
    ASSERT_FALSE(m_Device->uploads.empty());
    const RecordedUpload& scaled = m_Device->uploads[0];
    EXPECT_EQ(scaled.format, kTexFormatRGBA32);
    EXPECT_EQ(scaled.width, 6) << "full non-power-of-two support keeps the stored width";
    EXPECT_EQ(scaled.data[0], 138);
    EXPECT_EQ(scaled.data[3], 255);
}

TEST_F(Texture2DTest, MasterTextureLimitSkipsTopLevels)
{
    Texture2D* three = Make<Texture2D>();
    ASSERT_TRUE(three->InitTexture(4, 4, kTexFormatAlpha8, kTextureInitMipmap));
    Texture2D* one = Make<Texture2D>();
    ASSERT_TRUE(one->InitTexture(4, 4, kTexFormatAlpha8, 0));
    Texture::SetMasterTextureLimit(2, false);
    EXPECT_TRUE(m_Device->uploads.empty()) << "without reload the limit is only stored";
    three->UpdateImageDataDontTouchMipmap();
    one->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(m_Device->uploads.size(), 2u);
    // The whole chain goes to the device, which skips the levels the options name.
    EXPECT_EQ(m_Device->uploads[0].width, 4);
    EXPECT_EQ(m_Device->uploads[0].mipCount, 3);
    EXPECT_EQ(m_Device->uploads[0].dataSize, 16 + 4 + 1);
    EXPECT_EQ(GetUploadSkipLevels(m_Device->uploads[0].flags), 2);
    EXPECT_EQ(m_Device->uploads[1].width, 4);
    EXPECT_EQ(GetUploadSkipLevels(m_Device->uploads[1].flags), 0) << "one level: base level 0";

    // A change with reload unloads and uploads every texture again; the same limit does nothing.
    m_Device->uploads.clear();
    Texture::SetMasterTextureLimit(2, true);
    EXPECT_TRUE(m_Device->uploads.empty());
    Texture::SetMasterTextureLimit(0, true);
    EXPECT_EQ(m_Device->uploads.size(), 2u);
    EXPECT_EQ(m_Device->uploads[0].flags, uint32_t(kUploadNewStorage));
}

// In linear colour space a texture stored in sRGB goes up as sRGB; in gamma space, or stored
// linear, it does not. The usage mode rides along with every upload, 2D and cube alike.
TEST_F(Texture2DTest, UploadsCarryTheColourSpaceAndTheUsageMode)
{
    struct QueryRestorer
    {
        ~QueryRestorer() { SetColorSpaceQuery(nullptr); }
    } restorer;
    struct Case
    {
        bool linear;
        int stored, usage;
        bool sRGB;
    } cases[] = {{true, 1, 2, true}, {false, 1, 0, false}, {true, 0, 3, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.linear << " " << c.stored << " " << c.usage);
        if (c.linear)
            SetColorSpaceQuery([]() -> int32_t { return 1; });
        else
            SetColorSpaceQuery([]() -> int32_t { return 0; });
        Texture2D* texture = Make<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
        texture->SetStoredColorSpace(c.stored);
        texture->SetLightmapFormat(c.usage);
        Cubemap* cube = Make<Cubemap>();
        ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0));
        cube->SetStoredColorSpace(c.stored);
        cube->SetLightmapFormat(c.usage);
        m_Device->uploads.clear();
        texture->UploadTexture(false);
        cube->UploadTexture(false);
        ASSERT_EQ(m_Device->uploads.size(), 2u);
        for (const RecordedUpload& upload : m_Device->uploads)
        {
            EXPECT_EQ(IsUploadSRGB(upload.flags), c.sRGB) << upload.dimension;
            EXPECT_EQ((upload.flags & kUploadUsageModeMask) >> kUploadUsageModeShift, uint32_t(c.usage));
            EXPECT_EQ(upload.flags & kUploadNewStorage, uint32_t(kUploadNewStorage)) << "a first upload";
            EXPECT_EQ(GetUploadSkipLevels(upload.flags), 0) << "the upload flag is no skipped level";
        }
    }
}

TEST_F(Texture2DTest, SettingsReachTheDeviceOnlyWhenTheyChange)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    texture->UpdateImageDataDontTouchMipmap();
    const size_t before = m_Device->params.size();
    texture->SetFilterMode(1);
    texture->SetWrapMode(0);
    texture->SetMipMapBias(0.0f);
    texture->SetLightmapFormat(0);
    texture->SetStoredColorSpace(0);
    EXPECT_EQ(m_Device->params.size(), before);
    texture->SetWrapMode(1);
    ASSERT_EQ(m_Device->params.size(), before + 1);
    EXPECT_EQ(m_Device->params.back().wrap, 1);

    struct Case
    {
        int mode, aniso, filter, expected;
    } cases[] = {{2, 1, 1, 9}, {1, 0, 1, 1}, {1, 4, 0, 1}, {1, 32, 1, 16}, {0, 8, 2, 1}};
    for (const Case& c : cases)
    {
        texture->GetSettings().m_Aniso = c.aniso;
        texture->GetSettings().m_FilterMode = c.filter;
        Texture::SetAnisoMode(c.mode, true);
        EXPECT_EQ(m_Device->params.back().aniso, c.expected) << c.mode << " " << c.aniso;
    }
    const size_t applied = m_Device->params.size();
    Texture::SetAnisoMode(0, false);
    EXPECT_EQ(m_Device->params.size(), applied) << "the same mode again applies nothing";
    Texture::SetAnisoMode(1, false);
    EXPECT_GT(m_Device->params.size(), applied);
}

TEST_F(Texture2DTest, TheMipBiasReachesTheEntriesThatShowTheTexture)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    Prismel::TexEnv entry;
    entry.AssignTexture(texture, nullptr, -1);
    ASSERT_EQ(texture->GetUserCount(), 1);
    texture->SetMipMapBias(-1.5f);
    Prismel::TexEnvBinding binding;
    entry.PrepareBinding(0, -1, nullptr, binding);
    EXPECT_EQ(binding.mipBias, -1.5f);
    // An entry that shows the texture later binds with the same bias.
    Prismel::TexEnv later;
    later.AssignTexture(texture, nullptr, -1);
    later.PrepareBinding(0, -1, nullptr, binding);
    EXPECT_EQ(binding.mipBias, -1.5f);
    later.AssignTexture(nullptr, nullptr, -1);
    entry.AssignTexture(nullptr, nullptr, -1);
}

// Each entry keeps its index in the texture's user list: removing one moves the last entry into
// its place with that index, so every later removal finds its own entry.
TEST_F(Texture2DTest, EntriesRememberTheirIndexInTheUserList)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    Prismel::TexEnv entries[3];
    for (Prismel::TexEnv& entry : entries)
        entry.AssignTexture(texture, nullptr, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(entries[i].m_TextureUserIndex, i);
    texture->RemoveUser(&entries[0], 0);
    EXPECT_EQ(entries[0].m_Texture, nullptr) << "the removed entry's link is cleared";
    EXPECT_EQ(entries[2].m_TextureUserIndex, 0) << "the last entry took the freed place";
    EXPECT_EQ(texture->GetUserCount(), 2);
    texture->RemoveUser(&entries[1], 0); // a stale index removes nothing
    EXPECT_EQ(texture->GetUserCount(), 2);
    entries[2].AssignTexture(nullptr, nullptr, -1);
    EXPECT_EQ(entries[1].m_TextureUserIndex, 0);
    entries[1].AssignTexture(nullptr, nullptr, -1);
    EXPECT_EQ(texture->GetUserCount(), 0);
}

TEST_F(Texture2DTest, SerializedFormRoundTripsAndDamagedSizesDropThePixels)
{
    Texture2D* source = Make<Texture2D>();
    ASSERT_TRUE(source->InitTexture(2, 2, kTexFormatRGB24, kTextureInitMipmap));
    for (int i = 0; i < 15; ++i)
        source->GetRawImageData()[i] = uint8_t(i);
    source->GetSettings().m_FilterMode = 2;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes, kReadWriteFromSerializedFile);

    Texture2D* copy = Make<Texture2D>();
    ReadObjectFromBuffer(*copy, bytes, kReadWriteFromSerializedFile);
    EXPECT_EQ(copy->GetDataWidth(), 2);
    EXPECT_EQ(copy->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_TRUE(copy->HasMipMap());
    EXPECT_EQ(copy->GetSettings().m_FilterMode, 2);
    ASSERT_NE(copy->GetRawImageData(), nullptr);
    EXPECT_EQ(memcmp(copy->GetRawImageData(), source->GetRawImageData(), 15), 0);

    // m_Width sits right after the name (length 0): bytes 4..7. A width the data cannot hold
    // must not reach pixel access.
    bytes[4] = 200;
    ReadObjectFromBuffer(*copy, bytes, kReadWriteFromSerializedFile);
    EXPECT_EQ(copy->GetRawImageData(), nullptr);
    EXPECT_TRUE(m_Log.Saw("Texture '' has an image size that does not match its width, height and format"));
    copy->SetPixel(0, 0, 0, {1, 1, 1, 1});
    EXPECT_FALSE(copy->ReadMipLevelRGBA32(0, nullptr));
}

TEST_F(Texture2DTest, AStoredTextureLoadsWhateverItsSizeWhenItsFieldsDescribeItsData)
{
    // Written as 10000x2 Alpha8 (20000 bytes) and stored as 20000x1: wider than a texture may be
    // created, but its fields still describe its data.
    Texture2D* source = Make<Texture2D>();
    ASSERT_TRUE(source->InitTexture(10000, 2, kTexFormatAlpha8, 0));
    for (int i = 0; i < 20000; ++i)
        source->GetRawImageData()[i] = uint8_t(i * 7);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes, kReadWriteFromSerializedFile);
    // The name (length 0) takes bytes 0..3; m_Width and m_Height follow.
    const int32_t wide[2] = {20000, 1};
    memcpy(&bytes[4], wide, sizeof(wide));

    Texture2D* copy = Make<Texture2D>();
    ReadObjectFromBuffer(*copy, bytes, kReadWriteFromSerializedFile);
    EXPECT_FALSE(m_Log.SawAnywhere("its pixels are not loaded"));
    EXPECT_EQ(copy->GetDataWidth(), 20000);
    EXPECT_EQ(copy->GetDataHeight(), 1);
    std::vector<uint8_t> rgba(20000 * 4);
    ASSERT_TRUE(copy->ReadMipLevelRGBA32(0, rgba.data()));
    int wrong = 0;
    for (int i = 0; i < 20000; ++i)
        wrong += rgba[i * 4 + 3] != uint8_t(i * 7);
    EXPECT_EQ(wrong, 0);

    // Edges whose pixel count no stored image can hold are refused as a mismatch, before any
    // size computation could overflow.
    const int32_t huge[2] = {INT32_MAX, INT32_MAX};
    memcpy(&bytes[4], huge, sizeof(huge));
    ReadObjectFromBuffer(*copy, bytes, kReadWriteFromSerializedFile);
    EXPECT_EQ(copy->GetRawImageData(), nullptr);
    EXPECT_TRUE(m_Log.Saw("Texture '' has an image size that does not match its width, height and format"));
}

TEST_F(Texture2DTest, ATextureSavedWithoutPixelsLoadsQuietlyAsATwoDimensionalOne)
{
    // A name only, as the content keeps a dynamic font's texture before its first glyphs.
    Texture2D* source = Make<Texture2D>();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes, kReadWriteFromSerializedFile);
    Texture2D* copy = Make<Texture2D>();
    ReadObjectFromBuffer(*copy, bytes, kReadWriteFromSerializedFile);
    copy->AwakeAfterLoad(0);
    EXPECT_FALSE(m_Log.Saw("No Texture memory available to upload"));
    EXPECT_EQ(copy->GetDimension(), kTexDim2D);

    // One no longer readable after its upload keeps its sizes but not its pixels: its copy is
    // an empty texture, without a message blaming damaged fields.
    Texture2D* uploaded = Make<Texture2D>();
    ASSERT_TRUE(uploaded->InitTexture(8, 4, kTexFormatRGBA32, 0));
    uploaded->Apply(false, true);
    ASSERT_EQ(uploaded->GetRawImageData(), nullptr);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBuffer(*uploaded, written, kReadWriteFromSerializedFile);
    Texture2D* empty = Make<Texture2D>();
    m_Log.Clear();
    ReadObjectFromBuffer(*empty, written, kReadWriteFromSerializedFile);
    EXPECT_FALSE(m_Log.SawAnywhere("its pixels are not loaded")) << m_Log.Text();
    EXPECT_EQ(empty->GetRawImageData(), nullptr);
    EXPECT_EQ(empty->GetDataWidth(), 0);

    // One made on a native texture handle keeps its sizes but never had pixels: it writes none.
    Texture2D* native = Make<Texture2D>();
    ASSERT_TRUE(native->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, intptr_t(1234)));
    ASSERT_EQ(native->GetRawImageData(), nullptr);
    dynamic_array<uint8_t> nativeBytes(kMemTempAlloc);
    WriteObjectToBuffer(*native, nativeBytes, kReadWriteFromSerializedFile);
    Texture2D* nativeCopy = Make<Texture2D>();
    ReadObjectFromBuffer(*nativeCopy, nativeBytes, kReadWriteFromSerializedFile);
    EXPECT_FALSE(m_Log.SawAnywhere("its pixels are not loaded")) << m_Log.Text();
    EXPECT_EQ(nativeCopy->GetRawImageData(), nullptr);
    EXPECT_EQ(nativeCopy->GetRawImageDataSize(), 0u);

    // Asked to upload outright, a texture without pixels reports it, even at size 0.
    Make<Texture2D>()->UploadTexture(false);
    EXPECT_TRUE(m_Log.Saw("No Texture memory available to upload"));
}

TEST_F(Texture2DTest, PendingUploadsDrainOnTheMainThread)
{
    Texture2D* a = Make<Texture2D>();
    Texture2D* b = Make<Texture2D>();
    ASSERT_TRUE(a->InitTexture(4, 4, kTexFormatRGBA32, 0));
    ASSERT_TRUE(b->InitTexture(4, 4, kTexFormatRGBA32, 0));
    a->AwakeAfterThreadedLoad();
    b->AwakeAfterThreadedLoad();
    EXPECT_EQ(Texture2D::GetPendingUploadCount(), 2u);
    Texture2D::UploadPendingTextures();
    EXPECT_EQ(Texture2D::GetPendingUploadCount(), 0u);
    EXPECT_EQ(m_Device->uploads.size(), 2u);
    EXPECT_TRUE(a->IsUploaded());
}

// On the loading thread each awake only queues its texture, whatever the main thread does; the
// main thread uploads the queue when it drains it.
TEST_F(Texture2DTest, ThreadedAwakesQueueForTheMainThreadToUpload)
{
    std::vector<Texture2D*> textures;
    for (int i = 0; i < 20; ++i)
    {
        textures.push_back(Make<Texture2D>());
        ASSERT_TRUE(textures.back()->InitTexture(16, 16, kTexFormatRGBA32, 0));
    }
    std::thread loading(
        [&textures]
        {
            for (Texture2D* texture : textures)
                texture->AwakeAfterThreadedLoad();
        });
    loading.join();
    EXPECT_EQ(Texture2D::GetPendingUploadCount(), textures.size());
    EXPECT_TRUE(m_Device->uploads.empty());
    Texture2D::UploadPendingTextures();
    EXPECT_EQ(m_Device->uploads.size(), textures.size());
    EXPECT_TRUE(textures.back()->IsUploaded());
}

// The object model's main-thread cleanup, called through Object: every texture kind deletes its
// device copies (the 2D texture's padded copy too), leaves the registry and answers true.
TEST_F(Texture2DTest, TexturesReleaseTheirDeviceCopiesThroughTheObjectModelsCleanup)
{
    GetGraphicsCaps().npotSupport = 1;
    Texture2D* flat = Make<Texture2D>();
    ASSERT_TRUE(flat->InitTexture(100, 60, kTexFormatRGBA32, kTextureInitMipmap));
    flat->Apply(false, false);
    ASSERT_TRUE(flat->IsUnscaledUploaded());
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0));
    cube->Apply(false, false);
    m_Device->SetRenderer(kGfxRendererOpenGLES30);
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(2, 2, 2, kTexFormatRGBA32, false));
    ASSERT_TRUE(volume->UploadTexture(false));

    struct Case
    {
        Texture* texture;
        std::vector<TextureID> copies;
    } cases[] = {{flat, {flat->GetTextureID(), flat->GetUnscaledTextureIDValue()}},
                 {cube, {cube->GetTextureID()}},
                 {volume, {volume->GetTextureID()}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.texture->GetClassID());
        for (TextureID id : c.copies)
            ASSERT_EQ(Texture::FindTextureByID(id), c.texture);
        m_Device->deleted.clear();
        Object& object = *c.texture;
        EXPECT_TRUE(object.ReleaseDeviceResources());
        EXPECT_EQ(m_Device->deleted, c.copies);
        for (TextureID id : c.copies)
            EXPECT_EQ(Texture::FindTextureByID(id), nullptr);
        EXPECT_EQ(c.texture->GetTextureID(), 0u);
    }
    EXPECT_FALSE(flat->IsUploaded());
    EXPECT_FALSE(flat->IsUnscaledUploaded());
    EXPECT_EQ(flat->GetUnscaledTextureIDValue(), 0u);
    EXPECT_FALSE(volume->IsUploaded());
}

TEST_F(Texture2DTest, ResizeAndReadMipLevel)
{
    Texture2D* texture = Make<Texture2D>();
    EXPECT_FALSE(texture->Resize(4, 4, kTexFormatDXT1, false));
    EXPECT_TRUE(m_Log.Saw("Can't resize to a compressed texture format"));
    ASSERT_TRUE(texture->Resize(2, 2, kTexFormatAlpha8, true));
    memset(texture->GetRawImageData(), 100, 4);
    texture->RebuildMipMap();
    uint8_t rgba[4] = {};
    ASSERT_TRUE(texture->ReadMipLevelRGBA32(1, rgba));
    EXPECT_EQ(rgba[3], 100);
    texture->SetIsReadable(false);
    EXPECT_FALSE(texture->Resize(2, 2, kTexFormatAlpha8, false));
    EXPECT_TRUE(m_Log.Saw("Texture is not readable."));
}

TEST_F(Texture2DTest, CubemapFacesAndUpload)
{
    Cubemap* cube = Make<Cubemap>();
    EXPECT_FALSE(cube->InitTexture(64, 32, kTexFormatRGBA32, 0));
    EXPECT_TRUE(m_Log.Saw("Cubemap faces must be square"));
    EXPECT_FALSE(cube->InitTexture(48, 48, kTexFormatRGBA32, 0));
    EXPECT_TRUE(m_Log.Saw("Texture has non-power of two size"));
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, kTextureInitMipmap, 1));
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);
    cube->Apply(true, false);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].dimension, 4);
    EXPECT_EQ(m_Device->uploads[0].dataSize, 84);
    EXPECT_EQ(m_Device->uploads[0].mipCount, 3);
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 1);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*cube, bytes, kReadWriteFromSerializedFile);
    Cubemap* copy = Make<Cubemap>();
    ReadObjectFromBuffer(*copy, bytes, kReadWriteFromSerializedFile);
    EXPECT_EQ(copy->GetImageCount(), 6);
    EXPECT_EQ(copy->GetSourceTextures().size(), 6u);
    // The stored dimension is the 2D texture's; only the cube's GetDimension answers 4. The 2D
    // fields lead the cube's stream, so a 2D texture reads them back.
    Texture2D* flat = Make<Texture2D>();
    ReadObjectFromBuffer(*flat, bytes, kReadWriteFromSerializedFile);
    EXPECT_EQ(flat->GetDimension(), kTexDim2D);
    EXPECT_EQ(copy->GetDimension(), kTexDimCUBE);

    // Without pixels the upload stops with the 2D texture's message and calls no device.
    m_Device->uploads.clear();
    Make<Cubemap>()->UploadTexture(false);
    EXPECT_TRUE(m_Log.Saw("No Texture memory available to upload"));
    EXPECT_TRUE(m_Device->uploads.empty());
}

TEST_F(Texture2DTest, Texture3DSizesFormatsAndDeviceSupport)
{
    Texture3D* volume = Make<Texture3D>();
    struct Case
    {
        int w, h, d, format;
        const char* message;
    } refused[] = {{2048, 1, 1, kTexFormatAlpha8, "Texture3D has out of range width / height / depth"},
                   {4, 4, 3, kTexFormatAlpha8, "Texture3D has non-power of two size"},
                   {4, 4, 4, kTexFormatDXT1, "Invalid texture format for Texture3D"}};
    for (const Case& c : refused)
    {
        EXPECT_FALSE(volume->InitTexture(c.w, c.h, c.d, c.format, false));
        EXPECT_TRUE(m_Log.Saw(c.message)) << c.message;
    }
    EXPECT_TRUE(volume->InitTexture(1024, 1024, 1, kTexFormatAlpha8, false));
    ASSERT_TRUE(volume->InitTexture(4, 4, 16, kTexFormatAlpha8, false));
    EXPECT_EQ(volume->GetDataSize(), 256u);
    ASSERT_TRUE(volume->InitTexture(4, 4, 16, kTexFormatAlpha8, true));
    EXPECT_EQ(volume->GetDataSize(), 295u);

    EXPECT_FALSE(volume->UploadTexture(false)) << "the 2.0 device takes no 3D textures";
    EXPECT_NE(volume->GetImageDataPointer(), nullptr);
    m_Device->SetRenderer(kGfxRendererOpenGLES30);
    volume->Apply(true);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].depth, 16);
    EXPECT_EQ(m_Device->uploads[0].mipCount, 5);
    EXPECT_NE(volume->GetImageDataPointer(), nullptr) << "a 3D texture keeps its pixels";

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*volume, bytes, kReadWriteFromSerializedFile);
    Texture3D* copy = Make<Texture3D>();
    ReadObjectFromBuffer(*copy, bytes, kReadWriteFromSerializedFile);
    EXPECT_EQ(copy->GetDataSize(), 295u);
    EXPECT_NE(copy->GetImageDataPointer(), nullptr);
}

TEST_F(Texture2DTest, StoredVolumesLoadWhenTheirSizesDescribeTheirData)
{
    // After the name (length 0): m_Width, m_Height, m_Depth, m_Format at bytes 4, 8, 12, 16.
    struct Case
    {
        int width, height, depth, format; // as written
        int32_t stored[4];                // as stored
        const char* refusal;              // null when the volume loads
    } cases[] = {
        // Past the edge limit of creation, sizes matching the 2048 bytes.
        {1024, 2, 1, kTexFormatAlpha8, {2048, 1, 1, kTexFormatAlpha8}, nullptr},
        // A compressed format: four 4x4 DXT5 slices of 16 bytes each.
        {4, 4, 1, kTexFormatRGBA32, {4, 4, 4, kTexFormatDXT5}, nullptr},
        {4, 4, 1, kTexFormatRGBA32, {8, 4, 1, kTexFormatRGBA32}, "has sizes that do not describe its data"},
        {4, 4, 1, kTexFormatRGBA32, {4, 4, 1, 37}, "has an invalid texture format"},
        {4, 4, 1, kTexFormatRGBA32, {INT32_MAX, INT32_MAX, INT32_MAX, kTexFormatRGBA32},
         "has sizes that do not describe its data"},
        // A voxel count that wraps a 64-bit product to 2^40.
        {4, 4, 1, kTexFormatRGBA32, {1 << 20, 1 << 20, (1 << 24) + 1, kTexFormatRGBA32},
         "has sizes that do not describe its data"},
    };
    m_Device->SetRenderer(kGfxRendererOpenGLES30);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored[0] << "x" << c.stored[1] << "x" << c.stored[2] << " format "
                                        << c.stored[3]);
        Texture3D* source = Make<Texture3D>();
        ASSERT_TRUE(source->InitTexture(c.width, c.height, c.depth, c.format, false));
        const uint32_t size = source->GetDataSize();
        for (uint32_t i = 0; i < size; ++i)
            source->GetImageDataPointer()[i] = uint8_t(i * 3);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*source, bytes, kReadWriteFromSerializedFile);
        memcpy(&bytes[4], c.stored, sizeof(c.stored));

        Texture3D* copy = Make<Texture3D>();
        m_Log.Take();
        ReadObjectFromBuffer(*copy, bytes, kReadWriteFromSerializedFile);
        if (c.refusal)
        {
            EXPECT_EQ(copy->GetImageDataPointer(), nullptr);
            EXPECT_TRUE(m_Log.Saw(std::string("Texture3D '' ") + c.refusal + "; its pixels are not loaded"));
            continue;
        }
        EXPECT_FALSE(m_Log.SawAnywhere("its pixels are not loaded"));
        EXPECT_EQ(copy->GetDataWidth(), c.stored[0]);
        EXPECT_EQ(copy->GetDepth(), c.stored[2]);
        ASSERT_EQ(copy->GetDataSize(), size);
        ASSERT_NE(copy->GetImageDataPointer(), nullptr);
        EXPECT_EQ(memcmp(copy->GetImageDataPointer(), source->GetImageDataPointer(), size), 0);
        // A compressed volume cannot be read into an image: extraction says so.
        std::vector<uint8_t> pixels(size_t(c.stored[0]) * c.stored[1] * 4);
        ImageReference out(c.stored[0], c.stored[1], c.stored[0] * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_EQ(copy->ExtractImage(out, 0), !IsCompressedTextureFormat(c.stored[3]));
    }
    // The wide volume reaches the device at its stored size.
    Texture3D* wide = Make<Texture3D>();
    ASSERT_TRUE(wide->InitTexture(1024, 2, 1, kTexFormatAlpha8, false));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*wide, bytes, kReadWriteFromSerializedFile);
    memcpy(&bytes[4], cases[0].stored, sizeof(cases[0].stored));
    ReadObjectFromBuffer(*wide, bytes, kReadWriteFromSerializedFile);
    m_Device->uploads.clear();
    EXPECT_TRUE(wide->UploadTexture(false));
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].width, 2048);
}
} // namespace
