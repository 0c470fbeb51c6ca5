#include "Platform/CHeap/CHeap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// The registry of live blocks: one bit per 16-byte granule of the user address space (47
// bits), set at the start of every block this heap handed out. A fixed top table holds one
// leaf per gigabyte, each leaf a bitmap of 2^26 bits mapped straight from the kernel on first
// use (its pages are only backed where blocks lie). The registry runs inside operator new and
// must not allocate through it (nor through malloc, whose blocks it tracks). Bits are set and
// cleared atomically, so threads never wait for one another here.
constexpr unsigned kAddressBits = 47;
constexpr unsigned kGranuleShift = 4; // heap blocks are 16-byte aligned
constexpr unsigned kLeafShift = 30;   // bytes of address space per leaf
constexpr size_t kLeafCount = size_t(1) << (kAddressBits - kLeafShift);
constexpr size_t kLeafWords = (size_t(1) << (kLeafShift - kGranuleShift)) / 64;

using Leaf = std::atomic<uint64_t>;
std::atomic<Leaf*> g_Leaves[kLeafCount];

struct BitPosition
{
    std::atomic<Leaf*>* leaf;
    size_t word;
    uint64_t mask;
};

// False for an address no block of this heap can start at.
bool Locate(uintptr_t address, BitPosition& position)
{
    if ((address & ((uintptr_t(1) << kGranuleShift) - 1)) != 0 || (address >> kAddressBits) != 0)
        return false;
    const uintptr_t granule = (address & ((uintptr_t(1) << kLeafShift) - 1)) >> kGranuleShift;
    position.leaf = &g_Leaves[address >> kLeafShift];
    position.word = size_t(granule / 64);
    position.mask = uint64_t(1) << (granule % 64);
    return true;
}

Leaf* LeafFor(std::atomic<Leaf*>& slot)
{
    Leaf* leaf = slot.load(std::memory_order_acquire);
    if (leaf)
        return leaf;
    void* pages = mmap(nullptr, kLeafWords * sizeof(Leaf), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED)
        return nullptr;
    Leaf* made = static_cast<Leaf*>(pages); // zero pages are zero words
    if (slot.compare_exchange_strong(leaf, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return made;
    munmap(pages, kLeafWords * sizeof(Leaf)); // another thread mapped it first
    return leaf;
}

bool Register(void* block)
{
    BitPosition position;
    if (!Locate(uintptr_t(block), position))
        return false;
    Leaf* leaf = LeafFor(*position.leaf);
    if (!leaf)
        return false;
    leaf[position.word].fetch_or(position.mask, std::memory_order_acq_rel);
    return true;
}

bool Unregister(const void* block)
{
    BitPosition position;
    if (!Locate(uintptr_t(block), position))
        return false;
    Leaf* leaf = position.leaf->load(std::memory_order_acquire);
    // Only the thread that clears the bit owns the block afterwards.
    return leaf &&
           (leaf[position.word].fetch_and(~position.mask, std::memory_order_acq_rel) & position.mask) != 0;
}

bool IsRegistered(const void* block)
{
    BitPosition position;
    if (!Locate(uintptr_t(block), position))
        return false;
    Leaf* leaf = position.leaf->load(std::memory_order_acquire);
    return leaf && (leaf[position.word].load(std::memory_order_acquire) & position.mask) != 0;
}

bool IsPowerOfTwo(size_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

void* AllocateUnregistered(size_t size, size_t alignment)
{
    if (alignment <= 16)
        return malloc(size);
    void* block = nullptr;
    if (!IsPowerOfTwo(alignment) || posix_memalign(&block, alignment, size) != 0)
        return nullptr;
    return block;
}
} // namespace

void* CHeapAllocate(size_t size, size_t alignment)
{
    // A zero-byte block would report size 0 and so look foreign.
    void* block = AllocateUnregistered(size == 0 ? 1 : size, alignment);
    if (block && !Register(block))
    {
        free(block);
        return nullptr;
    }
    return block;
}

// Moves the block rather than resizing it in place, so that a failure at any step leaves the
// old block valid and registered.
void* CHeapReallocate(void* ptr, size_t size, size_t alignment)
{
    if (!ptr)
        return CHeapAllocate(size, alignment);
    const size_t oldSize = CHeapBlockSize(ptr);
    if (oldSize == 0)
        return nullptr;
    void* block = CHeapAllocate(size, alignment);
    if (!block)
        return nullptr;
    memcpy(block, ptr, oldSize < size ? oldSize : size);
    CHeapFree(ptr);
    return block;
}

bool CHeapFree(void* ptr)
{
    if (!ptr || !Unregister(ptr))
        return false;
    free(ptr);
    return true;
}

size_t CHeapBlockSize(const void* ptr)
{
    return ptr && IsRegistered(ptr) ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}
