#pragma once
// The interface every allocator of the memory manager implements, with the statistics they
// share. The memory overview prints the name, the allocated ("used"), peak and reserved bytes.
#include <atomic>
#include <cstddef>
#include <cstdint>

// A statistics word: changed only under its allocator's lock, but read without one by the
// overview and the statistics queries, hence relaxed atomic loads and stores (plain moves).
class AllocatorCounter
{
  public:
    constexpr AllocatorCounter() = default;
    size_t Get() const { return m_Value.load(std::memory_order_relaxed); }
    void Add(size_t amount) { m_Value.store(Get() + amount, std::memory_order_relaxed); }
    void Subtract(size_t amount) { m_Value.store(Get() - amount, std::memory_order_relaxed); }
    void RaiseTo(size_t value)
    {
        if (value > Get())
            m_Value.store(value, std::memory_order_relaxed);
    }

  private:
    std::atomic<size_t> m_Value{0};
};

class BaseAllocator
{
  public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() {}

    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void* Reallocate(void* p, size_t size, int alignment) { return nullptr; }
    virtual void Deallocate(void* p) = 0;
    virtual bool Contains(const void* p) = 0;
    // Whether the allocator can serve the calling thread.
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }
    virtual bool ValidatePointer(void* p) { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_TotalRequestedBytes.Get(); }
    virtual size_t GetAllocatorSizeTotalUsed() const
    {
        return m_TotalRequestedBytes.Get() + m_BookKeepingMemoryUsage.Get();
    }
    virtual size_t GetReservedSizeTotal() const { return m_TotalReservedBytes.Get(); }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakRequestedBytes.Get(); }
    virtual void GetFreeBlockHistogram(int* counts, int bucketCount) {}
    virtual void GetUsedBlockHistogram(int* counts, int bucketCount) {}

    // The requested size of a block this allocator handed out.
    virtual size_t GetPtrSize(const void* p) const { return 0; }
    // Non-null when the block carries a header the object model may use.
    virtual void* GetAllocationHeader(void* p) { return nullptr; }
    virtual const char* GetName() const { return m_Name; }

    virtual void ThreadInitialize(BaseAllocator* allocator) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup) {}

    int GetIdentifier() const { return m_Identifier; }
    size_t GetBookKeepingMemoryUsage() const { return m_BookKeepingMemoryUsage.Get(); }
    int GetAllocationCount() const { return int(m_NumAllocations.load(std::memory_order_relaxed)); }

  protected:
    // Accounting of one block of the header-based heaps (19 bytes of header overhead each).
    void RegisterAllocationData(size_t requestedSize, size_t overhead);
    void RegisterDeallocationData(size_t requestedSize, size_t overhead);

    const char* m_Name;
    int m_Identifier;
    AllocatorCounter m_TotalRequestedBytes;
    AllocatorCounter m_TotalReservedBytes;
    AllocatorCounter m_BookKeepingMemoryUsage;
    AllocatorCounter m_PeakRequestedBytes;
    std::atomic<int> m_NumAllocations{0};
};
