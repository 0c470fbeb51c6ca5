#pragma once
// Routes temporary memory to the calling thread's own allocator (its temporary stack), found
// through a thread-local slot, and keeps a table of all threads' allocators for statistics.
// Only one instance may exist: the thread-local slot is process-wide.
#include <atomic>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/StackAllocator.h"

namespace TLSAllocatorSlot
{
// The calling thread's allocator. A plain thread-local pointer, constant-initialised to null:
// valid on every thread without any set-up, from the first static initialiser on, and read
// directly (no initialisation hook) wherever it is used.
extern constinit thread_local BaseAllocator* t_Current;
} // namespace TLSAllocatorSlot

template <class UnderlyingAllocator> class TLSAllocator final : public BaseAllocator
{
  public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int alignment) override
    {
        UnderlyingAllocator* stack = GetCurrentAllocator();
        return stack ? stack->Allocate(size, alignment) : nullptr;
    }
    // Null when the calling thread's allocator does not own the block.
    void* Reallocate(void* p, size_t size, int alignment) override
    {
        UnderlyingAllocator* stack = GetCurrentAllocator();
        return OwnsOnThisThread(stack, p) ? stack->Reallocate(p, size, alignment) : nullptr;
    }
    void Deallocate(void* p) override
    {
        if (UnderlyingAllocator* stack = GetCurrentAllocator())
            stack->Deallocate(p);
    }
    bool Contains(const void* p) override
    {
        UnderlyingAllocator* stack = GetCurrentAllocator();
        return stack && stack->Contains(p);
    }
    bool IsAssigned() const override { return GetCurrentAllocator() != nullptr; }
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
    bool TryDeallocate(void* p)
    {
        UnderlyingAllocator* stack = GetCurrentAllocator();
        if (!OwnsOnThisThread(stack, p))
            return false;
        stack->Deallocate(p);
        return true;
    }
    static UnderlyingAllocator* GetCurrentAllocator()
    {
        return static_cast<UnderlyingAllocator*>(TLSAllocatorSlot::t_Current);
    }

  private:
    static bool OwnsOnThisThread(UnderlyingAllocator* stack, const void* p)
    {
        return stack && (p == stack->GetLastAlloc() || stack->Contains(p));
    }

    std::atomic<UnderlyingAllocator*> m_ThreadAllocators[kMaxThreads];
};

extern template class TLSAllocator<StackAllocator>;
