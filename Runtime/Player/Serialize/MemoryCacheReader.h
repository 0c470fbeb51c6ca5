#pragma once
// A byte array as a block source in 256-byte blocks ("MemoryStream"). The array is not owned
// and must not change while it is read.
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/CacheReaderBase.h"

class MemoryCacheReader : public CacheReaderBase
{
  public:
    static constexpr uint32_t kBlockSize = 256;

    explicit MemoryCacheReader(dynamic_array<uint8_t>& bytes) : m_Bytes(&bytes) {}

    void ReadRange(void* buffer, uint32_t position, uint32_t size) override;
    void AcquireBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) override;
    void ReleaseBlock(int32_t blockIndex) override {}
    uint32_t GetBlockSize() const override { return kBlockSize; }
    std::string GetSourceName() const override { return "MemoryStream"; }
    uint32_t GetLength() const override;
    void* GetAddressOfMemory() override { return m_Bytes->data(); }

  private:
    dynamic_array<uint8_t>* m_Bytes;
};
