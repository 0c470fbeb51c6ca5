/*
 * Serves a byte array as blocks that point straight into the array's own storage, so acquiring one
 * copies nothing.
 */
#include "Runtime/Player/Serialize/MemoryCacheReader.h"

#include <algorithm>
#include <climits>
#include <cstring>

uint32_t MemoryCacheReader::GetLength() const
{
    return uint32_t(std::min<size_t>(m_Bytes->size(), UINT32_MAX));
}

void MemoryCacheReader::AcquireBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end)
{
    const uint64_t start = uint64_t(uint32_t(blockIndex)) * kBlockSize;
    const uint64_t length = GetLength();
    // A negative index or a start at or past the end yields an empty block.
    if (blockIndex < 0 || start >= length)
    {
        begin = end = nullptr;
        return;
    }
    begin = m_Bytes->data() + start;
    end = begin + std::min<uint64_t>(length - start, kBlockSize);
}

void MemoryCacheReader::ReadRange(void* buffer, uint32_t position, uint32_t size)
{
    // Only what the array holds is copied.
    const uint64_t length = GetLength();
    // Checked first so that length - position below cannot wrap; a partial read leaves the
    // buffer's tail as it was.
    if (position >= length || size == 0)
        return;
    memcpy(buffer, m_Bytes->data() + position, size_t(std::min<uint64_t>(size, length - position)));
}
