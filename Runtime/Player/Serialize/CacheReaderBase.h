#pragma once
// Sources of serialized bytes, handed out in fixed-size blocks. A block reader holds one block
// at a time; where the blocks live (a file behind a small cache, memory blocks, a byte array)
// is the source's business. Positions and sizes are 32-bit byte counts.
#include <cstdint>
#include <string>

class CacheReaderBase
{
  public:
    virtual ~CacheReaderBase() = default;
    // Copies bytes straight from the source, bypassing any cache.
    virtual void ReadRange(void* buffer, uint32_t position, uint32_t size) = 0;
    // Makes the block available: its first byte and one past its last valid byte (both null,
    // or equal, for a block past the end).
    virtual void AcquireBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) = 0;
    virtual void ReleaseBlock(int32_t blockIndex) = 0;
    virtual uint32_t GetBlockSize() const = 0;
    virtual std::string GetSourceName() const = 0;
    virtual uint32_t GetLength() const = 0;
    // The whole content when it is one memory range; reports and answers null otherwise.
    virtual void* GetAddressOfMemory();

  protected:
    // ReadRange through AcquireBlock and ReleaseBlock, block by block.
    void ReadThroughBlocks(void* buffer, uint32_t position, uint32_t size);
};
