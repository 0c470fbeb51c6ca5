#pragma once
// A bump allocator for short-lived memory: one contiguous block served from the top, with
// overflow to the heap (label "TempOverflow") when the block is full. Blocks may be freed in
// any order; space comes back only from the top. Belongs to one thread; takes no lock.
//
// Each payload is preceded by a header of three pointer-sized words: the requested size
// shifted left by one OR the freed flag, the previous allocation's payload, and the start of
// this allocation's area (inside the block, or the heap block of an overflow allocation).
// The header area is the smallest multiple of the alignment that holds it: 32 bytes for
// alignment 16. The header is three pointer-sized words rather than three 32-bit ones because
// the previous links and the overflow areas are heap addresses, which a 32-bit word cannot hold
// on this 64-bit platform; the size word is widened with them (beside two 8-byte pointers a
// 32-bit size would leave padding, the header staying 24 bytes). The header size, and with it
// the header area and the used-size sum, follow from that.
//
// Allocation inside the block and release of the newest allocation are inline: they are the
// whole point of this allocator.
#include <cstdint>

#include "Runtime/Core/Memory/BaseAllocator.h"

class StackAllocator final : public BaseAllocator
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

    // Null instead of overflowing to the heap when the block cannot take the request.
    void* TryAllocateInBlock(size_t size, int alignment);

    const char* GetBlock() const { return m_Block; }
    size_t GetBlockSize() const { return m_BlockSize; }
    void* GetLastAlloc() const { return m_LastAlloc; }

  private:
    // Three pointer-sized words: 64-bit addresses cannot be held in the 32-bit words (see above).
    struct Header
    {
        size_t sizeAndFlag;
        void* previous;
        char* area;
    };
    static constexpr size_t kFreedFlag = 1;
    // Keeps the size arithmetic far from wrapping.
    static constexpr size_t kLargestRequest = SIZE_MAX / 4;

    static Header* HeaderOf(const void* p)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header));
    }
    static bool IsValidAlignment(int alignment)
    {
        return alignment > 0 && (alignment & (alignment - 1)) == 0;
    }
    static size_t TotalSize(size_t size, int alignment, size_t header)
    {
        return (size + size_t(alignment) + header - 1) & ~(size_t(alignment) - 1);
    }
    static uintptr_t AlignUp(uintptr_t address, int alignment)
    {
        return (address + uintptr_t(alignment) - 1) & ~(uintptr_t(alignment) - 1);
    }
    bool InBlock(const void* p) const { return uintptr_t(p) - uintptr_t(m_Block) < m_BlockSize; }
    uintptr_t Top() const
    {
        return m_LastAlloc ? uintptr_t(m_LastAlloc) + RequestedSize(m_LastAlloc) : uintptr_t(m_Block);
    }
    bool NewestIsInBlock() const { return !m_LastAlloc || InBlock(HeaderOf(m_LastAlloc)->area); }
    void* Push(char* area, size_t header, size_t size);
    void* AllocateOverflow(size_t size, int alignment);
    void FreeOverflow(char* area);
    void* ReallocateOverflow(void* p, size_t size, int alignment);
    void RelinkMovedOverflow(void* oldPtr, void* newPtr);

    char* m_Block;
    size_t m_BlockSize;
    void* m_LastAlloc = nullptr;
};

inline void* StackAllocator::TryAllocateInBlock(size_t size, int alignment)
{
    if (size > kLargestRequest || !IsValidAlignment(alignment))
        return nullptr;
    const size_t header = HeaderAreaSize(alignment);
    const size_t total = TotalSize(size, alignment, header);
    const uintptr_t start = AlignUp(Top(), alignment);
    const uintptr_t offset = start - uintptr_t(m_Block);
    // Above an overflow block everything overflows until it is freed.
    if (!NewestIsInBlock() || offset >= m_BlockSize || total >= m_BlockSize - offset)
        return nullptr;
    return Push(reinterpret_cast<char*>(start), header, size);
}

inline void* StackAllocator::Push(char* area, size_t header, size_t size)
{
    char* payload = area + header;
    *HeaderOf(payload) = Header{size << 1, m_LastAlloc, area};
    m_LastAlloc = payload;
    return payload;
}

inline void* StackAllocator::Allocate(size_t size, int alignment)
{
    if (void* p = TryAllocateInBlock(size, alignment))
        return p;
    return AllocateOverflow(size, alignment);
}

inline void StackAllocator::Deallocate(void* p)
{
    if (!p)
        return;
    if (p != m_LastAlloc)
    {
        HeaderOf(p)->sizeAndFlag |= kFreedFlag;
        return;
    }
    do
    {
        const Header* header = HeaderOf(m_LastAlloc);
        char* area = header->area;
        m_LastAlloc = header->previous;
        if (!InBlock(area))
            FreeOverflow(area);
    } while (m_LastAlloc && (HeaderOf(m_LastAlloc)->sizeAndFlag & kFreedFlag));
}
