#pragma once
// The software blitter: copies a rectangle of pixels between two images in memory, converting
// between pixel layouts described by bit masks and, on request, scaling with point sampling
// or bilinear filtering. One row routine is chosen per blit from tables keyed by the pair of
// layouts and the operation, and called once per destination row.
#include <cstdint>

enum PixelLayoutFlags : uint32_t
{
    kLayoutLuminance = 0x08000000u,
    kLayoutFromMasks = 0x10000000u,
    kLayoutFloat = 0x20000000u,
    kLayoutInteger = 0x80000000u,
};

// Seven words: bits per pixel with the flags, the red, green, blue (or luminance) and alpha
// masks, the channel widths and the channels' highest bits (bytes: blue, green, red, alpha).
struct PixelLayout
{
    uint32_t words[7] = {};

    void Init(uint32_t bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask,
              uint32_t flags);
    bool Equals(const PixelLayout& other) const;
    int GetBytesPerPixel() const { return int((words[0] >> 3) & 0x1FFF); }
    int GetBitsPerPixel() const { return int(words[0] & 0xFFFF); }
    bool Has(uint32_t flag) const { return (words[0] & flag) != 0; }
};

// The six layouts with dedicated routines, in table order.
enum KnownPixelLayout
{
    kLayoutRGB332 = 0,
    kLayoutRGB565 = 1,
    kLayoutRGB888 = 2,
    kLayoutARGB1555 = 3,
    kLayoutARGB4444 = 4,
    kLayoutARGB8888 = 5,
    kKnownLayoutCount = 6,
};
const PixelLayout& GetKnownPixelLayout(int index);

struct BlitSurface
{
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelLayout layout;
    uint8_t* data = nullptr;

    void Init(int width, int height, int pitch, const PixelLayout& layout, void* data);
};

struct BlitRect
{
    int x = 0, y = 0, width = 0, height = 0;

    void Init(int x, int y, int width, int height);
    static bool Intersect(const BlitRect& a, const BlitRect& b, BlitRect& out);
};

struct BlitRowJob
{
    uint8_t* destination;
    const uint8_t* source;
    const uint8_t* nextSource;
    int count;
    uint32_t xStart; // 16.16
    uint32_t xStep;  // 16.16
    uint32_t fraction;
};

struct BlitConverter
{
    enum Slot
    {
        kRed,
        kGreen,
        kBlue,
        kAlpha,
        kLuminance,
        kSlotCount
    };
    struct Channel
    {
        uint32_t left = 0;
        uint32_t right = 0;
        uint32_t mask = 0;
    };
    typedef void (*RowRoutine)(const BlitConverter& converter, const BlitRowJob& job);

    Channel channels[kSlotCount];
    uint32_t fill = 0;
    PixelLayout destination;
    PixelLayout source;
    int operation = 0;
    RowRoutine routine = nullptr;
    // The source width of the blit in progress: bilinear sampling never reads past the last column.
    int sourceWidth = 0;

    void Setup(const PixelLayout& destinationLayout, const PixelLayout& sourceLayout, int operation);
};

enum BlitMode
{
    kBlitNoScale = 0,
    kBlitPointScale = 1,
    kBlitBilinearScale = 2,
};

void BlitSurfaces(BlitSurface& destination, const BlitSurface& source, int mode);
// The whole source at (x, y) of the destination, clipped, without scaling.
void BlitSurfaceAt(BlitSurface& destination, int x, int y, const BlitSurface& source);
