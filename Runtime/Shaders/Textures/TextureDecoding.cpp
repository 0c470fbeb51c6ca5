/*
 * Image bytes held in memory are decoded into level 0 of a texture, with the target object
 * standing between the two: a loader hands it to a decoder, which gets its destination from
 * Prepare. The single-format loaders stop once the pixels are written. The combined loader tries
 * them in turn, falls back to an error image and then does the upload itself.
 */
#include "Runtime/Shaders/Textures/TextureDecoding.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Textures/ImageDecoder.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// The decoders write straight into level 0 of the texture, made at the image's size and format
// at the texture's mip setting unless it already has them.
class TextureLevelTarget : public ImageDecodeTarget
{
  public:
    explicit TextureLevelTarget(Texture2D& texture) : m_Texture(texture) {}
    ImageReference* Prepare(int width, int height, int format) override
    {
        // Matching size and format are not enough: a texture whose pixels in memory are gone has
        // nothing to write into, so it is made again.
        if (m_Texture.GetDataWidth() != width || m_Texture.GetDataHeight() != height ||
            m_Texture.GetTextureFormat() != format || !m_Texture.GetRawImageData())
        {
            if (!m_Texture.InitTexture(width, height, format, m_Texture.HasMipMap() ? kTextureInitMipmap : 0,
                                       1, 0))
                return nullptr;
        }
        // Rows must be packed without padding: an RGB24 image 5 pixels wide needs exactly 15 bytes
        // per row, and 16 is refused.
        if (!m_Texture.GetImageReference(&m_Level, 0, 0) ||
            m_Level.GetRowBytes() != width * (format == kTexFormatRGB24 ? 3 : 4))
            return nullptr;
        // The pointer leads to a member, so it is good only while this target lives.
        return &m_Level;
    }

  private:
    Texture2D& m_Texture;
    ImageReference m_Level;
};

int MaxImageSize()
{
    return GetGraphicsCaps().maxTextureSize;
}
} // namespace

bool LoadJPEGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool,
                         std::vector<uint8_t>& compressionBuffer)
{
    compressionBuffer.clear();
    TextureLevelTarget target(texture);
    return LoadJPEGIntoTarget(target, bytes, length, MaxImageSize());
}

bool LoadPNGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool,
                        std::vector<uint8_t>& compressionBuffer)
{
    compressionBuffer.clear();
    TextureLevelTarget target(texture);
    return LoadPNGIntoTarget(target, bytes, length, MaxImageSize());
}

bool LoadMemoryImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool,
                                bool markNonReadable)
{
    std::vector<uint8_t> compressionBuffer;
    bool loaded = LoadJPEGIntoTexture(texture, bytes, length, false, compressionBuffer);
    if (!loaded)
    {
        std::vector<uint8_t>().swap(compressionBuffer);
        // A failed JPEG attempt may have resized the texture; Prepare compares size and format
        // again for the PNG.
        loaded = LoadPNGIntoTexture(texture, bytes, length, false, compressionBuffer);
    }
    if (!loaded)
    {
        // Data no decoder takes still leaves a usable texture: it shows the error image.
        Image error;
        MakeErrorImage(error);
        if (texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1, 0))
        {
            ImageReference level;
            if (texture.GetImageReference(&level, 0, 0))
                ImageReference::BlitImage(level, error, kBlitNoScale);
        }
    }
    if (markNonReadable)
    {
        // Both flags must be set before the upload below.
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    texture.UpdateImageData();
    return true;
}
