#include "Runtime/Core/Memory/TLSAllocator.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Utilities/Log.h"

constinit thread_local BaseAllocator* TLSAllocatorSlot::t_Current = nullptr;

namespace
{
std::atomic<int> g_LiveInstances{0};
} // namespace

template <class U> TLSAllocator<U>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    if (g_LiveInstances.load() > 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
    g_LiveInstances.fetch_add(1);
    for (auto& entry : m_ThreadAllocators)
        entry.store(nullptr, std::memory_order_relaxed);
}

template <class U> TLSAllocator<U>::~TLSAllocator()
{
    g_LiveInstances.fetch_sub(1);
}

template <class U> size_t TLSAllocator<U>::GetAllocatedMemorySize() const
{
    size_t total = 0;
    for (const auto& entry : m_ThreadAllocators)
        if (U* stack = entry.load(std::memory_order_acquire))
            total += stack->GetAllocatedMemorySize();
    return total;
}

template <class U> size_t TLSAllocator<U>::GetAllocatorSizeTotalUsed() const
{
    size_t total = 0;
    for (const auto& entry : m_ThreadAllocators)
        if (U* stack = entry.load(std::memory_order_acquire))
            total += stack->GetAllocatorSizeTotalUsed();
    return total;
}

template <class U> size_t TLSAllocator<U>::GetReservedSizeTotal() const
{
    size_t total = 0;
    for (const auto& entry : m_ThreadAllocators)
        if (U* stack = entry.load(std::memory_order_acquire))
            total += stack->GetReservedSizeTotal();
    return total;
}

template <class U> size_t TLSAllocator<U>::GetPtrSize(const void* p) const
{
    return U::RequestedSize(p);
}

template <class U> void TLSAllocator<U>::ThreadInitialize(BaseAllocator* allocator)
{
    U* stack = static_cast<U*>(allocator);
    TLSAllocatorSlot::t_Current = stack;
    // Past 128 threads a stack still works but is not counted.
    for (auto& entry : m_ThreadAllocators)
    {
        U* empty = nullptr;
        if (entry.compare_exchange_strong(empty, stack, std::memory_order_acq_rel))
            return;
    }
}

template <class U> void TLSAllocator<U>::ThreadCleanup()
{
    U* stack = GetCurrentAllocator();
    TLSAllocatorSlot::t_Current = nullptr;
    if (!stack)
        return;
    for (auto& entry : m_ThreadAllocators)
    {
        U* expected = stack;
        if (entry.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
            break;
    }
    stack->~U();
    MemoryFree(stack, kMemManager);
}

template class TLSAllocator<StackAllocator>;
