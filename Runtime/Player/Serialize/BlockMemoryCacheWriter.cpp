#include "Runtime/Player/Serialize/BlockMemoryCacheWriter.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr size_t kInitialBlockPointers = 256;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label) : m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(kInitialBlockPointers);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        MemoryFree(block, m_Label);
}

bool BlockMemoryCacheWriter::FinishWriting(uint32_t length)
{
    m_Length = int32_t(length);
    const size_t keep = size_t(length / kBlockSize) + 1;
    while (m_Blocks.size() > keep)
    {
        MemoryFree(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    return true;
}

void BlockMemoryCacheWriter::AcquireBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end)
{
    begin = end = nullptr;
    if (blockIndex < 0)
        return;
    while (m_Blocks.size() <= size_t(blockIndex))
    {
        if (m_Blocks.size() == m_Blocks.capacity() && !m_Blocks.reserve(m_Blocks.capacity() * 2))
            return;
        void* block = MemoryAllocate(kBlockSize, 16, m_Label, 0, __FILE__, __LINE__);
        if (!block)
            return;
        m_Blocks.push_back(static_cast<uint8_t*>(block));
    }
    begin = m_Blocks[size_t(blockIndex)];
    end = begin + kBlockSize;
    ++m_LockCount;
}

void BlockMemoryCacheWriter::ReleaseBlock(int32_t blockIndex)
{
    --m_LockCount;
}
