#pragma once
// A byte array as a block sink ("MemoryStream"): grown in 256-byte blocks with capacity
// doubling while writing, trimmed to the exact length when writing finishes.
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/CacheWriterBase.h"

class MemoryCacheWriter : public CacheWriterBase
{
  public:
    static constexpr uint32_t kBlockSize = 256;

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& bytes) : m_Bytes(&bytes) {}

    bool FinishWriting(uint32_t length) override;
    void AcquireBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) override;
    void ReleaseBlock(int32_t blockIndex) override {}
    uint32_t GetBlockSize() const override { return kBlockSize; }
    std::string GetSourceName() const override { return "MemoryStream"; }
    uint32_t GetLength() const override { return uint32_t(m_Bytes->size()); }

  private:
    dynamic_array<uint8_t>* m_Bytes;
};
