/*
 * Gives block sources a default refusal for whole-memory access and a range read built on their
 * own AcquireBlock and ReleaseBlock.
 */
#include "Runtime/Player/Serialize/CacheReaderBase.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/Log.h"

void* CacheReaderBase::GetAddressOfMemory()
{
    ReportLogMessage("GetAddressOfMemory called on CacheReaderBase which does not support it", 0, "",
                     __LINE__, LogModeError, 0, 0);
    return nullptr;
}

void CacheReaderBase::ReadThroughBlocks(void* buffer, uint32_t position, uint32_t size)
{
    if (size == 0)
        return;
    const uint64_t blockSize = GetBlockSize();
    const uint64_t first = position;
    const uint64_t last = first + size; // one past
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // With 8-byte blocks, 4 bytes at position 6 take 6 to 8 of block 0, then 0 to 2 of block 1.
    // Using last - 1 keeps a range ending on a boundary from acquiring the block after it.
    for (uint64_t block = first / blockSize; block <= (last - 1) / blockSize; ++block)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        AcquireBlock(int32_t(block), begin, end);
        // The request shifted into the block's coordinates, clamped to what the block holds.
        const uint64_t blockStart = block * blockSize;
        const uint64_t available = begin ? uint64_t(end - begin) : 0;
        const uint64_t from = std::max(first, blockStart) - blockStart;
        const uint64_t to = std::min(last - blockStart, available);
        // Bytes the block does not hold leave their part of the buffer untouched.
        if (to > from)
            memcpy(out + (blockStart + from - first), begin + from, size_t(to - from));
        ReleaseBlock(int32_t(block));
    }
}
