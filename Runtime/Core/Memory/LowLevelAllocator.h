#pragma once
// System-heap access shared by the heap allocators. Each block carries a 16-byte prefix whose
// first 32-bit word holds the requested size; the caller gets the address right after the
// prefix, so the C library's 16-byte alignment carries over.
#include <cstddef>

struct LowLevelAllocator
{
    static constexpr size_t kPrefixSize = 16;

    // Null on failure, also for sizes the 32-bit size word cannot hold.
    static void* Malloc(size_t size);
    // Zero-filled.
    static void* Calloc(size_t count, size_t size);
    static void* Realloc(void* p, size_t size);
    static void Free(void* p);
};
