#include "Runtime/Core/Memory/VantuDefaultAllocator.h"

#include <cstring>

#include "Runtime/Core/Memory/AllocationHeader.h"

using namespace AllocationHeader;

template <class LLAlloc>
VantuDefaultAllocator<LLAlloc>::VantuDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <class LLAlloc> bool VantuDefaultAllocator<LLAlloc>::RegisterBlock(const void* p, size_t size)
{
    size_t tables = 0;
    const bool marked = m_Bitmap.Set(p, tables);
    m_BookKeepingMemoryUsage.Add(tables);
    if (!marked)
        return false;
    RegisterAllocationData(size, kBookKeepingPerBlock);
    m_TotalReservedBytes.Add(size + kBookKeepingPerBlock);
    return true;
}

template <class LLAlloc> void VantuDefaultAllocator<LLAlloc>::UnregisterBlock(const void* p, size_t size)
{
    RegisterDeallocationData(size, kBookKeepingPerBlock);
    m_TotalReservedBytes.Subtract(size + kBookKeepingPerBlock);
    m_BookKeepingMemoryUsage.Subtract(m_Bitmap.Clear(p));
}

template <class LLAlloc> void* VantuDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    if (!CanHold(size, alignment))
        return nullptr;
    void* raw = LLAlloc::Malloc(RawSize(size, alignment));
    if (!raw)
        return nullptr;
    void* p = Write(raw, size, alignment);
    {
        MutexLock lock(m_Mutex);
        if (RegisterBlock(p, size))
            return p;
    }
    LLAlloc::Free(raw);
    return nullptr;
}

template <class LLAlloc> void VantuDefaultAllocator<LLAlloc>::Deallocate(void* p)
{
    if (!p)
        return;
    const size_t size = GetRequestedSize(p);
    void* raw = GetRawBlock(p);
    {
        MutexLock lock(m_Mutex);
        UnregisterBlock(p, size);
    }
    LLAlloc::Free(raw);
}

template <class LLAlloc> void* VantuDefaultAllocator<LLAlloc>::Reallocate(void* p, size_t size, int alignment)
{
    if (!p)
        return Allocate(size, alignment);
    if (!CanHold(size, alignment))
        return nullptr;
    const size_t oldSize = GetRequestedSize(p);
    const size_t oldPad = GetPadding(p);
    char* raw = static_cast<char*>(p) - 4 - oldPad;
    // The bit goes before the system heap may hand the address to someone else.
    {
        MutexLock lock(m_Mutex);
        UnregisterBlock(p, oldSize);
    }
    char* fresh = static_cast<char*>(LLAlloc::Realloc(raw, RawSize(size, alignment)));
    if (!fresh)
    {
        MutexLock lock(m_Mutex);
        RegisterBlock(p, oldSize);
        return nullptr;
    }
    const size_t newPad = PaddingFor(fresh, alignment);
    if (newPad != oldPad)
        memmove(fresh + newPad + 4, fresh + oldPad + 4, oldSize < size ? oldSize : size);
    void* moved = Write(fresh, size, alignment);
    {
        MutexLock lock(m_Mutex);
        if (RegisterBlock(moved, size))
            return moved;
    }
    // No bitmap table could be had for the new address: the block cannot be tracked.
    LLAlloc::Free(fresh);
    return nullptr;
}

template <class LLAlloc> bool VantuDefaultAllocator<LLAlloc>::TryDeallocate(void* p)
{
    if (!p)
        return false;
    {
        MutexLock lock(m_Mutex);
        if (!m_Bitmap.Test(p))
            return false;
        UnregisterBlock(p, GetRequestedSize(p));
    }
    LLAlloc::Free(GetRawBlock(p));
    return true;
}

template <class LLAlloc> bool VantuDefaultAllocator<LLAlloc>::Contains(const void* p)
{
    MutexLock lock(m_Mutex);
    return m_Bitmap.Test(p);
}

template <class LLAlloc> size_t VantuDefaultAllocator<LLAlloc>::GetPtrSize(const void* p) const
{
    return GetRequestedSize(p);
}

template class VantuDefaultAllocator<LowLevelAllocator>;
