#pragma once
// Images in memory: `ImageReference`, a non-owning view, and `Image`, which owns its pixels;
// copies, conversions and scaling between the uncompressed formats, single pixels, border
// padding, mip chains, block copies of compressed data and the ETC2 decoders. Rows run
// bottom-up: row 0 is the bottom row of the picture.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"

class ImageReference
{
  public:
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, int format, void* pixels)
    {
        Init(format, width, height, rowBytes, pixels);
    }

    // The pointer is kept only for positive sizes and a format the blitter knows.
    void Init(int format, int width, int height, int rowBytes, void* pixels);

    ImageReference ClipImage(int x, int y, int width, int height) const;
    static void BlitImage(ImageReference& destination, const ImageReference& source, BlitMode mode);
    static void BlitImageAt(ImageReference& destination, int x, int y, const ImageReference& source);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int y) const { return m_Image + (int64_t)y * m_RowBytes; }

  protected:
    int m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

struct ImagePixels;
// What the graphics devices convert with (installed at start-up through SetTextureImageBlitter):
// the source's pixels into the destination's format through BlitImage; false when either format
// is one an image cannot hold pixels of.
bool BlitImagePixels(ImagePixels& destination, const ImagePixels& source);

class Image : public ImageReference
{
  public:
    Image() = default;
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    void SetImage(int width, int height, int format, bool shrinkAllowed);
    void ReformatImage(int width, int height, int format, BlitMode mode);

  private:
    uint8_t* m_Owned = nullptr; // kept while the description has no usable pixels
    int64_t m_AllocatedSize = 0;
};

// Writes one pixel; coordinates outside the image clamp or wrap.
void SetImagePixel(ImageReference& image, int x, int y, bool wrapClamp, const ColorRGBAf& color);
// Repeats the last used column and row into the rest of the image.
void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight);
// Writes the mip chain after level 0, in place. The buffer must hold the complete chain.
void CreateMipMap(uint8_t* pixels, int width, int height, int depth, int format);
// The footprint of one block of a compressed format: its edges in pixels and its bytes. PVRTC's
// 2 bpp blocks are 8x4 and both PVRTC kinds take 8 bytes a block; each ASTC kind has its own
// square footprint of 16 bytes.
struct BlockFootprint
{
    int width, height, bytes;
};
BlockFootprint CompressedBlockFootprint(int format);
// Copies the block rows of a compressed level into the top left of another level, cut to the
// destination's blocks; the source must hold whole blocks.
void CopyCompressedBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                          uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroFill);
void ExpandDXT1ToDXT5(const uint8_t* source, int width, int height, uint8_t* destination,
                      int destinationWidth);

// ETC2 family: RGBA32 pixels, destination pitch destinationWidth * 4; pixels beyond the
// destination size are not written. The source must hold ceil(w/4) * ceil(h/4) blocks.
void DecompressETC2_RGB(uint8_t* destination, const uint8_t* source, int width, int height,
                        int destinationWidth, int destinationHeight);
void DecompressETC2_RGBA1(uint8_t* destination, const uint8_t* source, int width, int height,
                          int destinationWidth, int destinationHeight);
void DecompressETC2_RGBA8(uint8_t* destination, const uint8_t* source, int width, int height,
                          int destinationWidth, int destinationHeight);
