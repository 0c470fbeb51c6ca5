#pragma once
// CRC-32 of zlib and IEEE 802.3 (reflected polynomial 0xEDB88320), one byte at a time through a
// table built on first use. Downloaded web files are checked with it.
#include <cstddef>
#include <cstdint>

uint32_t Crc32Init();
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);
uint32_t Crc32Final(uint32_t crc);
