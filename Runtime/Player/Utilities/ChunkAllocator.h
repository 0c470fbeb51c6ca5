#pragma once
// A linear allocator for many short-lived objects of one owner (per-frame renderer objects,
// for instance): memory is handed out from the end of the newest chunk and never freed one by
// one. The owner destroys its objects (running destructors as needed) and then resets the
// allocator, keeping the first chunk for the next round if it likes. Not locked.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"

class ChunkAllocator
{
  public:
    ChunkAllocator(size_t defaultChunkSize, MemoryLabel label);
    ~ChunkAllocator();
    ChunkAllocator(const ChunkAllocator&) = delete;
    ChunkAllocator& operator=(const ChunkAllocator&) = delete;

    // `alignment` is a power of two up to 16. Valid until Reset or destruction; null only when
    // the memory manager had no memory for a new chunk.
    void* Allocate(size_t size, size_t alignment);
    // Frees every chunk, or every chunk but the first, which is rewound to its start.
    void Reset(bool keepFirst);
    // Appends a chunk of max(default chunk size, size) bytes; false when out of memory.
    bool AddChunk(size_t size);

    size_t GetChunkCount() const { return m_Chunks.size(); }

  private:
    struct Chunk
    {
        uint8_t* start;
        uint8_t* position; // first free byte
        size_t size;
        MemoryLabel label;
    };

    dynamic_array<Chunk> m_Chunks; // oldest first
    size_t m_DefaultChunkSize;
    MemoryLabel m_Label;
};
