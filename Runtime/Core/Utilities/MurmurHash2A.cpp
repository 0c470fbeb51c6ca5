/*
 * Hashes a byte range by passing its four-byte words, a tail word and the length through the same
 * Mix step before a final scramble. The seed alone starts the hash.
 */
#include "Runtime/Core/Utilities/MurmurHash2A.h"

namespace
{
const uint32_t kMultiplier = 0x5bd1e995;
const int kShift = 24;

void Mix(uint32_t& hash, uint32_t word)
{
    word *= kMultiplier;
    word ^= word >> kShift;
    word *= kMultiplier;
    hash *= kMultiplier;
    hash ^= word;
}
} // namespace

uint32_t MurmurHash2A(const void* data, int32_t length, uint32_t seed)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t hash = seed;
    int32_t remaining = length;
    for (; remaining >= 4; remaining -= 4, bytes += 4)
        Mix(hash, uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                      uint32_t(bytes[3]) << 24);

    // Mixed in as zero even when no bytes are left over: 8 bytes take two word steps, one with
    // tail 0 and one with the length.
    uint32_t tail = 0;
    switch (remaining)
    {
    case 3:
        tail ^= uint32_t(bytes[2]) << 16;
        [[fallthrough]];
    case 2:
        tail ^= uint32_t(bytes[1]) << 8;
        [[fallthrough]];
    case 1:
        tail ^= bytes[0];
        break;
    default:
        break;
    }
    Mix(hash, tail);
    Mix(hash, uint32_t(length));

    hash ^= hash >> 13;
    hash *= kMultiplier;
    hash ^= hash >> 15;
    return hash;
}
