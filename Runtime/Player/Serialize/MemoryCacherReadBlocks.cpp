#include "Runtime/Player/Serialize/MemoryCacherReadBlocks.h"

#include <algorithm>

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, uint32_t length, uint32_t blockSize)
    : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize ? blockSize : 1)
{
}

void MemoryCacherReadBlocks::AcquireBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end)
{
    // A block past the end of the content does not exist: nothing is read from the array.
    const uint64_t start = uint64_t(uint32_t(blockIndex)) * m_BlockSize;
    if (!m_Blocks || blockIndex < 0 || start >= m_Length)
    {
        begin = end = nullptr;
        return;
    }
    begin = m_Blocks[blockIndex];
    end = begin + std::min<uint64_t>(m_BlockSize, m_Length - start);
}

void MemoryCacherReadBlocks::ReadRange(void* buffer, uint32_t position, uint32_t size)
{
    ReadThroughBlocks(buffer, position, size);
}
