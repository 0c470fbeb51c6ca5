#pragma once
// An array of equally sized memory blocks as a block source: a downloaded file held in memory,
// or the blocks an object was written into for cloning. The blocks belong to the caller.
#include "Runtime/Player/Serialize/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
  public:
    // blocks may be null when length is 0. Every block but the last holds blockSize bytes.
    MemoryCacherReadBlocks(uint8_t** blocks, uint32_t length, uint32_t blockSize);

    void ReadRange(void* buffer, uint32_t position, uint32_t size) override;
    void AcquireBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) override;
    void ReleaseBlock(int32_t blockIndex) override {}
    uint32_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetSourceName() const override { return "none"; }
    uint32_t GetLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks ? m_Blocks[0] : nullptr; }

  private:
    uint8_t** m_Blocks;
    uint32_t m_Length;
    uint32_t m_BlockSize;
};
