#pragma once
// What the 2.0 and 3.0 devices' texture upload tests share: a stand-in decoder and the colour
// it writes, level data for every format, the texel a context holds after an upload, and a
// fixture that samples uploaded textures back.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "GfxDevice/GLES20/GLES20TestFixture.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"

// What the stand-in decoder writes for a format: one colour per format.
inline uint32_t DecodedColor(int format)
{
    return RGBA(uint8_t(format * 4), uint8_t(255 - format), 77, 255);
}

// Writes the format's colour over the level only (not the block padding of the destination).
inline bool FakeDecoder(int format, int width, int height, const uint8_t*, int destinationWidth,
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

inline bool FailingDecoder(int, int, int, const uint8_t*, int, int, uint8_t*)
{
    return false;
}

// The colour the context holds for one texel of an uncompressed format, from its bytes.
// Luminance-alpha goes up natively on 3.0 and as its Alpha8 fallback on 2.0.
inline uint32_t ExpectedTexel(int format, const uint8_t* p, bool nativeLuminanceAlpha)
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
    case 6:
    {
        float rgba[4];
        std::memcpy(rgba, p, 16);
        auto byte = [](float v) { return uint8_t(v * 255.0f + 0.5f); };
        return RGBA(byte(rgba[0]), byte(rgba[1]), byte(rgba[2]), byte(rgba[3]));
    }
    case 7:
        return RGBA(uint8_t((w >> 11) * 255 / 31), uint8_t((w >> 5 & 63) * 255 / 63),
                    uint8_t((w & 31) * 255 / 31), 255);
    case 8:
        return RGBA(p[2], p[1], p[0], 255);
    case 9:
        return nativeLuminanceAlpha ? RGBA(p[0], p[0], p[0], p[1]) : RGBA(0, 0, 0, p[1]);
    case 14:
        return RGBA(p[2], p[1], p[0], p[3]);
    default:
        return 0;
    }
}

// A solid 4x4 block of a compressed format the driver may take natively, and its colour.
inline bool SolidBlock(int format, std::vector<uint8_t>& block, uint32_t& color)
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
    case 45: // an individual-mode block reads the same as ETC2
        block = {0xFF, 0x00, 0x88, 0x00, 0, 0, 0, 0};
        color = RGBA(255, 2, 138, 255);
        return true;
    default:
        return false;
    }
}

// The levels of a texture's mip chain for a w x h texture (1 without mips).
inline int UploadLevelCount(int w, int h, bool mips)
{
    int levels = 1;
    if (mips)
        for (int e = std::max(w, h); e > 1; e /= 2)
            ++levels;
    return levels;
}

// The bytes of `levels` levels of the format: repeated `block` when it is not empty, random
// bytes otherwise (random floats in [0, 1] for the float format).
inline std::vector<uint8_t> MakeUploadLevels(int format, int w, int h, int levels, std::mt19937& random,
                                             const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> data;
    for (int level = 0, lw = w, lh = h; level < levels; ++level)
    {
        const size_t start = data.size();
        data.resize(start + size_t(GetUploadImageSize(lw, lh, format)));
        for (size_t i = start; i < data.size(); ++i)
            data[i] = block.empty() ? uint8_t(random()) : block[(i - start) % block.size()];
        if (format == 6)
            for (size_t i = start; i < data.size(); i += 4)
            {
                const float value = float(random() % 256) / 255.0f;
                std::memcpy(&data[i], &value, 4);
            }
        lw = std::max(lw / 2, 1);
        lh = std::max(lh / 2, 1);
    }
    return data;
}

// The colour texel (x, y) of level 0 holds after `data` was uploaded (`decoded`: through the
// stand-in decoder); false where the data does not tell (random compressed blocks, blocks the
// level's bytes do not hold whole: odd ETC sizes hold fewer).
inline bool ExpectedUploadedTexel(int format, bool decoded, bool nativeLuminanceAlpha,
                                  const std::vector<uint8_t>& data, const std::vector<uint8_t>& block,
                                  uint32_t blockColor, int w, int h, int x, int y, uint32_t& expected)
{
    if (decoded)
    {
        expected = DecodedColor(format);
        return true;
    }
    if (IsCompressedUploadFormat(format))
    {
        const int index = (y / 4) * ((w + 3) / 4) + x / 4;
        if (block.empty() || int64_t(index + 1) * int64_t(block.size()) > GetUploadImageSize(w, h, format))
            return false;
        expected = blockColor;
        return true;
    }
    expected = ExpectedTexel(format, &data[size_t(y * w + x) * GetUploadFormatBytesPerPixel(format)],
                             nativeLuminanceAlpha);
    return true;
}

// The colours of the levels of a 16x16 RGBA32 texture with five levels, and its bytes.
inline const uint32_t kLevelColors[5] = {RGBA(255, 0, 0, 255), RGBA(0, 255, 0, 255), RGBA(0, 0, 255, 255),
                                         RGBA(255, 255, 0, 255), RGBA(0, 255, 255, 255)};

inline std::vector<uint8_t> ColouredLevelsRGBA32()
{
    std::vector<uint8_t> data;
    for (int level = 0, e = 16; level < 5; ++level, e /= 2)
        for (int i = 0; i < e * e; ++i)
            data.insert(data.end(), reinterpret_cast<const uint8_t*>(&kLevelColors[level]),
                        reinterpret_cast<const uint8_t*>(&kLevelColors[level]) + 4);
    return data;
}

// Six 4x4 RGBA32 faces, face n of red 40 n.
inline std::vector<uint8_t> CubeFacesRGBA32()
{
    std::vector<uint8_t> faces;
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 16; ++i)
            faces.insert(faces.end(), {uint8_t(face * 40), 0, 0, 255});
    return faces;
}

// The device fixture with a 64x64 target, no decoder, and the textures a test makes deleted
// when it ends.
class TextureUploadTest : public GLES20DeviceTest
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
        BeforeSampling();
        DrawTextureOverViewport(GLuint(LookupTextureIDMap(texture)),
                                mipmapped ? TestSampling::kNearestMipmap : TestSampling::kNearest);
        std::vector<uint32_t> pixels = ReadTestPixels(width, height);
        glUseProgram(m_Program);
        m_Device->InvalidateState();
        return pixels;
    }

    // What the context needs before the sampling draw (the 3.0 device leaves a vertex array bound).
    virtual void BeforeSampling() {}

    std::vector<TextureID> m_Textures;
};
