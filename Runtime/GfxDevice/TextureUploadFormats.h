#pragma once
// What the texture uploads of the devices need to know of the texture formats: image sizes,
// software decoding and pixel conversion. The decoders and the images' own conversion live
// with the textures, which link against this library: they install themselves through
// SetTextureDecompressor and SetTextureImageBlitter. Without a decoder, a format the driver
// cannot take is reported as unsupported and nothing is uploaded; without a blitter, nothing
// that needs converting is uploaded or read back.
#include <cstdint>

class ImageReference;

// Upload options of GfxDevice::UploadTexture2D and UploadTextureCube: the mip levels to skip
// in bits 0 to 7, the colour space in bits 8 and 9 (1 and 2 ask for sRGB), the texture's usage
// mode (its lightmap format) in bits 10 to 15. The textures' own upload flags ride above them,
// where no skip count or colour space can read them: a first or forced upload that makes the
// storage anew, and the extra flag a texture's creation flags ask to pass on. The devices here
// make new storage at every full upload and read neither those flags nor the usage mode.
enum TextureUploadOptions : uint32_t
{
    kUploadSkipLevelsMask = 0xFFu,
    kUploadColorSpaceShift = 8,
    kUploadColorSpaceMask = 0x300u,
    kUploadUsageModeShift = 10,
    kUploadUsageModeMask = 0xFC00u,
    kUploadNewStorage = 1u << 16,
    kUploadCreationExtra = 1u << 17,
};
inline uint32_t MakeTextureUploadOptions(int skipLevels, int colorSpace, int usageMode = 0)
{
    return (uint32_t(skipLevels) & kUploadSkipLevelsMask) |
           (uint32_t(colorSpace) << kUploadColorSpaceShift & kUploadColorSpaceMask) |
           (uint32_t(usageMode) << kUploadUsageModeShift & kUploadUsageModeMask);
}
inline int GetUploadSkipLevels(uint32_t options)
{
    return int(options & kUploadSkipLevelsMask);
}
inline bool IsUploadSRGB(uint32_t options)
{
    const uint32_t space = (options & kUploadColorSpaceMask) >> kUploadColorSpaceShift;
    return space == 1 || space == 2;
}

// Decodes one level into RGBA32 pixels of destinationWidth x destinationHeight (pitch
// destinationWidth * 4); false when the format has no decoder or the data is damaged.
typedef bool (*TextureDecompressor)(int format, int width, int height, const uint8_t* source,
                                    int destinationWidth, int destinationHeight, uint8_t* destination);
void SetTextureDecompressor(TextureDecompressor decompressor);
TextureDecompressor GetTextureDecompressor();

bool IsCompressedUploadFormat(int format);
// Bytes per pixel of an uncompressed format (0 for compressed and unknown ones).
int GetUploadFormatBytesPerPixel(int format);
// Bytes of one level, in 64 bits: content may ask for anything.
int64_t GetUploadImageSize(int width, int height, int format);

// An image's pixels as the devices read pixels back into it. Images belong to the textures,
// which install the accessor; without one no image can be read back.
struct ImagePixels
{
    int format = 0;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    uint8_t* pixels = nullptr;
};
typedef bool (*ImagePixelsAccessor)(ImageReference& image, ImagePixels& out);
void SetImagePixelsAccessor(ImagePixelsAccessor accessor);
ImagePixelsAccessor GetImagePixelsAccessor();

// Converts the source's pixels into the destination's format, pixel for pixel, as the
// textures' images convert (ImageReference::BlitImage); false when either format is one the
// images cannot convert.
typedef bool (*TextureImageBlitter)(ImagePixels& destination, const ImagePixels& source);
void SetTextureImageBlitter(TextureImageBlitter blitter);
TextureImageBlitter GetTextureImageBlitter();
// Converts width x height pixels between two uncompressed formats with rows of the formats'
// natural size through the installed blitter; false (with an error when none is installed)
// when the pixels cannot be converted.
bool ConvertUploadPixels(const uint8_t* source, int sourceFormat, uint8_t* destination, int destinationFormat,
                         int width, int height);

// The family name the devices' fallback messages print ("DXT", "PVRTC", "ETC1", "ATC", "EAC",
// "ETC2" or "UNKNOWN").
const char* GetCompressedFormatFamilyName(int format);
