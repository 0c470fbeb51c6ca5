#pragma once
// The layout of a program binary cache file: the 4-byte binary format (native byte order),
// then the driver's binary. Cache files are outside input; nothing here trusts their bytes.
#include <cstddef>
#include <cstdint>

// A file larger than this is not a program binary of ours and is never read into memory.
constexpr size_t kMaxProgramBinaryFileSize = 64u << 20;

// The format and binary of a cache file's bytes; false for a file of fewer than 4 bytes or one
// whose binary the GL length type cannot carry.
bool ParseProgramBinaryFile(const uint8_t* data, size_t size, uint32_t& format, const uint8_t*& binary,
                            int32_t& binaryLength);
