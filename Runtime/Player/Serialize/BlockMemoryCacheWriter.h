#pragma once
// A growable in-memory sink of separately allocated 256-byte blocks ("MemoryStream"), read back
// through MemoryCacherReadBlocks over its block list. Cloning writes every object of a copy into
// one of these from block 0: finishing a write trims the list to the blocks the length needs,
// so the largest object decides how many blocks are kept.
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/CacheWriterBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
  public:
    static constexpr uint32_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Keeps the length and exactly (length / 256) + 1 blocks.
    bool FinishWriting(uint32_t length) override;
    // Grows the list to the block (null begin and end when memory runs out).
    void AcquireBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) override;
    void ReleaseBlock(int32_t blockIndex) override;
    uint32_t GetBlockSize() const override { return kBlockSize; }
    std::string GetSourceName() const override { return "MemoryStream"; }
    uint32_t GetLength() const override { return m_Length; }

    // The block list, for a MemoryCacherReadBlocks over what was written.
    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int32_t GetLockCount() const { return m_LockCount; }

  private:
    int32_t m_Length = 0;
    int32_t m_LockCount = 0;
    MemoryLabel m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
