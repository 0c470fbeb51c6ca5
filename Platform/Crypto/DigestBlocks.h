#pragma once
// What the 64-byte-block digests share: the word rotation, and the run over a message's whole
// blocks and its padded tail.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Platform
{
namespace DigestBlocks
{
inline uint32_t RotateLeft(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

// Hands process(block) every whole 64-byte block of the bytes, then the tail: the rest, a one
// bit, zeros and the length in bits in the digest's byte order, in one block or in two when the
// rest leaves no room for the length.
template <class Process> void Run(const uint8_t* bytes, size_t length, bool bigEndianLength, Process process)
{
    const size_t whole = length / 64 * 64;
    for (size_t offset = 0; offset < whole; offset += 64)
        process(bytes + offset);
    uint8_t tail[128] = {};
    const size_t rest = length - whole;
    if (rest)
        memcpy(tail, bytes + whole, rest);
    tail[rest] = 0x80;
    const size_t tailLength = rest < 56 ? 64 : 128;
    const uint64_t bits = uint64_t(length) * 8;
    for (int i = 0; i < 8; ++i)
        tail[bigEndianLength ? tailLength - 1 - i : tailLength - 8 + i] = uint8_t(bits >> (i * 8));
    for (size_t offset = 0; offset < tailLength; offset += 64)
        process(tail + offset);
}
} // namespace DigestBlocks
} // namespace Platform
