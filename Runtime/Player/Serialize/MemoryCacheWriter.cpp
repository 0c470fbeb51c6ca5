/*
 * Hands out 256-byte windows into one growing array, so acquiring a block may move the array and
 * leave pointers from earlier calls stale.
 */
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"

#include <algorithm>
#include <utility>

void MemoryCacheWriter::AcquireBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end)
{
    const size_t start = size_t(uint32_t(blockIndex)) * kBlockSize;
    // Taking the larger size keeps later bytes when an earlier block is acquired again: with 1024
    // bytes held, block 1 needs 512 and the size stays 1024.
    const size_t size = std::max(start + kBlockSize, m_Bytes->size());
    if (m_Bytes->capacity() < size)
        m_Bytes->reserve(std::max(size, m_Bytes->capacity() * 2));
    if (!m_Bytes->resize(size))
    {
        begin = end = nullptr;
        return;
    }
    begin = m_Bytes->data() + start;
    end = begin + kBlockSize;
}

bool MemoryCacheWriter::FinishWriting(uint32_t length)
{
    if (!m_Bytes->resize(length))
        return false;
    if (m_Bytes->owns_data() && m_Bytes->capacity() != length)
    {
        // The array keeps exactly the written bytes.
        dynamic_array<uint8_t> exact(m_Bytes->label());
        if (!exact.assign(m_Bytes->begin(), m_Bytes->end()))
            return false;
        *m_Bytes = std::move(exact);
    }
    return true;
}
