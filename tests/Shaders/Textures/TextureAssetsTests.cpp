// The textures made from code and from outside bytes: built-in textures, PNG/JPEG loading into a
// 2D texture with the error image, and atlas packing.
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "CodecFixtures.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/TextureDecoding.h"
#include "Runtime/Shaders/Textures/TexturePacker.h"
#include "Shaders/Textures/TextureTestSupport.h"

namespace
{
class TextureAssetsTest : public TextureDeviceTest
{
  protected:
    Texture2D* Filled(int w, int h, int format, bool mips, uint8_t value)
    {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(w, h, format, mips ? kTextureInitMipmap : 0));
        memset(texture->GetRawImageData(), value, texture->GetRawImageDataSize());
        return texture;
    }
};

TEST(BuiltinTextureValues, AttenuationHaloAndDitherMask)
{
    struct Case
    {
        int x;
        uint32_t sixteen, eight;
    } cases[] = {{0, 65535, 255}, {1, 63973, 249}, {1023, 7, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(BuiltinAttenuationValue(c.x, 1024, true), c.sixteen) << c.x;
        EXPECT_EQ(BuiltinAttenuationValue(c.x, 1024, false), c.eight) << c.x;
    }
    EXPECT_EQ(BuiltinHaloAlpha(32, 32, 64, 64), 255);
    EXPECT_EQ(BuiltinHaloAlpha(0, 0, 64, 64), 0);
    EXPECT_EQ(BuiltinHaloAlpha(63, 63, 64, 64), 0);
    uint8_t mask[256];
    BuildDitherMask(mask);
    for (int p = 0; p < 16; ++p)
    {
        EXPECT_EQ(mask[p], 0) << "slice 0 is empty";
        EXPECT_EQ(mask[15 * 16 + p], 255) << "slice 15 is full";
    }
    EXPECT_EQ(mask[1 * 16 + 0], 255) << "pattern 0 is below 1";
    EXPECT_EQ(mask[1 * 16 + 10], 0) << "pattern 1 is not";
    EXPECT_EQ(mask[2 * 16 + 10], 255) << "pattern 1 is below 2";
    EXPECT_EQ(mask[14 * 16 + 0], 0) << "slice 14: pattern 0 is not at least 1";
    EXPECT_EQ(mask[14 * 16 + 1], 255);
}

// Built once per process: the 2.0 device has no 3D textures.
TEST_F(TextureAssetsTest, BuiltinTexturesWithoutThreeDimensionalSupport)
{
    // The texture environments are found by their names.
    InitializeBuiltinShaderParamNames();
    InitializeBuiltinTextures();
    InitializeBuiltinTextures();
    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetHideFlags(), 13u);
    EXPECT_EQ(white->GetSettings().m_Aniso, 0);
    EXPECT_EQ(memcmp(white->GetRawImageData(), "\xff\xff\xff\xff", 4), 0);
    EXPECT_NE(GetBlackTextureID(), 0u);
    Texture2D* halo = GetHaloTexture();
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->GetRawImageData()[32 * 64 + 32], 255);
    EXPECT_EQ(halo->GetSettings().m_WrapMode, 1);
    Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(attenuation->GetDataWidth(), 1024);

    EXPECT_NE(GetDefaultTextureID(2), 0u);
    EXPECT_EQ(GetDefaultTextureID(5), GetDefaultTextureID(2));
    EXPECT_EQ(GetDefaultTextureID(3), 0u);
    EXPECT_NE(GetDefaultTextureID(4), 0u);
    EXPECT_EQ(GetDefaultTextureID(0), 0u);
    int index = -1;
    ASSERT_TRUE(GetBuiltinTexEnvParamIndex("_DitherMaskLOD", index));
    EXPECT_EQ(Prismel::GetBuiltinTexEnvTexture(index), 0);
    ASSERT_TRUE(GetBuiltinTexEnvParamIndex("grey", index));
    EXPECT_NE(Prismel::GetBuiltinTexEnvTexture(index), 0);
    ASSERT_TRUE(GetBuiltinTexEnvParamIndex("vantu_LightmapInd", index));
    EXPECT_EQ(TextureID(Prismel::GetBuiltinTexEnvTexture(index)), GetBlackTextureID());
    CleanupBuiltinShaderParamNames();
}

TEST_F(TextureAssetsTest, LoadImageFillsTheTextureOrShowsTheErrorImage)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(LoadMemoryImageIntoTexture(*texture, kGrey8Png, sizeof kGrey8Png, false, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(memcmp(texture->GetRawImageData(), "\xff\x80\x80\x80", 4), 0);
    EXPECT_TRUE(texture->IsUploaded());

    ASSERT_TRUE(LoadMemoryImageIntoTexture(*texture, kBaselineJpeg, sizeof kBaselineJpeg, false, true));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetRawImageData(), nullptr) << "not readable: the pixels went with the upload";

    // Neither kind: the error image, and the texture is usable, so the load answers true.
    Texture2D* other = Make<Texture2D>();
    const uint8_t junk[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(LoadMemoryImageIntoTexture(*other, junk, sizeof junk, false, false));
    EXPECT_TRUE(other->IsUploaded());
    EXPECT_EQ(other->GetDataWidth(), 8);
    EXPECT_EQ(other->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(memcmp(other->GetRawImageData() + (7 * 8 + 3) * 3, "\xff\x00\x00", 3), 0) << "the red mark";
    EXPECT_TRUE(LoadMemoryImageIntoTexture(*other, kHugePng, sizeof kHugePng, false, false));
    EXPECT_EQ(other->GetDataWidth(), 8) << "a forged size allocates nothing";
}

// A PNG of one colour, written a row at a time so that making it takes no texture memory.
std::vector<uint8_t> SolidRGBAPng(int width, int height, uint8_t value)
{
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t count)
        {
            auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + count);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::vector<uint8_t> row(size_t(width) * 4, value);
    for (int y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The decoders write into the texture's own level 0: decoding a 2048x2048 PNG raises the texture
// memory's peak by about the texture, never by a second full-size image on top of it.
TEST_F(TextureAssetsTest, ImagesDecodeStraightIntoTheTexture)
{
    const std::vector<uint8_t> png = SolidRGBAPng(2048, 2048, 0x40);
    ASSERT_FALSE(png.empty());
    Texture2D* texture = Make<Texture2D>();
    BaseAllocator* allocator = GetProcessAllocator().GetAllocator(kMemTexture);
    ASSERT_NE(allocator, nullptr);
    const size_t before = allocator->GetAllocatedMemorySize();
    // Asked for compression, the decoder still writes plain pixels: no device here loads
    // images compressed, so no compressed copy is handed back.
    std::vector<uint8_t> compressionBuffer(16, 1);
    ASSERT_TRUE(LoadPNGIntoTexture(*texture, png.data(), png.size(), true, compressionBuffer));
    EXPECT_TRUE(compressionBuffer.empty());
    ASSERT_EQ(texture->GetDataWidth(), 2048);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(memcmp(texture->GetRawImageData(), "\x40\x40\x40\x40", 4), 0);
    const size_t textureBytes = allocator->GetAllocatedMemorySize() - before;
    const size_t image = size_t(2048) * 2048 * 4;
    EXPECT_GE(textureBytes, image);
    EXPECT_LT(allocator->GetPeakAllocatedMemorySize(), before + textureBytes + image / 2);
}

TEST_F(TextureAssetsTest, AtlasOfFourQuadrantsWithDuplicatesAndNulls)
{
    Texture2D* parts[4];
    for (int i = 0; i < 4; ++i)
        parts[i] = Filled(256, 256, kTexFormatARGB32, false, uint8_t(10 * (i + 1)));
    Texture2D* atlas = Make<Texture2D>();
    Texture2D* inputs[6] = {parts[0], parts[1], nullptr, parts[2], parts[3], parts[1]};
    Rectf rects[6];
    ASSERT_TRUE(PackTextureAtlas(atlas, 2048, 6, inputs, rects, 0, true, false));
    EXPECT_EQ(atlas->GetDataWidth(), 512);
    EXPECT_EQ(atlas->GetDataHeight(), 512);
    EXPECT_EQ(rects[2], Rectf());
    EXPECT_EQ(rects[5], rects[1]);
    float covered = 0;
    for (int i : {0, 1, 3, 4})
    {
        EXPECT_FLOAT_EQ(rects[i].width, 0.5f);
        covered += rects[i].width * rects[i].height;
        // The texture's own value sits at its rectangle.
        const int x = int(rects[i].x * 512), y = int(rects[i].y * 512);
        const Texture2D* part = inputs[i];
        EXPECT_EQ(atlas->GetRawImageData()[(y * 512 + x) * 4], part->GetRawImageData()[0]);
    }
    EXPECT_FLOAT_EQ(covered, 1.0f);
    EXPECT_TRUE(atlas->IsUploaded());
}

TEST_F(TextureAssetsTest, AtlasReducesAndKeepsCompressedFormats)
{
    // Oversized: only the wide edge is halved and the atlas cannot stay compressed.
    Texture2D* wide = Filled(4096, 1024, kTexFormatDXT1, false, 0);
    Texture2D* atlas = Make<Texture2D>();
    Rectf rect;
    ASSERT_TRUE(PackTextureAtlas(atlas, 2048, 1, &wide, &rect, 0, false, false));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(atlas->GetDataWidth(), 2048);
    EXPECT_EQ(atlas->GetDataHeight(), 1024);

    // DXT1 with DXT5 gives DXT5; the DXT1 area gets an opaque alpha block.
    Texture2D* dxt1 = Filled(8, 8, kTexFormatDXT1, false, 0x11);
    Texture2D* dxt5 = Filled(8, 8, kTexFormatDXT5, false, 0x22);
    Texture2D* both[2] = {dxt1, dxt5};
    Rectf rects[2];
    ASSERT_TRUE(PackTextureAtlas(atlas, 2048, 2, both, rects, 0, false, false));
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatDXT5);
    const int bx = int(rects[0].x * atlas->GetDataWidth()) / 4,
              by = int(rects[0].y * atlas->GetDataHeight()) / 4;
    const uint8_t* block = atlas->GetRawImageData() + (by * (atlas->GetDataWidth() / 4) + bx) * 16;
    EXPECT_EQ(block[0], 0xFF);
    EXPECT_EQ(block[8], 0x11);

    // More area than maxSize x maxSize: reduced to 3/4 until it fits.
    Texture2D* big[3] = {Filled(64, 64, kTexFormatRGBA32, false, 1),
                         Filled(64, 64, kTexFormatRGBA32, false, 2),
                         Filled(64, 64, kTexFormatRGBA32, false, 3)};
    Rectf three[3];
    ASSERT_TRUE(PackTextureAtlas(atlas, 64, 3, big, three, 0, false, false));
    EXPECT_EQ(atlas->GetDataWidth(), 64);
    EXPECT_LT(three[0].width, 1.0f);
}

TEST_F(TextureAssetsTest, AtlasSizeLoopEndsForAnyMaxSize)
{
    Texture2D* parts[2] = {Filled(100, 100, kTexFormatRGBA32, false, 5),
                           Filled(100, 100, kTexFormatRGBA32, false, 6)};
    Texture2D* atlas = Make<Texture2D>();
    Rectf rects[2];
    // 300 is no power of two: the doubling stops at it instead of passing it.
    ASSERT_TRUE(PackTextureAtlas(atlas, 300, 2, parts, rects, 0, false, false));
    EXPECT_LE(atlas->GetDataWidth(), 300);
    EXPECT_LE(atlas->GetDataHeight(), 300);
    // Packed sizes below 5 are no longer reduced: a hopeless request fails after the reductions.
    Texture2D* many[40];
    for (Texture2D*& texture : many)
        texture = Filled(4, 4, kTexFormatRGBA32, false, 1);
    Rectf manyRects[40];
    const int before = atlas->GetDataWidth();
    EXPECT_FALSE(PackTextureAtlas(atlas, 8, 40, many, manyRects, 0, false, false));
    EXPECT_EQ(atlas->GetDataWidth(), before) << "a failed packing leaves the atlas as it was";
}
} // namespace
