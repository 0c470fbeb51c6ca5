#pragma once
// The stored data of an in-memory web stream, in fixed blocks of kWebStreamBlockSize bytes:
// byte i lives at offset i % kWebStreamBlockSize of block i / kWebStreamBlockSize. No large
// contiguous allocation is needed and nothing moves when data arrives.
//
// The table of total / kWebStreamBlockSize + 1 block pointers is made on the first write and
// each block when data first reaches it, so memory follows the data that really arrived, not
// the size a downloaded header claims.
#include <cstdint>

constexpr uint32_t kWebStreamBlockSize = 102400;

// The stream's error when its blocks cannot be had: the data cannot be kept, so the download
// fails instead of listing files whose bytes are missing.
constexpr const char kStreamBlocksAllocationError[] = "Could not allocate web stream blocks.";

class StreamBlocks
{
  public:
    StreamBlocks() = default;
    ~StreamBlocks();
    StreamBlocks(const StreamBlocks&) = delete;
    StreamBlocks& operator=(const StreamBlocks&) = delete;

    // Copies length bytes to the stored data at offset; offset + length must not exceed the
    // total size. False (with the console message) when a table or block cannot be had.
    bool Write(uint32_t totalSize, uint32_t offset, const uint8_t* data, uint32_t length);

    // Null until the first write.
    uint8_t* const* GetTable() const { return m_Table; }

    // Copies stored bytes [offset, offset + length) out of a block table; they must have been
    // written.
    static void Read(uint8_t* const* table, uint32_t offset, void* destination, uint32_t length);

  private:
    bool MakeTable(uint32_t totalSize);

    uint8_t** m_Table = nullptr;
    uint32_t m_Count = 0;
};
