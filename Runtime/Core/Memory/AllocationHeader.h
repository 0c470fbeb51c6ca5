#pragma once
// The block header shared by the default heap and the dynamic heap. For a request (size,
// alignment) the allocator takes a raw block of size + alignment + 3 bytes at R and returns
// P = R + pad + 4, where pad makes P a multiple of the alignment. The 32-bit word at P - 4
// holds (size << 1) | (pad != 0); when pad is non-zero the word at P - 8 holds pad. Raw blocks
// start on a multiple of 4 and alignments are at least 16, so a non-zero pad is at least 4 and
// the pad word stays inside the raw block.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace AllocationHeader
{
// The size word keeps the size shifted left by one in 32 bits: larger requests are refused
// rather than truncated.
constexpr size_t kLargestRequest = (size_t(1) << 31) - 1;
constexpr int kLargestAlignment = 1 << 30;
// Header overhead counted per block in the allocators' bookkeeping.
constexpr size_t kBookKeepingPerBlock = 19;

inline bool CanHold(size_t size, int alignment)
{
    return size <= kLargestRequest && alignment > 0 && alignment <= kLargestAlignment;
}

inline size_t RawSize(size_t size, int alignment)
{
    return size + size_t(alignment) + 3;
}

inline uint32_t ReadWord(const void* at)
{
    uint32_t word;
    memcpy(&word, at, sizeof(word));
    return word;
}

inline void WriteWord(void* at, uint32_t word)
{
    memcpy(at, &word, sizeof(word));
}

inline size_t PaddingFor(const void* raw, int alignment)
{
    return (uint32_t(alignment) - 1) & (uint32_t(0) - uint32_t(uintptr_t(raw)) - 4);
}

// Writes the header for a raw block and returns the pointer handed to the caller.
inline void* Write(void* raw, size_t size, int alignment)
{
    const size_t pad = PaddingFor(raw, alignment);
    char* base = static_cast<char*>(raw);
    WriteWord(base + pad, uint32_t(size << 1) | (pad != 0 ? 1u : 0u));
    if (pad != 0)
        WriteWord(base + pad - 4, uint32_t(pad));
    return base + pad + 4;
}

inline size_t GetRequestedSize(const void* p)
{
    return ReadWord(static_cast<const char*>(p) - 4) >> 1;
}

inline size_t GetPadding(const void* p)
{
    const char* at = static_cast<const char*>(p);
    return (ReadWord(at - 4) & 1) ? ReadWord(at - 8) : 0;
}

inline void* GetRawBlock(const void* p)
{
    return const_cast<char*>(static_cast<const char*>(p)) - 4 - GetPadding(p);
}
} // namespace AllocationHeader
