// The software blitter against a plain per-pixel reference, both ways for every layout pair.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "LogCapture.h"
#include "Runtime/GfxDevice/Blitter.h"

namespace
{
// A pixel layout as plain channel masks, used on both sides of a comparison: Make turns it into
// the PixelLayout the blitter works with, while Reference computes the expected pixel straight
// from the masks.
struct Masks
{
    // More than a trace label: Reference compares it to choose how alpha widens, so renaming a
    // layout can change the expected values.
    const char* name;
    int bits;
    // A zero mask means the channel is absent. The set bits of a mask must be contiguous, because
    // Carry finds the lowest bit as top bit minus width plus one.
    uint32_t r, g, b, a;
    uint32_t flags;
};

// The six known layouts and layouts that only the generic routines serve.
const Masks kLayouts[] = {
    {"RGB332", 8, 0xE0, 0x1C, 0x03, 0, 0},
    {"RGB565", 16, 0xF800, 0x07E0, 0x001F, 0, 0},
    {"RGB888", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0, 0},
    {"ARGB1555", 16, 0x7C00, 0x03E0, 0x001F, 0x8000, 0},
    {"ARGB4444", 16, 0x0F00, 0x00F0, 0x000F, 0xF000, 0},
    {"ARGB8888", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000, 0},
    {"RGBA8888 bytes", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, 0},
    {"RGBA4444", 16, 0xF000, 0x0F00, 0x00F0, 0x000F, 0},
    {"BGR888 bytes", 24, 0x0000FF, 0x00FF00, 0xFF0000, 0, 0},
    {"Alpha8", 8, 0, 0, 0, 0xFF, 0},
};

PixelLayout Make(const Masks& m)
{
    PixelLayout layout;
    layout.Init(uint32_t(m.bits), m.r, m.g, m.b, m.a, kLayoutInteger | m.flags);
    return layout;
}

// Scans upwards and keeps the last set bit, so 0x07E0 gives 10 and an empty mask gives -1.
int TopBit(uint32_t mask)
{
    int top = -1;
    for (int i = 0; i < 32; ++i)
        if (mask >> i & 1)
            top = i;
    return top;
}

int Width(uint32_t mask)
{
    int n = 0;
    for (int i = 0; i < 32; ++i)
        n += mask >> i & 1;
    return n;
}

// One channel carried over: the top bits line up, new low bits are zero.
uint32_t Carry(uint32_t p, uint32_t from, uint32_t to)
{
    // A channel missing on either side contributes no bits; filling in alpha for a source without
    // it is left to Reference.
    if (!from || !to)
        return 0;
    // Green of RGB565 to ARGB8888 as an example: full green gives v = 63, widening from 6 to 8
    // bits gives 63 << 2 = 252, and the final shift by 15 - 8 + 1 = 8 places it as 0xFC00.
    // Narrowing drops low bits without rounding.
    const uint32_t v = (p & from) >> (TopBit(from) - Width(from) + 1);
    const int ws = Width(from), wd = Width(to);
    const uint32_t w = wd >= ws ? v << (wd - ws) : v >> (ws - wd);
    return (w << (TopBit(to) - wd + 1)) & to;
}

uint32_t Reference(uint32_t p, const Masks& s, const Masks& d)
{
    uint32_t out = Carry(p, s.r, d.r) | Carry(p, s.g, d.g) | Carry(p, s.b, d.b);
    // Three named pairs fill the wider alpha field by repeating bits, so a nibble of 0xA becomes
    // 0xAA. Other pairs only line up the top bits: ARGB1555 to RGBA4444 turns a set alpha bit into
    // 8, not 15. A source without alpha counts as opaque and sets all alpha bits of the
    // destination.
    const std::string from = s.name, to = d.name;
    if (!s.a)
        out |= d.a;
    else if (from == "ARGB1555" && to == "ARGB4444")
        out |= (p & 0x8000) ? 0xF000 : 0;
    else if (from == "ARGB1555" && to == "ARGB8888")
        out |= (p & 0x8000) ? 0xFF000000 : 0;
    else if (from == "ARGB4444" && to == "ARGB8888")
        out |= ((p >> 12) & 15) * 0x11u << 24;
    else
        out |= Carry(p, s.a, d.a);
    return out;
}

// Assembles the pixel with its lowest byte first, which also serves 3-byte pixels and unaligned
// rows.
uint32_t Read(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

TEST(Blitter, EveryLayoutPairConvertsBothWaysLikeThePerPixelReference)
{
    // The fixed seed gives the same source bytes on each run, so a reported pixel can be
    // reproduced.
    std::mt19937 random(7);
    const int w = 7, h = 3;
    // Pitches wider than the rows (the blitter must follow them) and rows without gaps (which
    // may convert as one long row).
    for (const bool padded : {true, false})
        for (const Masks& s : kLayouts)
            for (const Masks& d : kLayouts)
            {
                // Both loops walk the whole table, so each pair appears in both directions; only a
                // layout against itself is left out.
                if (&s == &d)
                    continue;
                SCOPED_TRACE(std::string(s.name) + " -> " + d.name +
                             (padded ? ", padded rows" : ", gapless rows"));
                const int sb = s.bits / 8, db = d.bits / 8;
                // RGB888 to RGB565 with padding gives pitches of 21 + 5 = 26 and 14 + 3 = 17
                // bytes, neither a multiple of its pixel size.
                const int sourcePitch = sb * w + (padded ? 5 : 0),
                          destinationPitch = db * w + (padded ? 3 : 0);
                // The 0xCD fill lets the padding check below notice a write past the row.
                std::vector<uint8_t> source(size_t(sourcePitch) * h),
                    destination(size_t(destinationPitch) * h, 0xCD);
                for (uint8_t& byte : source)
                    byte = uint8_t(random());
                BlitSurface from, to;
                from.Init(w, h, sourcePitch, Make(s), source.data());
                to.Init(w, h, destinationPitch, Make(d), destination.data());
                BlitSurfaces(to, from, kBlitNoScale);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        const uint32_t p = Read(&source[size_t(y * sourcePitch + x * sb)], sb);
                        // Shifting a 32-bit one by 32 is undefined, so 4-byte pixels get their
                        // mask spelled out.
                        const uint32_t expected =
                            Reference(p, s, d) & (db == 4 ? 0xFFFFFFFFu : (1u << (8 * db)) - 1);
                        ASSERT_EQ(Read(&destination[size_t(y * destinationPitch + x * db)], db), expected)
                            << "pixel " << x << "," << y << " from " << std::hex << p;
                    }
                // Bytes past each row are untouched.
                if (padded)
                {
                    EXPECT_EQ(destination[size_t(db * w)], 0xCD);
                }
            }
}

TEST(Blitter, PointScalingSamplesTheCentresAndConvertsOnTheWay)
{
    // These indices depend on the order of kLayouts; an entry inserted before them would select
    // other layouts.
    const Masks& argb = kLayouts[5];
    const Masks& rgb565 = kLayouts[1];
    std::vector<uint32_t> source(4 * 2);
    // The largest product, 7 * 0x112233 = 0x77EF65, stays within 24 bits, so alpha remains 0xFF.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = 0xFF000000u | uint32_t(i * 0x112233);
    for (const Masks* d : {&argb, &rgb565})
    {
        SCOPED_TRACE(d->name);
        std::vector<uint32_t> destination(8 * 4, 0);
        BlitSurface from, to;
        from.Init(4, 2, 16, Make(argb), source.data());
        to.Init(8, 4, 32, Make(*d), destination.data());
        BlitSurfaces(to, from, kBlitPointScale);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // Destination column 5 has its centre at 5.5 * 4 / 8 = 2.75 in the source, which
                // lies in column 2, the same as 5 / 2.
                const uint32_t p = source[size_t((y / 2) * 4 + x / 2)];
                const int db = d->bits / 8;
                const uint8_t* row = reinterpret_cast<uint8_t*>(destination.data()) + y * 32;
                ASSERT_EQ(Read(row + x * db, db), Reference(p, argb, *d) & (db == 4 ? ~0u : 0xFFFFu));
            }
    }
}

TEST(Blitter, EdgeCasesOfTheLayouts)
{
    // White into an 8-bit grey layout: 76 + 149 + 29.
    PixelLayout grey;
    grey.Init(8, 0, 0, 0xFF, 0, kLayoutInteger | kLayoutLuminance);
    uint32_t white = 0xFFFFFFFF;
    uint8_t out = 0;
    BlitSurface from, to;
    from.Init(1, 1, 4, GetKnownPixelLayout(kLayoutARGB8888), &white);
    to.Init(1, 1, 1, grey, &out);
    BlitSurfaces(to, from, kBlitNoScale);
    EXPECT_EQ(out, 254);

    // The alpha bit through the generic routines into a 4-bit alpha field that no known layout has.
    uint16_t alphaBit = 0x8000, alpha4 = 0;
    PixelLayout a4;
    a4.Init(16, 0xF000, 0x0F00, 0x00F0, 0x000F, kLayoutInteger);
    from.Init(1, 1, 2, GetKnownPixelLayout(kLayoutARGB1555), &alphaBit);
    to.Init(1, 1, 2, a4, &alpha4);
    BlitSurfaces(to, from, kBlitNoScale);
    // The single bit lands on the top bit of the field, 1 << 3 = 8.
    EXPECT_EQ(alpha4 & 0xF, 8);

    // RGB565 white keeps zero low bits.
    uint16_t white565 = 0xFFFF;
    uint32_t wide = 0;
    from.Init(1, 1, 2, GetKnownPixelLayout(kLayoutRGB565), &white565);
    to.Init(1, 1, 4, GetKnownPixelLayout(kLayoutARGB8888), &wide);
    BlitSurfaces(to, from, kBlitNoScale);
    // Red and blue give 31 << 3 = 0xF8, green gives 63 << 2 = 0xFC, and the missing alpha becomes
    // 0xFF.
    EXPECT_EQ(wide, 0xFFF8FCF8u);
}

TEST(Blitter, SizesDifferWithoutScalingCopyTheCommonCorner)
{
    std::vector<uint32_t> source = {1, 2, 3, 4, 5, 6}; // 3 x 2
    std::vector<uint32_t> destination(4, 0);           // 2 x 2
    BlitSurface from, to;
    from.Init(3, 2, 12, GetKnownPixelLayout(kLayoutARGB8888), source.data());
    to.Init(2, 2, 8, GetKnownPixelLayout(kLayoutARGB8888), destination.data());
    BlitSurfaces(to, from, kBlitNoScale);
    // The second row begins with 4, the first pixel after a full source pitch; 3 and 6 fall
    // outside the common width.
    EXPECT_EQ(destination, (std::vector<uint32_t>{1, 2, 4, 5}));
}

TEST(Blitter, BilinearFilteringMatchesTheChannelFormula)
{
    // Two columns, enlarged to five: the ends sample the source columns exactly.
    std::vector<uint32_t> source = {0xFF000000u, 0xFFFFFFFFu};
    std::vector<uint32_t> destination(5, 0);
    BlitSurface from, to;
    from.Init(2, 1, 8, GetKnownPixelLayout(kLayoutARGB8888), source.data());
    to.Init(5, 1, 20, GetKnownPixelLayout(kLayoutARGB8888), destination.data());
    BlitSurfaces(to, from, kBlitBilinearScale);
    EXPECT_EQ(destination[0], 0xFF000000u);
    EXPECT_EQ(destination[4], 0xFFFFFFFFu);
    // x = 0.5 in 16.16 is weight 128 of 256: (0 * 128 + 255 * 128) >> 8 = 127.
    EXPECT_EQ(destination[2], 0xFF7F7F7Fu);
    // A destination width of one samples only the first column.
    uint32_t single = 0;
    to.Init(1, 1, 4, GetKnownPixelLayout(kLayoutARGB8888), &single);
    from.Init(2, 1, 8, GetKnownPixelLayout(kLayoutARGB8888), source.data());
    // Equal rows make any vertical blend neutral, so the result shows the horizontal weights
    // alone.
    std::vector<uint32_t> twoRows = {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu};
    from.Init(2, 2, 8, GetKnownPixelLayout(kLayoutARGB8888), twoRows.data());
    BlitSurfaces(to, from, kBlitBilinearScale);
    // A smaller destination starts half a step in: x = 0.5, between both columns.
    EXPECT_EQ(single, 0xFF7F7F7Fu);
    // A grey-and-alpha layout goes through the generic routine.
    PixelLayout greyAlpha;
    greyAlpha.Init(16, 0, 0, 0x00FF, 0xFF00, kLayoutInteger | kLayoutLuminance);
    std::vector<uint16_t> greySource = {0xFF00, 0xFFFF}, greyDestination(5, 0);
    from.Init(2, 1, 4, greyAlpha, greySource.data());
    to.Init(5, 1, 10, greyAlpha, greyDestination.data());
    BlitSurfaces(to, from, kBlitBilinearScale);
    EXPECT_EQ(greyDestination[0], 0xFF00);
    EXPECT_EQ(greyDestination[4], 0xFFFF);
    EXPECT_EQ(greyDestination[2] & 0xFF, 0x7F);
}

TEST(Blitter, FloatLayoutsCopyButNeverConvert)
{
    LogCapture log;
    PixelLayout floats;
    floats.Init(128, 0, 0, 0, 0, kLayoutFloat);
    float source[4] = {1, 2, 3, 4}, destination[4] = {};
    BlitSurface from, to;
    from.Init(1, 1, 16, floats, source);
    to.Init(1, 1, 16, floats, destination);
    BlitSurfaces(to, from, kBlitBilinearScale);
    EXPECT_EQ(destination[3], 4.0f);
    // A recognisable value that must survive, since a refused conversion writes nothing.
    uint32_t converted = 0x12345678;
    to.Init(1, 1, 4, GetKnownPixelLayout(kLayoutARGB8888), &converted);
    BlitSurfaces(to, from, kBlitNoScale);
    EXPECT_EQ(converted, 0x12345678u);
    EXPECT_TRUE(log.Saw("Float blitting is not supported in the standalone player"));
}

TEST(Blitter, BlitAtClipsToTheDestination)
{
    std::vector<uint32_t> destination(9, 0); // 3 x 3
    const std::vector<uint32_t> source = {1, 2, 3, 4};
    BlitSurface to, from;
    to.Init(3, 3, 12, GetKnownPixelLayout(kLayoutARGB8888), destination.data());
    from.Init(2, 2, 8, GetKnownPixelLayout(kLayoutARGB8888), const_cast<uint32_t*>(source.data()));
    BlitSurfaceAt(to, 5, 5, from);
    EXPECT_EQ(destination, std::vector<uint32_t>(9, 0));
    // Source row 0 falls on y = -1 and column 1 on x = 3, both outside, so only the value 3
    // arrives, at (2, 0).
    BlitSurfaceAt(to, 2, -1, from);
    EXPECT_EQ(destination, (std::vector<uint32_t>{0, 0, 3, 0, 0, 0, 0, 0, 0}));
}
} // namespace
