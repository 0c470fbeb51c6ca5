/*
 * Folds a byte range into 32 bits, four bytes at a time, then mixes in up to three leftover bytes
 * and scrambles the result; the length enters through the starting value.
 */
#include "Runtime/Core/Utilities/MurmurHash2.h"

#include <cstring>

uint32_t MurmurHash2(const void* data, int32_t length, uint32_t seed)
{
    const uint32_t m = 0x5bd1e995;
    const int r = 24;
    uint32_t h = seed ^ uint32_t(length);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    while (length >= 4)
    {
        uint32_t k;
        // Copied, not read through a cast pointer, because the data may be unaligned.
        std::memcpy(&k, bytes, 4);
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        bytes += 4;
        length -= 4;
    }
    switch (length)
    {
    case 3:
        h ^= uint32_t(bytes[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= uint32_t(bytes[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= uint32_t(bytes[0]);
        h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}
