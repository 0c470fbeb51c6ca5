#pragma once
// Two-level segregated fit pool: constant-time allocation and release inside one block of
// memory the caller supplies, with immediate coalescing of free neighbours. 24 first-level
// classes (sizes below 128 bytes share class 0, in steps of 4; class i >= 1 holds sizes from
// 2^(i+6) to 2^(i+7) - 1), 32 second-level lists each, 4-byte granularity, blocks of 12 bytes
// or more, 4 bytes of overhead per used block.
//
// Block links and list heads are 32-bit offsets from the pool's start (pools stay below 2^30
// bytes), so the control structure and every size below are the same on 32- and 64-bit builds:
// control structure 3188 bytes, pool overhead 3196 bytes, pools of 3208 to 1073745020 bytes.
// Not thread-safe: the owner serialises access.
#include <cstddef>

typedef void* tlsf_pool;
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);

namespace TlsfPool
{
constexpr size_t kControlSize = 3188;
constexpr size_t kPoolOverhead = 3196;
constexpr size_t kMinBlockSize = 12;
constexpr size_t kMaxBlockSize = size_t(1) << 30;
constexpr int kFirstLevelCount = 24;
constexpr int kSecondLevelCount = 32;

// The (first, second) list a free block of `size` goes to.
void MapInsert(size_t size, int& first, int& second);
// The list searched for a request of `size` (rounded up so any block found is large enough).
void MapSearch(size_t size, int& first, int& second);
} // namespace TlsfPool

// Null (after a message on standard output) when the usable size is out of range.
tlsf_pool tlsf_create(void* memory, size_t bytes);
void tlsf_destroy(tlsf_pool pool);
void* tlsf_malloc(tlsf_pool pool, size_t size);
void tlsf_free(tlsf_pool pool, void* ptr);
void* tlsf_realloc(tlsf_pool pool, void* ptr, size_t size);
// Every block from the first to the sentinel; a null walker prints each block.
void tlsf_walk_heap(tlsf_pool pool, tlsf_walker walker, void* user);
// 0 when consistent, otherwise minus the number of failed conditions.
int tlsf_check_heap(tlsf_pool pool);
