#pragma once
// Sinks of serialized bytes, filled block by block by a block writer.
#include <cstdint>
#include <string>

class CacheWriterBase
{
  public:
    virtual ~CacheWriterBase() = default;
    // Called once at the end with the final length; false when the bytes could not be kept.
    virtual bool FinishWriting(uint32_t length) = 0;
    // Whether the sink writes somewhere a file could be re-read from; the memory sinks say no.
    virtual bool IsFileBacked() const { return false; }
    // The block holds the next bytes to write; it is writable from begin up to end.
    virtual void AcquireBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) = 0;
    virtual void ReleaseBlock(int32_t blockIndex) = 0;
    virtual uint32_t GetBlockSize() const = 0;
    virtual std::string GetSourceName() const = 0;
    virtual uint32_t GetLength() const = 0;
    // Reports and answers null unless the sink overrides it.
    virtual void* GetAddressOfMemory();
};
