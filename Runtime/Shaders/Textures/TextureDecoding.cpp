#include "Runtime/Shaders/Textures/TextureDecoding.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Textures/ImageDecoder.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// The decoded image becomes level 0 of the texture, at the texture's mip setting.
bool StoreDecodedImage(Texture2D& texture, const Image& image)
{
    const int format = image.GetFormat();
    if (texture.GetDataWidth() != image.GetWidth() || texture.GetDataHeight() != image.GetHeight() ||
        texture.GetTextureFormat() != format || !texture.GetRawImageData())
    {
        if (!texture.InitTexture(image.GetWidth(), image.GetHeight(), format,
                                 texture.HasMipMap() ? kTextureInitMipmap : 0, 1, 0))
            return false;
    }
    ImageReference level;
    if (!texture.GetImageReference(&level, 0, 0))
        return false;
    ImageReference::BlitImage(level, image, kBlitNoScale);
    return true;
}

int MaxImageSize()
{
    return GetGraphicsCaps().maxTextureSize;
}
} // namespace

bool LoadJPEGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length)
{
    Image image;
    return LoadJPEGIntoImage(image, bytes, length, MaxImageSize()) && StoreDecodedImage(texture, image);
}

bool LoadPNGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length)
{
    Image image;
    return LoadPNGIntoImage(image, bytes, length, MaxImageSize()) && StoreDecodedImage(texture, image);
}

bool LoadMemoryImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool,
                                bool markNonReadable)
{
    bool loaded = LoadJPEGIntoTexture(texture, bytes, length) || LoadPNGIntoTexture(texture, bytes, length);
    if (!loaded)
    {
        // The texture shows the error image, but the caller learns that the data was not an image.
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
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    texture.UpdateImageData();
    return loaded;
}
