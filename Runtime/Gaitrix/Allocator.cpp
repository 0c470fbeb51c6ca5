#include "Runtime/Gaitrix/Allocator.h"

namespace gaitrix
{
namespace memory
{
namespace
{
uintptr_t AlignUp(uintptr_t address, size_t alignment)
{
    return (address + alignment - 1) & ~uintptr_t(alignment - 1);
}
} // namespace

void* GaitrixAllocator::Allocate(size_t size, size_t alignment)
{
    return MemoryAllocate(size, alignment, m_Label, 0, __FILE__, __LINE__);
}

void GaitrixAllocator::Deallocate(void* pointer)
{
    if (pointer)
        MemoryFree(pointer, m_Label);
}

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Start) + m_Size;
    const uintptr_t aligned = AlignUp(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
    // The size is compared with what is left, so that a huge size cannot wrap the sum around.
    if (aligned > end || size > end - aligned)
        return nullptr;
    m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(size_t capacity)
{
    if (capacity > SIZE_MAX - kBlockOverhead)
        return nullptr;
    const size_t bytes = capacity + kBlockOverhead;
    void* memory =
        MemoryAllocate(bytes, 16, kMemAnimation, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (!memory)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    const uintptr_t data = AlignUp(reinterpret_cast<uintptr_t>(block) + sizeof(Block), 16);
    block->next = nullptr;
    block->data = reinterpret_cast<uint8_t*>(data);
    // The capacity asked for; the slack after it, left by a header that does not end on 16,
    // stays unused.
    block->capacity = capacity;
    return block;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (!m_First && !Reserve(m_BlockSize))
        return nullptr;
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Current->data) + m_Current->capacity;
    const uintptr_t cursor = reinterpret_cast<uintptr_t>(m_Cursor);
    if (size > end - cursor || end - cursor - size < alignment - 1)
    {
        // A new block's data starts 16-aligned: only a wider alignment needs padding there.
        const size_t padding = alignment > 16 ? alignment - 16 : 0;
        if (size > SIZE_MAX - padding || !Reserve(size + padding))
            return nullptr;
    }
    const uintptr_t aligned = AlignUp(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
    m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
}

bool ChainedAllocator::Reserve(size_t length)
{
    if (length == 0)
        return true;
    // A first block holds just what was asked for; a later one at least a block's worth.
    Block* block = NewBlock(!m_Current || length > m_BlockSize ? length : m_BlockSize);
    if (!block)
        return false;
    if (m_Current)
        m_Current->next = block;
    else
        m_First = block;
    m_Current = block;
    m_Cursor = block->data;
    return true;
}

void ChainedAllocator::Reset()
{
    for (Block* block = m_First; block;)
    {
        Block* next = block->next;
        MemoryFree(block, kMemAnimation);
        block = next;
    }
    m_First = m_Current = nullptr;
    m_Cursor = nullptr;
}
} // namespace memory
} // namespace gaitrix
