// Software decoding of the ETC2 family (opaque, punch-through alpha, with EAC alpha), for
// drivers without it and for reading pixels of compressed textures. Every block is read as a
// big-endian 64-bit word; pixel indices run down the columns of the 4x4 block.
#include <algorithm>
#include <cstring>

#include "Runtime/Shaders/Textures/Image.h"

namespace
{
// Each row holds a small and a large step. The low bit of a pixel's index picks the step and the
// high bit negates it.
const int kModifierTable[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                  {18, 60}, {24, 80}, {33, 106}, {47, 183}};
const int kDistanceTable[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// A pixel's 3-bit code picks a column: codes 0 to 3 lower the base alpha, codes 4 to 7 raise it or
// leave it.
const int kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// Assembled byte by byte, so the result does not depend on the host's byte order.
inline uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}
// Both ends are inclusive, so 39 and 37 read three bits. The range must be narrower than 64 bits,
// or the shift that builds the mask is undefined.
inline unsigned Bits(uint64_t v, int high, int low)
{
    return (unsigned)((v >> low) & ((1ull << (high - low + 1)) - 1));
}
inline uint8_t Clamp255(int v)
{
    return (uint8_t)std::clamp(v, 0, 255);
}
// Multiplying by 17 repeats the four bits, so that 15 reaches 255 and 8 becomes 136. The wider
// variants below refill the low bits from the top ones in the same way: five bits of 16 become
// 132.
inline int Extend4(int v)
{
    return v * 17;
}
inline int Extend5(int v)
{
    return (v << 3) | (v >> 2);
}
inline int Extend6(int v)
{
    return (v << 2) | (v >> 4);
}
inline int Extend7(int v)
{
    return (v << 1) | (v >> 6);
}
// Three-bit two's complement, from -4 to 3: 5 becomes -3.
inline int SignExtend3(unsigned v)
{
    return (v & 4) ? (int)v - 8 : (int)v;
}

// Decodes one colour block into 16 RGBA pixels (index x * 4 + y, y = 0 the block's first row).
// With punchThrough the bit that marks differential mode instead says whether the block is
// opaque; a non-opaque block makes index 2 transparent.
void DecodeColorBlock(uint64_t b, bool punchThrough, uint8_t out[16][4])
{
    const unsigned lowBits = (unsigned)b;
    // The two bits of a pixel's index lie 16 apart: pixel 0 takes its high bit from bit 16 and its
    // low bit from bit 0.
    auto index = [lowBits](int i) { return (int)(((lowBits >> (i + 16)) & 1) << 1 | ((lowBits >> i) & 1)); };
    const bool diffBit = Bits(b, 33, 33) != 0;
    const bool differential = punchThrough || diffBit;
    const bool opaque = !punchThrough || diffBit;
    auto put = [&out](int i, int r, int g, int bl, int a)
    { out[i][0] = Clamp255(r), out[i][1] = Clamp255(g), out[i][2] = Clamp255(bl), out[i][3] = (uint8_t)a; };

    int base[2][3];
    if (!differential)
    {
        base[0][0] = Extend4(Bits(b, 63, 60)), base[1][0] = Extend4(Bits(b, 59, 56));
        base[0][1] = Extend4(Bits(b, 55, 52)), base[1][1] = Extend4(Bits(b, 51, 48));
        base[0][2] = Extend4(Bits(b, 47, 44)), base[1][2] = Extend4(Bits(b, 43, 40));
    }
    else
    {
        // The second colour is the first plus a signed 3-bit difference. A sum outside 0 to 31 is
        // no colour but selects another mode, as with red 30 + 3 = 33. The tests must run in the
        // order red, green, blue, since the first overflow decides and the later fields then mean
        // something else.
        const int r = Bits(b, 63, 59), g = Bits(b, 55, 51), bl = Bits(b, 47, 43);
        const int r2 = r + SignExtend3(Bits(b, 58, 56)), g2 = g + SignExtend3(Bits(b, 50, 48)),
                  b2 = bl + SignExtend3(Bits(b, 42, 40));
        if (r2 < 0 || r2 > 31)
        {
            // T mode: one colour and a second one spread by a distance.
            const int c1[3] = {Extend4((int)(Bits(b, 60, 59) << 2 | Bits(b, 57, 56))),
                               Extend4(Bits(b, 55, 52)), Extend4(Bits(b, 51, 48))};
            const int c2[3] = {Extend4(Bits(b, 47, 44)), Extend4(Bits(b, 43, 40)), Extend4(Bits(b, 39, 36))};
            // Bit 33 is skipped because it is the mode or opacity flag, so the three index bits
            // come from 35, 34 and 32.
            const int d = kDistanceTable[Bits(b, 35, 34) << 1 | Bits(b, 32, 32)];
            for (int i = 0; i < 16; ++i)
            {
                const int k = index(i);
                if (!opaque && k == 2)
                    put(i, 0, 0, 0, 0);
                else if (k == 0)
                    put(i, c1[0], c1[1], c1[2], 255);
                else
                {
                    // Index 0 shows the first colour unchanged; 1, 2 and 3 show the second one
                    // lighter, plain and darker.
                    const int off = k == 1 ? d : k == 3 ? -d : 0;
                    put(i, c2[0] + off, c2[1] + off, c2[2] + off, 255);
                }
            }
            return;
        }
        if (g2 < 0 || g2 > 31)
        {
            // H mode: two colours, each spread by the distance.
            const int r1 = Bits(b, 62, 59), g1 = Bits(b, 58, 56) << 1 | Bits(b, 52, 52),
                      b1 = Bits(b, 51, 51) << 3 | Bits(b, 49, 47);
            const int rr2 = Bits(b, 46, 43), gg2 = Bits(b, 42, 39), bb2 = Bits(b, 38, 35);
            // Two bits of the distance index are stored and the lowest comes from comparing the
            // colours as 12-bit numbers: 0x123 against 0x122 gives 1. Equal colours also give 1.
            const int order = ((r1 << 8) | (g1 << 4) | b1) >= ((rr2 << 8) | (gg2 << 4) | bb2) ? 1 : 0;
            const int d = kDistanceTable[Bits(b, 34, 34) << 2 | Bits(b, 32, 32) << 1 | order];
            const int c[2][3] = {{Extend4(r1), Extend4(g1), Extend4(b1)},
                                 {Extend4(rr2), Extend4(gg2), Extend4(bb2)}};
            for (int i = 0; i < 16; ++i)
            {
                const int k = index(i);
                if (!opaque && k == 2)
                {
                    put(i, 0, 0, 0, 0);
                    continue;
                }
                // The high index bit picks the colour and the low bit the sign, so index 3 is the
                // second colour minus the distance.
                const int* col = c[k >> 1];
                const int off = (k & 1) ? -d : d;
                put(i, col[0] + off, col[1] + off, col[2] + off, 255);
            }
            return;
        }
        if (b2 < 0 || b2 > 31)
        {
            // Planar mode: a colour gradient over the block, always opaque.
            const int ro = Extend6(Bits(b, 62, 57)), go = Extend7(Bits(b, 56, 56) << 6 | Bits(b, 54, 49)),
                      bo = Extend6(Bits(b, 48, 48) << 5 | Bits(b, 44, 43) << 3 | Bits(b, 41, 39));
            const int rh = Extend6(Bits(b, 38, 34) << 1 | Bits(b, 32, 32)), gh = Extend7(Bits(b, 31, 25)),
                      bh = Extend6(Bits(b, 24, 19));
            const int rv = Extend6(Bits(b, 18, 13)), gv = Extend7(Bits(b, 12, 6)),
                      bv = Extend6(Bits(b, 5, 0));
            // The three colours belong to x = y = 0, x = 4 and y = 4, so the last two lie just
            // outside the block. The 2 rounds the division by 4. With red 0, 255 and 0 for them, x
            // = 3 gives (765 + 2) >> 2 = 191. Sums beyond a byte are clamped by put.
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y)
                    put(x * 4 + y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                        (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                        (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
            return;
        }
        base[0][0] = Extend5(r), base[1][0] = Extend5(r2);
        base[0][1] = Extend5(g), base[1][1] = Extend5(g2);
        base[0][2] = Extend5(bl), base[1][2] = Extend5(b2);
    }

    // Each half of the block has its own base colour and step row. With flip set the halves are
    // top and bottom, otherwise left and right.
    const int table[2] = {(int)Bits(b, 39, 37), (int)Bits(b, 36, 34)};
    const bool flip = Bits(b, 32, 32) != 0;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int i = x * 4 + y, k = index(i);
            const int sub = flip ? (y >= 2) : (x >= 2);
            if (!opaque && k == 2)
            {
                put(i, 0, 0, 0, 0);
                continue;
            }
            int mod = kModifierTable[table[sub]][k & 1];
            if (k & 2)
                mod = -mod;
            // In a block that is not opaque, index 0 is the plain base colour, as index 2 is spent
            // on transparency.
            if (!opaque && k == 0)
                mod = 0;
            put(i, base[sub][0] + mod, base[sub][1] + mod, base[sub][2] + mod, 255);
        }
}

// Overwrites the alpha that DecodeColorBlock set, so it must run after it. The codes run downwards
// from bit 47: pixel 0 uses bits 47 to 45 and pixel 15 bits 2 to 0. Base 100, multiplier 2 and
// modifier -15 give 70.
void DecodeAlphaBlock(uint64_t b, uint8_t out[16][4])
{
    const int base = Bits(b, 63, 56), multiplier = Bits(b, 55, 52);
    const int* table = kAlphaModifiers[Bits(b, 51, 48)];
    for (int i = 0; i < 16; ++i)
        out[i][3] = Clamp255(base + table[Bits(b, 47 - 3 * i, 45 - 3 * i)] * multiplier);
}

enum Etc2Kind
{
    kEtc2Opaque,
    kEtc2PunchThrough,
    kEtc2WithAlpha
};

// Width and height describe the compressed level and fix the block grid; the destination sizes fix
// the row pitch and where output is cut off. Null pointers or sizes below 1 leave the destination
// untouched.
void Decompress(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                int destinationHeight, Etc2Kind kind)
{
    if (!destination || !source || width <= 0 || height <= 0 || destinationWidth <= 0 ||
        destinationHeight <= 0)
        return;
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const int blockBytes = kind == kEtc2WithAlpha ? 16 : 8;
    const int64_t pitch = (int64_t)destinationWidth * 4;
    // The level's image size rule rounds the height only to whole pixels of 4 bits (or 8), not to
    // whole block rows: a 5x3 level holds 10 bytes for two blocks. Blocks past the data decode
    // as zero instead of being read.
    const int format = kind == kEtc2Opaque         ? kTexFormatETC2_RGB8
                       : kind == kEtc2PunchThrough ? kTexFormatETC2_RGB8_A1
                                                   : kTexFormatETC2_RGBA8;
    const int64_t available = CalculateImageSize(width, height, format);
    const uint8_t zero[16] = {};
    uint8_t pixels[16][4];
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const int64_t offset = ((int64_t)by * blocksX + bx) * blockBytes;
            // In the 5x3 case the second block would end at byte 16 of 10, so zeros stand in for
            // it. An opaque zero block decodes to 2, 2, 2 with alpha 255, because index 0 of row 0
            // adds 2.
            const uint8_t* block = offset + blockBytes <= available ? source + offset : zero;
            if (kind == kEtc2WithAlpha)
            {
                // The alpha half comes first in the 16 bytes and the colour half second.
                DecodeColorBlock(ReadBigEndian64(block + 8), false, pixels);
                DecodeAlphaBlock(ReadBigEndian64(block), pixels);
            }
            else
                DecodeColorBlock(ReadBigEndian64(block), kind == kEtc2PunchThrough, pixels);
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y)
                {
                    const int px = bx * 4 + x, py = by * 4 + y;
                    // Blocks at the right and bottom edges can reach past the image, so each pixel
                    // is tested: a 1x1 level keeps one of its sixteen.
                    if (px < destinationWidth && py < destinationHeight)
                        memcpy(destination + py * pitch + px * 4, pixels[x * 4 + y], 4);
                }
        }
}
} // namespace

// Output is four bytes per pixel here too, with alpha 255.
void DecompressETC2_RGB(uint8_t* destination, const uint8_t* source, int width, int height,
                        int destinationWidth, int destinationHeight)
{
    Decompress(destination, source, width, height, destinationWidth, destinationHeight, kEtc2Opaque);
}

// Alpha comes out as either 0 or 255, and transparent pixels are black.
void DecompressETC2_RGBA1(uint8_t* destination, const uint8_t* source, int width, int height,
                          int destinationWidth, int destinationHeight)
{
    Decompress(destination, source, width, height, destinationWidth, destinationHeight, kEtc2PunchThrough);
}

// Takes 16 bytes per block, twice that of the other two, and yields graded alpha.
void DecompressETC2_RGBA8(uint8_t* destination, const uint8_t* source, int width, int height,
                          int destinationWidth, int destinationHeight)
{
    Decompress(destination, source, width, height, destinationWidth, destinationHeight, kEtc2WithAlpha);
}
