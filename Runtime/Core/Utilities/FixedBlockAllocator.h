#pragma once
// Allocator for many equal small objects: blocks of one size carved from larger chunks taken
// from the memory manager, one chunk at a time. A free block holds the address of the next
// free one, so allocation is a pop from a singly linked list. Chunks go back to the memory
// manager only on ReleaseAll or destruction. Not locked: one thread at a time.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class FixedBlockAllocator
{
  public:
    // The name only tells allocators apart where they are created. Blocks are at least a
    // pointer wide, so that a free block can hold the link to the next.
    FixedBlockAllocator(const char* name, uint32_t blockSize, uint32_t chunkSize, MemoryLabel label);
    ~FixedBlockAllocator();
    FixedBlockAllocator(const FixedBlockAllocator&) = delete;
    FixedBlockAllocator& operator=(const FixedBlockAllocator&) = delete;

    // A block of the block size, or null (with an error) when the size is larger or memory
    // ran out. Blocks are aligned only as far as the block size allows.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    // Puts a block (or nothing, for null) at the front of the free list.
    void Deallocate(void* block);
    // Frees every chunk; the allocator stays usable.
    void ReleaseAll();

    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetBlocksPerChunk() const { return m_BlocksPerChunk; }
    size_t GetChunkCount() const { return m_Chunks.size(); }
    MemoryLabel GetLabel() const { return m_Label; }

  private:
    bool AddChunk();

    uint32_t m_BlockSize;
    uint32_t m_ChunkSize;
    uint32_t m_BlocksPerChunk;
    dynamic_array<void*> m_Chunks;
    void* m_FreeList = nullptr;
    MemoryLabel m_Label;
};

// The registry frees every registered allocator when the runtime statics are destroyed. A
// registered allocator must have been allocated under this label; the registry owns it.
constexpr MemoryLabel kFixedBlockAllocatorRegistryLabel = kMemPoolAlloc;

// False (with an error) when the registry does not exist, before the runtime statics are
// created or after they are destroyed; the allocator then stays its creator's.
bool RegisterFixedBlockAllocator(FixedBlockAllocator* allocator);
