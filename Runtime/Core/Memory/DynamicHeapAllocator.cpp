/*
 * Serves blocks by trying progressively costlier sources: the front pool of the list chosen by
 * size, the list's other pools, a new pool, and last a block of its own from LLAlloc. Whichever
 * pool serves ends up at the front of its list, and Allocate relies on that to book the block.
 * Freeing starts from the address: FindPool matches it against the pools' memory ranges, and
 * otherwise it must equal a recorded large pointer. Pools emptied by a free go back to LLAlloc at
 * once. Public operations can hold m_Mutex while helpers lock it again, so the mutex must be
 * re-entrant.
 */
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"

#include <cstring>

#include "Runtime/Core/Memory/AllocationHeader.h"
#include "Runtime/Core/Memory/TlsfPool.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"

using namespace AllocationHeader;

// Scoped lock decided at run time: a null m_Mutex means nothing was taken, so the destructor
// unlocks exactly what the constructor locked.
template <class LLAlloc> class DynamicHeapAllocator<LLAlloc>::OptionalLock
{
  public:
    OptionalLock(Mutex& mutex, bool take) : m_Mutex(take ? &mutex : nullptr)
    {
        if (m_Mutex)
            m_Mutex->Lock();
    }
    ~OptionalLock()
    {
        if (m_Mutex)
            m_Mutex->Unlock();
    }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

  private:
    Mutex* m_Mutex;
};

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking,
                                                    const char* name)
    : BaseAllocator(name), m_SplitSize(splitSize), m_UseLocking(useLocking), m_PoolSize(poolSize)
{
    m_SmallPools.Reset();
    m_LargePools.Reset();
}

template <class LLAlloc> DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    MutexLock lock(m_Mutex);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        while (!list->IsEmpty())
        {
            PoolElement* pool = list->head.next;
            // Unlinked before its record is freed, because the next pass reads head.next again.
            // Blocks still inside go with the pool's memory.
            pool->next->previous = &list->head;
            list->head.next = pool->next;
            LLAlloc::Free(pool->memory);
            LLAlloc::Free(pool);
        }
    }
}

// Requests are rounded to the pools' class boundaries (32 subdivisions per power of two), so
// a freed block serves the next request of the same class.
template <class LLAlloc> size_t DynamicHeapAllocator<LLAlloc>::RoundToClassBoundary(size_t need)
{
    // Below 32 the shift by high - 5 would be negative, and 0 has no highest bit to find.
    if (need <= 32)
        return need;
    const int high = 63 - __builtin_clzll(uint64_t(need));
    // For a need of 1000, high is 9 and step 16, giving 1008; for 2047, step 32 gives 2048, the
    // next power of two.
    const size_t step = size_t(1) << (high - 5);
    return (need + step - 1) & ~(step - 1);
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::MoveToFront(PoolList& list, PoolElement* pool)
{
    MutexLock lock(m_Mutex);
    pool->previous->next = pool->next;
    pool->next->previous = pool->previous;
    pool->next = list.head.next;
    pool->previous = &list.head;
    // The old front is reached through head.next, so its back link is set before head.next
    // changes.
    list.head.next->previous = pool;
    list.head.next = pool;
}

// Every pool but the front one (already tried), from the back; the one that serves goes to
// the front.
template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::TryPools(PoolList& list, size_t need, size_t size)
{
    // With an empty list the walk starts on the sentinel, with a single pool on the front one;
    // both end at once and return null.
    for (PoolElement* pool = list.head.previous; pool != &list.head && pool != list.head.next;
         pool = pool->previous)
    {
        if (void* raw = tlsf_malloc(pool->tlsfPool, need))
        {
            MoveToFront(list, pool);
            return raw;
        }
    }
    return nullptr;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::CreatePoolAndAllocate(PoolList& list, size_t need, size_t size)
{
    size_t poolSize = m_PoolSize;
    void* memory = nullptr;
    // When memory is short, smaller pools are tried while they exceed twice the request: from
    // 1048576 and a size of 100000 the attempts are 1048576, 524288 and 262144; 131072 is too
    // small.
    for (; poolSize > 2 * size && !memory; poolSize /= 2)
        memory = LLAlloc::Malloc(poolSize);
    if (!memory)
        return nullptr;
    poolSize *= 2; // undo the loop's last halving
    PoolElement* pool = static_cast<PoolElement*>(LLAlloc::Calloc(1, sizeof(PoolElement)));
    void* tlsf = pool ? tlsf_create(memory, poolSize) : nullptr;
    if (!tlsf)
    {
        LLAlloc::Free(pool);
        LLAlloc::Free(memory);
        return nullptr;
    }
    // Counted before the first allocation, because ReleasePool subtracts memorySize again if that
    // allocation fails.
    m_TotalReservedBytes.Add(poolSize);
    pool->tlsfPool = tlsf;
    pool->memory = memory;
    pool->memorySize = poolSize;
    {
        MutexLock lock(m_Mutex);
        pool->previous = &list.head;
        pool->next = list.head.next;
        list.head.next->previous = pool;
        list.head.next = pool;
    }
    void* raw = tlsf_malloc(tlsf, need);
    if (!raw)
        ReleasePool(pool); // a pool lives only while it holds a block
    return raw;
}

template <class LLAlloc> void* DynamicHeapAllocator<LLAlloc>::AllocateLargeBlock(size_t need, size_t size)
{
    LargeAllocation* record = static_cast<LargeAllocation*>(LLAlloc::Malloc(sizeof(LargeAllocation)));
    void* raw = record ? LLAlloc::Malloc(need) : nullptr;
    if (!raw)
    {
        LLAlloc::Free(record);
        PrintConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation\n");
        return nullptr;
    }
    record->rawBlock = raw;
    record->returnedPtr = nullptr;
    record->size = size;
    // Counts the requested size, not the rounded need; FreeLargeBlock subtracts the same value
    // from record->size.
    m_TotalReservedBytes.Add(size);
    MutexLock lock(m_Mutex);
    record->next = m_LargeAllocations;
    m_LargeAllocations = record;
    return raw;
}

template <class LLAlloc> void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    if (!CanHold(size, alignment))
        return nullptr;
    // The helpers lock only around list edits; with m_UseLocking this lock covers the whole
    // sequence, including the TLSF calls and the counters.
    OptionalLock lock(m_Mutex, m_UseLocking);
    const size_t need = RoundToClassBoundary(RawSize(size, alignment));
    PoolList& list = ListFor(need);
    // A quarter of the pool size or more bypasses the pools.
    const bool pooled = size < m_PoolSize / 4;
    void* raw = (pooled && !list.IsEmpty()) ? tlsf_malloc(list.head.next->tlsfPool, need) : nullptr;
    if (!raw && pooled)
    {
        raw = TryPools(list, need, size);
        if (!raw)
            raw = CreatePoolAndAllocate(list, need, size);
    }
    if (raw)
    {
        // The front pool served, or TryPools moved the serving pool there, or the new pool was
        // inserted there, so head.next owns raw.
        PoolElement* pool = list.head.next;
        ++pool->allocationCount;
        pool->allocationSize += size;
        RegisterAllocationData(size, kBookKeepingPerBlock);
        return Write(raw, size, alignment);
    }
    // Also the last resort for a small request when no pool could serve it, so size alone does not
    // tell where a block lives.
    raw = AllocateLargeBlock(need, size);
    if (!raw)
        return nullptr;
    void* p = Write(raw, size, alignment);
    // Write decides the final address, so the record, still at the head, gets it only now;
    // FreeLargeBlock and Contains search by it.
    m_LargeAllocations->returnedPtr = p;
    RegisterAllocationData(size, kBookKeepingPerBlock);
    return p;
}

// Linear in the number of pools and takes no lock itself, so the caller must keep the lists from
// changing.
template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement*
DynamicHeapAllocator<LLAlloc>::FindPool(const void* p) const
{
    const char* address = static_cast<const char*>(p);
    for (const PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (PoolElement* pool = list->head.next; pool != &list->head; pool = pool->next)
        {
            const char* memory = static_cast<const char*>(pool->memory);
            if (address >= memory && address < memory + pool->memorySize)
                return pool;
        }
    }
    return nullptr;
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::ReleasePool(PoolElement* pool)
{
    {
        MutexLock lock(m_Mutex);
        pool->previous->next = pool->next;
        pool->next->previous = pool->previous;
    }
    LLAlloc::Free(pool->memory);
    m_TotalReservedBytes.Subtract(pool->memorySize);
    LLAlloc::Free(pool);
}

// Looks the block up by the pointer handed out, so that an address this heap never gave out
// is refused before anything is read from it.
template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::FreeLargeBlock(void* p)
{
    LargeAllocation* record = nullptr;
    {
        MutexLock lock(m_Mutex);
        // link points at the pointer that leads to the record, so removing the first record or a
        // middle one is the same assignment.
        for (LargeAllocation** link = &m_LargeAllocations; *link; link = &(*link)->next)
        {
            if ((*link)->returnedPtr == p)
            {
                record = *link;
                *link = record->next;
                break;
            }
        }
    }
    if (!record)
        return false;
    LLAlloc::Free(record->rawBlock);
    m_TotalReservedBytes.Subtract(record->size);
    LLAlloc::Free(record);
    return true;
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::Deallocate(void* p)
{
    if (!p)
        return;
    bool known = true;
    {
        OptionalLock lock(m_Mutex, m_UseLocking);
        PoolElement* pool = FindPool(p);
        const size_t size = (pool || Contains(p)) ? GetRequestedSize(p) : 0;
        if (pool)
        {
            RegisterDeallocationData(size, kBookKeepingPerBlock);
            // The pool is released when this count reaches zero, so each of its blocks must be
            // counted exactly once.
            --pool->allocationCount;
            pool->allocationSize -= size;
            tlsf_free(pool->tlsfPool, GetRawBlock(p));
            if (pool->allocationCount == 0)
                ReleasePool(pool);
        }
        else if (FreeLargeBlock(p))
            RegisterDeallocationData(size, kBookKeepingPerBlock);
        else
            known = false;
    }
    if (!known)
        ErrorString("Could not find reallocpointer in LargeAllocationlist");
}

template <class LLAlloc> void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* p, size_t size, int alignment)
{
    if (!p)
        return Allocate(size, alignment);
    if (!CanHold(size, alignment))
        return nullptr;
    size_t oldSize = 0;
    {
        OptionalLock lock(m_Mutex, m_UseLocking);
        PoolElement* pool = FindPool(p);
        // An address this heap never handed out has no header to read or bytes to copy: it is
        // reported as freeing it would be, and nothing is allocated.
        if (!pool && !Contains(p))
        {
            ErrorString("Could not find reallocpointer in LargeAllocationlist");
            return nullptr;
        }
        oldSize = GetRequestedSize(p);
        if (pool)
        {
            // Read before tlsf_realloc, after which p may no longer be valid.
            const size_t oldPad = GetPadding(p);
            char* fresh =
                static_cast<char*>(tlsf_realloc(pool->tlsfPool, GetRawBlock(p), RawSize(size, alignment)));
            if (fresh)
            {
                const size_t newPad = PaddingFor(fresh, alignment);
                // tlsf_realloc carried the old padding along with the data. With oldPad 12 and
                // newPad 28 the data must shift from fresh + 16 to fresh + 32; the ranges can
                // overlap, hence memmove.
                if (newPad != oldPad)
                    memmove(fresh + newPad + 4, fresh + oldPad + 4, oldSize < size ? oldSize : size);
                // The block stays in the same pool, so allocationCount is untouched and only the
                // sizes are exchanged.
                RegisterDeallocationData(oldSize, kBookKeepingPerBlock);
                RegisterAllocationData(size, kBookKeepingPerBlock);
                // The pool's bytes follow the block's new size: releasing the block later
                // subtracts that size, which would otherwise leave the count wrong (wrapped
                // below zero after a growth).
                pool->allocationSize += size - oldSize;
                return Write(fresh, size, alignment);
            }
        }
    }
    // Reached for large blocks and when the pool cannot resize. If this fails, p is still valid
    // and unchanged; it is freed only after the copy.
    void* moved = Allocate(size, alignment);
    if (!moved)
        return nullptr;
    memcpy(moved, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return moved;
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::Contains(const void* p)
{
    // Without m_UseLocking the main thread searches unlocked, while any other thread takes the
    // mutex that list edits hold.
    OptionalLock lock(m_Mutex, m_UseLocking || !CurrentThread::IsMainThread());
    if (FindPool(p))
        return true;
    for (LargeAllocation* record = m_LargeAllocations; record; record = record->next)
        if (record->returnedPtr == p)
            return true;
    return false;
}

// Takes no lock; its callers hold m_Mutex across the walk.
template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::WalkPools(void (*walker)(void*, size_t, int, void*), void* user)
{
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
        for (PoolElement* pool = list->head.next; pool != &list->head; pool = pool->next)
            tlsf_walk_heap(pool->tlsfPool, walker, user);
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::CheckIntegrity()
{
    MutexLock lock(m_Mutex);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
        for (PoolElement* pool = list->head.next; pool != &list->head; pool = pool->next)
            tlsf_check_heap(pool->tlsfPool);
    WalkPools([](void*, size_t, int, void*) {}, nullptr);
    return true;
}

namespace
{
struct HistogramWalk
{
    int* counts;
    int bucketCount;
    bool used;
};

void CountBlock(void*, size_t size, int used, void* user)
{
    HistogramWalk& walk = *static_cast<HistogramWalk*>(user);
    if (bool(used) != walk.used || size == 0)
        return;
    // Bucket n counts sizes from 2^n to 2^(n+1) - 1, so 100 falls in bucket 6. Sizes beyond the
    // range collect in the last bucket: with five buckets, 100 is counted in bucket 4.
    const int bucket = 63 - __builtin_clzll(uint64_t(size));
    walk.counts[bucket < walk.bucketCount - 1 ? bucket : walk.bucketCount - 1]++;
}
} // namespace

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::GetFreeBlockHistogram(int* counts, int bucketCount)
{
    // CountBlock clamps to bucketCount - 1, which would index before the array for a count of 0.
    if (bucketCount <= 0)
        return;
    MutexLock lock(m_Mutex);
    memset(counts, 0, sizeof(int) * size_t(bucketCount));
    HistogramWalk walk{counts, bucketCount, false};
    WalkPools(CountBlock, &walk);
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::GetUsedBlockHistogram(int* counts, int bucketCount)
{
    if (bucketCount <= 0)
        return;
    MutexLock lock(m_Mutex);
    HistogramWalk walk{counts, bucketCount, true};
    WalkPools(CountBlock, &walk);
}

template <class LLAlloc> size_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* p) const
{
    return GetRequestedSize(p);
}

template <class LLAlloc> int DynamicHeapAllocator<LLAlloc>::GetPoolCount() const
{
    MutexLock lock(m_Mutex);
    int count = 0;
    for (const PoolList* list : {&m_SmallPools, &m_LargePools})
        for (const PoolElement* pool = list->head.next; pool != &list->head; pool = pool->next)
            ++count;
    return count;
}

// The member definitions are visible only here, and the header declares this instantiation extern;
// another LLAlloc type needs its own line.
template class DynamicHeapAllocator<LowLevelAllocator>;
