#include "Runtime/Shaders/Textures/TextureDecompression.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"

namespace
{
const int kMaxDecompressedEdge = 16384;

// Colours of a PVRTC block widened to 5 bits per colour channel and 4 bits of alpha.
struct Colour5554
{
    int r, g, b, a;
};

struct PvrtcBlock
{
    uint32_t modulation;
    Colour5554 a, b;
    bool punchThrough; // the mode bit of colour A
};

Colour5554 UnpackColourA(uint32_t word)
{
    const uint32_t c = word & 0xFFFF;
    if (c & 0x8000)
    {
        const int b4 = (c >> 1) & 0xF;
        return {(int)((c >> 10) & 0x1F), (int)((c >> 5) & 0x1F), (b4 << 1) | (b4 >> 3), 0xF};
    }
    const int r = (c >> 8) & 0xF, g = (c >> 4) & 0xF, b = (c >> 1) & 0x7;
    return {(r << 1) | (r >> 3), (g << 1) | (g >> 3), (b << 2) | (b >> 1), (int)((c >> 12) & 0x7) << 1};
}

Colour5554 UnpackColourB(uint32_t word)
{
    const uint32_t c = word >> 16;
    if (c & 0x8000)
        return {(int)((c >> 10) & 0x1F), (int)((c >> 5) & 0x1F), (int)(c & 0x1F), 0xF};
    const int r = (c >> 8) & 0xF, g = (c >> 4) & 0xF, b = c & 0xF;
    return {(r << 1) | (r >> 3), (g << 1) | (g >> 3), (b << 1) | (b >> 3), (int)((c >> 12) & 0x7) << 1};
}

// Morton order over the block grid; the longer side's extra bits go above the interleaved ones.
uint32_t Twiddle(uint32_t x, uint32_t y, uint32_t across, uint32_t down)
{
    const uint32_t shorter = std::min(across, down);
    uint32_t result = 0, bit = 1, shift = 0;
    while (bit < shorter)
    {
        if (y & bit)
            result |= 1u << (2 * shift);
        if (x & bit)
            result |= 1u << (2 * shift + 1);
        bit <<= 1;
        ++shift;
    }
    const uint32_t rest = across > down ? x >> shift : y >> shift;
    return result | rest << (2 * shift);
}

class PvrtcImage
{
  public:
    PvrtcImage(const uint8_t* source, int width, int height, bool twoBit)
        : m_Source(source), m_TwoBit(twoBit), m_BlockWidth(twoBit ? 8 : 4),
          m_Across(std::max(width / m_BlockWidth, 2)), m_Down(std::max(height / 4, 2))
    {
    }

    // Block coordinates wrap; with block counts that are not powers of two the twiddled index
    // is folded back into the data so that nothing past it is read.
    PvrtcBlock GetBlock(int bx, int by) const
    {
        bx = ((bx % m_Across) + m_Across) % m_Across;
        by = ((by % m_Down) + m_Down) % m_Down;
        uint32_t index = Twiddle((uint32_t)bx, (uint32_t)by, (uint32_t)m_Across, (uint32_t)m_Down);
        const uint32_t total = (uint32_t)(m_Across * m_Down);
        if (index >= total)
            index = (uint32_t)(by * m_Across + bx);
        const uint8_t* p = m_Source + (size_t)index * 8;
        const uint32_t modulation = p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
        const uint32_t colours = p[4] | p[5] << 8 | p[6] << 16 | (uint32_t)p[7] << 24;
        return {modulation, UnpackColourA(colours), UnpackColourB(colours), (colours & 1) != 0};
    }

    // Modulation weight (out of 8) of pixel (x, y) inside block (bx, by); -1 marks a punch-through
    // pixel (weight 4, alpha 0).
    int Weight(int bx, int by, int x, int y) const
    {
        static const int kStandard[4] = {0, 3, 5, 8};
        if (!m_TwoBit)
        {
            const PvrtcBlock block = GetBlock(bx, by);
            const int v = (block.modulation >> (2 * (y * 4 + x))) & 3;
            if (block.punchThrough)
                return v == 0 ? 0 : v == 3 ? 8 : v == 2 ? -1 : 4;
            return kStandard[v];
        }
        const TwoBitModulation own = TwoBitModulationOf(GetBlock(bx, by));
        if (own.mode == kDirect || ((x ^ y) & 1) == 0)
            return kStandard[StoredValue(own, x, y)];
        // The other pixels of the checkerboard take the rounded average of their stored
        // neighbours, in the directions the block's mode names.
        const int left = NeighbourWeight(bx, by, x - 1, y), right = NeighbourWeight(bx, by, x + 1, y);
        const int up = NeighbourWeight(bx, by, x, y - 1), down = NeighbourWeight(bx, by, x, y + 1);
        if (own.mode == kHorizontal)
            return (left + right + 1) / 2;
        if (own.mode == kVertical)
            return (up + down + 1) / 2;
        return (left + right + up + down + 2) / 4;
    }

    int BlockWidth() const { return m_BlockWidth; }

  private:
    // How a 2-bit-per-pixel block spends its 32 modulation bits: one bit per pixel, or 2-bit
    // values on a checkerboard whose other pixels interpolate both ways, horizontally only or
    // vertically only. The first stored value's low bit tells interpolation both ways (clear)
    // from one way (set); then the low bit of the centre value (row 2, column 4) tells vertical
    // (set) from horizontal, and both borrowed bits take their value's high bit.
    enum TwoBitMode
    {
        kDirect,
        kBothWays,
        kHorizontal,
        kVertical,
    };
    struct TwoBitModulation
    {
        TwoBitMode mode;
        uint32_t bits;
    };
    static TwoBitModulation TwoBitModulationOf(const PvrtcBlock& block)
    {
        uint32_t bits = block.modulation;
        if (!block.punchThrough)
            return {kDirect, bits};
        TwoBitMode mode = kBothWays;
        if (bits & 1)
        {
            mode = (bits & (1u << 20)) ? kVertical : kHorizontal;
            bits = (bits & ~(1u << 20)) | ((bits >> 1) & (1u << 20));
        }
        bits = (bits & ~1u) | ((bits >> 1) & 1u);
        return {mode, bits};
    }
    // The 2-bit value of a pixel: a direct pixel's bit doubled, a stored pixel's value.
    static int StoredValue(const TwoBitModulation& modulation, int x, int y)
    {
        if (modulation.mode == kDirect)
            return ((modulation.bits >> (y * 8 + x)) & 1) ? 3 : 0;
        return int(modulation.bits >> (2 * ((y * 8 + x) / 2))) & 3;
    }
    // The weight stored for a pixel next to one of block (bx, by), which may lie in a
    // neighbouring block.
    int NeighbourWeight(int bx, int by, int x, int y) const
    {
        static const int kStandard[4] = {0, 3, 5, 8};
        if (x < 0)
            x += 8, --bx;
        if (x >= 8)
            x -= 8, ++bx;
        if (y < 0)
            y += 4, --by;
        if (y >= 4)
            y -= 4, ++by;
        return kStandard[StoredValue(TwoBitModulationOf(GetBlock(bx, by)), x, y)];
    }

    const uint8_t* m_Source;
    bool m_TwoBit;
    int m_BlockWidth;
    int m_Across, m_Down;
};

void DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBit, int destinationWidth,
                     int destinationHeight, uint8_t* destination)
{
    PvrtcImage image(source, width, height, twoBit);
    const int bw = image.BlockWidth(), bh = 4, area = bw * bh;
    const int outWidth = std::min(width, destinationWidth), outHeight = std::min(height, destinationHeight);
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x)
        {
            // Colours are bilinear between the centres of the four surrounding blocks.
            const int px = x - bw / 2, py = y - bh / 2;
            const int bx0 = px >= 0 ? px / bw : -1, by0 = py >= 0 ? py / bh : -1;
            const int fx = px - bx0 * bw, fy = py - by0 * bh;
            const PvrtcBlock p = image.GetBlock(bx0, by0), q = image.GetBlock(bx0 + 1, by0),
                             r = image.GetBlock(bx0, by0 + 1), s = image.GetBlock(bx0 + 1, by0 + 1);
            const int wp = (bw - fx) * (bh - fy), wq = fx * (bh - fy), wr = (bw - fx) * fy, ws = fx * fy;
            // The weighted sum holds the channel times the block area (16 or 32); it widens to 8
            // bits by shifts that repeat the top bits, as the format's reference decoder does.
            const int shift = area == 32 ? 1 : 0;
            auto mix = [&](int Colour5554::*channel, bool second, bool alpha)
            {
                const Colour5554 &cp = second ? p.b : p.a, &cq = second ? q.b : q.a, &cr = second ? r.b : r.a,
                                 &cs = second ? s.b : s.a;
                const int sum = cp.*channel * wp + cq.*channel * wq + cr.*channel * wr + cs.*channel * ws;
                return alpha ? (sum >> (4 + shift)) + (sum >> shift)
                             : (sum >> (6 + shift)) + (sum >> (1 + shift));
            };
            const int a[4] = {mix(&Colour5554::r, false, false), mix(&Colour5554::g, false, false),
                              mix(&Colour5554::b, false, false), mix(&Colour5554::a, false, true)};
            const int b[4] = {mix(&Colour5554::r, true, false), mix(&Colour5554::g, true, false),
                              mix(&Colour5554::b, true, false), mix(&Colour5554::a, true, true)};
            const int bx = x / bw, by = y / bh;
            int w = image.Weight(bx, by, x % bw, y % bh);
            const bool clear = w < 0;
            if (clear)
                w = 4;
            uint8_t* out = destination + ((size_t)y * destinationWidth + x) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = (uint8_t)((b[c] * w + a[c] * (8 - w)) / 8);
            if (clear)
                out[3] = 0;
        }
}
} // namespace

bool DecompressNativeTextureFormat(int format, int width, int height, const uint8_t* source,
                                   int destinationWidth, int destinationHeight, uint8_t* destination)
{
    if (!source || !destination || width <= 0 || height <= 0 || destinationWidth <= 0 ||
        destinationHeight <= 0)
        return false;
    // Textures made at run time stay below this (they refuse edges above 10000); a larger stored
    // one is not decoded, so that block counts stay far from overflow.
    if (width > kMaxDecompressedEdge || height > kMaxDecompressedEdge ||
        destinationWidth > kMaxDecompressedEdge || destinationHeight > kMaxDecompressedEdge)
    {
        ErrorString("Compressed texture data is too large to decompress");
        return false;
    }
    switch (format)
    {
    case kTexFormatPVRTC_RGB_2BPP:
    case kTexFormatPVRTC_RGBA_2BPP:
        DecompressPVRTC(source, width, height, true, destinationWidth, destinationHeight, destination);
        return true;
    case kTexFormatPVRTC_RGB_4BPP:
    case kTexFormatPVRTC_RGBA_4BPP:
        DecompressPVRTC(source, width, height, false, destinationWidth, destinationHeight, destination);
        return true;
    case kTexFormatETC2_RGB8:
        DecompressETC2_RGB(destination, source, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGB8_A1:
        DecompressETC2_RGBA1(destination, source, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGBA8:
        DecompressETC2_RGBA8(destination, source, width, height, destinationWidth, destinationHeight);
        return true;
    default:
        return false;
    }
}
