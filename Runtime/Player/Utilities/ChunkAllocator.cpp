#include "Runtime/Player/Utilities/ChunkAllocator.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// Chunks start on this boundary, so a new chunk never needs padding.
constexpr size_t kChunkAlignment = 16;

size_t PaddingFor(const uint8_t* position, size_t alignment)
{
    return size_t(-reinterpret_cast<uintptr_t>(position)) & (alignment - 1);
}
} // namespace

ChunkAllocator::ChunkAllocator(size_t defaultChunkSize, MemoryLabel label)
    : m_Chunks(kMemPoolAlloc), m_DefaultChunkSize(defaultChunkSize), m_Label(label)
{
}

ChunkAllocator::~ChunkAllocator()
{
    Reset(false);
}

bool ChunkAllocator::AddChunk(size_t size)
{
    const size_t chunkSize = std::max(m_DefaultChunkSize, size);
    uint8_t* memory =
        static_cast<uint8_t*>(MemoryAllocate(chunkSize, kChunkAlignment, m_Label, 0, __FILE__, __LINE__));
    if (!memory)
        return false;
    if (!m_Chunks.push_back(Chunk{memory, memory, chunkSize, m_Label}))
    {
        MemoryFree(memory, m_Label);
        return false;
    }
    return true;
}

void* ChunkAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_Chunks.empty() && !AddChunk(size))
        return nullptr;
    Chunk* chunk = &m_Chunks.back();
    size_t padding = PaddingFor(chunk->position, alignment);
    const size_t left = chunk->size - size_t(chunk->position - chunk->start);
    if (padding > left || size > left - padding)
    {
        if (!AddChunk(size))
            return nullptr;
        chunk = &m_Chunks.back();
        padding = 0;
    }
    uint8_t* result = chunk->position + padding;
    chunk->position = result + size;
    return result;
}

void ChunkAllocator::Reset(bool keepFirst)
{
    const size_t kept = keepFirst && !m_Chunks.empty() ? 1 : 0;
    for (size_t i = kept; i < m_Chunks.size(); ++i)
        MemoryFree(m_Chunks[i].start, m_Chunks[i].label);
    if (kept)
    {
        m_Chunks.resize(1);
        m_Chunks[0].position = m_Chunks[0].start;
    }
    else
    {
        m_Chunks.clear_dealloc();
    }
}
