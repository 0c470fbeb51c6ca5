#include "Runtime/Core/Utilities/FixedBlockAllocator.h"

#include <cstring>
#include <new>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
// Blocks need not be pointer-aligned (a 12-byte block size puts every other link at a 4-byte
// boundary), so links are copied rather than dereferenced.
void* LoadLink(const void* block)
{
    void* next;
    memcpy(&next, block, sizeof(next));
    return next;
}

void StoreLink(void* block, void* next)
{
    memcpy(block, &next, sizeof(next));
}
} // namespace

FixedBlockAllocator::FixedBlockAllocator(const char* name, uint32_t blockSize, uint32_t chunkSize,
                                         MemoryLabel label)
    : m_BlockSize(blockSize < sizeof(void*) ? uint32_t(sizeof(void*)) : blockSize),
      m_ChunkSize(chunkSize < m_BlockSize ? m_BlockSize : chunkSize),
      m_BlocksPerChunk(m_ChunkSize / m_BlockSize), m_Chunks(label), m_Label(label)
{
}

FixedBlockAllocator::~FixedBlockAllocator()
{
    ReleaseAll();
}

bool FixedBlockAllocator::AddChunk()
{
    char* chunk = static_cast<char*>(
        MemoryAllocate(m_ChunkSize, 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (!chunk)
        return false;
    if (!m_Chunks.push_back(chunk))
    {
        MemoryFree(chunk, m_Label);
        return false;
    }
    // Linked in address order, ahead of any blocks that were already free.
    for (uint32_t i = 0; i + 1 < m_BlocksPerChunk; ++i)
        StoreLink(chunk + size_t(i) * m_BlockSize, chunk + size_t(i + 1) * m_BlockSize);
    StoreLink(chunk + size_t(m_BlocksPerChunk - 1) * m_BlockSize, m_FreeList);
    m_FreeList = chunk;
    return true;
}

void* FixedBlockAllocator::Allocate(size_t size)
{
    if (size > m_BlockSize)
    {
        ErrorString(FormatString("requested larger amount than block size! requested: %d, blocksize: %d",
                                 int(size), int(m_BlockSize))
                        .c_str());
        return nullptr;
    }
    if (!m_FreeList && !AddChunk())
    {
        ErrorString("out of memory!");
        return nullptr;
    }
    void* block = m_FreeList;
    m_FreeList = LoadLink(block);
    return block;
}

void FixedBlockAllocator::Deallocate(void* block)
{
    if (!block)
        return;
    StoreLink(block, m_FreeList);
    m_FreeList = block;
}

void FixedBlockAllocator::ReleaseAll()
{
    for (void* chunk : m_Chunks)
        MemoryFree(chunk, m_Label);
    m_Chunks.clear_dealloc();
    m_FreeList = nullptr;
}

// The registry of allocators that live until exit: a runtime static.
namespace
{
typedef dynamic_array<FixedBlockAllocator*> AllocatorList;
AllocatorList* s_Registry = RegisterRuntimeStaticObject<AllocatorList>(
    nullptr,
    []
    {
        void* memory = VANTU_MALLOC(kFixedBlockAllocatorRegistryLabel, sizeof(AllocatorList));
        s_Registry = memory ? new (memory) AllocatorList(kFixedBlockAllocatorRegistryLabel) : nullptr;
    },
    []
    {
        if (!s_Registry)
            return;
        for (FixedBlockAllocator*& allocator : *s_Registry)
        {
            allocator->~FixedBlockAllocator();
            MemoryFree(allocator, kFixedBlockAllocatorRegistryLabel);
            allocator = nullptr;
        }
        s_Registry->~AllocatorList();
        MemoryFree(s_Registry, kFixedBlockAllocatorRegistryLabel);
        s_Registry = nullptr;
    },
    0);
} // namespace

bool RegisterFixedBlockAllocator(FixedBlockAllocator* allocator)
{
    if (!allocator)
        return false;
    if (!s_Registry)
    {
        ErrorString("RegisterFixedBlockAllocator: the allocator registry does not exist");
        return false;
    }
    if (!s_Registry->push_back(allocator))
    {
        ErrorString("out of memory!");
        return false;
    }
    return true;
}
