#pragma once
// The definitions of the default heap's template, for the translation units that instantiate
// it (the engine's own low-level allocator, and tests with one that fails on demand).
#include <cstring>

#include "Runtime/Core/Memory/AllocationHeader.h"
#include "Runtime/Core/Memory/VantuDefaultAllocator.h"

template <class LLAlloc>
VantuDefaultAllocator<LLAlloc>::VantuDefaultAllocator(const char* name)
    : BaseAllocator(name), m_Bitmap(&LLAlloc::Calloc, &LLAlloc::Free)
{
}

template <class LLAlloc>
bool VantuDefaultAllocator<LLAlloc>::RegisterBlock(const void* p, size_t size,
                                                   AddressBitmap::Reserve* reserve)
{
    size_t tables = 0;
    const bool marked = m_Bitmap.Set(p, tables, reserve);
    m_BookKeepingMemoryUsage.Add(tables);
    if (!marked)
        return false;
    RegisterAllocationData(size, AllocationHeader::kBookKeepingPerBlock);
    m_TotalReservedBytes.Add(size + AllocationHeader::kBookKeepingPerBlock);
    return true;
}

template <class LLAlloc> void VantuDefaultAllocator<LLAlloc>::UnregisterBlock(const void* p, size_t size)
{
    RegisterDeallocationData(size, AllocationHeader::kBookKeepingPerBlock);
    m_TotalReservedBytes.Subtract(size + AllocationHeader::kBookKeepingPerBlock);
    m_BookKeepingMemoryUsage.Subtract(m_Bitmap.Clear(p));
}

template <class LLAlloc> void* VantuDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    if (!AllocationHeader::CanHold(size, alignment))
        return nullptr;
    void* raw = LLAlloc::Malloc(AllocationHeader::RawSize(size, alignment));
    if (!raw)
        return nullptr;
    void* p = AllocationHeader::Write(raw, size, alignment);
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
    const size_t size = AllocationHeader::GetRequestedSize(p);
    void* raw = AllocationHeader::GetRawBlock(p);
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
    if (!AllocationHeader::CanHold(size, alignment))
        return nullptr;
    const size_t oldSize = AllocationHeader::GetRequestedSize(p);
    const size_t oldPad = AllocationHeader::GetPadding(p);
    char* raw = static_cast<char*>(p) - 4 - oldPad;
    // Once the system heap has moved the block the old one is gone, so marking the block
    // afterwards must not fail: the tables it may need are held back first, and without them
    // the old block stays as it was.
    AddressBitmap::Reserve reserve;
    {
        MutexLock lock(m_Mutex);
        size_t tables = 0;
        const bool reserved = m_Bitmap.TakeReserve(reserve, tables);
        m_BookKeepingMemoryUsage.Add(tables);
        if (!reserved)
            return nullptr;
        // The bit goes before the system heap may hand the address to someone else.
        UnregisterBlock(p, oldSize);
    }
    char* fresh = static_cast<char*>(LLAlloc::Realloc(raw, AllocationHeader::RawSize(size, alignment)));
    void* block = p;
    size_t blockSize = oldSize;
    if (fresh)
    {
        const size_t newPad = AllocationHeader::PaddingFor(fresh, alignment);
        if (newPad != oldPad)
            memmove(fresh + newPad + 4, fresh + oldPad + 4, oldSize < size ? oldSize : size);
        block = AllocationHeader::Write(fresh, size, alignment);
        blockSize = size;
    }
    {
        MutexLock lock(m_Mutex);
        RegisterBlock(block, blockSize, &reserve);
        m_BookKeepingMemoryUsage.Subtract(m_Bitmap.GiveBack(reserve));
    }
    return fresh ? block : nullptr;
}

template <class LLAlloc> bool VantuDefaultAllocator<LLAlloc>::Contains(const void* p)
{
    MutexLock lock(m_Mutex);
    return m_Bitmap.Test(p);
}

template <class LLAlloc> size_t VantuDefaultAllocator<LLAlloc>::GetPtrSize(const void* p) const
{
    return AllocationHeader::GetRequestedSize(p);
}
