#include "Runtime/Core/Memory/BaseAllocator.h"

namespace
{
// Identifiers are handed out in construction order, starting at 16.
std::atomic<int> g_NextAllocatorIdentifier{16};
} // namespace

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_Identifier(g_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed))
{
}

void BaseAllocator::RegisterAllocationData(size_t requestedSize, size_t overhead)
{
    m_TotalRequestedBytes.Add(requestedSize);
    m_BookKeepingMemoryUsage.Add(overhead);
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    m_PeakRequestedBytes.RaiseTo(m_TotalRequestedBytes.Get());
}

void BaseAllocator::RegisterDeallocationData(size_t requestedSize, size_t overhead)
{
    m_TotalRequestedBytes.Subtract(requestedSize);
    m_BookKeepingMemoryUsage.Subtract(overhead);
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}
