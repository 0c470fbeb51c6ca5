#include "Platform/Crypto/SHA1Digest.h"

#include "Platform/Crypto/DigestBlocks.h"

namespace Platform
{
// The digest is computed here rather than through a crypto library: the library's first use
// reads its configuration and loads its providers, megabytes of pages and milliseconds of a
// start-up that only hashes a few shader sources.
namespace
{
using DigestBlocks::RotateLeft;

void ProcessBlock(uint32_t state[5], const uint8_t block[64])
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[i * 4]) << 24 | uint32_t(block[i * 4 + 1]) << 16 |
               uint32_t(block[i * 4 + 2]) << 8 | uint32_t(block[i * 4 + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i)
    {
        uint32_t f, k;
        if (i < 20)
            f = (b & c) | (~b & d), k = 0x5A827999;
        else if (i < 40)
            f = b ^ c ^ d, k = 0x6ED9EBA1;
        else if (i < 60)
            f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
        else
            f = b ^ c ^ d, k = 0xCA62C1D6;
        const uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}
} // namespace

bool ComputeSHA1Digest(const void* data, size_t length, uint8_t digest[kSHA1DigestLength])
{
    if (!data && length)
        return false;
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    DigestBlocks::Run(static_cast<const uint8_t*>(data), length, true,
                      [&state](const uint8_t* block) { ProcessBlock(state, block); });
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = uint8_t(state[i] >> (24 - j * 8));
    return true;
}
} // namespace Platform
