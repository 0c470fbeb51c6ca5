#pragma once
// PNG and JPEG data held in memory, decoded into an image, and images encoded as PNG. The
// texture loaders hand their texture's storage to these; images larger than the device's
// maximum texture size, or larger than their bytes can hold, are refused before anything is
// allocated for them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Shaders/Textures/Image.h"

// What a decoder does with damage it can read past: a JPEG cut short (the rest of the picture
// comes from the decoder's end-of-file handling) or with corrupt data, a PNG whose ancillary
// chunk is damaged. The player shows such images; the content tool refuses them.
enum ImageDamage
{
    kImageDamageTolerated,
    kImageDamageRefused,
};

// Where a decoder writes its rows: asked once the header is read, it answers the pixels of
// width x height in the format, with rows of width times the format's pixel size, or null to
// refuse. A texture answers its own level 0, so that no intermediate image is made.
class ImageDecodeTarget
{
  public:
    virtual ~ImageDecodeTarget() = default;
    virtual ImageReference* Prepare(int width, int height, int format) = 0;
};

// JPEG into RGB24, PNG into ARGB32, bottom row first. False when the data is not of that kind,
// damaged beyond the header, larger than maxSize on either edge, or when the size it declares
// is more than its bytes can hold (a PNG chunk past the end of the data, more pixels than the
// compressed data can give); these are refused before the target is prepared. A target may have
// been prepared and part written when damage further on ends the decode.
bool LoadJPEGIntoTarget(ImageDecodeTarget& target, const uint8_t* bytes, size_t length, int maxSize,
                        ImageDamage damage = kImageDamageTolerated);
bool LoadPNGIntoTarget(ImageDecodeTarget& target, const uint8_t* bytes, size_t length, int maxSize,
                       ImageDamage damage = kImageDamageTolerated);
bool LoadJPEGIntoImage(Image& image, const uint8_t* bytes, size_t length, int maxSize,
                       ImageDamage damage = kImageDamageTolerated);
bool LoadPNGIntoImage(Image& image, const uint8_t* bytes, size_t length, int maxSize,
                      ImageDamage damage = kImageDamageTolerated);
// Tries JPEG, then PNG. When neither accepts the data the image becomes the built-in 8x8 error
// image and the answer is false: the caller shows the error image, but is told of the failure.
bool LoadMemoryImageIntoImage(Image& image, const uint8_t* bytes, size_t length, int maxSize);
// The built-in 8x8 RGB24 error image: a red question mark on white.
void MakeErrorImage(Image& image);

bool EncodeImagePNG(const ImageReference& image, std::vector<uint8_t>& bytes);
bool EncodeImagePNGToString(const ImageReference& image, std::string& bytes);
