#pragma once
// A bump allocator for short-lived memory: one contiguous block served from the top, with
// overflow to the heap (label "TempOverflow") when the block is full. Blocks may be freed in
// any order; space comes back only from the top. Belongs to one thread; takes no lock.
//
// Each payload is preceded by a header of three pointer-sized words: the requested size
// shifted left by one OR the freed flag, the previous allocation's payload, and the start of
// this allocation's area (inside the block, or the heap block of an overflow allocation).
// The header area is the smallest multiple of the alignment that holds it: 32 bytes for
// alignment 16.
#include <cstdint>

#include "Runtime/Core/Memory/BaseAllocator.h"

class StackAllocator : public BaseAllocator
{
  public:
    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override { return m_BlockSize; }
    size_t GetPtrSize(const void* p) const override { return RequestedSize(p); }

    static size_t RequestedSize(const void* p) { return HeaderOf(p)->sizeAndFlag >> 1; }
    static constexpr size_t HeaderAreaSize(int alignment)
    {
        return (size_t(alignment) + sizeof(Header) - 1) & ~(size_t(alignment) - 1);
    }

    const char* GetBlock() const { return m_Block; }
    size_t GetBlockSize() const { return m_BlockSize; }
    void* GetLastAlloc() const { return m_LastAlloc; }

  private:
    struct Header
    {
        size_t sizeAndFlag;
        void* previous;
        char* area;
    };

    static Header* HeaderOf(const void* p)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header));
    }
    bool InBlock(const void* p) const { return uintptr_t(p) - uintptr_t(m_Block) < m_BlockSize; }
    uintptr_t Top() const;
    bool NewestIsInBlock() const { return !m_LastAlloc || InBlock(HeaderOf(m_LastAlloc)->area); }
    void* ReallocateOverflow(void* p, size_t size, int alignment);
    void RelinkMovedOverflow(void* oldPtr, void* newPtr);

    char* m_Block;
    size_t m_BlockSize;
    void* m_LastAlloc = nullptr;
};
