/*
 * Keeps stored data in separately allocated blocks found through a pointer table. Write makes the
 * table and the blocks on demand and splits each piece at block borders; Read walks the same
 * layout without checks, so its caller must ask only for written ranges. The object owns the table
 * and blocks, so table pointers handed out die with it.
 */
#include "Runtime/Player/WebFiles/StreamBlocks.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"

StreamBlocks::~StreamBlocks()
{
    if (!m_Table)
        return;
    for (uint32_t i = 0; i < m_Count; ++i)
        if (m_Table[i])
            VANTU_FREE(kMemFile, m_Table[i]);
    VANTU_FREE(kMemFile, m_Table);
}

bool StreamBlocks::MakeTable(uint32_t totalSize)
{
    // 250000 bytes give 2 + 1 = 3 blocks. The extra one holds the remainder and keeps the table
    // non-empty for a total of 0.
    m_Count = totalSize / kWebStreamBlockSize + 1;
    m_Table =
        static_cast<uint8_t**>(MemoryAllocate(sizeof(uint8_t*) * m_Count, 16, kMemFile,
                                              kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (!m_Table)
    {
        m_Count = 0;
        PrintConsole("Could not allocate decompress buffer blocks array (size %d)\n", int(totalSize));
        return false;
    }
    // Null marks a block not yet allocated, for Write and for the destructor.
    std::fill(m_Table, m_Table + m_Count, nullptr);
    return true;
}

bool StreamBlocks::Write(uint32_t totalSize, uint32_t offset, const uint8_t* data, uint32_t length)
{
    if (!m_Table && !MakeTable(totalSize))
        return false;
    while (length > 0)
    {
        const uint32_t index = offset / kWebStreamBlockSize;
        const uint32_t within = offset % kWebStreamBlockSize;
        // Keeps an offset beyond the table from indexing past it.
        if (index >= m_Count)
            return false;
        if (!m_Table[index])
        {
            m_Table[index] = static_cast<uint8_t*>(MemoryAllocate(kWebStreamBlockSize, 16, kMemFile,
                                                                  kAllocateOptionReturnNullIfOutOfMemory,
                                                                  __FILE__, __LINE__));
            if (!m_Table[index])
            {
                PrintConsole("Could not allocate small decompress buffer block (size %d)\n",
                             int(kWebStreamBlockSize));
                return false;
            }
        }
        // 1000 bytes at offset 102000 put 400 into block 0 and the other 600 at the start of block
        // 1.
        const uint32_t part = std::min(length, kWebStreamBlockSize - within);
        memcpy(m_Table[index] + within, data, part);
        data += part;
        offset += part;
        length -= part;
    }
    return true;
}

void StreamBlocks::Read(uint8_t* const* table, uint32_t offset, void* destination, uint32_t length)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (length > 0)
    {
        const uint32_t within = offset % kWebStreamBlockSize;
        const uint32_t part = std::min(length, kWebStreamBlockSize - within);
        memcpy(out, table[offset / kWebStreamBlockSize] + within, part);
        out += part;
        offset += part;
        length -= part;
    }
}
