#pragma once
// The MurmurHash2A hash of a byte range (the variant that mixes the length in last, so that
// it can also be computed incrementally). Words are read little-endian.
#include <cstdint>

uint32_t MurmurHash2A(const void* data, int32_t length, uint32_t seed);
