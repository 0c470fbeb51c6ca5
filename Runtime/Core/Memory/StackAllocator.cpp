/*
 * Holds the less frequent paths of the temporary stack: set-up, teardown, heap overflow, resizing
 * and queries. All of them work on the list that starts at m_LastAlloc and runs through the
 * headers from newest to oldest. Overflow blocks sit together at the newest end, because nothing
 * is pushed into the block while one is on top; the walks that stop at the first in-block payload
 * depend on this.
 */
#include "Runtime/Core/Memory/StackAllocator.h"

#include <cstring>

#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize)))
{
    // With size 0 after a failed allocation, InBlock is false for every address and all requests
    // overflow to the heap.
    m_BlockSize = m_Block ? blockSize : 0;
    m_TotalReservedBytes.Add(m_BlockSize);
}

void* StackAllocator::AllocateOverflow(size_t size, int alignment)
{
    if (size > kLargestRequest || !IsValidAlignment(alignment))
        return nullptr;
    // For size 100 and alignment 16 the header area is 32 bytes and the total 144, with the
    // payload at area + 32.
    const size_t header = HeaderAreaSize(alignment);
    char* area = static_cast<char*>(MemoryAllocate(TotalSize(size, alignment, header), size_t(alignment),
                                                   kMemTempOverflow, 0, __FILE__, __LINE__));
    return area ? Push(area, header, size) : nullptr;
}

void StackAllocator::FreeOverflow(char* area)
{
    MemoryFree(area, kMemTempOverflow);
}

StackAllocator::~StackAllocator()
{
    // Each call pops the newest block and any freed ones beneath it. This must precede freeing
    // m_Block, which holds the in-block headers.
    while (m_LastAlloc)
        Deallocate(m_LastAlloc);
    LowLevelAllocator::Free(m_Block);
}

void* StackAllocator::Reallocate(void* p, size_t size, int alignment)
{
    if (!p)
        return Allocate(size, alignment);
    if (size > kLargestRequest || !IsValidAlignment(alignment))
        return nullptr;
    Header* header = HeaderOf(p);
    const size_t oldSize = header->sizeAndFlag >> 1;
    const intptr_t room = intptr_t(uintptr_t(m_Block) + m_BlockSize) - intptr_t(AlignUp(Top(), alignment));
    // Only the newest block may grow in place, as growth elsewhere would overwrite its neighbour.
    // With a 16-aligned block of 1024 bytes and a newest payload of 100 bytes at offset 32, the
    // top 132 aligns to 144, room is 880, and sizes below 980 fit.
    const bool fitsInPlace = (oldSize >= size || p == m_LastAlloc) && InBlock(p) &&
                             uintptr_t(p) % uintptr_t(alignment) == 0 &&
                             intptr_t(size) < room + intptr_t(oldSize);
    if (fitsInPlace)
    {
        header->sizeAndFlag = (size << 1) | (header->sizeAndFlag & kFreedFlag);
        return p;
    }
    // A heap resize keeps the payload's offset from its area, so the offset must suit the new
    // alignment: 32 bytes for 16, but 64 for 64.
    if (InBlock(p) || size_t(static_cast<char*>(p) - header->area) != HeaderAreaSize(alignment))
    {
        // Inside the block, or an overflow block whose header area would change size.
        void* moved = Allocate(size, alignment);
        if (!moved)
            return nullptr;
        memcpy(moved, p, oldSize < size ? oldSize : size);
        // The new block is now on top, so this only flags p as freed; its space returns when the
        // blocks above it are popped.
        Deallocate(p);
        return moved;
    }
    return ReallocateOverflow(p, size, alignment);
}

void* StackAllocator::ReallocateOverflow(void* p, size_t size, int alignment)
{
    const size_t header = HeaderAreaSize(alignment);
    char* area =
        static_cast<char*>(MemoryReallocate(HeaderOf(p)->area, TotalSize(size, alignment, header),
                                            size_t(alignment), kMemTempOverflow, 0, __FILE__, __LINE__));
    if (!area)
        return nullptr;
    char* payload = area + header;
    HeaderOf(payload)->sizeAndFlag = size << 1; // the previous link moved with the data
    HeaderOf(payload)->area = area;
    if (p == m_LastAlloc)
        m_LastAlloc = payload;
    else
        RelinkMovedOverflow(p, payload);
    return payload;
}

// Allocations above an overflow block are overflow blocks too: the one whose previous link
// names the moved block is found among them.
void StackAllocator::RelinkMovedOverflow(void* oldPtr, void* newPtr)
{
    // Checks the link held by the upper block, so the moved block's old header is never read.
    for (void* walk = m_LastAlloc; walk && !InBlock(walk); walk = HeaderOf(walk)->previous)
    {
        if (HeaderOf(walk)->previous == oldPtr)
        {
            HeaderOf(walk)->previous = newPtr;
            return;
        }
    }
    VANTU_REPORT("Allocation no found in temp allocation list", kLogModeInternalError);
}

bool StackAllocator::Contains(const void* p)
{
    if (p == m_LastAlloc)
        return p != nullptr;
    if (!m_LastAlloc)
        return false;
    // Any address in the block counts, even a freed one, whereas overflow blocks below match only
    // by exact payload address.
    if (InBlock(p))
        return true;
    for (void* walk = m_LastAlloc; walk && !InBlock(walk); walk = HeaderOf(walk)->previous)
        if (walk == p)
            return true;
    return false;
}

// Blocks flagged as freed still count until they are popped.
size_t StackAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    for (void* walk = m_LastAlloc; walk; walk = HeaderOf(walk)->previous)
        total += RequestedSize(walk);
    return total;
}

size_t StackAllocator::GetAllocatorSizeTotalUsed() const
{
    size_t total = 0;
    for (void* walk = m_LastAlloc; walk; walk = HeaderOf(walk)->previous)
        total += RequestedSize(walk) + sizeof(Header);
    // Adds 24 header bytes per block but no alignment padding: payloads of 100 and 50 give 198.
    return total;
}
