#pragma once
// The published MurmurHash2 (32-bit) of a byte range; words are read little-endian. Script
// cache keys, shader and property-block hashes use it.
#include <cstdint>

uint32_t MurmurHash2(const void* data, int32_t length, uint32_t seed);
