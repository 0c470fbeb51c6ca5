#include "Platform/CHeap/CHeap.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// The registry of live blocks: a set of addresses split into shards so that threads working
// on different blocks rarely meet on a lock. Each shard is an open-addressing table with
// linear probing, kept in pages mapped directly from the kernel: the registry runs inside
// operator new and must not allocate through it (nor through malloc, whose blocks it tracks).
constexpr size_t kShardCount = 64;
constexpr size_t kMinCapacity = 256;
constexpr uintptr_t kEmptySlot = 0;
constexpr uintptr_t kRemovedSlot = 1; // heap blocks are 16-byte aligned, so never 0 or 1

struct alignas(64) Shard
{
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    uintptr_t* slots = nullptr;
    size_t capacity = 0; // a power of two
    size_t occupied = 0; // live and removed slots
    size_t live = 0;
};

Shard g_Shards[kShardCount];

inline uint64_t HashAddress(uintptr_t address)
{
    return uint64_t(address >> 4) * 0x9E3779B97F4A7C15ull;
}

inline Shard& ShardFor(uint64_t hash)
{
    return g_Shards[hash >> 58];
}

inline size_t FirstSlot(uint64_t hash, size_t capacity)
{
    return size_t(hash >> 24) & (capacity - 1);
}

class ShardLock
{
  public:
    explicit ShardLock(Shard& shard) : m_Shard(shard) { pthread_mutex_lock(&m_Shard.lock); }
    ~ShardLock() { pthread_mutex_unlock(&m_Shard.lock); }
    ShardLock(const ShardLock&) = delete;
    ShardLock& operator=(const ShardLock&) = delete;

  private:
    Shard& m_Shard;
};

uintptr_t* MapSlots(size_t capacity)
{
    void* pages = mmap(nullptr, capacity * sizeof(uintptr_t), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<uintptr_t*>(pages);
}

// Index of the slot holding `address`, or of the slot where it would go (the first removed
// slot on its probe path, else the empty slot that ends the path).
size_t Probe(const Shard& shard, uintptr_t address, uint64_t hash, bool& found)
{
    const size_t mask = shard.capacity - 1;
    size_t reusable = SIZE_MAX;
    for (size_t i = FirstSlot(hash, shard.capacity);; i = (i + 1) & mask)
    {
        const uintptr_t slot = shard.slots[i];
        if (slot == address)
        {
            found = true;
            return i;
        }
        if (slot == kRemovedSlot && reusable == SIZE_MAX)
            reusable = i;
        if (slot == kEmptySlot)
        {
            found = false;
            return reusable != SIZE_MAX ? reusable : i;
        }
    }
}

// Rebuilds the shard's table large enough for twice its live blocks, dropping removed slots.
bool Rehash(Shard& shard)
{
    size_t capacity = kMinCapacity;
    while (capacity < (shard.live + 1) * 4)
        capacity *= 2;
    uintptr_t* slots = MapSlots(capacity);
    if (!slots)
        return false;
    uintptr_t* old = shard.slots;
    const size_t oldCapacity = shard.capacity;
    shard.slots = slots;
    shard.capacity = capacity;
    shard.occupied = shard.live;
    for (size_t i = 0; i < oldCapacity; ++i)
    {
        if (old[i] == kEmptySlot || old[i] == kRemovedSlot)
            continue;
        bool found = false;
        slots[Probe(shard, old[i], HashAddress(old[i]), found)] = old[i];
    }
    if (old)
        munmap(old, oldCapacity * sizeof(uintptr_t));
    return true;
}

bool Register(void* block)
{
    const uintptr_t address = uintptr_t(block);
    const uint64_t hash = HashAddress(address);
    Shard& shard = ShardFor(hash);
    ShardLock lock(shard);
    if ((shard.occupied + 1) * 2 > shard.capacity && !Rehash(shard))
        return false;
    bool found = false;
    const size_t index = Probe(shard, address, hash, found);
    if (found)
        return true;
    if (shard.slots[index] == kEmptySlot)
        ++shard.occupied;
    shard.slots[index] = address;
    ++shard.live;
    return true;
}

bool Unregister(const void* block)
{
    const uintptr_t address = uintptr_t(block);
    const uint64_t hash = HashAddress(address);
    Shard& shard = ShardFor(hash);
    ShardLock lock(shard);
    if (shard.capacity == 0)
        return false;
    bool found = false;
    const size_t index = Probe(shard, address, hash, found);
    if (!found)
        return false;
    shard.slots[index] = kRemovedSlot;
    --shard.live;
    return true;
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
    if (!ptr)
        return 0;
    const uintptr_t address = uintptr_t(ptr);
    const uint64_t hash = HashAddress(address);
    Shard& shard = ShardFor(hash);
    ShardLock lock(shard);
    if (shard.capacity == 0)
        return 0;
    bool found = false;
    Probe(shard, address, hash, found);
    return found ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}
