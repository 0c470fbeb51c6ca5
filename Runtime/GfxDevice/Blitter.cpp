/*
 * Copies, converts and scales pixel rectangles between layouts that are described by channel
 * masks. BlitSurfaces reduces the layouts, sizes and mode to an operation number, and
 * BlitConverter::Setup turns that into shift-and-mask channels and a row routine. The routine then
 * runs once per destination row, or once for the whole image when the rows are contiguous, taking
 * its pointers and 16.16 fixed-point positions from a BlitRowJob. Setup has to run first and may
 * leave the routine null, in which case nothing is drawn. Common layout pairs get routines whose
 * shifts are compile-time constants, and the others go through generic ones.
 */
#include "Runtime/GfxDevice/Blitter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Utilities/Log.h"

namespace
{
// Gives the index of the highest set bit, 15 for 0xF800, and -1 for an empty mask. Callers that
// shift by the result have to deal with the empty mask first.
constexpr int Top(uint32_t mask)
{
    int top = -1;
    for (int bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            top = bit;
    return top;
}

constexpr int Bottom(uint32_t mask)
{
    for (int bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            return bit;
    return -1;
}

// A pixel goes through a slot as ((p >> right) << left) & mask. At most one of the two shifts is
// non-zero, and a mask of 0 makes the slot contribute nothing.
struct Slot
{
    uint32_t left, right, mask;
};

// Maps source mask s onto destination mask d: the top bits line up, nothing is replicated.
constexpr Slot MapSlot(uint32_t s, uint32_t d)
{
    if (!s || !d)
        return {0, 0, 0};
    // Red 0xF800 to 0xFF0000 moves the top bit from 15 to 23, so left is 8 and the mask is
    // 0xF80000: a full 31 becomes 248, not 255. The other way round, right is 8 and the low three
    // bits fall away.
    const int k = Top(d) - Top(s);
    const uint32_t left = k > 0 ? uint32_t(k) : 0, right = k > 0 ? 0 : uint32_t(-k);
    return {left, right, d & ((s >> right) << left)};
}

// Brings source mask s to an 8-bit value (the top bit of s becomes bit 7).
constexpr Slot ToByteSlot(uint32_t s)
{
    if (!s)
        return {0, 0, 0};
    // Green 0x07E0 has its top bit at 10, so it shifts right by 3 and fills 0xFC. A channel wider
    // than eight bits loses its low bits.
    const int k = 7 - Top(s);
    const uint32_t left = k > 0 ? uint32_t(k) : 0, right = k > 0 ? 0 : uint32_t(-k);
    return {left, right, (s >> right) << left};
}

// Shifting a 32-bit value by 32 or more is undefined in C++, so such a slot yields 0 without
// shifting.
inline uint32_t Apply(uint32_t left, uint32_t right, uint32_t mask, uint32_t p)
{
    return right >= 32 ? 0 : ((p >> right) << left) & mask;
}

inline uint32_t Apply(const BlitConverter::Channel& c, uint32_t p)
{
    return Apply(c.left, c.right, c.mask, p);
}

template <int Bytes> inline uint32_t ReadPixel(const uint8_t* row, int i)
{
    // Pixels are little-endian words, as the engine's targets store them.
    const uint8_t* p = row + i * Bytes;
    // Three-byte pixels are put together byte by byte, because a four-byte load at the last pixel
    // would read past the end of the row. The two- and four-byte cases use memcpy, which works at
    // any alignment.
    if constexpr (Bytes == 1)
        return p[0];
    else if constexpr (Bytes == 2)
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    else if constexpr (Bytes == 3)
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    else
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int Bytes> inline void WritePixel(uint8_t* row, int i, uint32_t v)
{
    uint8_t* p = row + i * Bytes;
    if constexpr (Bytes == 2)
    {
        const uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    }
    else if constexpr (Bytes == 4)
        std::memcpy(p, &v, 4);
    else
    {
        // This branch serves one- and three-byte pixels. It stores exactly that many bytes, so the
        // following pixel is not overwritten.
        p[0] = uint8_t(v);
        if constexpr (Bytes >= 3)
        {
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
        }
    }
}

// Positions are 16.16 fixed point and the shift rounds down. Going from 4 to 8 columns with start
// 16384 and step 32768, column 3 is at 114688, which is 1.75 and so reads source column 1.
template <bool Scale> inline int SourceIndex(const BlitRowJob& job, int i)
{
    if constexpr (Scale)
        return int((job.xStart + uint32_t(i) * job.xStep) >> 16);
    else
        return i;
}

// Grey weights: byte 0 blue, byte 1 green, byte 2 red.
struct GreyWeights
{
    uint8_t w[256][4];
    GreyWeights()
    {
        for (int i = 0; i < 256; ++i)
        {
            // Each product is truncated on its own, so white adds up to 29 + 149 + 76 = 254. The
            // sum of three entries therefore always fits in a byte.
            w[i][0] = uint8_t(int(float(i) * 0.114f));
            w[i][1] = uint8_t(int(float(i) * 0.587f));
            w[i][2] = uint8_t(int(float(i) * 0.299f));
            w[i][3] = 0;
        }
    }
};

const GreyWeights& Grey()
{
    // A local static is built on the first call, and only once even if several threads arrive
    // together.
    static const GreyWeights table;
    return table;
}

// --- generic conversion -------------------------------------------------------------------

template <int SB, int DB, bool Luminance, bool Scale>
void ConvertGeneric(const BlitConverter& c, const BlitRowJob& job)
{
    // Conversion slots never shift by 32: plain locals let the loop vectorise.
    const uint32_t rl = c.channels[BlitConverter::kRed].left, rr = c.channels[BlitConverter::kRed].right,
                   rm = c.channels[BlitConverter::kRed].mask;
    const uint32_t gl = c.channels[BlitConverter::kGreen].left, gr = c.channels[BlitConverter::kGreen].right,
                   gm = c.channels[BlitConverter::kGreen].mask;
    const uint32_t bl = c.channels[BlitConverter::kBlue].left, br = c.channels[BlitConverter::kBlue].right,
                   bm = c.channels[BlitConverter::kBlue].mask;
    const uint32_t al = c.channels[BlitConverter::kAlpha].left, ar = c.channels[BlitConverter::kAlpha].right,
                   am = c.channels[BlitConverter::kAlpha].mask;
    const BlitConverter::Channel& l = c.channels[BlitConverter::kLuminance];
    const uint32_t fill = c.fill;
    const GreyWeights& grey = Grey();
    const int count = job.count;
    const uint8_t* source = job.source;
    uint8_t* destination = job.destination;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t p = ReadPixel<SB>(source, SourceIndex<Scale>(job, i));
        uint32_t out;
        if constexpr (Luminance)
        {
            // The slots have already brought each colour to eight bits, and the & 255 keeps the
            // index inside the table whatever the mask holds. The last index picks the weight: 2
            // for red, 1 for green, 0 for blue.
            const uint32_t value = uint32_t(grey.w[((p >> rr) << rl) & rm & 255][2]) +
                                   grey.w[((p >> gr) << gl) & gm & 255][1] + grey.w[((p >> br) << bl) & bm & 255][0];
            out = fill | Apply(l, value) | (((p >> ar) << al) & am);
        }
        else
            out = fill | (((p >> rr) << rl) & rm) | (((p >> gr) << gl) & gm) | (((p >> br) << bl) & bm) |
                  (((p >> ar) << al) & am);
        WritePixel<DB>(destination, i, out);
    }
}

// The first index is the source's bytes per pixel less one, the second the destination's. Sizes
// outside 1 to 4 have no entry, so Setup checks them before it looks here.
template <bool Luminance, bool Scale> constexpr BlitConverter::RowRoutine kGenericTable[4][4] = {
    {&ConvertGeneric<1, 1, Luminance, Scale>, &ConvertGeneric<1, 2, Luminance, Scale>,
     &ConvertGeneric<1, 3, Luminance, Scale>, &ConvertGeneric<1, 4, Luminance, Scale>},
    {&ConvertGeneric<2, 1, Luminance, Scale>, &ConvertGeneric<2, 2, Luminance, Scale>,
     &ConvertGeneric<2, 3, Luminance, Scale>, &ConvertGeneric<2, 4, Luminance, Scale>},
    {&ConvertGeneric<3, 1, Luminance, Scale>, &ConvertGeneric<3, 2, Luminance, Scale>,
     &ConvertGeneric<3, 3, Luminance, Scale>, &ConvertGeneric<3, 4, Luminance, Scale>},
    {&ConvertGeneric<4, 1, Luminance, Scale>, &ConvertGeneric<4, 2, Luminance, Scale>,
     &ConvertGeneric<4, 3, Luminance, Scale>, &ConvertGeneric<4, 4, Luminance, Scale>},
};

// --- dedicated conversion between the known layouts ---------------------------------------

struct KnownMasks
{
    int bytes;
    uint32_t r, g, b, a;
};
// The known layouts, then the texture's RGBA32 byte order (red first in memory), which gets
// dedicated rows too: textures convert to and from it on every fallback upload. Its rows give
// exactly what the generic row gives (no widening replication).
constexpr int kLayoutRGBA32Bytes = kKnownLayoutCount;
constexpr int kDedicatedLayoutCount = kKnownLayoutCount + 1;
// The order of the rows matters: the kLayout constants index this table in the converters and in
// Setup's bilinear switch, so a row must stay at the position its constant names.
constexpr KnownMasks kKnown[kDedicatedLayoutCount] = {
    {1, 0xE0, 0x1C, 0x03, 0},
    {2, 0xF800, 0x07E0, 0x001F, 0},
    {3, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {2, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {2, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {4, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000},
    {4, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF000000},
};

template <int S, int D> inline uint32_t ConvertKnown(uint32_t p)
{
    constexpr KnownMasks s = kKnown[S], d = kKnown[D];
    // All slots are constants, so what remains at run time is a few shifts and masks. Colours only
    // have their top bits lined up; only alpha is widened, further down.
    constexpr Slot r = MapSlot(s.r, d.r), g = MapSlot(s.g, d.g), b = MapSlot(s.b, d.b);
    // A source without alpha sets every alpha bit of the destination, so the result is opaque. It
    // is 0 where the source has alpha of its own or the destination has none.
    constexpr uint32_t fill = s.a == 0 ? d.a : 0;
    uint32_t out = fill | (((p >> r.right) << r.left) & r.mask) | (((p >> g.right) << g.left) & g.mask) |
                   (((p >> b.right) << b.left) & b.mask);
    // Alpha widens by replication where a narrow alpha meets a wider one.
    if constexpr (S == kLayoutARGB1555 && D == kLayoutARGB4444)
        out |= (p & 0x8000) ? 0xF000u : 0u;
    else if constexpr (S == kLayoutARGB1555 && D == kLayoutARGB8888)
        out |= (p & 0x8000) ? 0xFF000000u : 0u;
    else if constexpr (S == kLayoutARGB4444 && D == kLayoutARGB8888)
        out |= ((p >> 12) & 15u) * 0x11u << 24;
    else
    {
        // The remaining pairs line up the top bit only. An opaque ARGB1555 pixel therefore gets
        // alpha 0x80 in the RGBA32 byte order, while the branch above gives 0xFF for ARGB8888.
        constexpr Slot a = MapSlot(s.a, d.a);
        out |= ((p >> a.right) << a.left) & a.mask;
    }
    return out;
}

template <int S, int D, bool Scale> void ConvertDedicated(const BlitConverter&, const BlitRowJob& job)
{
    constexpr int SB = kKnown[S].bytes, DB = kKnown[D].bytes;
    // Locals, not the job's fields: the writes could alias them, which would keep the loop scalar.
    const int count = job.count;
    const uint8_t* source = job.source;
    uint8_t* destination = job.destination;
    if constexpr (Scale)
    {
        const uint32_t start = job.xStart, step = job.xStep;
        for (int i = 0; i < count; ++i)
            WritePixel<DB>(
                destination, i,
                ConvertKnown<S, D>(ReadPixel<SB>(source, int((start + uint32_t(i) * step) >> 16))));
    }
    else
        for (int i = 0; i < count; ++i)
            WritePixel<DB>(destination, i, ConvertKnown<S, D>(ReadPixel<SB>(source, i)));
}

// The diagonal is null because equal layouts need no conversion. A further layout needs a column
// here and a row in the table below; an entry left out of an initializer is null too, and Setup
// then goes on to the generic routine.
#define VANTU_DEDICATED_ROW(s, scale)                                                                        \
    {                                                                                                        \
        s == 0 ? nullptr : &ConvertDedicated<s, 0, scale>,                                                   \
            s == 1 ? nullptr : &ConvertDedicated<s, 1, scale>,                                               \
            s == 2 ? nullptr : &ConvertDedicated<s, 2, scale>,                                               \
            s == 3 ? nullptr : &ConvertDedicated<s, 3, scale>,                                               \
            s == 4 ? nullptr : &ConvertDedicated<s, 4, scale>,                                               \
            s == 5 ? nullptr : &ConvertDedicated<s, 5, scale>,                                               \
            s == 6 ? nullptr : &ConvertDedicated<s, 6, scale>                                                \
    }
template <bool Scale>
constexpr BlitConverter::RowRoutine kDedicatedTable[kDedicatedLayoutCount][kDedicatedLayoutCount] = {
    VANTU_DEDICATED_ROW(0, Scale), VANTU_DEDICATED_ROW(1, Scale), VANTU_DEDICATED_ROW(2, Scale),
    VANTU_DEDICATED_ROW(3, Scale), VANTU_DEDICATED_ROW(4, Scale), VANTU_DEDICATED_ROW(5, Scale),
    VANTU_DEDICATED_ROW(6, Scale),
};
#undef VANTU_DEDICATED_ROW

// --- point-sampled copy -------------------------------------------------------------------

template <int Bytes> void PointCopy(const BlitConverter&, const BlitRowJob& job)
{
    // Moves whole pixels without looking at their channels, so it is right only when both layouts
    // are the same.
    for (int i = 0; i < job.count; ++i)
        std::memcpy(job.destination + i * Bytes, job.source + SourceIndex<true>(job, i) * Bytes, Bytes);
}

// --- bilinear -----------------------------------------------------------------------------

inline int NextColumn(const BlitConverter& c, int pos)
{
    // The last column is its own neighbour, so interpolation never reads past the row. This
    // depends on sourceWidth, which BlitSurfaces sets after Setup and before the first row.
    return pos + 1 < c.sourceWidth ? pos + 1 : pos;
}

template <int Bytes, bool Luminance> void BilinearGeneric(const BlitConverter& c, const BlitRowJob& job)
{
    // Grey layouts keep their data in the alpha and luminance slots, so the loop starts at alpha
    // and skips the rest.
    const int first = Luminance ? int(BlitConverter::kAlpha) : int(BlitConverter::kRed);
    const uint32_t fy = job.fraction;
    for (int i = 0; i < job.count; ++i)
    {
        const uint32_t x = job.xStart + uint32_t(i) * job.xStep;
        const int pos = int(x >> 16), pos1 = NextColumn(c, pos);
        const uint32_t fx = x & 0xFFFF;
        const uint32_t p00 = ReadPixel<Bytes>(job.source, pos), p01 = ReadPixel<Bytes>(job.source, pos1);
        const uint32_t p10 = ReadPixel<Bytes>(job.nextSource, pos), p11 = ReadPixel<Bytes>(job.nextSource, pos1);
        uint32_t out = 0;
        for (int s = first; s < BlitConverter::kSlotCount; ++s)
        {
            if (Luminance && s != BlitConverter::kAlpha && s != BlitConverter::kLuminance)
                continue;
            const BlitConverter::Channel& ch = c.channels[s];
            // Skipping an empty mask also keeps the lambda below from shifting by 32, the value
            // that FillBilinearSlot stores for an absent channel.
            if (!ch.mask)
                continue;
            auto value = [&](uint32_t p) { return uint64_t(((p >> ch.right) << ch.left) & 0xFF); };
            // The two weights always add up to 65536, so the result stays within a byte. Values
            // 100 and 200 with fx 16384, a quarter, give 125.
            const uint64_t top = (value(p00) * (65536 - fx) + value(p01) * fx) >> 16;
            const uint64_t bottom = (value(p10) * (65536 - fx) + value(p11) * fx) >> 16;
            const uint32_t v = uint32_t((top * (65536 - fy) + bottom * fy) >> 16);
            // Left and right swap roles here, which undoes the shifts of the lambda and puts the
            // channel back in its place.
            out |= ((v >> ch.left) << ch.right) & ch.mask;
        }
        WritePixel<Bytes>(job.destination, i, out);
    }
}

// N is a power of two and the shift its logarithm. Weights run from 0 to N - 1, so b is approached
// but never fully reached: 0 and 31 at weight 16 of 32 give 496 >> 5 = 15.
template <int N> inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w)
{
    constexpr int shift = N == 16 ? 4 : N == 32 ? 5 : 8;
    return (a * (N - w) + b * w) >> shift;
}

// Every channel of a known layout interpolated in its own width.
template <int L, int N, int Shift> void BilinearDedicated(const BlitConverter& c, const BlitRowJob& job)
{
    constexpr KnownMasks k = kKnown[L];
    // The single alpha bit of ARGB1555 cannot be interpolated. Its mask is 0 here, so the loop
    // passes over it, and the bit is taken from the upper left pixel instead.
    constexpr uint32_t masks[4] = {k.r, k.g, k.b, L == kLayoutARGB1555 ? 0u : k.a};
    // Shift cuts the 16-bit fraction down to the range of the weights, so N must equal 65536 >>
    // Shift: 32 goes with 11, 256 with 8 and 16 with 12.
    const uint32_t wy = job.fraction >> Shift;
    for (int i = 0; i < job.count; ++i)
    {
        const uint32_t x = job.xStart + uint32_t(i) * job.xStep;
        const int pos = int(x >> 16), pos1 = NextColumn(c, pos);
        const uint32_t wx = (x >> Shift) & (N - 1);
        const uint32_t p00 = ReadPixel<k.bytes>(job.source, pos), p01 = ReadPixel<k.bytes>(job.source, pos1);
        const uint32_t p10 = ReadPixel<k.bytes>(job.nextSource, pos), p11 = ReadPixel<k.bytes>(job.nextSource, pos1);
        uint32_t out = L == kLayoutARGB1555 ? (p00 & 0x8000) : 0;
        for (uint32_t mask : masks)
        {
            if (!mask)
                continue;
            const int low = Bottom(mask);
            // Moving the channel down to bit 0 before weighting keeps the products small. Alpha
            // 0xFF000000 multiplied in place would overflow 32 bits.
            auto ch = [&](uint32_t p) { return (p & mask) >> low; };
            const uint32_t top = Lerp<N>(ch(p00), ch(p01), wx), bottom = Lerp<N>(ch(p10), ch(p11), wx);
            out |= (Lerp<N>(top, bottom, wy) << low) & mask;
        }
        WritePixel<k.bytes>(job.destination, i, out);
    }
}

const PixelLayout* KnownLayouts()
{
    static const struct List
    {
        PixelLayout layouts[kKnownLayoutCount];
        List()
        {
            for (int i = 0; i < kKnownLayoutCount; ++i)
                layouts[i].Init(uint32_t(kKnown[i].bytes * 8), kKnown[i].r, kKnown[i].g, kKnown[i].b, kKnown[i].a,
                                kLayoutInteger);
        }
    } list;
    return list.layouts;
}

// Equality covers the flags as well as the masks, so a layout with familiar masks but without
// kLayoutInteger, or with an extra flag, is not found.
int FindKnownLayout(const PixelLayout& layout)
{
    const PixelLayout* known = KnownLayouts();
    for (int i = 0; i < kKnownLayoutCount; ++i)
        if (known[i].Equals(layout))
            return i;
    return -1;
}

// A known layout, or the RGBA32 byte order: the layouts with dedicated conversion rows.
int FindDedicatedLayout(const PixelLayout& layout)
{
    const int known = FindKnownLayout(layout);
    if (known >= 0)
        return known;
    // Kept apart from the known list, so FindKnownLayout does not report this layout. It gets
    // dedicated conversion rows, but bilinear scaling of it goes through the generic routine.
    static const PixelLayout rgba32 = []
    {
        PixelLayout l;
        const KnownMasks& m = kKnown[kLayoutRGBA32Bytes];
        l.Init(uint32_t(m.bytes * 8), m.r, m.g, m.b, m.a, kLayoutInteger);
        return l;
    }();
    return rgba32.Equals(layout) ? kLayoutRGBA32Bytes : -1;
}

void FillSlot(BlitConverter::Channel& channel, const Slot& slot)
{
    channel.left = slot.left;
    channel.right = slot.right;
    channel.mask = slot.mask;
}

// Bilinear slot: an 8-bit value whose top bit is the channel's top bit; mask 0 contributes nothing.
void FillBilinearSlot(BlitConverter::Channel& channel, uint32_t s)
{
    if (!s)
    {
        // A right shift of 32 stands for an absent channel and must never be carried out;
        // BilinearGeneric tests the mask before it shifts.
        channel.left = 0;
        channel.right = 32;
        channel.mask = 0;
        return;
    }
    // Blue 0x1F gets left 3, so 31 is interpolated as 248 and shifted back by 3 afterwards. For a
    // channel wider than eight bits the mask drops the low bits that cannot be restored: 0x3FF
    // becomes 0x3FC.
    const int k = 7 - Top(s);
    channel.left = k > 0 ? uint32_t(k) : 0;
    channel.right = k > 0 ? 0 : uint32_t(-k);
    channel.mask = s & ((0xFFu >> channel.left) << channel.right);
}
} // namespace

void PixelLayout::Init(uint32_t bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask,
                       uint32_t flags)
{
    words[0] = bits | flags | kLayoutFromMasks;
    words[1] = redMask;
    words[2] = greenMask;
    words[3] = blueMask;
    words[4] = alphaMask;
    // Both words are put together with |= below, so they have to start at zero when a layout is
    // initialized again.
    words[5] = words[6] = 0;
    // Packs one byte per channel: the width into words[5] and the top bit into words[6], where 255
    // stands for no channel. RGB565 gives 0x00050605 and 0xFF0F0A04. The width is the span from
    // lowest to highest bit, so masks are taken to have no gaps.
    auto describe = [this](uint32_t mask, int shift) {
        const int top = Top(mask);
        const uint32_t width = mask ? uint32_t(top - Bottom(mask) + 1) : 0;
        words[5] |= width << shift;
        words[6] |= uint32_t(mask ? top : 255) << shift;
    };
    describe(blueMask, 0);
    describe(greenMask, 8);
    describe(redMask, 16);
    describe(alphaMask, 24);
}

// Only the first five words are compared: size with flags, and the four masks. The last two are
// derived from the masks and can add no difference.
bool PixelLayout::Equals(const PixelLayout& other) const
{
    return std::memcmp(words, other.words, 5 * sizeof(uint32_t)) == 0;
}

// An index out of range yields the first layout instead of failing. The reference points into a
// static list and stays valid.
const PixelLayout& GetKnownPixelLayout(int index)
{
    return KnownLayouts()[index < 0 || index >= kKnownLayoutCount ? 0 : index];
}

// Only the pointer is stored, not the pixels, so the memory must outlive every use of the surface.
void BlitSurface::Init(int w, int h, int p, const PixelLayout& l, void* d)
{
    width = w;
    height = h;
    pitch = p;
    layout = l;
    data = static_cast<uint8_t*>(d);
}

void BlitRect::Init(int x0, int y0, int w, int h)
{
    x = x0;
    y = y0;
    width = w;
    height = h;
}

bool BlitRect::Intersect(const BlitRect& a, const BlitRect& b, BlitRect& out)
{
    // Right and bottom edges are inclusive. A rectangle at 0 with width 4 ends at 3, so one that
    // starts at 4 touches it without overlapping.
    const int aRight = a.x + a.width - 1, aBottom = a.y + a.height - 1;
    const int bRight = b.x + b.width - 1, bBottom = b.y + b.height - 1;
    if (aRight < b.x || bRight < a.x || aBottom < b.y || bBottom < a.y)
        return false;
    out.x = std::max(a.x, b.x);
    out.y = std::max(a.y, b.y);
    out.width = std::min(aRight, bRight) - out.x + 1;
    out.height = std::min(aBottom, bBottom) - out.y + 1;
    // An empty rectangle inside the other one passes the tests above and is caught here. The
    // result is already written by then, so out means something only when the return value is
    // true.
    return out.width >= 1 && out.height >= 1;
}

// Operation 1 point-samples equal layouts, 2 converts, 3 converts while point-sampling and 5
// scales equal layouts bilinearly. The routine is cleared first, so every early return and any
// other number leaves it null, and callers must test it before the first row.
void BlitConverter::Setup(const PixelLayout& destinationLayout, const PixelLayout& sourceLayout, int op)
{
    routine = nullptr;
    // The row routines hold a pixel in 32 bits, so anything wider is turned away before the fields
    // are set.
    if (destinationLayout.GetBitsPerPixel() > 32 || sourceLayout.GetBitsPerPixel() > 32)
        return;
    destination = destinationLayout;
    source = sourceLayout;
    operation = op;
    // Clears the slots of an earlier Setup, since the cases below fill only the channels they use.
    for (Channel& channel : channels)
        channel = Channel();
    fill = 0;
    const int sourceIndex = FindKnownLayout(sourceLayout);
    const int sb = sourceLayout.GetBytesPerPixel(), db = destinationLayout.GetBytesPerPixel();
    const bool sizesKnown = sb >= 1 && sb <= 4 && db >= 1 && db <= 4;
    switch (op)
    {
    case 1:
        switch (sb)
        {
        case 1: routine = &PointCopy<1>; break;
        case 2: routine = &PointCopy<2>; break;
        case 3: routine = &PointCopy<3>; break;
        case 4: routine = &PointCopy<4>; break;
        default: break;
        }
        return;
    case 2:
    case 3:
    {
        const int dedicatedSource = FindDedicatedLayout(sourceLayout),
                  dedicatedDestination = FindDedicatedLayout(destinationLayout);
        if (dedicatedSource >= 0 && dedicatedDestination >= 0)
        {
            routine = op == 2 ? kDedicatedTable<false>[dedicatedSource][dedicatedDestination]
                              : kDedicatedTable<true>[dedicatedSource][dedicatedDestination];
            // The entry is null when both sides have the same layout; the generic path below then
            // does the work.
            if (routine)
                return;
        }
        // A grey layout keeps its luminance mask in the word that otherwise holds blue. Using it
        // for red and green too gives three equal colours.
        const bool greySource = sourceLayout.Has(kLayoutLuminance);
        const uint32_t sr = greySource ? sourceLayout.words[3] : sourceLayout.words[1];
        const uint32_t sg = greySource ? sourceLayout.words[3] : sourceLayout.words[2];
        const uint32_t sbm = sourceLayout.words[3];
        const bool greyDestination = destinationLayout.Has(kLayoutLuminance);
        if (greyDestination)
        {
            // For a grey destination the colours go to eight bits first, because the weight table
            // is indexed by bytes. The luminance slot then moves the weighted sum to its mask: for
            // 0x0F it shifts right by 4.
            FillSlot(channels[kRed], ToByteSlot(sr));
            FillSlot(channels[kGreen], ToByteSlot(sg));
            FillSlot(channels[kBlue], ToByteSlot(sbm));
            const uint32_t l = destinationLayout.words[3];
            if (l)
            {
                const int k = Top(l) - 7;
                channels[kLuminance].left = k > 0 ? uint32_t(k) : 0;
                channels[kLuminance].right = k > 0 ? 0 : uint32_t(-k);
                channels[kLuminance].mask = l & ((0xFFu >> channels[kLuminance].right) << channels[kLuminance].left);
            }
        }
        else
        {
            FillSlot(channels[kRed], MapSlot(sr, destinationLayout.words[1]));
            FillSlot(channels[kGreen], MapSlot(sg, destinationLayout.words[2]));
            FillSlot(channels[kBlue], MapSlot(sbm, destinationLayout.words[3]));
        }
        FillSlot(channels[kAlpha], MapSlot(sourceLayout.words[4], destinationLayout.words[4]));
        fill = sourceLayout.words[4] == 0 ? destinationLayout.words[4] : 0;
        if (!sizesKnown)
            return;
        if (op == 2)
            routine = greyDestination ? kGenericTable<true, false>[sb - 1][db - 1]
                                      : kGenericTable<false, false>[sb - 1][db - 1];
        else
            routine = greyDestination ? kGenericTable<true, true>[sb - 1][db - 1]
                                      : kGenericTable<false, true>[sb - 1][db - 1];
        return;
    }
    case 5:
    {
        // The destination layout plays no part here, because bilinear routines write in the layout
        // they read. BlitSurfaces asks for operation 5 only when the two layouts are equal.
        switch (sourceIndex)
        {
        case kLayoutRGB565: routine = &BilinearDedicated<kLayoutRGB565, 32, 11>; return;
        case kLayoutRGB888: routine = &BilinearDedicated<kLayoutRGB888, 256, 8>; return;
        case kLayoutARGB1555: routine = &BilinearDedicated<kLayoutARGB1555, 32, 11>; return;
        case kLayoutARGB4444: routine = &BilinearDedicated<kLayoutARGB4444, 16, 12>; return;
        case kLayoutARGB8888: routine = &BilinearDedicated<kLayoutARGB8888, 256, 8>; return;
        default: break;
        }
        const bool grey = sourceLayout.Has(kLayoutLuminance);
        if (grey)
        {
            FillBilinearSlot(channels[kLuminance], sourceLayout.words[3]);
            FillBilinearSlot(channels[kAlpha], sourceLayout.words[4]);
        }
        else
            for (int s = 0; s < 4; ++s)
                FillBilinearSlot(channels[s], sourceLayout.words[1 + s]);
        switch (sb)
        {
        case 1: routine = grey ? &BilinearGeneric<1, true> : &BilinearGeneric<1, false>; break;
        case 2: routine = grey ? &BilinearGeneric<2, true> : &BilinearGeneric<2, false>; break;
        case 3: routine = grey ? &BilinearGeneric<3, true> : &BilinearGeneric<3, false>; break;
        case 4: routine = grey ? &BilinearGeneric<4, true> : &BilinearGeneric<4, false>; break;
        default: break;
        }
        return;
    }
    default: return;
    }
}

void BlitSurfaces(BlitSurface& destination, const BlitSurface& source, int mode)
{
    // Has the grey table ready before any row is converted; ConvertGeneric asks for the same table
    // on every call.
    Grey();
    if (destination.width <= 0 || destination.height <= 0 || !destination.data || source.width <= 0 ||
        source.height <= 0 || !source.data)
        return;
    if (mode != kBlitPointScale && mode != kBlitBilinearScale)
        mode = kBlitNoScale;
    const bool sizesDiffer = destination.width != source.width || destination.height != source.height;
    // Equal layouts start at 0 and others at 2; scaling adds 1 for point sampling or 5 for
    // bilinear. That gives 0 to 3, 5 and 7. Without scaling, differing sizes add nothing and only
    // the common area is copied.
    int op = destination.layout.Equals(source.layout) ? 0 : 2;
    if (sizesDiffer)
        op += mode == kBlitPointScale ? 1 : mode == kBlitBilinearScale ? 5 : 0;
    const int rows = std::min(source.height, destination.height);
    const int columns = std::min(source.width, destination.width);
    if (op == 0)
    {
        // A plain copy never interprets the pixels, so it comes before the integer check and works
        // for float layouts too. memmove allows a source row and its destination row to overlap.
        const size_t bytes = size_t(destination.layout.GetBytesPerPixel()) * size_t(columns);
        for (int y = 0; y < rows; ++y)
            std::memmove(destination.data + int64_t(y) * destination.pitch, source.data + int64_t(y) * source.pitch,
                         bytes);
        return;
    }
    if (!destination.layout.Has(kLayoutInteger) || !source.layout.Has(kLayoutInteger))
    {
        ErrorString("Float blitting is not supported in the standalone player");
        return;
    }
    BlitConverter converter;
    // There is no bilinear routine that also converts, so 7 loses its 4 and becomes 3: conversion
    // with point sampling. A 5 does not contain the 2 and passes unchanged.
    converter.Setup(destination.layout, source.layout, (op & 2) ? (op & ~4) : op);
    converter.sourceWidth = source.width;
    if (!converter.routine)
        return;
    BlitRowJob job = {};
    // Odd operations scale and even ones do not. Setup stores the operation before it picks a
    // routine, so the value is valid once the routine is known to be set.
    if (!(converter.operation & 1))
    {
        job.count = columns;
        // Rows that follow each other without a gap in both images convert as one long row.
        const int64_t pixels = int64_t(columns) * rows;
        if (rows > 1 && destination.pitch == columns * destination.layout.GetBytesPerPixel() &&
            source.pitch == columns * source.layout.GetBytesPerPixel() && pixels <= INT32_MAX)
        {
            job.count = int(pixels);
            job.destination = destination.data;
            job.source = job.nextSource = source.data;
            converter.routine(converter, job);
            return;
        }
        for (int y = 0; y < rows; ++y)
        {
            job.destination = destination.data + int64_t(y) * destination.pitch;
            job.source = job.nextSource = source.data + int64_t(y) * source.pitch;
            converter.routine(converter, job);
        }
        return;
    }
    // A size shifted left by 16 would overflow 32 bits from 32768 on, so the steps are worked out
    // in 64 bits.
    int64_t xStep, xStart, yStep, y;
    if (converter.operation == 5)
    {
        auto axis = [](int s, int d, int64_t& step, int64_t& start) {
            if (d < s)
            {
                // When shrinking, samples sit at the centre of the area they stand for, less half
                // a source pixel. From 8 to 4 the step is 131072 and the start 32768, so the first
                // result is the average of pixels 0 and 1.
                step = (int64_t(s) << 16) / d;
                start = (step >> 1) - 32768;
            }
            else
            {
                // When enlarging, the first sample hits the first source pixel and the last one
                // nearly the last. From 4 to 8 the step is 28086, which ends at 196602, just short
                // of column 3. The test on d avoids a division by zero for a single pixel.
                step = ((int64_t(s) << 16) - 65536) / (d > 1 ? d - 1 : 1);
                start = 0;
            }
        };
        axis(source.width, destination.width, xStep, xStart);
        axis(source.height, destination.height, yStep, y);
    }
    else
    {
        xStep = (int64_t(source.width) << 16) / destination.width;
        // Starting half a step in samples the middle of each area: from 8 to 4 columns this reads
        // 1, 3, 5 and 7.
        xStart = xStep >> 1;
        yStep = (int64_t(source.height) << 16) / destination.height;
        y = yStep >> 1;
    }
    job.count = destination.width;
    job.xStart = uint32_t(xStart);
    job.xStep = uint32_t(xStep);
    for (int i = 0; i < destination.height; ++i, y += yStep)
    {
        const int r = int(uint32_t(y) >> 16);
        job.destination = destination.data + int64_t(i) * destination.pitch;
        job.source = source.data + int64_t(r) * source.pitch;
        // The last row stands in for the one below it, so bilinear scaling does not read past the
        // image. Only the bilinear routines use nextSource and the fraction.
        job.nextSource = r + 1 < source.height ? job.source + source.pitch : job.source;
        job.fraction = uint32_t(y) & 0xFFFF;
        converter.routine(converter, job);
    }
}

void BlitSurfaceAt(BlitSurface& destination, int x, int y, const BlitSurface& source)
{
    BlitRect whole, placed, overlap;
    whole.Init(0, 0, destination.width, destination.height);
    placed.Init(x, y, source.width, source.height);
    // The null checks come before the pointer arithmetic below, and without an overlap nothing is
    // drawn.
    if (!BlitRect::Intersect(whole, placed, overlap) || !destination.data || !source.data)
        return;
    BlitSurface to, from;
    to.Init(overlap.width, overlap.height, destination.pitch, destination.layout,
            destination.data + int64_t(overlap.x) * destination.layout.GetBytesPerPixel() +
                int64_t(overlap.y) * destination.pitch);
    // The source begins where the overlap does, measured from its own corner. A source 10 wide
    // placed at x = -3 starts at column 3 and keeps 7 columns. Both views keep the pitch of their
    // full image, so stepping down a row still works.
    from.Init(overlap.width, overlap.height, source.pitch, source.layout,
              source.data + int64_t(overlap.x - x) * source.layout.GetBytesPerPixel() +
                  int64_t(overlap.y - y) * source.pitch);
    // Both views have the size of the overlap, so this call only copies or converts.
    BlitSurfaces(to, from, kBlitNoScale);
}
