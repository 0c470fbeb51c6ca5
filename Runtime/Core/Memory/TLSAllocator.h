#pragma once
// Routes temporary memory to the calling thread's own allocator (its temporary stack), found
// through a thread-local slot, and keeps a table of all threads' allocators for statistics.
// Only one instance may exist: the thread-local slot is process-wide.
#include <atomic>

#include "Runtime/Core/Memory/BaseAllocator.h"

class StackAllocator;

template <class UnderlyingAllocator> class TLSAllocator : public BaseAllocator
{
  public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    // Null when the calling thread's allocator does not own the block.
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) override;
    bool IsAssigned() const override;
    bool CheckIntegrity() override { return true; }

    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;
    size_t GetPtrSize(const void* p) const override;
    void* GetAllocationHeader(void* p) override { return nullptr; }

    // Makes `allocator` the calling thread's; ThreadCleanup destroys it and frees its object
    // with label "Manager".
    void ThreadInitialize(BaseAllocator* allocator) override;
    void ThreadCleanup() override;

    // Frees `p` when the calling thread's allocator owns it.
    bool TryDeallocate(void* p);
    UnderlyingAllocator* GetCurrentAllocator() const;

  private:
    bool OwnsOnThisThread(UnderlyingAllocator* stack, const void* p) const;

    std::atomic<UnderlyingAllocator*> m_ThreadAllocators[kMaxThreads];
};

extern template class TLSAllocator<StackAllocator>;
