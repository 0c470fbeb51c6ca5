#include "Runtime/GfxDevice/ChunkedArray.h"

#include <cstring>

namespace
{
constexpr size_t kFirstChunkValues = 4096 / sizeof(uint32_t);

uint32_t* AllocateValues(size_t count)
{
    return static_cast<uint32_t*>(MemoryAllocate(count * sizeof(uint32_t), alignof(uint32_t), kMemGfxDevice,
                                                 kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}
} // namespace

ChunkedArray::ChunkedArray() : m_Chunks(kMemGfxDevice) {}

ChunkedArray::~ChunkedArray()
{
    Clear();
}

void ChunkedArray::Clear()
{
    for (Chunk& chunk : m_Chunks)
        MemoryFree(chunk.data, kMemGfxDevice);
    m_Chunks.clear_dealloc();
    if (m_Collapsed)
        MemoryFree(m_Collapsed, kMemGfxDevice);
    m_Collapsed = nullptr;
    m_Size = 0;
}

bool ChunkedArray::Append(uint32_t value)
{
    if (m_Chunks.empty() || m_Chunks.back().size == m_Chunks.back().capacity)
    {
        const size_t capacity = m_Chunks.empty() ? kFirstChunkValues : m_Chunks.back().capacity * 2;
        uint32_t* data = AllocateValues(capacity);
        if (!data)
            return false;
        if (!m_Chunks.push_back(Chunk{data, capacity, 0}))
        {
            MemoryFree(data, kMemGfxDevice);
            return false;
        }
    }
    Chunk& chunk = m_Chunks.back();
    chunk.data[chunk.size++] = value;
    ++m_Size;
    return true;
}

const uint32_t* ChunkedArray::Collapse()
{
    if (m_Size == 0)
        return nullptr;
    uint32_t* block = AllocateValues(m_Size);
    if (!block)
        return nullptr;
    size_t offset = 0;
    for (const Chunk& chunk : m_Chunks)
    {
        std::memcpy(block + offset, chunk.data, chunk.size * sizeof(uint32_t));
        offset += chunk.size;
    }
    if (m_Collapsed)
        MemoryFree(m_Collapsed, kMemGfxDevice);
    m_Collapsed = block;
    return m_Collapsed;
}
