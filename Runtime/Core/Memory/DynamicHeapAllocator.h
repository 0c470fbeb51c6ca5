#pragma once
// A heap that grows and shrinks by whole pools: requests below a quarter of the pool size are
// carved from TLSF pools (constant time), larger ones become large blocks of their own. Used
// as the memory manager's fallback before and after the engine's lifetime, so it needs no
// heap of its own beyond its pools. Blocks carry the shared block header.
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

template <class LLAlloc> class DynamicHeapAllocator : public BaseAllocator
{
  public:
    // Rounded requests smaller than `splitSize` use the first pool list, all others the second.
    // With `useLocking` every operation holds the mutex; list changes always do.
    DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) override;
    bool CheckIntegrity() override;
    void GetFreeBlockHistogram(int* counts, int bucketCount) override;
    void GetUsedBlockHistogram(int* counts, int bucketCount) override;
    size_t GetPtrSize(const void* p) const override;
    void* GetAllocationHeader(void* p) override { return p; }

    int GetPoolCount() const;

  private:
    struct PoolElement
    {
        PoolElement* previous;
        PoolElement* next;
        void* tlsfPool;
        void* memory;
        size_t memorySize;
        int allocationCount;
        size_t allocationSize;
    };
    // A circular doubly linked list whose sentinel is a pool record without memory.
    struct PoolList
    {
        PoolElement head;
        void Reset() { head.previous = head.next = &head; }
        bool IsEmpty() const { return head.next == &head; }
    };
    struct LargeAllocation
    {
        LargeAllocation* next;
        void* rawBlock;
        void* returnedPtr;
        size_t size;
    };

    class OptionalLock;

    static size_t RoundToClassBoundary(size_t need);
    PoolList& ListFor(size_t need) { return need < m_SplitSize ? m_SmallPools : m_LargePools; }
    void* TryPools(PoolList& list, size_t need, size_t size);
    void* CreatePoolAndAllocate(PoolList& list, size_t need, size_t size);
    void* AllocateLargeBlock(size_t need, size_t size);
    PoolElement* FindPool(const void* raw) const;
    bool FreeLargeBlock(void* raw);
    void ReleasePool(PoolElement* pool);
    void MoveToFront(PoolList& list, PoolElement* pool);
    void WalkPools(void (*walker)(void*, size_t, int, void*), void* user);

    size_t m_SplitSize;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    mutable Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolSize;
    LargeAllocation* m_LargeAllocations = nullptr;
};

extern template class DynamicHeapAllocator<LowLevelAllocator>;
