/*
 * Stores each size in front of the block and steps between the C library's address and the
 * caller's, so these pointers must come back through Realloc or Free here.
 */
#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t kLargestSize = UINT32_MAX - LowLevelAllocator::kPrefixSize;

void* FinishBlock(void* raw, size_t size)
{
    if (!raw)
        return nullptr;
    *static_cast<uint32_t*>(raw) = uint32_t(size);
    return static_cast<char*>(raw) + LowLevelAllocator::kPrefixSize;
}
} // namespace

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size > kLargestSize)
        return nullptr;
    return FinishBlock(malloc(size + kPrefixSize), size);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    // Division tests the product without overflowing; a size of 0 must skip it.
    if (size != 0 && count > kLargestSize / size)
        return nullptr;
    const size_t total = count * size;
    return FinishBlock(calloc(1, total + kPrefixSize), total);
}

void* LowLevelAllocator::Realloc(void* p, size_t size)
{
    if (!p)
        return Malloc(size);
    if (size > kLargestSize)
        return nullptr;
    // On failure the old block and its prefix stay valid.
    return FinishBlock(realloc(static_cast<char*>(p) - kPrefixSize, size + kPrefixSize), size);
}

void LowLevelAllocator::Free(void* p)
{
    if (p)
        free(static_cast<char*>(p) - kPrefixSize);
}
